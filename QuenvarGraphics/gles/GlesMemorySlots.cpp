/*
 * Writes a pass slot's value as GLSL expects it: the core fills the destination, then a matrix
 * found there is transposed in place.
 */
#include <QuenvarGraphics/gles/GlesMemorySlots.h>

#include <QuenvarGraphics/gles/GlesMatrixLayout.h>

namespace qvGraphics::gles
{
    bool holdsMatrix(ShaderPassMemorySlot::DATA_TYPE type)
    {
        switch (type)
        {
        case ShaderPassMemorySlot::MATRIX:
        case ShaderPassMemorySlot::VIEW_MATRIX:
        case ShaderPassMemorySlot::VIEW_MATRIX_INV:
        case ShaderPassMemorySlot::PROJECTION_MATRIX:
        case ShaderPassMemorySlot::PROJECTION_MATRIX_INV:
            return true;
        default:
            return false;
        }
    }

    bool holdsMatrix(ShaderInstanceMemorySlot::DATA_TYPE type)
    {
        return type == ShaderInstanceMemorySlot::WORLD_MATRIX ||
               type == ShaderInstanceMemorySlot::WORLD_MATRIX_INV_TRANSPOSE;
    }

    void GlesShaderPassMemorySlot::writeData(void* destination)
    {
        fillDataBuffer(destination);
        // Must follow the fill, since it swaps floats inside the 16 just written: element 1 trades
        // places with element 4. Other kinds keep their bytes as filled.
        if (holdsMatrix(getType()))
            transposeMatrixInPlace(static_cast<unsigned char*>(destination));
    }
}
