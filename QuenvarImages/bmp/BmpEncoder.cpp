/*
 * Writes and reads Windows bitmap files. Encoding turns the first level of an image into rows of
 * blue, green, red and possibly alpha bytes, stored bottom-up behind a file header and a DIB
 * header. Decoding checks the headers and the extent of the pixel rows first, then allocates the
 * output and fills it row by row, either by reordering bytes or by extracting channels through bit
 * masks. BmpDibHeader does the work on the DIB header in both directions. Failures are logged and
 * give an empty buffer or image.
 */
#include <QuenvarImages/bmp/BmpEncoder.h>

#include <QuenvarImages/AlignmentUtils.h>
#include <QuenvarImages/BitMaskChannel.h>
#include <QuenvarImages/ConversionUtils.h>
#include <QuenvarImages/ImageCodec.h>
#include <QuenvarImages/LogManager.h>
#include <QuenvarImages/PixelFormatUtils.h>
#include <QuenvarImages/bmp/BmpBytes.h>
#include <QuenvarImages/bmp/BmpDibHeader.h>
#include <QuenvarMaths/FloatEncoder.h>

#include <cstring>
#include <utility>

namespace qvImages
{
    using namespace bmpBytes;

    namespace
    {
        // Constructed during static initialisation, so the two functions are handed over under the
        // BMP slot without a call from elsewhere in this code.
        const CodecRegistration bmpRegistration(CODEC_SLOT_BMP, &BmpEncoder::canDecode, &BmpEncoder::decode);

        constexpr uint32_t kSrgb = 0x73524742;

        void log(const char* message, const char* source) { LogManager::getInstanceRef().log(message, source); }

        // v x 255, clamped, truncated; NaN gives 0.
        unsigned char floatToByte(float value)
        {
            const float scaled = value * 255.0f;
            // The negated comparison also catches NaN, for which every ordered comparison is
            // false; converting NaN to an integer would be undefined. Negative values end here
            // too.
            if (!(scaled > 0.0f))
                return 0;
            if (scaled > 255.0f)
                return 255;
            // The fraction is cut off, not rounded: 0.5 becomes 127.5 and then 127.
            return static_cast<unsigned char>(scaled);
        }

        // A half is put together from two bytes, low byte first. The other float formats are
        // copied with memcpy, since the pixel address need not be aligned for a float.
        float channelOf(const unsigned char* pixel, PIXEL_FORMAT format, unsigned int channel)
        {
            if (format == RGBA16F)
                return qvMaths::FloatEncoder::halfToFloat(
                    static_cast<uint16_t>(pixel[2 * channel] | (pixel[2 * channel + 1] << 8)));
            float value;
            std::memcpy(&value, pixel + 4 * channel, 4);
            return value;
        }

        // Whether every stored 4-byte pixel of the rows has a zero fourth byte.
        bool fourthBytesAllZero(const unsigned char* rows, unsigned long long count, unsigned long long rowSize,
                                unsigned long long width)
        {
            // Rows are stepped by their stored size, and the scan ends at the first non-zero
            // fourth byte.
            for (unsigned long long k = 0; k < count; ++k)
                for (unsigned long long x = 0; x < width; ++x)
                    if (rows[k * rowSize + 4 * x + 3] != 0)
                        return false;
            return true;
        }

        // Blue, green, red (, alpha) of one source pixel.
        void storePixel(unsigned char* out, const unsigned char* in, PIXEL_FORMAT format)
        {
            switch (format)
            {
            case RGB8:
                out[0] = in[2], out[1] = in[1], out[2] = in[0];
                break;
            case BGR8:
                std::memcpy(out, in, 3);
                break;
            case RGBA8:
                out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = in[3];
                break;
            case BGRA8:
                std::memcpy(out, in, 4);
                break;
            default:
            {
                // The float formats come here. An RGB32F pixel must write three bytes only,
                // because the stored pixel is then three bytes wide.
                const unsigned int channels = PixelFormatUtils::hasAlpha(format) ? 4 : 3;
                // Output byte c takes source channel kOrder[c], so blue comes from channel 2 and
                // red from channel 0, while alpha stays at 3.
                static constexpr unsigned int kOrder[4] = {2, 1, 0, 3};
                for (unsigned int c = 0; c < channels; ++c)
                    out[c] = floatToByte(channelOf(in, format, kOrder[c]));
            }
            }
        }

        Image refuse(const char* message, const char* source = "BmpEncoder")
        {
            log(message, source);
            return Image();
        }

    }

