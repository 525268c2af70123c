#pragma once

#include <QuenvarGraphics/resources/ShaderInstanceMemorySlot.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>

namespace qvGraphics
{
    namespace dx11
    {
        // The slots of this back-end's constant buffers and instance data. Their values already come as
        // Direct3D 11 lays them out (32-bit floats and ints, vectors of 16 and matrices of 64 bytes), so they
        // add nothing to their bases.
        class QV_GRAPHICS_API Dx11ShaderPassMemorySlot : public ShaderPassMemorySlot
        {
        };

        class QV_GRAPHICS_API Dx11ShaderInstanceMemorySlot : public ShaderInstanceMemorySlot
        {
        };

        // Writes the slot's value, getDataSize() bytes, at the destination: what a constant buffer holds for
        // it. A slot whose source is missing (no camera, texture or active target) writes zeros, so that a
        // discarded buffer never shows stale bytes; a slot of no kind writes nothing.
        QV_GRAPHICS_API void writePassSlotData(ShaderPassMemorySlot& slot, void* destination);
    }
}
