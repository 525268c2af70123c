#pragma once

#include <qvEditor/core/RequestReplyMessage.h>

#include <QuenvarMemory/String.h>

#include <memory>

namespace qvWinUi
{
    class Component;
    class Window;
}

namespace qvEditor
{
    struct EngineWindowPickingData;

    // Closing a view, first step: the graphics thread erases everything made for the view (its context,
    // camera, picking targets and shader, view compositor, target copies, engine record); the UI's listeners
    // then hear that the view is gone.
    class EngineWindowShutdownMessage : public RequestReplyMessage<EngineWindowShutdownMessage>
    {
    public:
        EngineWindowShutdownMessage(qvWinUi::Window* window, const qvMemory::StringView& viewName)
            : m_window(window), m_viewName(viewName)
        {
        }
        std::unique_ptr<EngineWindowShutdownMessage> answer();
        void onReply();

    private:
        qvWinUi::Window* m_window;
        qvMemory::String m_viewName;
    };

    // Second step: the graphics loop stops drawing the window; only then does the UI erase the panel's
    // components, the native window with them.
    class EngineWindowUnregisterMessage : public RequestReplyMessage<EngineWindowUnregisterMessage>
    {
    public:
        EngineWindowUnregisterMessage(qvWinUi::Component* root, qvWinUi::Window* window) : m_root(root), m_window(window) {}
        std::unique_ptr<EngineWindowUnregisterMessage> answer();
        void onReply();

    private:
        qvWinUi::Component* m_root;
        qvWinUi::Window* m_window;
    };

    // Last step: the view's picking compositor goes with its picking data, which the message owns.
    class EngineWindowFreeCompositorMessage : public Message
    {
    public:
        explicit EngineWindowFreeCompositorMessage(std::unique_ptr<EngineWindowPickingData> picking);
        ~EngineWindowFreeCompositorMessage() override;
        void executeForEngine() override;

    private:
        std::unique_ptr<EngineWindowPickingData> m_picking;
    };
}
