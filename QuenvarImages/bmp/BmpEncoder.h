#pragma once

#include <QuenvarImages/AlignmentDescriptor.h>
#include <QuenvarImages/Image.h>
#include <QuenvarImages/ImageView.h>
#include <QuenvarImages/ImagesApi.h>
#include <QuenvarMemory/Buffer.h>
#include <QuenvarMemory/BufferView.h>

namespace qvImages
{
    // Windows bitmap files: writes 24-bit BI_RGB and 32-bit BI_BITFIELDS (or BI_RGB for floats) files;
    // reads 24- and 32-bit BI_RGB and 32-bit bit-field files into RGB8 or RGBA8.
    class QV_IMAGES_API BmpEncoder
    {
    public:
        BmpEncoder() = delete;

        // Level 0 of element 0; an empty buffer after a message.
        static qvMemory::Buffer encode(const ImageView& image);
        // At least 14 bytes starting with "BM".
        static bool canDecode(const qvMemory::BufferView<unsigned char>& data);
        // Honours rowAlignment, pixelAlignment and alphaMode.
        static Image decode(const qvMemory::BufferView<unsigned char>& data, const AlignmentDescriptor& layout);
    };
}
