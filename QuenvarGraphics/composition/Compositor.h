#pragma once

#include <QuenvarExport/Exportable.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/String.h>
#include <QuenvarMemory/StringView.h>

#include <vector>

namespace qvGraphics
{
    class CompositorNode;

    // How one frame is made: compositor nodes rendered in order. The back-end derives it and makes the
    // nodes, so that every object of a chain is of the running back-end.
    class QV_GRAPHICS_API Compositor : public qvExport::Exportable
    {
    public:
        Compositor(const Compositor&) = delete;
        Compositor& operator=(const Compositor&) = delete;
        ~Compositor() override;

        void exportClassToTree(qvExport::Node* tree) override;
        // A "nodes" array replaces every existing node.
        void importClassFromTree(qvExport::Node* tree) override;

        // The back-end makes a node of its own class, parents and appends it.
        virtual CompositorNode* addNode() = 0;
        virtual void deleteNode(unsigned int index);
        virtual void changeNodeOrder(unsigned int a, unsigned int b);
        virtual void clearNodes();
        virtual void renderChain();

        qvMemory::StringView getResourceName() const { return m_name; }
        void setResourceName(const qvMemory::StringView& name) { m_name = name; }
        bool getHidden() const { return m_hidden; }
        void setHidden(bool hidden) { m_hidden = hidden; }
        unsigned int getNodeCount() const { return static_cast<unsigned int>(m_nodes.size()); }
        CompositorNode* getNode(unsigned int index) const { return index < m_nodes.size() ? m_nodes[index] : nullptr; }

        void forgetObject(const void* object);

    protected:
        Compositor() = default;

        // For the back-end's addNode: parents the node and appends it.
        CompositorNode* _appendNode(CompositorNode* node);

    private:
        std::vector<CompositorNode*> m_nodes;
        qvMemory::String m_name;
        bool m_hidden = false;
    };

    inline void setNameOf(Compositor* compositor, const qvMemory::StringView& name)
    {
        compositor->setResourceName(name);
    }

    inline bool isHiddenObject(const Compositor* compositor)
    {
        return compositor->getHidden();
    }
}
