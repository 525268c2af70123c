/*
 * Declares the factory through which the device managers obtain DirectInput keyboards and mice.
 */
#pragma once

#include <QuenvarInputs/DataAllocator.h>

namespace qvInputs
{
    class QV_INPUTS_API DirectInputDataAllocator : public DataAllocator
    {
    public:
        KeyboardDevice* createKeyboardDevice() override;
        MouseDevice* createMouseDevice() override;
    };
}
