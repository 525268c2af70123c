#pragma once

#include <QuenvarImages/ImagesApi.h>
#include <QuenvarMemory/Buffer.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace qvImages
{
    // The decoded samples of a JPEG file in the YUV layout that JpgEncoder::decode hands out.
    struct JpgDecodedFrame
    {
        qvMemory::Buffer pixels;
        unsigned int width = 0;
        unsigned int height = 0;
        // PIXEL_FORMAT value: YUV444 (8, also for grey), YUV422 (9) or YUV420 (10).
        unsigned int format = 0;
        unsigned int pixelByteSize = 0;
        unsigned int rowByteSize = 0;
    };

    // Marker walk, entropy decoding and sample layout of a JPEG file.
    class QV_IMAGES_API JpgDecoder
    {
    public:
        // False, with the reason in error, when the data cannot be decoded. With toRgb, a sequential frame
        // whose RGB8 image has unpadded pixels comes back as that image (format 1, the converter's bytes and
        // rows), converted while its samples are still in cache: a 4:4:4 (or grey) frame of whole blocks in
        // its own bytes, a 4:2:2 (of unpadded units) or 4:2:0 frame MCU row by MCU row from a strip of one
        // MCU row; other frames stay YUV.
        static bool decode(const unsigned char* data, size_t size, unsigned int rowAlignment,
                           unsigned int pixelAlignment, JpgDecodedFrame& frame, std::string& error,
                           bool toRgb = false);

        // A frame of more pixels than this, counted over its grid of whole MCUs, is refused before any of
        // its buffers is made: a few bytes can declare 65,535 x 65,535 pixels. One limit for every decode
        // of the process; a change applies to the decodes that start after it.
        static constexpr std::uint64_t DEFAULT_PIXEL_LIMIT = std::uint64_t(1) << 28;
        static void setPixelLimit(std::uint64_t pixels);
        static std::uint64_t getPixelLimit();
    };
}
