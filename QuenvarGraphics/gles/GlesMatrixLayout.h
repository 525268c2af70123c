#pragma once

#include <cstring>
#include <utility>

namespace qvGraphics::gles
{
    // The engine stores matrices row by row; GLSL reads the uploaded floats column by column. Transposes the
    // 16 floats of one matrix written at the address.
    inline void transposeMatrixInPlace(unsigned char* matrix)
    {
        float values[16];
        std::memcpy(values, matrix, sizeof values);
        for (int row = 0; row < 4; ++row)
            for (int column = row + 1; column < 4; ++column)
                std::swap(values[row * 4 + column], values[column * 4 + row]);
        std::memcpy(matrix, values, sizeof values);
    }
}
