#pragma once

#include <QuenvarMemory/String.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>

namespace qvEditor
{
    // The UI system's components; the system must exist.
    inline qvWinUi::ComponentManager* uiComponents()
    {
        return qvWinUi::MainSystem::getInstance()->getComponentManager();
    }

    // A panel's component by its root's name and the part's suffix; null once the panel is gone.
    template <class T = qvWinUi::Component>
    T* findPanelPart(const qvMemory::StringView& rootName, const char* suffix)
    {
        qvWinUi::MainSystem* system = qvWinUi::MainSystem::getInstanceIfExisting();
        if (system == nullptr || system->getComponentManager() == nullptr)
            return nullptr;
        // The view's own concatenation: one copy of the name, not a copy of the root and then of both.
        return static_cast<T*>(system->getComponentManager()->get(rootName + suffix));
    }
}

namespace qvEditor
{
    // The selected item of the panel's list ("<root>_LIST"); null without a panel or a selection.
    inline qvWinUi::ListBox::Item* findPanelSelection(const qvMemory::StringView& rootName)
    {
        auto* list = findPanelPart<qvWinUi::ListBox>(rootName, "_LIST");
        return list != nullptr ? list->getCurrentSelection() : nullptr;
    }
}
