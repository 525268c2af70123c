#pragma once

#include <QuenvarInputs/InputsApi.h>
#include <QuenvarInputs/KeyCode.h>

namespace qvInputs
{
    // The keyboard as last read: its user calls updateDevice once per frame, then asks for keys.
    class QV_INPUTS_API KeyboardDevice
    {
    public:
        virtual ~KeyboardDevice() = default;

        // Whether the key was down at the last update; false for codes outside the keyboard state.
        virtual bool isKeyDown(KEY_CODE key) const = 0;
        virtual void updateDevice() = 0;
    };
}
