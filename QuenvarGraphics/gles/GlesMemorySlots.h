#pragma once

#include <QuenvarGraphics/resources/ShaderInstanceMemorySlot.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>

namespace qvGraphics::gles
{
    // A constant-buffer value as GLSL reads it: the core's bytes, with matrices turned column by column.
    class QV_GRAPHICS_API GlesShaderPassMemorySlot : public ShaderPassMemorySlot
    {
    public:
        // getDataSize() bytes at the destination.
        void writeData(void* destination);
    };

    // The instance data is packed by the shader's data feeder; the slot itself adds nothing to the core's.
    class QV_GRAPHICS_API GlesShaderInstanceMemorySlot : public ShaderInstanceMemorySlot
    {
    };

    // Whether a slot kind holds one matrix, which GLSL reads transposed.
    QV_GRAPHICS_API bool holdsMatrix(ShaderPassMemorySlot::DATA_TYPE type);
    QV_GRAPHICS_API bool holdsMatrix(ShaderInstanceMemorySlot::DATA_TYPE type);
}
