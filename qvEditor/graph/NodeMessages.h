#pragma once

#include <qvEditor/core/RequestReplyMessage.h>
#include <qvEditor/graph/GraphElementUiData.h>

#include <QuenvarMaths/Quaternion.h>
#include <QuenvarMaths/Vector.h>
#include <QuenvarMemory/String.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace qvGraphics
{
    class Node;
}

namespace qvEditor
{
    // The panel's transform fields applied to the node of the element of the id (a node element's own, an
    // entity element's parent; an id no longer registered: nothing), as absolute position, orientation and
    // scale in that order. The reply carries the node's new snapshot to that element.
    class UpdateNodeMessage : public RequestReplyMessage<UpdateNodeMessage>
    {
    public:
        UpdateNodeMessage(int32_t id, const qvMaths::Vector& position, const qvMaths::Quaternion& orientation,
                          const qvMaths::Vector& scale)
            : m_id(id), m_position(position), m_orientation(orientation), m_scale(scale)
        {
        }
        // The reply shape, which the gizmo also posts straight to the UI while it drags.
        UpdateNodeMessage(int32_t id, std::unique_ptr<NodeTransformUiData> snapshot)
            : m_id(id), m_snapshot(std::move(snapshot))
        {
        }
        static std::unique_ptr<UpdateNodeMessage> replyFor(int32_t id, qvGraphics::Node& node);

        std::unique_ptr<UpdateNodeMessage> answer();
        void onReply();

        const NodeTransformUiData* getSnapshot() const { return m_snapshot.get(); }

    private:
        int32_t m_id;
        std::unique_ptr<NodeTransformUiData> m_snapshot;
        qvMaths::Vector m_position;
        qvMaths::Quaternion m_orientation;
        qvMaths::Vector m_scale;
    };

    // A new node, under the node the parent id names when the parent name is not empty.
    class CreateNodeMessage : public RequestReplyMessage<CreateNodeMessage>
    {
    public:
        CreateNodeMessage(int32_t parentId, const qvMemory::StringView& parentName)
            : m_parentId(parentId), m_parentName(parentName)
        {
        }
        CreateNodeMessage(int32_t parentId, std::unique_ptr<GraphElementUiData> element,
                          const qvMemory::StringView& parentName)
            : m_parentId(parentId), m_element(std::move(element)), m_parentName(parentName)
        {
        }

        std::unique_ptr<CreateNodeMessage> answer();
        void onReply();

        const GraphElementUiData* getElement() const { return m_element.get(); }

    private:
        int32_t m_parentId;
        std::unique_ptr<GraphElementUiData> m_element;
        qvMemory::String m_parentName;
    };

    // The node and its whole subtree: every entity under it leaves its queue and the registry first, then
    // the child nodes, then the node. The reply erases the elements of everything that went.
    class EraseNodeMessage : public RequestReplyMessage<EraseNodeMessage>
    {
    public:
        explicit EraseNodeMessage(int32_t id) : m_id(id) {}
        EraseNodeMessage(int32_t id, std::vector<int32_t> erasedIds) : m_id(id), m_erasedIds(std::move(erasedIds)) {}

        std::unique_ptr<EraseNodeMessage> answer();
        void onReply();

        // Entities before their node, children before their parent.
        const std::vector<int32_t>& getErasedIds() const { return m_erasedIds; }

    private:
        int32_t m_id;
        std::vector<int32_t> m_erasedIds;
    };
}
