/*
 * Setters write the local position, orientation or scale and then mark the node dirty, a walk that
 * goes down through the children and tells tracked entities and listeners on the way. World
 * getters work upwards: a dirty node rebuilds its matrices after asking its parent for an
 * up-to-date one. Setting a whole matrix fills both matrices at once and splits the local one back
 * into the three values. Parents, children and entities refer to each other by plain pointers,
 * which the destructor cuts.
 */
#include <QuenvarGraphics/scene/Node.h>

#include <QuenvarGraphics/resources/DeclarationValues.h>

#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/NodeChangeListener.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/scene/TreeText.h>

#include <algorithm>

namespace qvGraphics
{
    namespace
    {
        template <class T>
        void eraseFirst(std::vector<T*>& list, T* item)
        {
            // Later entries keep their order, an absent item changes nothing, and an item listed
            // twice needs two calls.
            const auto found = std::find(list.begin(), list.end(), item);
            if (found != list.end())
                list.erase(found);
        }

        qvMaths::Vector asDirection(const qvMaths::Vector& v)
        {
            // With w at 0 a matrix's translation drops out of the product, leaving its rotation
            // and scale.
            return qvMaths::Vector(v.x, v.y, v.z, 0.0f);
        }
    }

    Node::~Node()
    {
        for (Node* child : m_children)
        {
            // The pointer is cleared directly because setParentNode would erase from m_children
            // while this loop walks it. It must be null before the child rebuilds, or the child
            // would read this dying node.
            child->m_parent = nullptr;
            child->dispatchDirtyTransform();
        }
        m_children.clear();
        if (m_parent != nullptr)
            m_parent->_forgetChildNode(this);
        while (!m_trackedEntities.empty())
        {
            Entity* entity = m_trackedEntities.front();
            // The entry goes before the entity is called, so the loop moves on without relying on
            // the entity to remove it.
            m_trackedEntities.erase(m_trackedEntities.begin());
            entity->setParentNode(nullptr);
        }
    }

    void Node::setPositionRelative(const qvMaths::Vector& position)
    {
        m_positionRelative = position;
        dispatchDirtyTransform();
    }

    void Node::setPositionAbsolute(const qvMaths::Vector& position)
    {
        // The parent's inverse takes the world position into the parent's space. Under an
        // unrotated, unscaled parent at (10, 0, 0), world (12, 0, 0) with w 1 is stored as (2, 0,
        // 0).
        m_positionRelative =
            m_parent != nullptr ? m_parent->getAbsoluteTransform().getInverseMat4() * position : position;
        dispatchDirtyTransform();
    }

    void Node::translateRelative(const qvMaths::Vector& displacement)
    {
        // The product turns the displacement from the node's axes into its parent's, where the
        // position is stored; the node's own scale plays no part.
        m_positionRelative += displacement * m_orientationRelative;
        dispatchDirtyTransform();
    }

    void Node::translateAbsolute(const qvMaths::Vector& displacement)
    {
        m_positionRelative +=
            m_parent != nullptr ? m_parent->getAbsoluteTransform().getInverseMat4() * displacement : displacement;
        dispatchDirtyTransform();
    }

    void Node::setOrientationRelative(const qvMaths::Quaternion& orientation)
    {
        m_orientationRelative = orientation;
        dispatchDirtyTransform();
    }

    void Node::setOrientationAbsolute(const qvMaths::Quaternion& orientation)
    {
        m_orientationRelative =
            m_parent != nullptr ? qvMaths::Quaternion(m_parent->getAbsoluteTransform().getInverseMat4()) * orientation
                                : orientation;
        dispatchDirtyTransform();
    }

    void Node::rotateRelative(const qvMaths::Quaternion& rotation)
    {
        m_orientationRelative = m_orientationRelative * rotation;
        dispatchDirtyTransform();
    }

    void Node::rotateAbsolute(const qvMaths::Quaternion& rotation)
    {
        m_orientationRelative = rotation * m_orientationRelative;
        dispatchDirtyTransform();
    }

    void Node::setScaleRelative(const qvMaths::Vector& scale)
    {
        m_scaleRelative = scale;
        dispatchDirtyTransform();
    }

    void Node::setScaleAbsolute(const qvMaths::Vector& scale)
    {
        m_scaleRelative = m_parent != nullptr
                              ? m_parent->getAbsoluteTransform().getInverseMat4() * asDirection(scale)
                              : scale;
        dispatchDirtyTransform();
    }

