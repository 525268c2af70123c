#pragma once

#include <QuenvarImages/AlignmentDescriptor.h>
#include <QuenvarImages/Image.h>
#include <QuenvarImages/ImagesApi.h>
#include <QuenvarMemory/BufferView.h>

namespace qvImages
{
    // Every built-in codec is a class of static members with this shape:
    //   static qvMemory::Buffer encode(const ImageView& image);     // the complete file; empty on failure
    //                                                                 // (the JPEG codec adds its settings)
    //   static bool canDecode(const qvMemory::BufferView<unsigned char>& data);  // signatures only, no allocation
    //   static Image decode(const qvMemory::BufferView<unsigned char>& data, const AlignmentDescriptor& layout);
    //                                                                 // empty Image on failure, after a message
    using CanDecodeFunction = bool (*)(const qvMemory::BufferView<unsigned char>& data);
    using DecodeFunction = Image (*)(const qvMemory::BufferView<unsigned char>& data, const AlignmentDescriptor& layout);

    // The order in which the composite decoder asks the codecs.
    enum CODEC_SLOT : unsigned int
    {
        CODEC_SLOT_BMP = 0,
        CODEC_SLOT_DDS = 1,
        CODEC_SLOT_HDR = 2,
        CODEC_SLOT_JPEG = 3,
        CODEC_SLOT_COUNT = 4
    };

    // Each codec's source file holds one of these at namespace scope, so that its functions enter the
    // composite decoder's table while the library loads:
    //   static const CodecRegistration registration(CODEC_SLOT_JPEG, &JpgEncoder::canDecode, &JpgEncoder::decode);
    // The table is not changed afterwards.
    class QV_IMAGES_API CodecRegistration
    {
    public:
        CodecRegistration(CODEC_SLOT slot, CanDecodeFunction canDecode, DecodeFunction decode);
    };
}
