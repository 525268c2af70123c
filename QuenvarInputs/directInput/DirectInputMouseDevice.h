#pragma once

#include <QuenvarInputs/MouseDevice.h>
#include <QuenvarInputs/directInput/DirectInputDeviceHolder.h>

namespace qvInputs
{
    // The system mouse through DirectInput in relative axis mode, and the system cursor. Without a
    // DirectInput device it reports no movement, no button and the cursor it last read.
    class QV_INPUTS_API DirectInputMouseDevice : public MouseDevice, public DirectInputDeviceHolder
    {
    public:
        DirectInputMouseDevice();

        int32_t getCursorX() const override { return m_cursor.x; }
        int32_t getCursorY() const override { return m_cursor.y; }
        int32_t getMoveX() const override { return m_state.lX; }
        int32_t getMoveY() const override { return m_state.lY; }
        int32_t getWheelMove() const override { return m_state.lZ; }
        bool isButton0Down() const override { return m_state.rgbButtons[0] != 0; }
        bool isButton1Down() const override { return m_state.rgbButtons[1] != 0; }
        bool isButton2Down() const override { return m_state.rgbButtons[2] != 0; }

        void updateDevice() override;
        void updateCursorPosition() override;

    private:
        DIMOUSESTATE m_state = {};
        POINT m_cursor = {};
    };
}
