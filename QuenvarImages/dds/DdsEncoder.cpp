/*
 * Checks an image view and writes it as a DDS file in one buffer. The encoder first settles the
 * pixel format, converting three YUV layouts to RGB8, then measures the file and compares the
 * source with its own description in a first pass. Only after that does it allocate, write the
 * header and copy the pixels in a second pass. Both passes and the header take their row sizes
 * from the same helper, so the declared sizes and the copied bytes follow one rule. A failure is
 * logged and ends in an empty buffer.
 */
#include <QuenvarImages/dds/DdsEncoder.h>

#include <QuenvarImages/AlignmentUtils.h>
#include <QuenvarImages/ConversionUtils.h>
#include <QuenvarImages/ImageCodec.h>
#include <QuenvarImages/LogManager.h>
#include <QuenvarImages/PixelFormatUtils.h>
#include <QuenvarImages/dds/DdsFormat.h>

#include <cstring>

namespace qvImages
{
    using namespace DdsFormat;

    namespace
    {
        // Built during static initialisation, it passes the two functions on for this slot, so
        // nothing else here has to call for it.
        const CodecRegistration ddsRegistration(CODEC_SLOT_DDS, &DdsEncoder::canDecode, &DdsEncoder::decode);

        // Lets encode log and leave in a single return statement; the empty buffer is what tells
        // the caller about the failure.
        qvMemory::Buffer fail(const char* message)
        {
            LogManager::getInstanceRef().log(message, "DdsEncoder");
            return qvMemory::Buffer();
        }

        // Tight sizes of a level in the file: whole blocks for the block formats.
        struct Tight
        {
            // row is in bytes while rows is a count, of block rows for the block formats and of
            // pixel rows otherwise. Both have 64 bits so that their products can be compared with
            // a limit before being narrowed.
            unsigned long long row, rows;
        };

        Tight tightOf(PIXEL_FORMAT format, unsigned int unit, const MipDescriptor& level)
        {
            // Rounding up keeps partly filled edge blocks: a level 5 wide and 6 high with an
            // 8-byte unit has (5 + 3) / 4 = 2 blocks per row, so 16 bytes, and (6 + 3) / 4 = 2
            // rows. The ull constants lift the sums to 64 bits.
            if (PixelFormatUtils::isFormatCompressed(format))
                return Tight{((level.width + 3ull) / 4) * unit, (level.height + 3ull) / 4};
            return Tight{static_cast<unsigned long long>(level.width) * unit, level.height};
        }

        // The caller provides room for the magic and the header, plus the extra fields when
        // extended is set. encode calls it after its 4 GiB check, so narrowing the size of the top
        // level to 32 bits loses nothing.
        void writeHeader(unsigned char* file, const ImageView& image, PIXEL_FORMAT format, unsigned int unit,
                         bool extended, unsigned int elements)
        {
            const MipDescriptor& top = image.getDescriptors()[0].mips[0];
            const unsigned int levels = image.getMipCount();
            const bool array = elements >= 2;
            const bool compressed = PixelFormatUtils::isFormatCompressed(format);
            std::memcpy(file, "DDS ", 4);
            write32(file, kSize, kHeaderSize);
            unsigned int flags = kFlagsRequired | (compressed ? kFlagLinearSize : kFlagPitch);
            // Arrays store a depth of 1 below, so the flag is left to images that are not arrays.
            if (!array && top.depth > 1)
                flags |= kFlagDepth;
            if (levels > 1)
                flags |= kFlagMipCount;
            write32(file, kFlags, flags);
            write32(file, kHeight, top.height);
            write32(file, kWidth, top.width);
            const Tight tight = tightOf(format, unit, top);
            // One field with two meanings: block formats store the bytes of the whole top level,
            // the others those of one row. RGB8 at width 5 gives 15, while 2 by 2 blocks of 8
            // bytes give 32.
            write32(file, kPitch, static_cast<unsigned int>(compressed ? tight.row * tight.rows : tight.row));
            write32(file, kDepth, array ? 1 : top.depth);
            write32(file, kMipCount, levels);
            write32(file, kPixelFormat, 32);

            if (extended)
            {
                // The code here merely announces the extended header; the real format is the DXGI
                // number written at the end.
                write32(file, kPixelFlags, kPixelFourCc);
                write32(file, kFourCc, fourCc("DX10"));
            }
            else if (format == BC1 || format == BC2 || format == BC3)
            {
                static constexpr const char* kPlain[] = {"DXT1", "DXT3", "DXT5"};
                static constexpr const char* kPremultiplied[] = {"DXT1", "DXT2", "DXT4"};
                // The index relies on BC1, BC2 and BC3 being consecutive enumerators.
                // Premultiplied BC2 takes index 1 and becomes DXT2, plain BC2 becomes DXT3. BC1
                // has the same code in both tables, so the file does not record its premultiplied
                // state.
                const char* code = (image.getAlphaPremultiplied() ? kPremultiplied : kPlain)[format - BC1];
                write32(file, kPixelFlags, kPixelFourCc);
                std::memcpy(file + kFourCc, code, 4);
            }
            else
            {
                for (const MaskedFormat& m : kMaskedFormats)
                {
                    if (m.format != format)
                        continue;
                    // The low bit announces an alpha mask: RGB8 gets 0x40 and RGBA8 0x41.
                    write32(file, kPixelFlags, kPixelRgb | (m.alpha != 0 ? 0x1u : 0u));
                    write32(file, kBitCount, m.bitCount);
                    write32(file, kMasks, m.red);
                    write32(file, kMasks + 4, m.green);
                    write32(file, kMasks + 8, m.blue);
                    write32(file, kMasks + 12, m.alpha);
                }
            }

            unsigned int caps = kCapsTexture;
            if (levels > 1)
                caps |= kCapsMipMap | kCapsComplex;
            if (image.getCubeMap() || array)
                caps |= kCapsComplex;
            write32(file, kCaps, caps);
            write32(file, kCaps2, image.getCubeMap() ? kCaps2AllFaces : 0);

            if (extended)
            {
                // The five fields take up offsets 128 to 147, right where the pixels of a file
                // without them would begin.
                const unsigned long long at = kMagicSize + kHeaderSize;
                write32(file, at, dxgiOf(format));
                write32(file, at + 4, 3);
                write32(file, at + 8, image.getCubeMap() ? kMiscCubeMap : 0);
                write32(file, at + 12, array ? elements : 1);
                write32(file, at + 16, 0);
            }
        }
    }

