/*
 * Keeps fonts by name for one MainSystem, plus a default font that is made and loaded as soon as
 * the manager is constructed.
 */
#include <QuenvarWinUi/FontManager.h>

#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/NamedManagerSupport.h>

QV_DEFINE_MAYBE_SINGLETON(qvWinUi::FontManager);

namespace qvWinUi
{
    FontManager::FontManager() : FontManager(MainSystem::getInstance()) {}

    FontManager::FontManager(MainSystem* system) : _parentSystem(system)
    {
        // Without a factory the default font stays null, so getDefaultFont can return nullptr.
        if (DataAllocator* factory = system->getDataAllocator())
        {
            _defaultFont = factory->createFont();
            _defaultFont->setDefault(true);
            _defaultFont->load();
        }
    }

    FontManager::~FontManager()
    {
        _objects.clear();
        // The constructor does not register the default font in _objects, so it is deleted
        // separately.
        delete _defaultFont;
    }

    Font* FontManager::createOrRetrieve(const qvMemory::StringView& name)
    {
        return createNamed(_objects, _parentSystem, name, &DataAllocator::createFont);
    }

    void FontManager::rename(const qvMemory::StringView& oldName, const qvMemory::StringView& newName)
    {
        renameNamed(_objects, _parentSystem, oldName, newName, "FontManager");
    }
}
