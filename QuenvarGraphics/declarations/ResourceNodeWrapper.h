#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/resources/Resource.h>

namespace qvGraphics
{
    class Node;

    // Hands a scene node over where a resource is expected (the completion of an asynchronous load). The
    // node is borrowed; the wrapper has nothing to load.
    class QV_GRAPHICS_API ResourceNodeWrapper : public Resource
    {
    public:
        explicit ResourceNodeWrapper(Node* node = nullptr) : _node(node) { _resourceType = NODE_WRAPPER; }

        Node* getNode() const { return _node; }
        void setNode(Node* node) { _node = node; }

        bool load() override;
        void unload() override;

    private:
        Node* _node;
    };
}
