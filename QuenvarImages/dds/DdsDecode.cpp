/*
 * Decodes DDS files into images with all their elements, mip levels and depth slices. The header
 * gives a source format, and the requested layout turns it into a target format and a pixel
 * stride. A first pass over the levels checks every size against the file and records where each
 * level is read and written; only then is the output allocated. A second pass fills it by one of
 * three routes: extracting channels through bit masks, copying rows as they are, or realigning
 * pixel by pixel. Failures are logged and give an empty image.
 */
#include <QuenvarImages/dds/DdsEncoder.h>

#include <QuenvarImages/AlignmentUtils.h>
#include <QuenvarImages/BitMaskChannel.h>
#include <QuenvarImages/LogManager.h>
#include <QuenvarImages/PixelFormatUtils.h>
#include <QuenvarImages/dds/DdsFormat.h>

#include <cstring>
#include <utility>

namespace qvImages
{
    using namespace DdsFormat;

    namespace
    {
        // Descriptors keep their sizes and offsets as unsigned int, so anything larger is refused
        // before it is narrowed.
        constexpr unsigned long long kMaxDescribed = 0xFFFFFFFFull;

        Image fail(const char* message)
        {
            LogManager::getInstanceRef().log(message, "DdsEncoder");
            return Image();
        }

        // Each level halves the size, rounding down, and stops at 1: 10 gives 10, 5, 2, 1, 1.
        // Shifting a 32-bit value by 32 or more is undefined, hence the guard on the level.
        unsigned int levelSize(unsigned int size, unsigned int level)
        {
            const unsigned int value = level >= 32 ? 0 : size >> level;
            return value == 0 ? 1 : value;
        }

        // Alignments 0 and 1 leave the size alone, which also avoids a division by zero. With an
        // alignment of 4, a size of 10 leaves a rest of 2 and becomes 12.
        unsigned long long roundUp(unsigned long long size, unsigned int alignment)
        {
            if (alignment <= 1)
                return size;
            const unsigned long long rest = size % alignment;
            return rest == 0 ? size : size + alignment - rest;
        }

        // Block-compressed formats and RGBA16F are returned unchanged whatever alpha mode is asked
        // for.
        PIXEL_FORMAT withAlphaMode(PIXEL_FORMAT format, int alphaMode)
        {
            if (PixelFormatUtils::isFormatCompressed(format) || format == RGBA16F)
                return format;
            if (alphaMode == ALPHA_MODE_DROP)
                return PixelFormatUtils::getEquivalentNoAlphaFormat(format);
            if (alphaMode == ALPHA_MODE_ADD)
                return PixelFormatUtils::getEquivalentAlphaFormat(format);
            return format;
        }

        // Header values as read from the file. The defaults of the extended part describe a file
        // without one: no DXGI format and a single array element.
        struct Header
        {
            unsigned int flags, height, width, pitch, depth, mipCount;
            unsigned int pixelFlags, fourCc, bitCount, masks[4];
            unsigned int caps2;
            bool extended = false;
            unsigned int dxgi = 0, miscFlags = 0, arraySize = 1;
            unsigned long long dataStart = 0;
        };

        // The four-character codes are tried first, then the bit masks. DXT2 and DXT4 map to the
        // same formats as DXT3 and DXT5; that their colours are premultiplied is recorded at the
        // end of decode.
        PIXEL_FORMAT formatOfPixelFormat(const Header& h)
        {
            if (h.fourCc == fourCc("DXT1"))
                return BC1;
            if (h.fourCc == fourCc("DXT2") || h.fourCc == fourCc("DXT3"))
                return BC2;
            if (h.fourCc == fourCc("DXT4") || h.fourCc == fourCc("DXT5"))
                return BC3;
            if ((h.pixelFlags & kPixelRgb) == 0)
                return UNKNOWN_PIXEL_FORMAT;
            const bool alpha = (h.pixelFlags & kPixelAlpha) != 0;
            for (const MaskedFormat& m : kMaskedFormats)
            {
                // File and table entry must agree on having alpha at all. The fourth mask is
                // compared only when the file declares alpha, so a stray value there does not
                // prevent a match.
                const bool formatAlpha = m.alpha != 0;
                if (formatAlpha == alpha && h.bitCount == m.bitCount && h.masks[0] == m.red && h.masks[1] == m.green &&
                    h.masks[2] == m.blue && (!alpha || h.masks[3] == m.alpha))
                    return m.format;
            }
            return UNKNOWN_PIXEL_FORMAT;
        }

