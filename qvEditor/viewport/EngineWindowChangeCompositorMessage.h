#pragma once

#include <qvEditor/core/RequestReplyMessage.h>

#include <QuenvarMemory/String.h>

namespace qvWinUi
{
    class Window;
}

namespace qvEditor
{
    // Shows a compositor in a view: the graphics thread rebuilds the view's own copy of it (with its copies
    // of back-buffer-sized targets) and the UI records the name. The engine records also run it in place
    // when the compositor they show changes.
    class EngineWindowChangeCompositorMessage : public RequestReplyMessage<EngineWindowChangeCompositorMessage>
    {
    public:
        EngineWindowChangeCompositorMessage(qvWinUi::Window* window, const qvMemory::StringView& compositorName,
                                            const qvMemory::StringView& viewName)
            : m_window(window), m_compositorName(compositorName), m_viewName(viewName)
        {
        }

        // Null, changing nothing, for a window without a record, an unknown compositor or the view's own.
        std::unique_ptr<EngineWindowChangeCompositorMessage> answer();
        void onReply();

    private:
        qvWinUi::Window* m_window;
        qvMemory::String m_compositorName;
        qvMemory::String m_viewName;
    };
}
