#include <qvEditor/panels/ComponentTree.h>

#include <QuenvarWinUi/Component.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/MainSystem.h>

#include <vector>

namespace qvEditor
{
    void eraseComponentTree(qvWinUi::Component* component)
    {
        if (component == nullptr)
            return;
        // Every name is taken before anything is erased: a component may delete descendants of its own with
        // itself (a tab window its pages), which are then found by name no more instead of read after.
        qvWinUi::ComponentManager* manager = component->getParentSystem()->getComponentManager();
        std::vector<qvMemory::String> names;
        std::vector<qvWinUi::Component*> stack{component};
        while (!stack.empty())
        {
            qvWinUi::Component* next = stack.back();
            stack.pop_back();
            for (unsigned int index = 0; qvWinUi::Component* child = next->getChild(index); ++index)
                stack.push_back(child);
            names.emplace_back(next->getComponentName());
        }
        for (const qvMemory::String& name : names)
            manager->erase(name);
    }
}
