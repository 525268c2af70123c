#pragma once

#include <qvEditor/core/Message.h>

#include <QuenvarMemory/String.h>

#include <atomic>
#include <cstdint>

namespace qvWinUi
{
    class Window;
}

namespace qvEditor
{
    // The "Continuously render" box: a view whose bit is clear is drawn only while a mouse button is held
    // in it.
    class EngineWindowChangeUpdateMessage : public Message
    {
    public:
        EngineWindowChangeUpdateMessage(qvWinUi::Window* window, bool continuous)
            : m_window(window), m_continuous(continuous ? 1 : 0)
        {
        }
        void executeForEngine() override;

    private:
        qvWinUi::Window* m_window;
        uint8_t m_continuous;
    };

    // The view's window changed size: its context, camera, picking targets and target copies follow. Of a
    // burst of resizes only the last one does the work. The picking flag travels with the message, so the
    // graphics thread never reads the panel.
    class EngineWindowResizeMessage : public Message
    {
    public:
        EngineWindowResizeMessage(qvWinUi::Window* window, const qvMemory::StringView& viewName, bool picking)
            : m_window(window), m_viewName(viewName), m_picking(picking)
        {
            s_inFlight.fetch_add(1);
        }
        ~EngineWindowResizeMessage() override { s_inFlight.fetch_sub(1); }
        EngineWindowResizeMessage(const EngineWindowResizeMessage&) = delete;
        EngineWindowResizeMessage& operator=(const EngineWindowResizeMessage&) = delete;

        void executeForEngine() override;

        static int getInFlight() { return s_inFlight.load(); }

    private:
        static std::atomic<int> s_inFlight;

        qvWinUi::Window* m_window;
        qvMemory::String m_viewName;
        bool m_picking;
    };
}
