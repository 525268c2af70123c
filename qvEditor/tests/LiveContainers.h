#pragma once

// What the editor's close leaves to the end of the process: the containers still on a tab, each with its
// panel. The tests, the Windows tests and the fuzz target destroy them before the UI system goes.

#include <qvEditor/containers/InterfaceContainer.h>

#include <QuenvarWinUi/Component.h>
#include <QuenvarWinUi/ComponentManager.h>

#include <string>
#include <vector>

namespace qvEditorTests
{
    inline void destroyLiveContainers(qvWinUi::ComponentManager* components)
    {
        std::vector<qvEditor::InterfaceContainerManipulator*> alive;
        for (unsigned int i = 0; qvWinUi::Component* component = components->getByIndex(i); ++i)
        {
            const qvMemory::StringView name = component->getComponentName();
            const std::string text(name.getData(), name.getSize());
            // The container windows themselves, not their bars and titles.
            if (text.compare(0, 10, "CONTAINER_") == 0 && text.find('_', 10) == std::string::npos)
                if (auto* container = qvEditor::InterfaceContainerManipulator::of(component))
                    alive.push_back(container);
        }
        for (qvEditor::InterfaceContainerManipulator* container : alive)
            delete container;
    }
}
