#pragma once

#include <QuenvarMemory/String.h>

#include <cstdint>
#include <fstream>
#include <memory>

namespace qvGraphics
{
    // The file behind an external glTF buffer. Accessors read their ranges from it straight into their vertex
    // buffers, so the buffer's bytes are copied once instead of being loaded whole and copied again.
    class GltfBufferFile
    {
    public:
        // Null when the file cannot be opened. The path is UTF-8.
        static std::unique_ptr<GltfBufferFile> open(const qvMemory::String& path);

        uint64_t getSize() const { return m_size; }
        // Reads `size` bytes at `offset`; false when they cannot all be read.
        bool read(uint64_t offset, unsigned char* out, size_t size);

    private:
        std::ifstream m_stream;
        uint64_t m_size = 0;
        // Where the stream stands after the last read that succeeded; unknown (all ones) after a failed one.
        // Accessors usually follow each other in the file, and each seek would cost a call into the system.
        uint64_t m_position = ~uint64_t(0);
    };
}