    void Node::applyScale(const qvMaths::Vector& scale)
    {
        // The stored w is kept here, whereas setScaleRelative replaces it as well.
        m_scaleRelative.x = scale.x;
        m_scaleRelative.y = scale.y;
        m_scaleRelative.z = scale.z;
        dispatchDirtyTransform();
    }

    qvMaths::Vector Node::getPositionAbsolute()
    {
        _updateIfDirty();
        return m_absoluteTransform.getPositionComponent();
    }

    qvMaths::Quaternion Node::getOrientationAbsolute()
    {
        _updateIfDirty();
        return qvMaths::Quaternion(m_absoluteTransform);
    }

    qvMaths::Vector Node::getScaleAbsolute()
    {
        _updateIfDirty();
        return m_absoluteTransform.getScaleComponent();
    }

    qvMaths::Vector Node::getAbsoluteUp()
    {
        return qvMaths::Vector(0.0f, 1.0f, 0.0f) * getOrientationAbsolute();
    }

    qvMaths::Vector Node::getAbsoluteFront()
    {
        return qvMaths::Vector(0.0f, 0.0f, 1.0f) * getOrientationAbsolute();
    }

    qvMaths::Vector Node::getAbsoluteRight()
    {
        return qvMaths::Vector(1.0f, 0.0f, 0.0f) * getOrientationAbsolute();
    }

    qvMaths::Matrix Node::getRelativeTransform()
    {
        _updateIfDirty();
        return m_relativeTransform;
    }

    qvMaths::Matrix Node::getAbsoluteTransform()
    {
        _updateIfDirty();
        return m_absoluteTransform;
    }

    void Node::setRelativeTransform(const qvMaths::Matrix& transform)
    {
        // Both matrices must be set by hand, since _takeDecomposed clears the dirty flag and no
        // rebuild follows.
        m_absoluteTransform = m_parent != nullptr ? m_parent->getAbsoluteTransform() * transform : transform;
        _takeDecomposed(transform);
    }

    void Node::setAbsoluteTransform(const qvMaths::Matrix& transform)
    {
        const qvMaths::Matrix relative =
            m_parent != nullptr ? m_parent->getAbsoluteTransform().getInverseMat4() * transform : transform;
        m_absoluteTransform = transform;
        _takeDecomposed(relative);
    }

    void Node::_takeDecomposed(const qvMaths::Matrix& relative)
    {
        m_relativeTransform = relative;
        qvMaths::Matrix rotation;
        relative.getDecomposed(m_positionRelative, rotation, m_scaleRelative);
        m_orientationRelative = qvMaths::Quaternion(rotation);
        // Cleared before the change is passed on, so a listener that reads this node gets the
        // matrices just given and not a rebuild from the decomposed values.
        m_dirtyTransform = false;
        _passChangeOn();
    }

    void Node::updateTransformations()
    {
        m_relativeTransform.setToTransformation(m_positionRelative, m_orientationRelative, m_scaleRelative);
        // The parent's getter rebuilds the parent first if it is dirty, so the recursion climbs to
        // the nearest clean ancestor or the root.
        m_absoluteTransform =
            m_parent != nullptr ? m_parent->getAbsoluteTransform() * m_relativeTransform : m_relativeTransform;
        m_dirtyTransform = false;
    }

    void Node::dispatchDirtyTransform()
    {
        // Everything below an already dirty node is dirty too and has been told.
        if (m_dirtyTransform)
            return;
        // Set before the walk, so a call that comes back here during it returns at once. Until the
        // flag is cleared listeners hear only the first change: three setters in a row give one
        // notification.
        m_dirtyTransform = true;
        _passChangeOn();
    }

    void Node::_passChangeOn()
    {
        // The lists are walked in place, so a callback must not add to or remove from the one
        // being walked. Listeners come last, when entities and children have been told.
        for (Entity* entity : m_trackedEntities)
            entity->setDirtyNodeTransform(true);
        for (Node* child : m_children)
            child->dispatchDirtyTransform();
        for (NodeChangeListener* listener : m_listeners)
            listener->onNodeChanged();
    }

    void Node::setParentNode(Node* parent)
    {
        if (parent == m_parent || parent == this)
            return;
        if (m_parent != nullptr)
            m_parent->_forgetChildNode(this);
        m_parent = parent;
        if (parent != nullptr)
            parent->m_children.push_back(this);
        // Local values are kept, so the world placement follows the new parent: local (2, 0, 0)
        // under an unrotated, unscaled parent at (10, 0, 0) becomes world (12, 0, 0).
        dispatchDirtyTransform();
    }

