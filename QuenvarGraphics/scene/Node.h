#pragma once

#include <QuenvarExport/Exportable.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMaths/Matrix.h>
#include <QuenvarMaths/Quaternion.h>
#include <QuenvarMaths/Vector.h>
#include <QuenvarMemory/String.h>
#include <QuenvarMemory/StringView.h>

#include <vector>

namespace qvGraphics
{
    class Entity;
    class NodeChangeListener;
    class NodeManager;
    template <class Derived, class T>
    class NamedManager;

    // A transform in a forest of nodes. Local values are stored as given; the local and world matrices are
    // rebuilt lazily at the next read after a change, and a change marks the whole subtree dirty only once
    // until then, so a burst of setters costs one walk and one rebuild.
    class QV_GRAPHICS_API Node : public qvExport::Exportable
    {
    public:
        Node(const Node&) = default;
        Node& operator=(const Node&) = default;

        void exportClassToTree(qvExport::Node* tree) override;
        void importClassFromTree(qvExport::Node* tree) override;

        virtual void setPositionRelative(const qvMaths::Vector& position);
        virtual void setPositionAbsolute(const qvMaths::Vector& position);
        // The displacement is given in the node's own axes.
        virtual void translateRelative(const qvMaths::Vector& displacement);
        // The displacement is given in world axes; its w takes part in the product with the parent's inverse.
        virtual void translateAbsolute(const qvMaths::Vector& displacement);
        virtual void setOrientationRelative(const qvMaths::Quaternion& orientation);
        virtual void setOrientationAbsolute(const qvMaths::Quaternion& orientation);
        // Turns the node about its own axes.
        virtual void rotateRelative(const qvMaths::Quaternion& rotation);
        // Turns the node about its parent's axes.
        virtual void rotateAbsolute(const qvMaths::Quaternion& rotation);
        virtual void setScaleRelative(const qvMaths::Vector& scale);
        virtual void setScaleAbsolute(const qvMaths::Vector& scale);
        virtual void applyScale(const qvMaths::Vector& scale);

        qvMaths::Vector getPositionRelative() const { return m_positionRelative; }
        qvMaths::Quaternion getOrientationRelative() const { return m_orientationRelative; }
        qvMaths::Vector getScaleRelative() const { return m_scaleRelative; }

        qvMaths::Vector getPositionAbsolute();
        qvMaths::Quaternion getOrientationAbsolute();
        qvMaths::Vector getScaleAbsolute();
        qvMaths::Vector getAbsoluteUp();
        qvMaths::Vector getAbsoluteFront();
        qvMaths::Vector getAbsoluteRight();

        qvMaths::Matrix getRelativeTransform();
        qvMaths::Matrix getAbsoluteTransform();
        void setRelativeTransform(const qvMaths::Matrix& transform);
        void setAbsoluteTransform(const qvMaths::Matrix& transform);

        void updateTransformations();
        void dispatchDirtyTransform();

        void setParentNode(Node* parent);
        Node* getParentNode() const { return m_parent; }
        unsigned int getNumChildNode() const { return static_cast<unsigned int>(m_children.size()); }
        Node* getChildNode(unsigned int index) const
        {
            return index < m_children.size() ? m_children[index] : nullptr;
        }

        // Both sides stay consistent: tracking attaches the entity to this node, stopping detaches it.
        void addEntityToTrack(Entity* entity);
        void stopEntityTracking(Entity* entity);
        unsigned int getTrackedEntityCount() const { return static_cast<unsigned int>(m_trackedEntities.size()); }
        Entity* getTrackedEntity(unsigned int index) const
        {
            return index < m_trackedEntities.size() ? m_trackedEntities[index] : nullptr;
        }

        // Listeners are not owned and may be registered more than once.
        void registerListener(NodeChangeListener* listener);
        void unregisterListener(NodeChangeListener* listener);

        qvMemory::StringView getName() const { return m_name; }
        bool getHidden() const { return m_hidden; }
        void setHidden(bool hidden) { m_hidden = hidden; }

    protected:
        friend class Entity;
        friend class NodeManager;
        friend class NamedManager<NodeManager, Node>;
        friend struct NodeNaming;

        Node() = default;
        // Children become roots and stay alive; the node leaves its own parent.
        ~Node() override;

        void _setName(const qvMemory::StringView& name) { m_name = name; }
        void _forgetChildNode(Node* child);
        // Leaves the current parent and stores the new one without joining its children.
        void _setParentNode(Node* parent);

    private:
        void _updateIfDirty()
        {
            if (m_dirtyTransform)
                updateTransformations();
        }
        void _passChangeOn();
        void _forgetTrackedEntity(Entity* entity);
        void _takeDecomposed(const qvMaths::Matrix& relative);

        qvMemory::String m_name;
        std::vector<Entity*> m_trackedEntities;
        qvMaths::Vector m_positionRelative = qvMaths::Vector(0.0f, 0.0f, 0.0f, 1.0f);
        qvMaths::Quaternion m_orientationRelative;
        qvMaths::Vector m_scaleRelative = qvMaths::Vector(1.0f, 1.0f, 1.0f, 0.0f);
        qvMaths::Matrix m_relativeTransform;
        qvMaths::Matrix m_absoluteTransform;
        Node* m_parent = nullptr;
        std::vector<Node*> m_children;
        std::vector<NodeChangeListener*> m_listeners;
        bool m_dirtyTransform = false;
        bool m_hidden = false;
    };

    // The manager names its nodes through setNameOf (found by argument-dependent lookup); the name stays
    // private to everyone else.
    struct NodeNaming
    {
        static void set(Node* node, const qvMemory::StringView& name) { node->_setName(name); }
    };

    inline void setNameOf(Node* node, const qvMemory::StringView& name)
    {
        NodeNaming::set(node, name);
    }
}
