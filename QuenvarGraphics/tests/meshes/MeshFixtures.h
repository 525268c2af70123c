/*
 * Turns fixture files, text and plain values into the byte vectors that mesh decoders read, and
 * turns decoded buffers back into floats that tests can compare. The caller owns each byte vector,
 * and a view made over one holds good only while that vector lives and keeps its size. The
 * functions share no state, so they can be called in any order.
 */
#pragma once

#include <QuenvarMemory/Buffer.h>
#include <QuenvarMemory/BufferView.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qvGraphicsTests
{
    inline std::string fixtureFolder() { return std::string(QV_TEST_SOURCE_DIR) + "/fixtures"; }

    // A file of tests/fixtures/, empty if absent.
    inline std::vector<unsigned char> readFixture(const std::string& name)
    {
        // Binary mode keeps carriage returns and other bytes exactly as stored. A file that fails
        // to open puts both iterators at the end, which gives the empty vector.
        std::ifstream file(fixtureFolder() + "/" + name, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    inline std::vector<unsigned char> bytesOf(const std::string& text) { return std::vector<unsigned char>(text.begin(), text.end()); }

    inline qvMemory::BufferView<unsigned char> viewOf(std::vector<unsigned char>& bytes)
    {
        return qvMemory::BufferView<unsigned char>(bytes.data(), bytes.size());
    }

    // The floats of a byte buffer, in order.
    inline std::vector<float> floatsOf(const qvMemory::Buffer& buffer)
    {
        // The division drops a tail shorter than one float: 10 bytes give 2 values. Copying avoids
        // reading the bytes through a float pointer.
        std::vector<float> values(buffer.getSize() / 4);
        if (!values.empty())
            std::memcpy(values.data(), buffer.getData(), values.size() * 4);
        return values;
    }

    inline void appendLe32(std::vector<unsigned char>& out, uint32_t value)
    {
        // Lowest byte first on every host: 0x01020304 is appended as 04 03 02 01.
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }

    // A binary container around the JSON text and binary bytes, with the fields as given.
    inline std::vector<unsigned char> makeContainer(const std::string& json, const std::vector<unsigned char>& binary,
                                                    uint32_t version = 2, int64_t sizeHintDelta = 0, bool withBinChunk = true)
    {
        std::vector<unsigned char> out = {'g', 'l', 'T', 'F'};
        appendLe32(out, version);
        // The 20 covers the 12-byte file header and the 8-byte header of the JSON chunk. With 8
        // bytes of JSON and 4 of binary the size is 20 + 8 + 8 + 4 = 40.
        const size_t size = 20 + json.size() + (withBinChunk ? 8 + binary.size() : 0);
        // Signed arithmetic lets a negative delta declare too small a size: 40 with a delta of -4
        // is written as 36, while the bytes that follow stay the same.
        appendLe32(out, uint32_t(int64_t(size) + sizeHintDelta));
        appendLe32(out, uint32_t(json.size()));
        appendLe32(out, 0x4E4F534Au);
        out.insert(out.end(), json.begin(), json.end());
        if (withBinChunk)
        {
            appendLe32(out, uint32_t(binary.size()));
            appendLe32(out, 0x004E4942u);
            out.insert(out.end(), binary.begin(), binary.end());
        }
        return out;
    }

    template <class T>
    std::vector<unsigned char> bytesOfValues(const std::vector<T>& values)
    {
        std::vector<unsigned char> out(values.size() * sizeof(T));
        if (!out.empty())
            std::memcpy(out.data(), values.data(), out.size());
        return out;
    }
}
