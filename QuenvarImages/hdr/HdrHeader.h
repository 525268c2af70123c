#pragma once

#include <QuenvarImages/ImagesApi.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace qvImages
{
    enum HDR_FORMAT : std::uint32_t
    {
        RGBE = 0,
        XYZE = 1
    };

    enum HDR_AXIS : std::int32_t
    {
        NONE = 0,
        MINUS_X = 1,
        PLUS_X = 2,
        MINUS_Y = 3,
        PLUS_Y = 4
    };

    // The text header of a Radiance picture.
    struct QV_IMAGES_API HdrHeader
    {
        HDR_FORMAT dataFormat = RGBE;
        float gamma = 1.0f;
        float exposure = 1.0f;
        HDR_AXIS firstAxis = NONE;
        std::uint32_t firstSize = 0;
        HDR_AXIS secondAxis = NONE;
        std::uint32_t secondSize = 0;
        // Offset of the first scan line from the start of the parsed text.
        std::uint64_t dataOffset = 0;

        // Everything after the identification line, up to and including the resolution line's line feed.
        std::string write() const;
        // Fills the header from text that begins with the first header line. False when the text ends
        // before a resolution line closed by a line feed.
        bool parse(const char* text, size_t size);

        // A token maps to an axis only when it is exactly "-X", "+X", "-Y" or "+Y".
        static HDR_AXIS parseAxis(const char* token, size_t size);
    };
}
