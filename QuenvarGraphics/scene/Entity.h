#pragma once

#include <QuenvarExport/Exportable.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>
#include <QuenvarGraphics/core/GraphicsApi.h>

namespace qvGraphics
{
    class Node;
    class RenderQueue;

    // One drawable item of a render queue: render information placed in the world by a scene node. The
    // entity keeps its queue told of node and render-information changes and the queue's strategy told of
    // every slot it gains or loses.
    class QV_GRAPHICS_API Entity : public qvExport::Exportable
    {
    public:
        // Memberwise; the copy is registered with neither the node nor the queue, and its information is a
        // deep copy linked to nothing.
        Entity(const Entity& other);
        Entity& operator=(const Entity& other);

        void exportClassToTree(qvExport::Node* tree) override;
        void importClassFromTree(qvExport::Node* tree) override;

        EntityRenderInfo& getRenderInfo() { return m_renderInfo; }
        const EntityRenderInfo& getRenderInfo() const { return m_renderInfo; }
        // The argument is copied and never changed.
        void setRenderInfo(const EntityRenderInfo& info);

        Node* getParentNode() const { return m_parentNode; }
        RenderQueue* getRenderQueue() const { return m_renderQueue; }
        void setParentNode(Node* node);
        void setDirtyNodeTransform(bool dirty);
        void updateMeshBinding(Mesh*) {}

    private:
        friend class RenderQueue;

        explicit Entity(RenderQueue* queue);
        ~Entity() override;

        EntityRenderInfo m_renderInfo;
        Node* m_parentNode = nullptr;
        RenderQueue* m_renderQueue = nullptr;
    };
}
