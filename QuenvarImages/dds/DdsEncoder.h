#pragma once

#include <QuenvarImages/AlignmentDescriptor.h>
#include <QuenvarImages/Image.h>
#include <QuenvarImages/ImageView.h>
#include <QuenvarImages/ImagesApi.h>
#include <QuenvarMemory/Buffer.h>
#include <QuenvarMemory/BufferView.h>

namespace qvImages
{
    // DirectDraw Surface files: block-compressed, 8-bit and float images with mip chains, arrays, cube maps
    // and volumes. Block data is copied as it is; uncompressed pixels are re-laid out to the alignment,
    // channel order and alpha presence asked for.
    class QV_IMAGES_API DdsEncoder
    {
    public:
        DdsEncoder() = delete;

        // The whole file, or an empty buffer after a message.
        static qvMemory::Buffer encode(const ImageView& image);
        // At least 128 bytes starting with "DDS ".
        static bool canDecode(const qvMemory::BufferView<unsigned char>& data);
        // Honours rowAlignment, pixelAlignment, alphaMode and rgbOrder. An empty Image after a message when
        // the file is damaged or holds a format the codec does not read.
        static Image decode(const qvMemory::BufferView<unsigned char>& data, const AlignmentDescriptor& layout);
    };
}