    bool DdsEncoder::canDecode(const qvMemory::BufferView<unsigned char>& data)
    {
        // 128 is the magic plus the header, so the basic header fields can be read from whatever
        // passes. The null and size tests must stay in front, as memcmp reads four bytes.
        return data.getData() != nullptr && data.getSize() >= 128 && std::memcmp(data.getData(), "DDS ", 4) == 0;
    }

    qvMemory::Buffer DdsEncoder::encode(const ImageView& source)
    {
        if (source.getDataPtr() == nullptr)
            return fail("Trying to encode an empty image, aborting.");

        Image converted;
        const ImageView* image = &source;
        // These three become tightly packed RGB8. YUV411 is not among them and is refused below.
        if (source.getFormat() == YUV444 || source.getFormat() == YUV422 || source.getFormat() == YUV420)
        {
            AlignmentDescriptor layout{1, 1, ALPHA_MODE_KEEP, true, false};
            converted = ConversionUtils::convertImage(source, RGB8, layout);
            if (converted.getFormat() == UNKNOWN_PIXEL_FORMAT)
                return fail("Trying to encode an image that could not be converted, aborting.");
        }
        // When a conversion took place, image points at this view for the rest of the function, so
        // converted and the view both have to live in function scope.
        ImageView convertedView(converted);
        if (converted.getFormat() != UNKNOWN_PIXEL_FORMAT)
            image = &convertedView;

        const PIXEL_FORMAT sourceFormat = image->getFormat();
        // The comparison depends on the enumerator order: a format declared after BC5 is refused.
        if (sourceFormat == UNKNOWN_PIXEL_FORMAT || sourceFormat == YUV411 || sourceFormat > BC5)
            return fail("Trying to encode an image whose format cannot be written to a DDS file, aborting.");
        if (image->getMipCount() == 0)
            return fail("Trying to encode an image without levels, aborting.");

        const auto& descriptors = image->getDescriptors();
        const unsigned int elements = image->isArray() ? static_cast<unsigned int>(descriptors.getSize()) : 1;
        // An array holding a single element is written like a plain image.
        const bool array = elements >= 2;
        // 3-byte layouts have no DXGI format: in arrays they are widened to 4 bytes with an opaque alpha.
        const bool widen = array && !image->getCubeMap() && (sourceFormat == RGB8 || sourceFormat == BGR8);
        // Cube maps keep their 3-byte pixels, because they stay with the basic header, whose masks
        // can describe 24 bits.
        const PIXEL_FORMAT format = widen ? PixelFormatUtils::getEquivalentAlphaFormat(sourceFormat) : sourceFormat;
        // Bytes per pixel or block in the file. The stride in the source is getPixelByteSize,
        // which can be larger through alignment or smaller when widening.
        const unsigned int unit = PixelFormatUtils::getFormatByteSize(format);
        const bool extended = (array && !image->getCubeMap()) || PixelFormatUtils::isFormatFloatingPoint(format) ||
                              format == BC4 || format == BC5;
        const unsigned int levels = image->getMipCount();

        // Every element must list the levels of element 0 and its bytes must lie inside the view.
        unsigned long long total = kMagicSize + kHeaderSize + (extended ? kExtendedHeaderSize : 0);
        for (unsigned int e = 0; e < elements; ++e)
        {
            const ImageDescriptor& d = descriptors[e];
            // Has to come before the indexing below, which reads mips[j] and mipOffsets[j] for
            // each j under levels.
            if (d.mips.getSize() < levels || d.mipOffsets.getSize() < levels)
                return fail("Trying to encode an image whose elements differ, aborting.");
            for (unsigned int j = 0; j < levels; ++j)
            {
                const MipDescriptor& level = descriptors[0].mips[j];
                const MipDescriptor& own = d.mips[j];
                const Tight tight = tightOf(format, unit, level);
                const unsigned long long pixel = image->getPixelByteSize();
                // Without the test, a level of zero height would make rows - 1 wrap around.
                const unsigned long long lastRow = tight.rows == 0 ? 0 : tight.rows - 1;
                // Dividing by unit gives the pixels or blocks per row, which are then counted at
                // the source stride: 5 widened RGB8 pixels give 20 / 4 * 3 = 15 bytes to read.
                const unsigned long long readRow = tight.row / unit * pixel;
                // The last row counts only its pixels, so a source without trailing padding is
                // accepted. For offset 0, one slice, 3 rows of 16 bytes and 15 bytes to read, end
                // is 2 * 16 + 15 = 47.
                const unsigned long long end = d.mipOffsets[j] +
                                               static_cast<unsigned long long>(level.depth - (level.depth > 0 ? 1 : 0)) * own.sliceByteSize +
                                               lastRow * own.rowByteSize + readRow;
                if (own.width != level.width || own.height != level.height || end > image->getDataByteSize() ||
                    own.rowByteSize < readRow)
                    return fail("Trying to encode an image whose data is smaller than its description, aborting.");
                total += tight.row * tight.rows * (level.depth == 0 ? 1 : level.depth);
            }
        }
        // Tested on the 64-bit sum, before the cast to size_t and before memory is requested.
        if (total > 0xFFFFFFFFull)
            return fail("Trying to encode an image too large for a DDS file, aborting.");

        qvMemory::Buffer file(static_cast<size_t>(total));
        writeHeader(file.getData(), *image, format, unit, extended, elements);
        unsigned char* out = file.getData() + kMagicSize + kHeaderSize + (extended ? kExtendedHeaderSize : 0);
        const unsigned char* data = image->getDataPtr();
        const unsigned int pixel = image->getPixelByteSize();
        // Order in the file: all levels of an element from the largest on, the slices of each
        // level in turn, then the next element, with no padding between them.
        for (unsigned int e = 0; e < elements; ++e)
        {
            for (unsigned int j = 0; j < levels; ++j)
            {
                const MipDescriptor& level = descriptors[e].mips[j];
                const Tight tight = tightOf(format, unit, descriptors[0].mips[j]);
                const unsigned int depth = level.depth == 0 ? 1 : level.depth;
                for (unsigned int z = 0; z < depth; ++z)
                {
                    const unsigned char* in = data + descriptors[e].mipOffsets[j] +
                                              static_cast<unsigned long long>(z) * level.sliceByteSize;
                    const unsigned int rows = static_cast<unsigned int>(tight.rows);
                    const unsigned int row = static_cast<unsigned int>(tight.row);
                    // The cheapest fitting copy is chosen: widening goes pixel by pixel, equal
                    // strides take a whole slice at once, padded rows are copied row by row, and
                    // padded pixels need both strides.
                    if (widen)
                    {
                        const unsigned int columns = row / unit;
                        for (unsigned int y = 0; y < rows; ++y)
                            for (unsigned int x = 0; x < columns; ++x)
                            {
                                unsigned char* o = out + static_cast<unsigned long long>(y) * row + 4ull * x;
                                // Three bytes only, as the fourth can belong to the next pixel. In
                                // a tight source, pixel 2 moves from offset 6 to offset 8.
                                std::memcpy(o, in + static_cast<unsigned long long>(y) * level.rowByteSize +
                                                   static_cast<unsigned long long>(x) * pixel,
                                            3);
                                o[3] = 255;
                            }
                    }
                    else if (pixel == unit && level.rowByteSize == row)
                        std::memcpy(out, in, static_cast<size_t>(tight.row * tight.rows));
                    else if (pixel == unit)
                        AlignmentUtils::realignRows(out, in, rows, row, level.rowByteSize);
                    else
                        AlignmentUtils::realignPixelsAndRows(out, in, row / unit, rows, unit, row, pixel,
                                                             level.rowByteSize);
                    out += tight.row * tight.rows;
                }
            }
        }
        return file;
    }
}
