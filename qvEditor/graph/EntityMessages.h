#pragma once

#include <qvEditor/core/RequestReplyMessage.h>
#include <qvEditor/graph/GraphElementUiData.h>

#include <QuenvarMemory/String.h>

#include <cstdint>
#include <memory>

namespace qvEditor
{
    // A new entity in the default render queue under the node the parent id names (none for 0), with its
    // id and its element. Project loading posts the reply shape straight to the UI.
    class CreateEntityMessage : public RequestReplyMessage<CreateEntityMessage>
    {
    public:
        explicit CreateEntityMessage(int32_t parentId) : m_parentId(parentId) {}
        // The reply: the parent node's name (empty for none), its id, the new element.
        CreateEntityMessage(const qvMemory::StringView& nodeName, int32_t parentId,
                            std::unique_ptr<GraphElementUiData> element)
            : m_nodeName(nodeName), m_parentId(parentId), m_element(std::move(element))
        {
        }

        std::unique_ptr<CreateEntityMessage> answer();
        void onReply();

        qvMemory::StringView getNodeName() const { return m_nodeName; }
        const GraphElementUiData* getElement() const { return m_element.get(); }

    private:
        qvMemory::String m_nodeName;
        int32_t m_parentId;
        std::unique_ptr<GraphElementUiData> m_element;
    };

    // The entity leaves the selection, the registry and its render queue; the gizmo hides in every view.
    class EraseEntityMessage : public RequestReplyMessage<EraseEntityMessage>
    {
    public:
        explicit EraseEntityMessage(int32_t id) : m_id(id) {}

        std::unique_ptr<EraseEntityMessage> answer();
        void onReply();

    private:
        int32_t m_id;
    };

    // Moves the entity into the named render queue: a new entity there takes the former one's parent node,
    // render info, id and element, and the former one is erased, so no copy stays behind.
    class ChangeEntityRenderQueueMessage : public RequestReplyMessage<ChangeEntityRenderQueueMessage>
    {
    public:
        ChangeEntityRenderQueueMessage(const qvMemory::StringView& renderQueueName, int32_t id)
            : m_renderQueueName(renderQueueName), m_id(id)
        {
        }

        std::unique_ptr<ChangeEntityRenderQueueMessage> answer();
        void onReply();

    private:
        qvMemory::String m_renderQueueName;
        int32_t m_id;
    };
}
