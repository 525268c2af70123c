#pragma once

#include <QuenvarMaths/Matrix.h>
#include <QuenvarMaths/Vector.h>

#include <cstddef>
#include <cstring>

namespace qvGraphics
{
    // How memory slots lay their values out in constant and instance buffers: 32-bit floats, vectors as x, y,
    // z, w, matrices row by row as they are stored.
    namespace slotValues
    {
        inline void writeFloats(unsigned char* destination, const float* values, size_t count)
        {
            std::memcpy(destination, values, count * sizeof(float));
        }

        inline void writeVectors(unsigned char* destination, const qvMaths::Vector* vectors, size_t count)
        {
            for (size_t i = 0; i < count; ++i)
            {
                const float values[4] = {vectors[i].x, vectors[i].y, vectors[i].z, vectors[i].w};
                writeFloats(destination + i * sizeof values, values, 4);
            }
        }

        inline void writeMatrix(unsigned char* destination, const qvMaths::Matrix& matrix)
        {
            writeFloats(destination, &matrix.m[0][0], 16);
        }
    }
}
