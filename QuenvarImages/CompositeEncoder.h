#pragma once

#include <QuenvarImages/ImageCodec.h>

namespace qvImages
{
    // Decodes a file of any built-in kind: the codecs are asked in the order BMP, DDS, HDR, JPEG and the
    // first that recognises the data decodes it, its result (empty or not) returned as it is.
    class QV_IMAGES_API CompositeEncoder
    {
    public:
        CompositeEncoder() = delete;

        static bool canDecode(const qvMemory::BufferView<unsigned char>& data);
        // An empty Image, with no message, when no codec recognises the data.
        static Image decode(const qvMemory::BufferView<unsigned char>& data, const AlignmentDescriptor& layout);
    };
}
