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
        std::vector<qvWinUi::Component*> stack{component};
        while (!stack.empty())
        {
            qvWinUi::Component* next = stack.back();
            stack.pop_back();
            // The children are collected first: deleting their parent only detaches them.
            for (unsigned int index = 0; qvWinUi::Component* child = next->getChild(index); ++index)
                stack.push_back(child);
            const qvMemory::String name(next->getComponentName());
            next->getParentSystem()->getComponentManager()->erase(name);
        }
    }
}
