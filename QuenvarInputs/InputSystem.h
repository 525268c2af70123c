#pragma once

#include <QuenvarInputs/InputsApi.h>

namespace qvInputs
{
    class DataAllocator;

    // An input back-end: the platform layer that devices are read from.
    class QV_INPUTS_API InputSystem
    {
    public:
        virtual ~InputSystem() = default;

        // Owned by the input system.
        virtual DataAllocator* getDataAllocator() = 0;
    };
}