    void Node::_setParentNode(Node* parent)
    {
        if (m_parent != nullptr)
            m_parent->_forgetChildNode(this);
        // A parent's later changes reach only the nodes in its child list, so they do not mark
        // this node until the caller adds it there.
        m_parent = parent;
        dispatchDirtyTransform();
    }

    void Node::_forgetChildNode(Node* child)
    {
        eraseFirst(m_children, child);
    }

    void Node::addEntityToTrack(Entity* entity)
    {
        // This also ends the exchange if setParentNode below calls back here, as the entity is in
        // the list by then.
        if (std::find(m_trackedEntities.begin(), m_trackedEntities.end(), entity) != m_trackedEntities.end())
            return;
        m_trackedEntities.push_back(entity);
        if (entity->getParentNode() != this)
            entity->setParentNode(this);
    }

    void Node::stopEntityTracking(Entity* entity)
    {
        // An entity that is not tracked here is left alone, so its link to another node is not
        // cut.
        const auto found = std::find(m_trackedEntities.begin(), m_trackedEntities.end(), entity);
        if (found == m_trackedEntities.end())
            return;
        m_trackedEntities.erase(found);
        entity->setParentNode(nullptr);
    }

    void Node::_forgetTrackedEntity(Entity* entity)
    {
        eraseFirst(m_trackedEntities, entity);
    }

    void Node::registerListener(NodeChangeListener* listener)
    {
        m_listeners.push_back(listener);
    }

    void Node::unregisterListener(NodeChangeListener* listener)
    {
        eraseFirst(m_listeners, listener);
    }

    void Node::exportClassToTree(qvExport::Node* tree)
    {
        // Only local values are written; the nesting under "children" carries the rest of the
        // world placement.
        tree->addMember("position")->setAsString(formatVec3(m_positionRelative));
        tree->addMember("orientationEuler")->setAsString(formatVec3(m_orientationRelative.getAsEulerAngles()));
        tree->addMember("scale")->setAsString(formatVec3(m_scaleRelative));
        if (!m_name.empty())
            tree->addMember("name")->setAsString(m_name);
        if (m_children.empty())
            return;
        qvExport::Node* children = tree->addMember("children");
        children->setAsArray();
        for (Node* child : m_children)
        {
            // A hidden child is left out with its whole subtree, visible descendants included; if
            // all children are hidden, the array stays empty.
            if (!child->getHidden())
                child->exportClassToTree(children->addElement());
        }
    }

    void Node::importClassFromTree(qvExport::Node* tree)
    {
        using qvExport::NODE_VALUE_TYPE_STRING;
        if (const qvExport::Node* value = declaration::stringMember(tree, "position"))
            m_positionRelative.fromString(value->getValueAsString());
        if (const qvExport::Node* value = declaration::stringMember(tree, "orientation"))
            m_orientationRelative.fromString(value->getValueAsString());
        // Read after the quaternion, so the Euler angles win when both are present.
        if (const qvExport::Node* value = declaration::stringMember(tree, "orientationEuler"))
        {
            qvMaths::Vector angles;
            angles.fromString(value->getValueAsString());
            m_orientationRelative.setFromEuler(angles);
        }
        if (const qvExport::Node* value = declaration::stringMember(tree, "scale"))
            m_scaleRelative.fromString(value->getValueAsString());
        if (const qvExport::Node* value = declaration::stringMember(tree, "name"))
            m_name = value->getValueAsString();
        // The fields above were written directly, so this one call announces them all.
        dispatchDirtyTransform();

        qvExport::Node* children = declaration::arrayMember(tree, "children");
        if (children == nullptr)
            return;
        NodeManager* manager = NodeManager::getInstance();
        for (unsigned int i = 0; i < children->getArraySize(); ++i)
        {
            qvExport::Node* element = children->getArrayElement(i);
            const qvExport::Node* name = declaration::stringMember(element, "name");
            // A named element reuses the node of that name if there is one, and setParentNode then
            // moves it under this node; an unnamed one gets a generated name.
            Node* child = name != nullptr ? manager->createOrRetrieve(name->getValueAsString()) : manager->create();
            child->setParentNode(this);
            child->importClassFromTree(element);
        }
    }
}
