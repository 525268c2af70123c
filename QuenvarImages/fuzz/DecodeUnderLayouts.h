#pragma once

// Shared body of the decoders' libFuzzer entries: every input is decoded under a few layouts; the
// sanitizers report what goes wrong.
#include <QuenvarImages/AlignmentDescriptor.h>
#include <QuenvarImages/Image.h>
#include <QuenvarMemory/BufferView.h>

#include <cstddef>
#include <cstdint>

namespace qvImagesFuzz
{
    template <class Decode>
    int decodeUnderLayouts(const uint8_t* data, size_t size, Decode decode)
    {
        const qvMemory::BufferView<unsigned char> view(const_cast<unsigned char*>(data), size);
        const qvImages::AlignmentDescriptor layouts[] = {
            {1, 1, 0, false, false}, {4, 1, 1, true, true}, {256, 4, 2, true, true}};
        for (const qvImages::AlignmentDescriptor& layout : layouts)
            decode(view, layout);
        return 0;
    }
}
