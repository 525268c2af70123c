#pragma once

#include <QuenvarInputs/KeyboardDevice.h>
#include <QuenvarInputs/directInput/DirectInputDeviceHolder.h>

#include <cstdint>

namespace qvInputs
{
    // The system keyboard through DirectInput: one state byte per scan code, 0x80 set while the key is down.
    // Without a DirectInput device every key stays up.
    class QV_INPUTS_API DirectInputKeyboardDevice : public KeyboardDevice, public DirectInputDeviceHolder
    {
    public:
        static constexpr DWORD STATE_SIZE = 256;

        DirectInputKeyboardDevice();

        bool isKeyDown(KEY_CODE key) const override;
        void updateDevice() override;

    private:
        uint8_t m_state[STATE_SIZE] = {};
    };
}
