#pragma once

#include <qvEditor/core/RequestReplyMessage.h>

#include <QuenvarMemory/Buffer.h>
#include <QuenvarMemory/String.h>

namespace qvWinUi
{
    class Window;
}

namespace qvEditor
{
    // "Take screen": the graphics thread encodes the view's back buffer as a JPEG, the UI asks where to save
    // it and writes it there.
    class EngineWindowTakeScreenMessage : public RequestReplyMessage<EngineWindowTakeScreenMessage>
    {
    public:
        static constexpr const char* SAVE_EXPLORER = "SCREEN_SAVE_EXPLORER";
        static constexpr float JPEG_QUALITY = 0.92f;

        // The request names the window; the reply carries the bytes and no window.
        explicit EngineWindowTakeScreenMessage(qvWinUi::Window* window, qvMemory::Buffer bytes = qvMemory::Buffer())
            : m_window(window), m_bytes(std::move(bytes))
        {
        }

        // Null for a window without a render context or back buffer.
        std::unique_ptr<EngineWindowTakeScreenMessage> answer();
        void onReply();

        // The chosen path with ".jpg" appended unless it already ends with it (case-sensitive).
        static qvMemory::String withJpegExtension(const qvMemory::StringView& path);

    private:
        qvWinUi::Window* m_window;
        qvMemory::Buffer m_bytes;
    };
}