        struct Level
        {
            unsigned int width, height, depth;
        };

        // One level laid out in the output: its descriptor, the source bytes it reads and where.
        struct Plan
        {
            qvMemory::BufferCast<ImageDescriptor> descriptors;
            unsigned long long outputSize = 0;
        };

        // a * b when it stays within limit.
        bool multiplyWithin(unsigned long long a, unsigned long long b, unsigned long long limit,
                            unsigned long long& product)
        {
            // Dividing the limit avoids an overflow in the product: with a limit of 100 and a = 30
            // the quotient is 3, so b = 4 is refused without multiplying. On this exit the product
            // is left untouched.
            if (a != 0 && b > limit / a)
                return false;
            product = a * b;
            return product <= limit;
        }

        // Adds one level to the descriptor and moves the output offset past it. On failure nothing
        // is appended.
        bool appendLevel(ImageDescriptor& descriptor, const Level& level, unsigned long long row,
                         unsigned long long slice, unsigned long long& outputOffset)
        {
            const unsigned long long bytes = slice * level.depth;
            // Only the start of a level has to fit in 32 bits; the running total may go beyond
            // that after the last level.
            if (row > kMaxDescribed || slice > kMaxDescribed || bytes > kMaxDescribed ||
                outputOffset > kMaxDescribed)
                return false;
            descriptor.mips.append(MipDescriptor{level.width, level.height, level.depth, static_cast<unsigned int>(row),
                                                 static_cast<unsigned int>(slice), static_cast<unsigned int>(bytes)});
            descriptor.mipOffsets.append(static_cast<unsigned int>(outputOffset));
            outputOffset += bytes;
            return true;
        }
    }

