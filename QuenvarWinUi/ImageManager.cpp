/*
 * Keeps images by name for one MainSystem, whose factory makes the absent ones, and offers lookups
 * by name or by position.
 */
#include <QuenvarWinUi/ImageManager.h>

#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/NamedManagerSupport.h>

QV_DEFINE_MAYBE_SINGLETON(qvWinUi::ImageManager);

namespace qvWinUi
{
    ImageManager::ImageManager() : ImageManager(MainSystem::getInstance()) {}
    ImageManager::ImageManager(MainSystem* system) : _parentSystem(system) {}
    ImageManager::~ImageManager() { _objects.clear(); }

    Image* ImageManager::createOrRetrieve(const qvMemory::StringView& name)
    {
        return createNamed(_objects, _parentSystem, name, &DataAllocator::createImage);
    }

    Image* ImageManager::getByIndex(unsigned int index) const
    {
        // If A, B and C stand in that order and A is hidden, index 0 gives B. Hiding or showing an
        // image therefore shifts the indices after it.
        return _objects.getByIndex(index, [](Image* image) { return image->getHidden(); });
    }

    void ImageManager::rename(const qvMemory::StringView& oldName, const qvMemory::StringView& newName)
    {
        renameNamed(_objects, _parentSystem, oldName, newName, "ImageManager");
    }
}
