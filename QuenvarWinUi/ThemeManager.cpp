/*
 * Keeps themes by name and has the windows redrawn when one is made active. createOrRetrieve fills
 * the registry that get reads; setActiveTheme stores the choice, then walks the parent system's
 * components.
 */
#include <QuenvarWinUi/ThemeManager.h>

#include <QuenvarWinUi/Component.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/MainSystem.h>

QV_DEFINE_MAYBE_SINGLETON(qvWinUi::ThemeManager);

namespace qvWinUi
{
    ThemeManager::ThemeManager() : _parentSystem(MainSystem::getInstance()) {}

    Theme* ThemeManager::createOrRetrieve(const qvMemory::StringView& name)
    {
        Theme* theme = _themes.get(name);
        if (theme != nullptr)
            return theme;
        theme = new Theme();
        theme->setName(name);
        _themes.add(name, theme);
        return theme;
    }

    void ThemeManager::setActiveTheme(Theme* theme)
    {
        if (theme == nullptr)
            return;
        // Stored before the redraw, so that anything drawn by it can already read the new theme.
        _activeTheme = theme;
        ComponentManager* components = _parentSystem->getComponentManager();
        if (components == nullptr)
            return;
        // The loop has no count to go by: the first nullptr ends it.
        for (unsigned int i = 0;; ++i)
        {
            Component* component = components->getByIndex(i);
            if (component == nullptr)
                break;
            if (component->getParentComponent() == nullptr)
                component->updateWindow();
        }
    }
}