    Image DdsEncoder::decode(const qvMemory::BufferView<unsigned char>& view, const AlignmentDescriptor& layout)
    {
        if (!canDecode(view))
            return fail("Data is not a DDS file. Aborting.");
        const unsigned char* data = view.getData();
        const unsigned long long size = view.getSize();

        Header h{};
        const unsigned int headerSize = read32(data, kSize);
        h.flags = read32(data, kFlags);
        h.height = read32(data, kHeight);
        h.width = read32(data, kWidth);
        h.pitch = read32(data, kPitch);
        h.depth = read32(data, kDepth);
        h.mipCount = read32(data, kMipCount);
        h.pixelFlags = read32(data, kPixelFlags);
        h.fourCc = read32(data, kFourCc);
        h.bitCount = read32(data, kBitCount);
        for (unsigned int i = 0; i < 4; ++i)
            h.masks[i] = read32(data, kMasks + 4 * i);
        h.caps2 = read32(data, kCaps2);

        // The start of the data follows the size the header states for itself. The sum is made in
        // 64 bits so that a huge value cannot wrap to a small offset.
        h.dataStart = kMagicSize + static_cast<unsigned long long>(headerSize);
        if ((h.pixelFlags & kPixelFourCc) != 0 && h.fourCc == fourCc("DX10"))
        {
            if (h.dataStart + kExtendedHeaderSize > size)
                return fail("DDS file too short for its extended header. Aborting.");
            h.extended = true;
            // The format number sits at the start of the extended header, the flags at byte 8 and
            // the array size at byte 12; the word at byte 4 is passed over.
            h.dxgi = read32(data, h.dataStart);
            h.miscFlags = read32(data, h.dataStart + 8);
            h.arraySize = read32(data, h.dataStart + 12);
            h.dataStart += kExtendedHeaderSize;
        }
        // Later bounds subtract dataStart from the file size, which would wrap around without this
        // check.
        if (h.dataStart > size)
            return fail("DDS header size is larger than the file. Aborting.");
        if (h.width == 0 || h.height == 0)
            return fail("DDS file has an empty size. Aborting.");

        // Source format: the extended header's when it names one, else the pixel format's.
        const bool rgbFile = (h.pixelFlags & kPixelRgb) != 0;
        const bool fileAlpha = (h.pixelFlags & kPixelAlpha) != 0;
        PIXEL_FORMAT source = h.extended && h.dxgi != 0 ? formatOfDxgi(h.dxgi) : formatOfPixelFormat(h);
        // An RGB file whose masks match no table entry is not refused: it is taken as RGBA8 or
        // RGB8, and its pixels are rebuilt from the masks.
        const bool masksKnown = rgbFile && formatOfPixelFormat(h) != UNKNOWN_PIXEL_FORMAT;
        if (rgbFile)
            source = masksKnown ? formatOfPixelFormat(h) : (fileAlpha ? RGBA8 : RGB8);
        if (source == UNKNOWN_PIXEL_FORMAT)
            return fail("DDS pixel format is not supported. Aborting.");

        // Red and blue change places only when the caller wants RGB order and the source is one of
        // the two BGR formats.
        const bool exchange = layout.rgbOrder && (source == BGR8 || source == BGRA8);
        PIXEL_FORMAT target = exchange ? PixelFormatUtils::getRgbFromBgrFormat(source) : source;
        target = withAlphaMode(target, layout.alphaMode);

        // Counts, each bounded by what a file of this size can hold.
        const unsigned int levels = (h.flags & kFlagMipCount) != 0 ? (h.mipCount == 0 ? 1 : h.mipCount) : 1;
        const bool cubeFile = (h.caps2 & kCaps2CubeMap) != 0;
        // A cube map counts as six elements, one for each face, and a file without the extended
        // header as one.
        const unsigned int elements = cubeFile ? 6 : (h.extended ? h.arraySize : 1);
        // A depth of 0 or 1 both mean a flat image.
        const unsigned int depth = h.depth >= 2 ? h.depth : 1;
        // Every level of every element holds at least one byte of the file.
        if (levels > 32 || elements == 0 || static_cast<unsigned long long>(elements) * levels > size - h.dataStart)
            return fail("DDS file has an invalid mip or array count. Aborting.");

        // An RGB file is read through its masks when its bytes cannot be taken over as they are:
        // with unknown masks, a change of channel order, or alpha to be dropped or added.
        const bool masked = rgbFile && (!masksKnown || exchange ||
                                        (layout.alphaMode == ALPHA_MODE_DROP && fileAlpha) ||
                                        (layout.alphaMode == ALPHA_MODE_ADD && !fileAlpha));
        const bool blocks = PixelFormatUtils::isFormatCompressed(source);
        // The range test relies on BC1 to BC5 being consecutive in the enum.
        if (PixelFormatUtils::isFormatCompressed(source) && (source < BC1 || source > BC5))
            return fail("DDS pixel format is not supported. Aborting.");

        // Output layout and the source bytes it needs, every size in 64-bit arithmetic.
        unsigned int sourceUnit = PixelFormatUtils::getFormatByteSize(source);
        // The file's own bit count now gives the source pixel size, since the format chosen above
        // may have been a mere fallback. It must be 1 to 4 whole bytes, because the loop gathers a
        // pixel into a 32-bit value.
        if (masked)
        {
            if (h.bitCount != 8 && h.bitCount != 16 && h.bitCount != 24 && h.bitCount != 32)
                return fail("DDS bit count is not supported. Aborting.");
            sourceUnit = h.bitCount / 8;
            // With unknown masks or a change of order the target becomes RGBA8 or RGB8, so that
            // every extracted channel fills one byte.
            if (!masksKnown || exchange)
                target = withAlphaMode(fileAlpha || layout.alphaMode == ALPHA_MODE_ADD ? RGBA8 : RGB8, layout.alphaMode);
        }
        const unsigned int targetUnit = PixelFormatUtils::getFormatByteSize(target);
        const unsigned int stride = AlignmentUtils::getAlignedSize(targetUnit, layout.pixelAlignment);
        // When none of these holds, source and output pixels are identical and whole rows can be
        // copied.
        const bool realign = masked || stride != targetUnit || exchange || targetUnit != sourceUnit;

        // Where one level is read from, and its extent in rows and columns, kept by the first pass
        // for the second.
        struct LevelCopy
        {
            unsigned long long sourceOffset, sourceRow, rows, columns;
        };
        qvMemory::BufferCast<ImageDescriptor> descriptors(elements);
        // Indexed by e * levels + j: with 3 levels, level 1 of element 2 is entry 7.
        qvMemory::BufferCast<LevelCopy> copies(static_cast<size_t>(elements) * levels);
        // The file holds the complete mip chain of one element before the next element starts, so
        // a single offset runs through both loops.
        unsigned long long sourceOffset = h.dataStart;
        unsigned long long outputOffset = 0;
        for (unsigned int e = 0; e < elements; ++e)
        {
            for (unsigned int j = 0; j < levels; ++j)
            {
                const Level level{levelSize(h.width, j), levelSize(h.height, j), levelSize(depth, j)};
                // Compressed levels are counted in blocks of 4 x 4 pixels, rounded up: a width of
                // 10 gives 3 columns, and a width of 1 still gives 1.
                const unsigned long long columns = blocks ? (level.width + 3ull) / 4 : level.width;
                const unsigned long long rows = blocks ? (level.height + 3ull) / 4 : level.height;
                // Each level's pitch from its own width; level 0 may carry a wider pitch in the header.
                unsigned long long sourceRow = columns * sourceUnit;
                if (!blocks && !masked && j == 0 && (h.flags & kFlagPitch) != 0 && h.pitch > sourceRow)
                    sourceRow = h.pitch;
                unsigned long long sourceSlice = 0;
                unsigned long long sourceBytes = 0;
                // The slice is bounded by the whole file, then the level by what is left of it. As
                // each level fits in the remainder, size - sourceOffset cannot wrap.
                if (!multiplyWithin(sourceRow, rows, size, sourceSlice) ||
                    !multiplyWithin(sourceSlice, level.depth, size - sourceOffset, sourceBytes))
                    return fail("DDS file is shorter than its levels. Aborting.");
                // Without realigning, a wider source pitch is carried into the output row.
                // Realigned rows are packed first: 5 pixels of 4 bytes make 20, and a row
                // alignment of 8 raises that to 24.
                const unsigned long long outputRow =
                    roundUp(realign ? columns * stride : sourceRow, layout.rowAlignment);
                unsigned long long slice = 0;
                if (!multiplyWithin(rows, outputRow, kMaxDescribed, slice))
                    return fail("DDS image is too large to be described. Aborting.");
                slice = slice > stride ? slice : stride;
                if (!appendLevel(descriptors[e], level, outputRow, slice, outputOffset))
                    return fail("DDS image is too large to be described. Aborting.");
                copies[static_cast<size_t>(e) * levels + j] = LevelCopy{sourceOffset, sourceRow, rows, columns};
                sourceOffset += sourceBytes;
            }
        }

        // Allocated only after all levels have passed their checks, so the copying below needs no
        // bounds tests.
        qvMemory::Buffer pixels(static_cast<size_t>(outputOffset));
        const bool addAlpha = !PixelFormatUtils::hasAlpha(source) && PixelFormatUtils::hasAlpha(target) && !blocks;
        for (unsigned int e = 0; e < elements; ++e)
        {
            for (unsigned int j = 0; j < levels; ++j)
            {
                const MipDescriptor& mip = descriptors[e].mips[j];
                const LevelCopy& copy = copies[static_cast<size_t>(e) * levels + j];
                unsigned char* level = pixels.getData() + descriptors[e].mipOffsets[j];
                for (unsigned int z = 0; z < mip.depth; ++z)
                {
                    unsigned char* out = level + static_cast<unsigned long long>(z) * mip.sliceByteSize;
                    // Source slices follow each other without a gap, whereas output slices are
                    // stepped by the slice size in the descriptor.
                    const unsigned char* in = data + copy.sourceOffset + z * copy.sourceRow * copy.rows;
                    if (masked)
                    {
                        // A fresh copy for each slice: swapping the header's own masks would undo
                        // the exchange on every second slice.
                        unsigned int masks[4] = {h.masks[0], h.masks[1], h.masks[2], h.masks[3]};
                        // For BGR targets the first output byte is blue, so the red and blue masks
                        // trade places.
                        if (target == BGR8 || target == BGRA8)
                            std::swap(masks[0], masks[2]);
                        // A file that declares no alpha passes a mask of 0, whatever its fourth
                        // mask field holds.
                        const BitMaskChannel channels[4] = {BitMaskChannel(masks[0], 0), BitMaskChannel(masks[1], 0),
                                                            BitMaskChannel(masks[2], 0),
                                                            BitMaskChannel(fileAlpha ? masks[3] : 0, 255)};
                        const bool writeAlpha = targetUnit == 4;
                        for (unsigned long long y = 0; y < copy.rows; ++y)
                            for (unsigned long long x = 0; x < copy.columns; ++x)
                            {
                                const unsigned char* p = in + y * copy.sourceRow + x * sourceUnit;
                                unsigned int value = 0;
                                // The pixel is gathered byte by byte, lowest first, so the
                                // machine's byte order and alignment do not matter: the two bytes
                                // 0x1F, 0xF8 give 0xF81F.
                                for (unsigned int b = 0; b < sourceUnit; ++b)
                                    value |= static_cast<unsigned int>(p[b]) << (8 * b);
                                unsigned char* o = out + y * mip.rowByteSize + x * stride;
                                for (unsigned int c = 0; c < (writeAlpha ? 4u : 3u); ++c)
                                    o[c] = channels[c].read(value);
                            }
                        // The masked route has written whole pixels, alpha included, so the copies
                        // below must not run.
                        continue;
                    }
                    if (addAlpha)
                    {
                        // The copies below leave an opaque alpha in place.
                        const bool floats = PixelFormatUtils::isFormatFloatingPoint(target);
                        const float one = 1.0f;
                        for (unsigned long long y = 0; y < copy.rows; ++y)
                            for (unsigned long long x = 0; x < copy.columns; ++x)
                            {
                                unsigned char* o = out + y * mip.rowByteSize + x * stride;
                                // Alpha follows three channels, so it starts at byte 12 when
                                // channels are 4-byte floats and at byte 3 when they are single
                                // bytes.
                                if (floats)
                                    std::memcpy(o + 12, &one, 4);
                                else
                                    o[3] = 255;
                            }
                    }
                    if (!realign)
                    {
                        // Equal row sizes let the whole slice go in one copy. Otherwise the output
                        // rows are padded and each row has to be placed separately.
                        if (mip.rowByteSize == copy.sourceRow)
                            std::memcpy(out, in, static_cast<size_t>(copy.sourceRow * copy.rows));
                        else
                            AlignmentUtils::realignRows(out, in, static_cast<unsigned int>(copy.rows), mip.rowByteSize,
                                                        static_cast<unsigned int>(copy.sourceRow));
                        continue;
                    }
                    // Realigned pixel by pixel: copied bytes are the smaller of the two units, so alpha is
                    // dropped or the pre-filled alpha kept.
                    const unsigned int rows = static_cast<unsigned int>(copy.rows);
                    const unsigned int columns = static_cast<unsigned int>(copy.columns);
                    const unsigned int sourceRow = static_cast<unsigned int>(copy.sourceRow);
                    // RGB files that need the exchange went through the masks above, so this
                    // branch serves BGR formats named by the extended header. The last argument
                    // comes to 1 for both 4-byte and 3-byte targets.
                    if (exchange)
                        AlignmentUtils::realignPixelsAndRowsReorderRgb(out, in, columns, rows, stride,
                                                                       mip.rowByteSize, sourceUnit, sourceRow,
                                                                       targetUnit == 4 ? targetUnit / 4 : targetUnit / 3);
                    else
                        AlignmentUtils::realignPixelsAndRows(out, in, columns, rows, stride, mip.rowByteSize,
                                                             sourceUnit, sourceRow);
                }
            }
        }

        // This flag keeps the difference between DXT2 and DXT3, and between DXT4 and DXT5, which
        // the shared formats lose.
        const bool premultiplied =
            (h.pixelFlags & kPixelFourCc) != 0 && (h.fourCc == fourCc("DXT2") || h.fourCc == fourCc("DXT4"));
        // With an extended header its own flag decides whether the image is a cube map; otherwise
        // the caps field does.
        const bool cubeMap = h.extended ? (h.miscFlags & kMiscCubeMap) != 0 : cubeFile;
        return Image(std::move(pixels), std::move(descriptors), target, stride, premultiplied, cubeMap);
    }
}
