#pragma once

#include <QuenvarGraphics/resources/ShaderInstanceMemorySlot.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>

namespace qvGraphics
{
    namespace dx12
    {
        // The values of the core's slots already come as this back-end's constant and instance memory lays them
        // out (32-bit floats and ints, vectors of 16 and matrices of 64 bytes): the slots add nothing.
        class QV_GRAPHICS_API Dx12ShaderPassMemorySlot : public ShaderPassMemorySlot
        {
        public:
            // getDataSize() bytes at the destination; a slot whose source is missing (no camera, texture or
            // active render target) writes zeros.
            void writeData(void* destination) { fillDataBuffer(destination); }
        };

        class QV_GRAPHICS_API Dx12ShaderInstanceMemorySlot : public ShaderInstanceMemorySlot
        {
        };
    }
}
