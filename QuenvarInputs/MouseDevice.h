#pragma once

#include <QuenvarInputs/InputsApi.h>

#include <cstdint>

namespace qvInputs
{
    // The mouse as last read. Movements are relative: what was moved since the previous state read, in the
    // platform's mouse units. The getters never read the hardware.
    class QV_INPUTS_API MouseDevice
    {
    public:
        virtual ~MouseDevice() = default;

        // Cursor position in screen pixels.
        virtual int32_t getCursorX() const = 0;
        virtual int32_t getCursorY() const = 0;
        virtual int32_t getMoveX() const = 0;
        virtual int32_t getMoveY() const = 0;
        virtual int32_t getWheelMove() const = 0;
        // Primary, secondary and middle buttons.
        virtual bool isButton0Down() const = 0;
        virtual bool isButton1Down() const = 0;
        virtual bool isButton2Down() const = 0;

        // Reads the mouse state, then the cursor position.
        virtual void updateDevice() = 0;
        virtual void updateCursorPosition() = 0;
    };
}
