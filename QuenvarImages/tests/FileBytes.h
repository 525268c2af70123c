#pragma once

#include <QuenvarMemory/Buffer.h>
#include <QuenvarMemory/BufferView.h>

#include <cstddef>
#include <vector>

namespace qvImagesTests
{
    // Writes a little-endian 32-bit header field of an encoded file, to make a broken or unusual one.
    inline void setField(std::vector<unsigned char>& file, size_t offset, unsigned int value)
    {
        for (int i = 0; i < 4; ++i)
            file[offset + i] = static_cast<unsigned char>(value >> (8 * i));
    }

    // The bytes of a file as the decoders take them.
    inline qvMemory::BufferView<unsigned char> viewOf(std::vector<unsigned char>& bytes)
    {
        return qvMemory::BufferView<unsigned char>(bytes.data(), bytes.size());
    }

    inline qvMemory::BufferView<unsigned char> viewOf(qvMemory::Buffer& bytes)
    {
        return qvMemory::BufferView<unsigned char>(bytes.getData(), bytes.getSize());
    }
}
