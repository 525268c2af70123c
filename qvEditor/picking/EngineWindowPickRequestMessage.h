#pragma once

#include <qvEditor/core/RequestReplyMessage.h>

#include <QuenvarMemory/String.h>

#include <cstdint>
#include <memory>

namespace qvEditor
{
    // A selection: a click in an engine view (the panel set, the id read from the view's pick buffer under
    // the cursor) or a choice elsewhere (no panel, the id given: an entity's, a node's, or 0 for none). A
    // gizmo handle's id starts a drag and changes no selection; any other id selects and moves the gizmo,
    // and the reply tells the graph listeners what is selected.
    class EngineWindowPickRequestMessage : public RequestReplyMessage<EngineWindowPickRequestMessage>
    {
    public:
        // Ids below it are the gizmo's handles.
        static constexpr uint32_t FIRST_SCENE_ID = 4;

        // The panel is only a flag: the engine side never reads through it. Made on the UI thread: each
        // request is the user's newest.
        EngineWindowPickRequestMessage(int32_t x, int32_t y, const void* panel, const qvMemory::StringView& viewName,
                                       uint32_t id)
            : m_x(x), m_y(y), m_panel(panel), m_viewName(viewName), m_id(id), m_request(++newestRequest())
        {
        }

        std::unique_ptr<EngineWindowPickRequestMessage> answer();
        void onReply();

        // The id in the view's pick buffer under the request's point; 0 for a point outside it, without
        // a GPU copy.
        uint32_t readPickedId() const;
        // Whether the selection follows the id: false for a gizmo handle, whose pick starts a drag.
        bool applyPick(uint32_t id) const;

        uint32_t getId() const { return m_id; }

    private:
        // The reply to the request of that number.
        EngineWindowPickRequestMessage(uint32_t id, uint64_t request)
            : m_x(0), m_y(0), m_panel(nullptr), m_id(id), m_request(request)
        {
        }

        // The number of the user's newest request (UI thread only). A reply to an older one says nothing: a
        // click answered after the next click (which may get no answer: a node without entities) would move
        // the selection back to what was clicked before.
        static uint64_t& newestRequest();

        int32_t m_x;
        int32_t m_y;
        const void* m_panel;
        qvMemory::String m_viewName;
        uint32_t m_id;
        uint64_t m_request;
    };
}
