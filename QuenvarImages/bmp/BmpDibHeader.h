#pragma once

#include <QuenvarImages/ImagesApi.h>
#include <QuenvarMemory/BufferView.h>

#include <cstdint>

namespace qvImages
{
    enum DIB_HEADER_VERSION : unsigned int
    {
        CORE = 0,
        OS2_V2 = 1,
        INFO = 2,
        V4 = 3,
        V5 = 4
    };

    // The DIB header of a bitmap file in the field order of the 124-byte layout; the version says which
    // of its fields the file holds.
    struct QV_IMAGES_API BmpDibHeader
    {
        uint32_t headerSize = 0;
        int32_t width = 0;
        int32_t height = 0;
        uint16_t planes = 0;
        uint16_t bitsPerPixel = 0;
        uint32_t compression = 0;
        uint32_t imageSize = 0;
        uint32_t horizontalResolution = 0;
        uint32_t verticalResolution = 0;
        uint32_t coloursUsed = 0;
        uint32_t coloursImportant = 0;
        uint32_t redMask = 0;
        uint32_t greenMask = 0;
        uint32_t blueMask = 0;
        uint32_t alphaMask = 0;
        uint32_t colourSpaceType = 0;
        int32_t endpoints[9] = {};
        uint32_t redGamma = 0;
        uint32_t greenGamma = 0;
        uint32_t blueGamma = 0;
        uint32_t intent = 8;
        uint32_t profileData = 0;
        uint32_t profileSize = 0;
        uint32_t reserved = 0;
        DIB_HEADER_VERSION version = V5;

        // From the bytes at file offset 14 on; false after a message for an unknown, refused or truncated
        // header.
        bool read(const qvMemory::BufferView<const unsigned char>& bytes);
        // Into the bytes at file offset 14, in the layout of the version; CORE and OS2_V2 are refused.
        bool write(const qvMemory::BufferView<unsigned char>& bytes) const;
    };
}
