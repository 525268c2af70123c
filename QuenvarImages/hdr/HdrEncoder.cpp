/*
 * Converts between float images and HDR files whose pixels are three mantissa bytes sharing one
 * exponent byte. Encoding brings the source to a float format, writes a text header and then the
 * scan lines, each split into four byte planes that are run-length coded, or stored flat for
 * unsuitable widths. Decoding parses the header, compares the claimed sizes with the data before
 * allocating, expands each line and puts its pixels where the two axes of the resolution line say.
 * The encoder emits lines from top to bottom, while the decoder also handles mirrored and
 * column-wise files.
 */
#include <QuenvarImages/hdr/HdrEncoder.h>

#include <QuenvarImages/ConversionUtils.h>
#include <QuenvarImages/ImageCodec.h>
#include <QuenvarImages/LogManager.h>
#include <QuenvarImages/PixelFormatUtils.h>
#include <QuenvarMaths/FloatEncoder.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace qvImages
{
    namespace
    {
        const char* const source = "HdrEncoder";

        // Built during static initialisation, it hands over the two functions for the HDR slot.
        const CodecRegistration hdrRegistration(CODEC_SLOT_HDR, &HdrEncoder::canDecode, &HdrEncoder::decode);

        void report(const char* message) { LogManager::getInstanceRef().log(message, source); }

        // Widths outside this range are written flat: readers only accept run-length lines of 8..32767.
        constexpr unsigned int minimumRunLengthWidth = 8;
        // The line marker stores the width in two bytes; at 32767 the high one is 127, so its top
        // bit stays clear.
        constexpr unsigned int maximumRunLengthWidth = 32767;

        // Rounds up to a multiple, which need not be a power of two: 12 becomes 16 for 8 and 15
        // for 5.
        std::uint64_t alignUp(std::uint64_t size, unsigned int alignment)
        {
            // An alignment of 0 counts as 1, which also avoids a division by zero.
            const unsigned int a = alignment == 0 ? 1 : alignment;
            return (size + a - 1) / a * a;
        }

        // The conversion itself, inlined into the scan-line loop.
        inline void toRgbe(float red, float green, float blue, unsigned char* rgbe)
        {
            // NaN and negative values would turn into meaningless bytes (or undefined conversions): they are 0.
            const auto sanitize = [](float v) { return v > 0.0f ? (v > FLT_MAX ? FLT_MAX : v) : 0.0f; };
            // The comparison in sanitize is false for NaN, so NaN takes the 0 branch, and infinity
            // is cut to FLT_MAX. All three channels must pass before the maximum is taken, since
            // it decides the exponent.
            red = sanitize(red);
            green = sanitize(green);
            blue = sanitize(blue);
            float m = red > green ? red : green;
            if (blue > m)
                m = blue;
            // Such dark pixels become four zeros, which rgbeToFloat reads as black. The cut also
            // keeps subnormal values away from the bit arithmetic below, which needs a normal
            // float.
            if (static_cast<double>(m) < 1e-32)
            {
                rgbe[0] = rgbe[1] = rgbe[2] = rgbe[3] = 0;
                return;
            }
            // m is a normal float here: frexp's exponent is its biased exponent - 126, and the scale
            // mantissa * 256 / m is exactly 2^(8 - exponent).
            std::uint32_t bits;
            std::memcpy(&bits, &m, 4);
            // Worked through for (1, 0.5, 0.25): the biased exponent of 1 is 127, so exponent is 1
            // and scale is 2^7 = 128. The mantissas are 128, 64 and 32, and the last byte is 1 +
            // 128 = 129.
            const int exponent = static_cast<int>((bits >> 23) & 0xFF) - 126;
            const std::uint32_t scaleBits = static_cast<std::uint32_t>(127 + 8 - exponent) << 23;
            float scale;
            std::memcpy(&scale, &scaleBits, 4);
            // The largest channel is scaled into the range from 128 up to but excluding 256, so
            // each product fits a byte. The cast truncates, so a channel is never rounded up.
            rgbe[0] = static_cast<unsigned char>(static_cast<int>(red * scale) & 0xFF);
            rgbe[1] = static_cast<unsigned char>(static_cast<int>(green * scale) & 0xFF);
            rgbe[2] = static_cast<unsigned char>(static_cast<int>(blue * scale) & 0xFF);
            rgbe[3] = static_cast<unsigned char>((exponent + 128) & 0xFF);
        }

        // Appends the scan lines to out behind whatever it already holds. readPixel turns the
        // bytes of one source pixel into three floats; as a template parameter it can be inlined
        // into the loops.
        template <class ReadPixel>
        void encodeScanLines(const unsigned char* pixels, unsigned int width, unsigned int height, size_t rowByteSize,
                             size_t pixelByteSize, std::vector<unsigned char>& out, ReadPixel readPixel)
        {
            // One plane per output byte, allocated once and overwritten for each line. Keeping
            // equal components together gives the run-length coder longer runs, above all for
            // exponents, which change little between neighbours.
            std::vector<unsigned char> planes[4];
            for (std::vector<unsigned char>& plane : planes)
                plane.resize(width);
            const bool runLength = width >= minimumRunLengthWidth && width <= maximumRunLengthWidth;
            for (unsigned int y = 0; y < height; ++y)
            {
                const unsigned char* row = pixels + y * rowByteSize;
                // Flat lines have no marker and no packets, just four bytes per pixel in order.
                if (!runLength)
                {
                    for (unsigned int x = 0; x < width; ++x)
                    {
                        float rgb[3];
                        readPixel(row + x * pixelByteSize, rgb);
                        unsigned char rgbe[4];
                        toRgbe(rgb[0], rgb[1], rgb[2], rgbe);
                        out.insert(out.end(), rgbe, rgbe + 4);
                    }
                    continue;
                }
                for (unsigned int x = 0; x < width; ++x)
                {
                    float rgb[3];
                    readPixel(row + x * pixelByteSize, rgb);
                    unsigned char rgbe[4];
                    toRgbe(rgb[0], rgb[1], rgb[2], rgbe);
                    for (int c = 0; c < 4; ++c)
                        planes[c][x] = rgbe[c];
                }
                // Two bytes of 2 and the width with its high byte first: 300 is stored as 1, 44.
                // The decoder compares this with the resolution line.
                const unsigned char marker[4] = {2, 2, static_cast<unsigned char>(width >> 8),
                                                 static_cast<unsigned char>(width & 255)};
                out.insert(out.end(), marker, marker + 4);
                // Each plane is coded on its own, so no packet crosses from one component to the
                // next, as decodeScanLine expects.
                for (const std::vector<unsigned char>& plane : planes)
                    HdrEncoder::encodeComponentStream(plane.data(), width, out);
            }
        }

        // Where scan line s, pixel p goes in the top-down, left-to-right output.
        struct Placement
        {
            // When false, a scan line is a column of the image and its pixels run along the rows.
            bool linesAreRows;
            bool reverseLines;
            bool reversePixels;
        };

        // Fails unless one axis is an X and the other a Y; placement is then left untouched.
        bool placementOf(HDR_AXIS first, HDR_AXIS second, Placement& placement)
        {
            const bool firstY = first == MINUS_Y || first == PLUS_Y;
            const bool firstX = first == MINUS_X || first == PLUS_X;
            const bool secondY = second == MINUS_Y || second == PLUS_Y;
            const bool secondX = second == MINUS_X || second == PLUS_X;
            if (firstY && secondX)
            {
                // Lines run downwards for MINUS_Y, so PLUS_Y puts the first line at the bottom,
                // and MINUS_X starts each line at the right edge.
                placement = {true, first == PLUS_Y, second == MINUS_X};
                return true;
            }
            if (firstX && secondY)
            {
                // Columns instead of rows: PLUS_X fills them from the left, and PLUS_Y starts each
                // column at the bottom.
                placement = {false, first == MINUS_X, second == PLUS_Y};
                return true;
            }
            return false;
        }
    }

    void HdrEncoder::floatToRgbe(float red, float green, float blue, unsigned char* rgbe)
    {
        toRgbe(red, green, blue, rgbe);
    }

    void HdrEncoder::rgbeToFloat(const unsigned char* rgbe, float* rgb)
    {
        // A zero exponent byte means black whatever the mantissas hold.
        if (rgbe[3] == 0)
        {
            rgb[0] = rgb[1] = rgb[2] = 0.0f;
            return;
        }
        // 2^(E - 136) for every exponent byte, computed once.
        static const struct Factors
        {
            // Indexed directly by the exponent byte. Being a static local, the table is filled on
            // the first call that gets past the black test, and that initialisation is
            // thread-safe.
            float values[256];
            Factors()
            {
                for (int e = 0; e < 256; ++e)
                    values[e] = static_cast<float>(std::ldexp(1.0, e - 136));
            }
        } factors;
        // Byte 129 gives 2^-7, so a mantissa of 128 becomes 1.0 again. The 136 is the exponent
        // bias of 128 plus the 8 bits of the mantissa.
        const float factor = factors.values[rgbe[3]];
        rgb[0] = rgbe[0] * factor;
        rgb[1] = rgbe[1] * factor;
        rgb[2] = rgbe[2] * factor;
    }

    // Appends packets for one plane to out. A count byte above 128 announces a run of count - 128
    // copies of the next byte; a lower one is followed by that many literal bytes. For 5 5 5 7 8
    // the result is 131 5, then 2 7 8.
    void HdrEncoder::encodeComponentStream(const unsigned char* bytes, size_t count, std::vector<unsigned char>& out)
    {
        if (count == 0)
            return;
        // No packet costs more than twice the bytes it holds: room is made once, then trimmed.
        const size_t base = out.size();
        out.resize(base + 2 * count + 2);
        // Taken after the resize, since resizing can move the storage. Nothing may resize out
        // again until the final trim.
        unsigned char* const first = out.data() + base;
        unsigned char* at = first;
        // State of the packet being collected: its kind, whether it still accepts bytes, its first
        // input index and its length. Byte 0 is already in it, which is why the loop starts at 1.
        bool run = false;
        bool open = true;
        size_t start = 0;
        size_t length = 1;
        // Writes the current packet from run, start and length, so these must describe the
        // finished packet before the call and may be changed only afterwards.
        const auto close = [&]() {
            if (run)
            {
                *at++ = static_cast<unsigned char>(128 + length);
                *at++ = bytes[start];
            }
            else
            {
                *at++ = static_cast<unsigned char>(length);
                std::memcpy(at, bytes + start, length);
                at += length;
            }
            open = false;
        };
        for (size_t i = 1; i < count; ++i)
        {
            // The previous packet was full. The new byte starts afresh without looking back, as
            // its predecessor has already been written.
            if (!open)
            {
                run = false;
                open = true;
                start = i;
                length = 1;
            }
            else if (bytes[i] == bytes[i - 1])
            {
                if (run)
                    ++length;
                else if (length == 1)
                {
                    // A literal of a single byte can become a run in place, with start unchanged.
                    run = true;
                    length = 2;
                }
                else
                {
                    // The last literal byte belongs to the new run, so it is taken back first. For
                    // 1 2 2 the literal shrinks to 1 byte, written as 1 1, and the run starts at
                    // index 1, written as 130 2.
                    --length;
                    close();
                    run = true;
                    open = true;
                    start = i - 1;
                    length = 2;
                }
            }
            else if (run)
            {
                close();
                run = false;
                open = true;
                start = i;
                length = 1;
            }
            else
                ++length;
            // Closing at 127 keeps count bytes of runs at 255 or less, and those of literals below
            // 128.
            if (length == 127)
                close();
        }
        // Nothing is pending when the last byte happened to fill its packet.
        if (open)
            close();
        out.resize(base + static_cast<size_t>(at - first));
    }

    // Expands the four planes of one line, stored one after another in scratch, which must hold 4
    // * pixelCount bytes. Returns the bytes consumed after the marker; 0 means failure to the
    // caller, as when the data runs out.
    size_t HdrEncoder::decodeScanLine(const unsigned char* data, size_t available, unsigned int pixelCount,
                                      unsigned char* scratch)
    {
        // A plane abandoned halfway would otherwise keep bytes of the previous line, because
        // scratch is reused.
        std::memset(scratch, 0, static_cast<size_t>(pixelCount) * 4);
        size_t at = 0;
        for (int plane = 0; plane < 4; ++plane)
        {
            unsigned char* target = scratch + static_cast<size_t>(plane) * pixelCount;
            unsigned int x = 0;
            // A count byte of 0 adds no pixels but still moves at forward, so the loop ends at the
            // latest when the data does.
            while (x < pixelCount)
            {
                if (at >= available)
                    return 0;
                const unsigned int countByte = data[at];
                if (countByte > 128)
                {
                    const unsigned int length = countByte - 128;
                    if (x + length > pixelCount)
                    {
                        report("Scan line presents a RLE run that will overflow, preventing line parsing.");
                        // Leaves this plane only: its remaining bytes stay 0 and the next plane
                        // goes on from the current position.
                        break;
                    }
                    if (at + 1 >= available)
                        return 0;
                    std::memset(target + x, data[at + 1], length);
                    x += length;
                    at += 2;
                }
                else
                {
                    ++at;
                    if (x + countByte > pixelCount)
                    {
                        report("Scan line presents a RLE non-run that will overflow, preventing line parsing.");
                        break;
                    }
                    // at cannot exceed available here, so the subtraction does not wrap, whereas
                    // the copy may need more bytes than are left.
                    if (available - at < countByte)
                        return 0;
                    std::memcpy(target + x, data + at, countByte);
                    x += countByte;
                    at += countByte;
                }
            }
        }
        return at;
    }

    bool HdrEncoder::canDecode(const qvMemory::BufferView<unsigned char>& data)
    {
        // 18 bytes exceed both signatures, so neither memcmp reads past the end.
        if (data.getSize() < 18 || data.getData() == nullptr)
            return false;
        const char* text = reinterpret_cast<const char*>(data.getData());
        return std::memcmp(text, "#?RGBE\n", 7) == 0 || std::memcmp(text, "#?RADIANCE\n", 11) == 0;
    }

    qvMemory::Buffer HdrEncoder::encode(const ImageView& image)
    {
        // Leaves without a message. Later code relies on it: height - 1 below would wrap for an
        // empty image.
        if (image.getMipCount() == 0 || image.getWidth(0) == 0 || image.getHeight(0) == 0)
            return qvMemory::Buffer();
        const unsigned int width = image.getWidth(0);
        const unsigned int height = image.getHeight(0);
        // The same limit that decode applies to the length of a scan line. Widths from 32768 up to
        // it are written flat.
        if (width > 65535)
        {
            report("Requested encoding of an image wider than 65535 pixels. Aborting.");
            return qvMemory::Buffer();
        }

        const PIXEL_FORMAT format = image.getFormat();
        Image converted;
        const ImageView* sourceView = &image;
        ImageView convertedView;
        switch (format)
        {
        case RGB8:
        case RGBA8:
        case BGR8:
        case BGRA8:
        case YUV444:
        case YUV422:
        case YUV420: {
            // Value-initialised, so fields not set here are zero; the two alignments of 1 ask for
            // pixels without padding.
            AlignmentDescriptor alignment{};
            alignment.rowAlignment = 1;
            alignment.pixelAlignment = 1;
            converted = ConversionUtils::convertImage(image, RGB32F, alignment);
            if (converted.getMipCount() == 0 || converted.getFormat() != RGB32F)
            {
                report("Requested encoding of an image which is not using a floating point format. Aborting.");
                return qvMemory::Buffer();
            }
            // The view refers to converted, which is declared outside the switch so that it
            // outlives the scan-line loops.
            convertedView = ImageView(converted);
            sourceView = &convertedView;
            break;
        }
        case RGBA16F:
        case RGB32F:
        case RGBA32F:
            break;
        default:
            report("Requested encoding of an image which is not using a floating point format. Aborting.");
            return qvMemory::Buffer();
        }

        const ImageView& view = *sourceView;
        const size_t rowByteSize = view.getRowByteSize(0);
        const size_t pixelByteSize = view.getPixelByteSize();
        const unsigned char* pixels = view.getDataPtr();
        // The last row needs no padding: 3 rows of 128 bytes with 10 pixels of 12 bytes need 2 *
        // 128 + 120 = 376.
        const size_t needed = rowByteSize * (height - 1) + pixelByteSize * width;
        // The readers below take three halves or three floats per pixel, hence at least 6 or 12
        // bytes.
        if (pixels == nullptr || view.getDataByteSize() < needed ||
            pixelByteSize < (view.getFormat() == RGBA16F ? 6u : 12u))
        {
            report("Requested encoding of an image whose pixels do not fill its description. Aborting.");
            return qvMemory::Buffer();
        }

        HdrHeader header;
        // Top to bottom, then left to right: the order in which encodeScanLines walks the rows.
        header.firstAxis = MINUS_Y;
        header.firstSize = height;
        header.secondAxis = PLUS_X;
        header.secondSize = width;
        // The signature line is added here because decode likewise steps over it before handing
        // the rest to HdrHeader.
        const std::string text = "#?RADIANCE\n" + header.write();

        std::vector<unsigned char> out(text.begin(), text.end());
        out.reserve(text.size() + static_cast<size_t>(view.getDataByteSize()));
        // Both readers take three channels, so a fourth is dropped. They use memcpy because rows
        // and pixels may lie at addresses unsuited to float or 16-bit access.
        if (view.getFormat() == RGBA16F)
            encodeScanLines(pixels, width, height, rowByteSize, pixelByteSize, out,
                            [](const unsigned char* p, float* rgb) {
                                for (int c = 0; c < 3; ++c)
                                {
                                    std::uint16_t half;
                                    std::memcpy(&half, p + 2 * c, 2);
                                    rgb[c] = qvMaths::FloatEncoder::halfToFloat(half);
                                }
                            });
        else
            encodeScanLines(pixels, width, height, rowByteSize, pixelByteSize, out,
                            [](const unsigned char* p, float* rgb) { std::memcpy(rgb, p, 12); });
        return qvMemory::Buffer(out.data(), out.size());
    }

    Image HdrEncoder::decode(const qvMemory::BufferView<unsigned char>& data, const AlignmentDescriptor& layout)
    {
        if (!canDecode(data))
            return Image();
        const unsigned char* bytes = data.getData();
        const size_t size = data.getSize();
        // Both signatures accepted by canDecode end in a line feed, so this search succeeds and
        // headerStart is 7 or 11.
        const unsigned char* lineFeed = static_cast<const unsigned char*>(std::memchr(bytes, '\n', size));
        const size_t headerStart = static_cast<size_t>(lineFeed - bytes) + 1;

        HdrHeader header;
        if (!header.parse(reinterpret_cast<const char*>(bytes + headerStart), size - headerStart))
        {
            report("The header is not closed by an empty line and a resolution line. Aborting.");
            return Image();
        }
        Placement placement{};
        // Zero sizes are refused here, so each later loop and division works with at least one
        // line of one pixel.
        if (!placementOf(header.firstAxis, header.secondAxis, placement) || header.firstSize == 0 ||
            header.secondSize == 0)
        {
            report("The resolution line does not name one X and one Y axis with their sizes. Aborting.");
            return Image();
        }
        const unsigned int lineCount = header.firstSize;
        const unsigned int lineLength = header.secondSize;
        // For column-wise files the two sizes swap roles: the number of lines is the width.
        const unsigned int width = placement.linesAreRows ? lineLength : lineCount;
        const unsigned int height = placement.linesAreRows ? lineCount : lineLength;

        // Mode 2 asks for a fourth channel, which is filled with 1.0 since the file holds no
        // alpha.
        const bool alpha = layout.alphaMode == 2;
        const unsigned int pixelByteSize =
            static_cast<unsigned int>(alignUp(alpha ? 16 : 12, layout.pixelAlignment));
        const std::uint64_t rowByteSize = alignUp(std::uint64_t(pixelByteSize) * width, layout.rowAlignment);
        const std::uint64_t total = rowByteSize * height;
        size_t at = headerStart + static_cast<size_t>(header.dataOffset);
        // The smallest scan line: flat, or a run-length marker and four streams of runs of 127.
        const std::uint64_t runLengthLine = 4 + 8 * ((std::uint64_t(lineLength) + 126) / 127);
        const std::uint64_t flatLine = std::uint64_t(lineLength) * 4;
        const std::uint64_t smallestLine = flatLine < runLengthLine ? flatLine : runLengthLine;
        // Stops a short file that claims huge sizes before memory is requested. The length test
        // stands first and bounds smallestLine, so its product with lineCount fits 64 bits. The 4
        // GiB limit lets the sizes be passed on as 32-bit values.
        if (lineLength > 65535 || total > 0xFFFFFFFFu || smallestLine * lineCount > size - at)
        {
            report("The image sizes do not fit the data. Aborting.");
            return Image();
        }

        qvMemory::Buffer pixels(static_cast<size_t>(total));
        // Every pixel is written below; only padding needs zeroing first.
        if (pixelByteSize != (alpha ? 16u : 12u) || rowByteSize != std::uint64_t(pixelByteSize) * width)
            std::memset(pixels.getData(), 0, static_cast<size_t>(total));
        // Four planes of lineLength bytes, the room decodeScanLine requires; shared by all lines.
        std::vector<unsigned char> scratch(static_cast<size_t>(lineLength) * 4);
        unsigned char rgbe[4];
        for (unsigned int s = 0; s < lineCount; ++s)
        {
            const size_t available = size - at;
            // Decided anew for each line, so one file may mix both forms.
            const bool runLength = available >= 4 && bytes[at] == 2 && bytes[at + 1] == 2;
            // Kept because at moves past the line before its pixels are read.
            const unsigned char* flat = bytes + at;
            if (runLength)
            {
                // High byte first, the reverse of the marker written by encodeScanLines: 1, 44
                // gives 300.
                const unsigned int marked = static_cast<unsigned int>(bytes[at + 2]) << 8 | bytes[at + 3];
                if (marked != lineLength)
                {
                    report("A scan line's length does not match the resolution line. Aborting.");
                    return Image();
                }
                const size_t consumed = decodeScanLine(bytes + at + 4, available - 4, lineLength, scratch.data());
                if (consumed == 0)
                {
                    report("The scan lines run past the end of the data. Aborting.");
                    return Image();
                }
                // The 4 marker bytes are not part of what decodeScanLine counts.
                at += 4 + consumed;
            }
            else
            {
                // Dividing the rest by 4 avoids a product of lineLength that could overflow.
                if (available / 4 < lineLength)
                {
                    report("The scan lines run past the end of the data. Aborting.");
                    return Image();
                }
                at += static_cast<size_t>(lineLength) * 4;
            }
            const unsigned int line = placement.reverseLines ? lineCount - 1 - s : s;
            for (unsigned int p = 0; p < lineLength; ++p)
            {
                // Run-length lines are gathered from four planes, lineLength bytes apart; flat
                // lines already hold the four bytes side by side.
                if (runLength)
                    for (int c = 0; c < 4; ++c)
                        rgbe[c] = scratch[static_cast<size_t>(c) * lineLength + p];
                else
                    std::memcpy(rgbe, flat + static_cast<size_t>(p) * 4, 4);
                const unsigned int position = placement.reversePixels ? lineLength - 1 - p : p;
                const unsigned int row = placement.linesAreRows ? line : position;
                const unsigned int column = placement.linesAreRows ? position : line;
                unsigned char* target =
                    pixels.getData() + row * rowByteSize + static_cast<size_t>(column) * pixelByteSize;
                float rgb[3];
                rgbeToFloat(rgbe, rgb);
                // memcpy, since small or odd alignments in the layout can leave target unaligned
                // for float.
                std::memcpy(target, rgb, 12);
                if (alpha)
                {
                    const float one = 1.0f;
                    std::memcpy(target + 12, &one, 4);
                }
            }
        }
        // The casts lose nothing: total was limited to 32 bits above, and a row is no larger than
        // total.
        return Image(std::move(pixels), width, height, 1, alpha ? RGBA32F : RGB32F, pixelByteSize,
                     static_cast<unsigned int>(rowByteSize), static_cast<unsigned int>(total));
    }
}
