/*
 * Describes the DDS byte layout as offsets, flag bits and format tables, with helpers that read
 * and write 32-bit fields. Offsets count from the start of the file, magic included, so they go
 * straight into the helpers. One table links uncompressed formats to channel masks, and a pair of
 * functions maps formats to DXGI numbers and back.
 */
#pragma once

#include <QuenvarImages/PixelFormat.h>

#include <cstring>

namespace qvImages
{
    // File constants and little-endian access shared by the DDS encoder and decoder.
    namespace DdsFormat
    {
        constexpr unsigned int kMagicSize = 4;
        constexpr unsigned int kHeaderSize = 124;
        // Five 32-bit fields. Pixels start at 4 + 124 = 128, or at 148 when these fields are
        // present.
        constexpr unsigned int kExtendedHeaderSize = 20;

        // Header field offsets, from the start of the file.
        constexpr unsigned int kSize = 4;
        constexpr unsigned int kFlags = 8;
        constexpr unsigned int kHeight = 12;
        constexpr unsigned int kWidth = 16;
        // Holds a row size or the size of a whole level; kFlagPitch and kFlagLinearSize tell
        // which.
        constexpr unsigned int kPitch = 20;
        constexpr unsigned int kDepth = 24;
        constexpr unsigned int kMipCount = 28;
        constexpr unsigned int kPixelFormat = 76;
        constexpr unsigned int kPixelFlags = kPixelFormat + 4;
        constexpr unsigned int kFourCc = kPixelFormat + 8;
        constexpr unsigned int kBitCount = kPixelFormat + 12;
        // Four consecutive masks in the order red, green, blue, alpha, ending at 108, where kCaps
        // begins.
        constexpr unsigned int kMasks = kPixelFormat + 16;
        constexpr unsigned int kCaps = 108;
        constexpr unsigned int kCaps2 = 112;

        constexpr unsigned int kFlagPitch = 0x8;
        constexpr unsigned int kFlagMipCount = 0x20000;
        constexpr unsigned int kFlagLinearSize = 0x80000;
        constexpr unsigned int kFlagDepth = 0x800000;
        constexpr unsigned int kFlagsRequired = 0x1007;
        constexpr unsigned int kPixelAlpha = 0x3;
        constexpr unsigned int kPixelFourCc = 0x4;
        constexpr unsigned int kPixelRgb = 0x40;
        constexpr unsigned int kCapsTexture = 0x1000;
        constexpr unsigned int kCapsComplex = 0x8;
        constexpr unsigned int kCapsMipMap = 0x400000;
        constexpr unsigned int kCaps2CubeMap = 0x200;
        // Bits 9 to 15, so kCaps2CubeMap is already contained and need not be added.
        constexpr unsigned int kCaps2AllFaces = 0xFE00;
        constexpr unsigned int kMiscCubeMap = 0x4;

        // The array reference accepts four characters plus the terminator. The first character
        // lands in the lowest byte, so write32 puts the text into the file in reading order:
        // "DX10" is 0x30315844.
        constexpr unsigned int fourCc(const char (&text)[5])
        {
            // The unsigned char casts stop negative chars from spreading sign bits over the other
            // bytes, and the last one is widened to unsigned before its shift by 24.
            return static_cast<unsigned char>(text[0]) | (static_cast<unsigned char>(text[1]) << 8) |
                   (static_cast<unsigned char>(text[2]) << 16) | (static_cast<unsigned int>(static_cast<unsigned char>(text[3])) << 24);
        }

        // Assembles the value byte by byte, so neither host byte order nor alignment matters.
        // There is no bounds check: the caller guarantees four bytes at offset. Bytes 0, 2, 0, 0
        // read as 512.
        inline unsigned int read32(const unsigned char* data, unsigned long long offset)
        {
            const unsigned char* p = data + offset;
            return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<unsigned int>(p[3]) << 24);
        }

        // Inverse of read32, with the same demand on the caller for four bytes at offset.
        inline void write32(unsigned char* data, unsigned long long offset, unsigned int value)
        {
            unsigned char* p = data + offset;
            p[0] = static_cast<unsigned char>(value);
            p[1] = static_cast<unsigned char>(value >> 8);
            p[2] = static_cast<unsigned char>(value >> 16);
            p[3] = static_cast<unsigned char>(value >> 24);
        }

        struct MaskedFormat
        {
            PIXEL_FORMAT format;
            unsigned int bitCount;
            unsigned int red, green, blue, alpha;
        };

        // The four layouts written with masks; also the ones read without the masked path.
        constexpr MaskedFormat kMaskedFormats[] = {
            {RGB8, 24, 0xFF, 0xFF00, 0xFF0000, 0},
            {RGBA8, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
            {BGR8, 24, 0xFF0000, 0xFF00, 0xFF, 0},
            {BGRA8, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
        };

        // DXGI format numbers written in the extended header.
        inline unsigned int dxgiOf(PIXEL_FORMAT format)
        {
            // The 3-byte formats share the number of their 4-byte partner, BGR8 here and RGB8
            // through the default, which matches pixels that were widened beforehand.
            switch (format)
            {
            case BGR8:
            case BGRA8:
                return 87;
            case RGBA16F:
                return 10;
            case RGB32F:
                return 6;
            case RGBA32F:
                return 2;
            case BC1:
                return 71;
            case BC2:
                return 74;
            case BC3:
                return 77;
            case BC4:
                return 80;
            case BC5:
                return 83;
            default:
                return 28;
            }
        }

        // Undoes dxgiOf, except that the 3-byte formats come back with an alpha channel. A number
        // outside the table yields RGBA8, so the result alone cannot reveal an unlisted format.
        inline PIXEL_FORMAT formatOfDxgi(unsigned int dxgi)
        {
            struct Range
            {
                unsigned int first, last;
                PIXEL_FORMAT format;
            };
            // Both ends are inclusive and the ranges do not overlap, so their order has no effect:
            // 72 falls in 70 to 72 and gives BC1.
            static constexpr Range kRanges[] = {
                {1, 4, RGBA32F}, {5, 8, RGB32F}, {9, 14, RGBA16F}, {70, 72, BC1}, {73, 75, BC2},
                {76, 78, BC3},   {79, 81, BC4},  {82, 84, BC5},    {87, 88, BGRA8},
            };
            for (const Range& range : kRanges)
                if (dxgi >= range.first && dxgi <= range.last)
                    return range.format;
            return RGBA8;
        }
    }
}
