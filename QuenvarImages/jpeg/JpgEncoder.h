#pragma once

#include <QuenvarImages/AlignmentDescriptor.h>
#include <QuenvarImages/Image.h>
#include <QuenvarImages/ImageView.h>
#include <QuenvarImages/ImagesApi.h>
#include <QuenvarImages/jpeg/JpgCompressionSettings.h>
#include <QuenvarMemory/Buffer.h>
#include <QuenvarMemory/BufferView.h>

namespace qvImages
{
    // Baseline JPEG encoder and baseline / progressive decoder. Keeps no state between calls.
    class QV_IMAGES_API JpgEncoder
    {
    public:
        // A complete baseline file of level 0 of the first element; empty when there is nothing to code or the
        // input cannot be brought to YUV.
        static qvMemory::Buffer encode(const ImageView& image, const JpgCompressionSettings& settings);

        // At least 12 bytes, starting with FF D8 and ending with FF D9.
        static bool canDecode(const qvMemory::BufferView<unsigned char>& data);
        // A YUV444 (also for grey), YUV422 or YUV420 image, or RGB8 / RGBA8 when convertToRgb is set; an empty
        // Image on failure.
        static Image decode(const qvMemory::BufferView<unsigned char>& data, const AlignmentDescriptor& alignment);
    };
}
