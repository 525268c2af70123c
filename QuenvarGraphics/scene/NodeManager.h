#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/core/NamedManager.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarMemory/StringView.h>

#include <atomic>

namespace qvGraphics
{
    class NodeManager;
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::NodeManager);

namespace qvGraphics
{
    inline bool isHiddenObject(const Node* node)
    {
        return node->getHidden();
    }

    // Names and owns every scene node.
    class QV_GRAPHICS_API NodeManager : public NamedManager<NodeManager, Node>
    {
    public:
        NodeManager() : NamedManager("NodeManager") {}

        // The node named "Node_" followed by the next value of a counter that erasing never resets; an
        // existing node of that name is returned as it is.
        Node* create();

    protected:
        Node* _createObject() override;

    private:
        std::atomic<unsigned int> m_nameCounter{0};
    };
}
