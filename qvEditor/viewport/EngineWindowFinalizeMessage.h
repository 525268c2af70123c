#pragma once

#include <qvEditor/core/RequestReplyMessage.h>

#include <QuenvarMemory/String.h>

#include <functional>
#include <memory>

namespace qvWinUi
{
    class Window;
}

namespace qvEditor
{
    struct EngineWindowPickingData;
    struct EngineWindowUiData;

    // Sets a placed view up on the graphics thread: its context, camera, picking targets and compositor,
    // engine record and registration with the graphics loop. The request carries all the thread needs (the
    // picking flag), so the panel is never read there; the reply brings the view's UI record and its picking
    // data back to the UI thread.
    class EngineWindowFinalizeMessage : public RequestReplyMessage<EngineWindowFinalizeMessage>
    {
    public:
        // UI thread: takes the view's picking data when its panel still exists (true); otherwise the data
        // is freed with its compositor.
        using PickingReceiver = std::function<bool(const qvMemory::StringView& viewName, std::unique_ptr<EngineWindowPickingData>&)>;
        static void setPickingReceiver(PickingReceiver receiver);

        EngineWindowFinalizeMessage(qvWinUi::Window* window, const qvMemory::StringView& viewName, bool picking);
        ~EngineWindowFinalizeMessage() override;

        // Null for a view already set up (its window has a context): a panel placed again is set up once.
        std::unique_ptr<EngineWindowFinalizeMessage> answer();
        void onReply();

    private:
        qvWinUi::Window* m_window;
        qvMemory::String m_viewName;
        bool m_picking;
        // The reply's.
        std::unique_ptr<EngineWindowUiData> m_view;
        std::unique_ptr<EngineWindowPickingData> m_pickingData;
    };
}