    // The null test comes before the bytes are touched. The 14-byte minimum is the size of the
    // file header, so decode can read the pixel offset at byte 10 and start a view at byte 14
    // without another check.
    bool BmpEncoder::canDecode(const qvMemory::BufferView<unsigned char>& data)
    {
        return data.getData() != nullptr && data.getSize() >= 14 && data[0] == 'B' && data[1] == 'M';
    }

    qvMemory::Buffer BmpEncoder::encode(const ImageView& source)
    {
        if (source.getDataPtr() == nullptr)
        {
            log("Cannot encode an image with nullptr data. Aborting.", "BmpEncoder");
            return qvMemory::Buffer();
        }
        // Declared at function scope so that it outlives image, which may be built from it below.
        Image converted;
        ImageView image = source;
        if (source.getFormat() == YUV444 || source.getFormat() == YUV422 || source.getFormat() == YUV420)
        {
            // storePixel has no case for YUV, so these formats are first converted to tightly
            // packed RGB8.
            AlignmentDescriptor layout{1, 1, ALPHA_MODE_KEEP, false, false};
            converted = ConversionUtils::convertImage(source, RGB8, layout);
            image = ImageView(converted);
        }
        const PIXEL_FORMAT format = image.getFormat();
        // storePixel treats every format without a case of its own as floating point, so other
        // formats have to stop here.
        switch (format)
        {
        case RGB8:
        case BGR8:
        case RGBA8:
        case BGRA8:
        case RGBA16F:
        case RGB32F:
        case RGBA32F:
            break;
        default:
            log("Provided a format for compression that is not supported. Cannot proceed.", "BmpStandardCompressor");
            return qvMemory::Buffer();
        }
        const bool floats = PixelFormatUtils::isFormatFloatingPoint(format);
        if (floats)
            log("Encoding a floating point image into BMP format, which will be converted to the [0-255] range. "
                "Data might be lost, beware.",
                "BmpEncoder");

        const unsigned long long width = image.getWidth(0);
        const unsigned long long height = image.getHeight(0);
        const bool alpha = PixelFormatUtils::hasAlpha(format);
        // These are the 14 bytes of the file header plus 108 for V4 or 40 for INFO. A float image
        // with alpha also reserves 122 although its header is INFO; the pixel offset in the file
        // header leads readers past the gap.
        const unsigned int headerArea = alpha ? 122 : 54;
        const unsigned long long storedPixel = alpha ? 4 : 3;
        // Rows are padded to a multiple of four bytes: three RGB pixels take 9 bytes and are
        // stored in 12.
        const unsigned long long storedRow = (width * storedPixel + 3) / 4 * 4;
        const unsigned long long arraySize = storedRow * height;
        // The two extra bytes bring the pixel array to a multiple of four: 54 becomes 56 and 122
        // becomes 124.
        const unsigned long long fileSize = headerArea + 2 + arraySize;
        const unsigned long long sourceRow = image.getRowByteSize(0);
        const unsigned long long sourcePixel = image.getPixelByteSize();
        // The bytes a pixel really holds, which may be fewer than the step from one pixel to the
        // next when pixels are aligned.
        const unsigned long long readBytes = PixelFormatUtils::getFormatByteSize(format);
        // Offset of level 0 of element 0 within the data, or 0 when the image carries no
        // descriptor for it.
        const unsigned long long origin =
            image.getDescriptors().empty() || image.getDescriptors()[0].mipOffsets.empty() ? 0
                                                                                            : image.getDescriptors()[0].mipOffsets[0];
        // Width and height are tested apart from the file size because a zero in one makes the
        // array size 0 however large the other is, and both are stored as signed 32-bit values.
        if (fileSize > 0x7FFFFFFFull || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        {
            log("Cannot encode an image this large into BMP format. Aborting.", "BmpEncoder");
            return qvMemory::Buffer();
        }
        // The end of the last pixel is what must fit, not the padding behind it: a 2 x 2 RGB8
        // image with 8-byte rows needs 8 + 3 + 3 = 14 bytes, not 16. Empty images skip the test
        // because height - 1 or width - 1 would wrap around.
        if (width != 0 && height != 0 &&
            origin + (height - 1) * sourceRow + (width - 1) * sourcePixel + readBytes > image.getDataByteSize())
        {
            log("Cannot encode an image whose data is smaller than its description. Aborting.", "BmpEncoder");
            return qvMemory::Buffer();
        }

        qvMemory::Buffer file(static_cast<size_t>(fileSize));
        unsigned char* p = file.getData();
        p[0] = 'B';
        p[1] = 'M';
        write32(p + 2, static_cast<uint32_t>(fileSize));
        write32(p + 10, headerArea + 2);

        BmpDibHeader header;
        header.width = static_cast<int32_t>(width);
        header.height = static_cast<int32_t>(height);
        header.planes = 1;
        header.bitsPerPixel = static_cast<uint16_t>(8 * storedPixel);
        header.imageSize = static_cast<uint32_t>(arraySize);
        // Only the V4 header written below has room for this field; the INFO layout ends before
        // it.
        header.colourSpaceType = kSrgb;
        // Alpha needs the V4 header with its masks. They match the byte order of storePixel: blue,
        // green, red, alpha read as a little-endian word put alpha in the top byte and blue in the
        // lowest. Float images are written as BI_RGB instead.
        if (alpha && !floats)
        {
            header.version = V4;
            header.compression = 3;
            header.redMask = 0x00FF0000;
            header.greenMask = 0x0000FF00;
            header.blueMask = 0x000000FF;
            header.alphaMask = 0xFF000000;
        }
        else
            header.version = INFO;
        // The view is 40 or 108 bytes long, enough for the version chosen in either case, so the
        // result needs no check.
        header.write(qvMemory::BufferView<unsigned char>(p + 14, headerArea - 14));

        // The top row is stored last.
        unsigned char* pixels = p + headerArea + 2;
        const unsigned char* data = image.getDataPtr() + origin;
        for (unsigned long long y = 0; y < height; ++y)
        {
            // With a height of 3, image rows 0, 1 and 2 go to stored rows 2, 1 and 0, which is
            // what a positive height in the header means.
            unsigned char* out = pixels + (height - 1 - y) * storedRow;
            const unsigned char* in = data + y * sourceRow;
            for (unsigned long long x = 0; x < width; ++x)
                storePixel(out + x * storedPixel, in + x * sourcePixel, format);
        }
        return file;
    }

    // All checks come before the output is allocated, and the pixel loops rely on them: they test
    // no bounds of their own.
    Image BmpEncoder::decode(const qvMemory::BufferView<unsigned char>& view, const AlignmentDescriptor& layout)
    {
        if (!canDecode(view))
            return refuse("Provided data cannot be decoded by this encoder. Aborting.");
        const unsigned char* data = view.getData();
        const unsigned long long size = view.getSize();
        const unsigned long long pixelOffset = read32(data + 10);

        BmpDibHeader header;
        // The header has already logged its own reason, so no second message is added.
        if (!header.read(qvMemory::BufferView<const unsigned char>(data + 14, static_cast<size_t>(size - 14))))
            return Image();
        // Accepted are 0 for BI_RGB, 3 for BI_BITFIELDS and 6 for BI_ALPHABITFIELDS. A CORE header
        // has no such field and passes with the default 0.
        if (header.compression != 0 && header.compression != 3 && header.compression != 6)
            return refuse("Found a compression type not supported. Aborting.");
        const bool bitFields = header.compression != 0;
        // Bit fields are limited to 32 bits because the loop below reads each such pixel as one
        // 4-byte word.
        if (bitFields ? header.bitsPerPixel != 32 : (header.bitsPerPixel != 24 && header.bitsPerPixel != 32))
            return refuse("Found a bit depth not supported. Aborting.");

        // A 40-byte header keeps its masks after it: three for BI_BITFIELDS, four for BI_ALPHABITFIELDS.
        if (bitFields && header.version == INFO)
        {
            // The masks start at 14 + 40 = 54, so the file must reach byte 66 for three or 70 for
            // four. V4 and V5 headers hold their masks inside and were filled by the read above.
            const unsigned long long count = header.compression == 6 ? 4 : 3;
            if (14 + 40 + 4 * count > size)
                return refuse("Provided data is shorter than its colour masks. Aborting.");
            header.redMask = read32(data + 54);
            header.greenMask = read32(data + 58);
            header.blueMask = read32(data + 62);
            header.alphaMask = count == 4 ? read32(data + 66) : 0;
        }

        // Widened before it is negated, because the lowest 32-bit value, -2147483648, has no
        // positive counterpart in 32 bits.
        const long long signedHeight = header.height;
        // A negative width becomes 0 and is refused along with empty images.
        const unsigned long long width = header.width > 0 ? static_cast<unsigned long long>(header.width) : 0;
        const unsigned long long rows = signedHeight < 0 ? static_cast<unsigned long long>(-signedHeight)
                                                         : static_cast<unsigned long long>(signedHeight);
        if (width == 0 || rows == 0)
            return refuse("Found an image without pixels. Aborting.");

        const unsigned long long storedPixel = header.bitsPerPixel / 8;
        const unsigned long long storedRow = (width * storedPixel + 3) / 4 * 4;
        // Clamped so that the subtraction below cannot wrap. An offset beyond the file leaves a
        // span of 0, which the row check then refuses.
        const unsigned long long spanStart = pixelOffset < size ? pixelOffset : size;
        unsigned long long span = size - spanStart;
        // The header's image size may narrow the span but not widen it; 0 or a value larger than
        // what remains is ignored.
        if (header.imageSize != 0 && header.imageSize <= span)
            span = header.imageSize;
        // The last row needs only its pixels, not its padding.
        if ((rows - 1) > span / storedRow || (rows - 1) * storedRow + width * storedPixel > span)
            return refuse("Provided data is shorter than its pixel rows. Aborting.");

        // ADD gives RGBA8 even for 24-bit files and DROP gives RGB8 even for 32-bit ones;
        // otherwise the bit depth decides.
        const bool alpha = layout.alphaMode == ALPHA_MODE_ADD ||
                           (layout.alphaMode != ALPHA_MODE_DROP && header.bitsPerPixel == 32);
        const PIXEL_FORMAT format = alpha ? RGBA8 : RGB8;
        const unsigned long long pixelSize = AlignmentUtils::getAlignedSize(alpha ? 4 : 3, layout.pixelAlignment);
        unsigned long long rowSize = pixelSize * width;
        // The test against 1 comes first so that an alignment of 0 is never used as a divisor.
        if (layout.rowAlignment > 1 && rowSize % layout.rowAlignment != 0)
            rowSize += layout.rowAlignment - rowSize % layout.rowAlignment;
        // The image takes its row size as a 32-bit value. Checking the row alone first also keeps
        // the product within 64 bits, as the row count is at most 2^31.
        if (rowSize > 0xFFFFFFFFull || rowSize * rows > 0xFFFFFFFFull)
            return refuse("Found an image too large to be described. Aborting.");

        qvMemory::Buffer pixels(static_cast<size_t>(rowSize * rows));
        const unsigned char* stored = data + spanStart;
        // The usual bit fields are whole bytes: read as BI_RGB data, with an opaque alpha when there is no
        // alpha mask.
        const bool plainFields = bitFields && header.redMask == 0x00FF0000 && header.greenMask == 0x0000FF00 &&
                                 header.blueMask == 0x000000FF &&
                                 (header.alphaMask == 0xFF000000 || header.alphaMask == 0);
        // Most 32-bit BI_RGB files leave the fourth byte unused at 0: such a file is opaque, not invisible.
        const bool opaque =
            (plainFields && header.alphaMask == 0) ||
            (!bitFields && storedPixel == 4 && alpha && fourthBytesAllZero(stored, rows, storedRow, width));
        // Built once before the loops, and read only when the masks are not the usual whole bytes.
        const BitMaskChannel masks[4] = {BitMaskChannel(header.redMask, 0), BitMaskChannel(header.greenMask, 0),
                                     BitMaskChannel(header.blueMask, 0), BitMaskChannel(header.alphaMask, 255)};
        for (unsigned long long k = 0; k < rows; ++k)
        {
            // A positive height means bottom-up storage, so of 3 rows stored row 0 becomes image
            // row 2. A negative height keeps the stored order.
            const unsigned long long imageRow = signedHeight > 0 ? rows - 1 - k : k;
            const unsigned char* in = stored + k * storedRow;
            unsigned char* out = pixels.getData() + imageRow * rowSize;
            for (unsigned long long x = 0; x < width; ++x, in += storedPixel, out += pixelSize)
            {
                if (bitFields && !plainFields)
                {
                    const uint32_t word = read32(in);
                    for (unsigned int c = 0; c < (alpha ? 4u : 3u); ++c)
                        out[c] = masks[c].read(word);
                    // The loop header still advances both pointers.
                    continue;
                }
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                // Pixels stored in 24 bits have no fourth byte to take, so they get 255, as do
                // files judged opaque above.
                if (alpha)
                    out[3] = storedPixel == 4 && !opaque ? in[3] : 255;
            }
        }
        return Image(std::move(pixels), static_cast<unsigned int>(width), static_cast<unsigned int>(rows), 1, format,
                     static_cast<unsigned int>(pixelSize), static_cast<unsigned int>(rowSize), 0);
    }
}
