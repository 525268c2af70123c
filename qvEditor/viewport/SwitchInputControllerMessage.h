#pragma once

#include <qvEditor/core/Message.h>

#include <cstdint>

namespace qvWinUi
{
    class Window;
}

namespace qvEditor
{
    // Which handlers run for which view while a mouse button is held in it. Posted by the views' click
    // callbacks; the graphics thread switches.
    class SwitchInputControllerMessage : public Message
    {
    public:
        enum MODE : int32_t
        {
            NO_INPUT = 0,
            FREE_CAMERA = 1,
            GIZMO_DRAG = 2,
            ORBIT = 3
        };

        SwitchInputControllerMessage(int32_t mode, qvWinUi::Window* window) : m_mode(mode), m_window(window) {}

        void executeForEngine() override;

        int32_t getMode() const { return m_mode; }
        qvWinUi::Window* getWindow() const { return m_window; }

    private:
        int32_t m_mode;
        qvWinUi::Window* m_window;
    };

    // Shut-down: the handlers go, and with them their named devices.
    void destroyDeviceHandlers();
}
