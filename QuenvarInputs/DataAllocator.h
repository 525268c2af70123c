#pragma once

#include <QuenvarInputs/InputsApi.h>

namespace qvInputs
{
    class KeyboardDevice;
    class MouseDevice;

    // The input back-end's device factory; the caller owns what it creates.
    class QV_INPUTS_API DataAllocator
    {
    public:
        virtual ~DataAllocator() = default;

        virtual KeyboardDevice* createKeyboardDevice() = 0;
        virtual MouseDevice* createMouseDevice() = 0;
    };
}
