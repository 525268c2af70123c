/*
 * Converts images into and between the subsampled YUV layouts, and between YUV and unpadded RGB
 * bytes. A table gives the routine for each supported pair of formats; handles looks the pair up
 * and adds the padding condition, and convert checks the target geometry and the source size
 * before it allocates the output and runs the routine. The routines rely on those checks and do
 * not test the buffer sizes themselves. Some compute pixels here through sample and the averages,
 * others copy or regroup YUV bytes, and the rest hand whole rows to YuvRgbRows.
 */
#include <QuenvarImages/YuvConversions.h>

#include <QuenvarImages/ColourMatrices.h>
#include <QuenvarImages/LogManager.h>
#include <QuenvarImages/YuvRgbRows.h>

#include <cstring>
#include <utility>

namespace qvImages
{
    namespace
    {
        using ColourMatrices::Triple;

        void logYuvConversion(const char* message) { LogManager::getInstanceRef().log(message, "ConversionUtils"); }

        // Clamps an index to the last valid one, so a pair that passes an odd edge repeats its
        // pixel: for a width of 5, index 5 becomes 4. The limit must not be 0, since limit - 1
        // would wrap; the callers' loops do not run for an empty width or height.
        unsigned int lastOf(unsigned int value, unsigned int limit) { return value < limit ? value : limit - 1; }

        // Samples of the packed sources as Y, U, V byte values.
        template <PIXEL_FORMAT F>
        Triple sample(const ConversionSource& s, unsigned int x, unsigned int y)
        {
            const unsigned char* p =
                s.at(static_cast<unsigned long long>(y) * s.rowByteSize + static_cast<unsigned long long>(x) * s.pixelByteSize);
            if constexpr (F == RGB32F || F == RGBA32F)
            {
                // Copied rather than read through a float pointer, as the byte address need not be
                // aligned for floats. Only three values are taken, so the alpha of RGBA32F plays
                // no part.
                float c[3];
                std::memcpy(c, p, sizeof(c));
                return ColourMatrices::rgbToYuv(ColourMatrices::quantizeToByte(c[0]), ColourMatrices::quantizeToByte(c[1]),
                                                ColourMatrices::quantizeToByte(c[2]));
            }
            else if constexpr (F == BGR8 || F == BGRA8)
                return ColourMatrices::rgbToYuv(p[2], p[1], p[0]);
            else if constexpr (F == YUV444)
                return Triple{static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
            else
                return ColourMatrices::rgbToYuv(p[0], p[1], p[2]);
        }

        // Colour sources average in floats and round; YUV444 averages its bytes and truncates.
        template <bool IntegerAverage>
        unsigned char average2(float a, float b)
        {
            // For 5 and 6 this gives 11 >> 1 = 5, where the float branch gives 5.5 + 0.5 = 6.
            if constexpr (IntegerAverage)
                return static_cast<unsigned char>((static_cast<unsigned int>(a) + static_cast<unsigned int>(b)) >> 1);
            else
                return static_cast<unsigned char>(static_cast<int>((a + b) * 0.5f + 0.5f));
        }

        // The same two rules for a group of 2 by 2 pixels: 1, 1, 2 and 2 average to 1 in integers
        // and to 2 in floats.
        template <bool IntegerAverage>
        unsigned char average4(float a, float b, float c, float d)
        {
            if constexpr (IntegerAverage)
                return static_cast<unsigned char>((static_cast<unsigned int>(a) + static_cast<unsigned int>(b) +
                                                   static_cast<unsigned int>(c) + static_cast<unsigned int>(d)) >> 2);
            else
                return static_cast<unsigned char>(static_cast<int>((a + b + c + d) * 0.25f + 0.5f));
        }

        // Adds a half and truncates: 99.5 becomes 100, while a whole value such as a YUV444 byte
        // stays as it is.
        unsigned char luma(float y) { return static_cast<unsigned char>(static_cast<int>(y + 0.5f)); }

        struct Output
        {
            Output(const ConversionTarget& geometry) : target(geometry), pixels(static_cast<size_t>(geometry.byteSize)) {}

            // The row counts rows of the buffer, so the chroma rows of YUV420 are reached with
            // numbers past the image height; the column is in bytes, not pixels.
            unsigned char* at(unsigned long long row, unsigned long long column)
            {
                return pixels.getData() + row * target.rowByteSize + column;
            }

            ConversionTarget target;
            qvMemory::Buffer pixels;
        };

        // Writes one unit per two pixels: luma of the left, averaged U, luma of the right,
        // averaged V. With a width of 5 the third unit takes pixel 4 twice, so its chroma is that
        // of pixel 4 alone.
        template <PIXEL_FORMAT F>
        void packedToYuv422(const ConversionSource& s, Output& out)
        {
            constexpr bool integer = F == YUV444;
            for (unsigned int y = 0; y < s.height; ++y)
                for (unsigned int p = 0; 2 * p < s.width; ++p)
                {
                    const Triple left = sample<F>(s, 2 * p, y);
                    const Triple right = sample<F>(s, lastOf(2 * p + 1, s.width), y);
                    unsigned char* unit = out.at(y, static_cast<unsigned long long>(p) * out.target.unitByteSize);
                    unit[0] = luma(left.a);
                    unit[1] = average2<integer>(left.b, right.b);
                    unit[2] = luma(right.a);
                    unit[3] = average2<integer>(left.c, right.c);
                }
        }

        // Takes groups of 2 by 2 pixels: the luma bytes go to their own places, the U and V
        // averages to one chroma pair. For a height of 5 the groups start at rows 0, 2 and 4 and
        // their chroma goes to rows 16, 17 and 18, as the luma plane is rounded up to 16 rows.
        template <PIXEL_FORMAT F>
        void packedToYuv420(const ConversionSource& s, Output& out)
        {
            constexpr bool integer = F == YUV444;
            const unsigned long long chromaStart = PixelFormatUtils::getYuv420AlignedHeight(s.height);
            for (unsigned int r = 0; 2 * r < s.height; ++r)
            {
                const unsigned int y0 = 2 * r;
                const unsigned int y1 = lastOf(2 * r + 1, s.height);
                for (unsigned int p = 0; 2 * p < s.width; ++p)
                {
                    const unsigned int x0 = 2 * p;
                    const unsigned int x1 = lastOf(2 * p + 1, s.width);
                    const Triple a = sample<F>(s, x0, y0);
                    const Triple b = sample<F>(s, x1, y0);
                    const Triple c = sample<F>(s, x0, y1);
                    const Triple d = sample<F>(s, x1, y1);
                    *out.at(y0, x0) = luma(a.a);
                    // On an odd edge the second column or row is the first one again, and its luma
                    // is already written. Its samples still count twice in the averages, which
                    // keeps the divisor at four.
                    if (x1 != x0)
                        *out.at(y0, x1) = luma(b.a);
                    if (y1 != y0)
                    {
                        *out.at(y1, x0) = luma(c.a);
                        if (x1 != x0)
                            *out.at(y1, x1) = luma(d.a);
                    }
                    unsigned char* chroma = out.at(chromaStart + r, 2ull * p);
                    chroma[0] = average4<integer>(a.b, b.b, c.b, d.b);
                    chroma[1] = average4<integer>(a.c, b.c, c.c, d.c);
                }
            }
        }

        // Here p counts pairs of pixels, and the pixel size of the source is the step from one
        // four-byte unit to the next.
        const unsigned char* unit422(const ConversionSource& s, unsigned int p, unsigned int y)
        {
            return s.at(static_cast<unsigned long long>(y) * s.rowByteSize + static_cast<unsigned long long>(p) * s.pixelByteSize);
        }

        // Spreads each unit over two pixels that share its U and V: unit bytes 0 and 2 are the
        // lumas, 1 and 3 the chroma.
        void yuv422ToYuv444(const ConversionSource& s, Output& out)
        {
            for (unsigned int y = 0; y < s.height; ++y)
                for (unsigned int p = 0; 2 * p < s.width; ++p)
                {
                    const unsigned char* u = unit422(s, p, y);
                    unsigned char* left = out.at(y, 2ull * p * out.target.unitByteSize);
                    left[0] = u[0];
                    left[1] = u[1];
                    left[2] = u[3];
                    // An odd width has no right pixel in its last unit; writing one would pass the
                    // last pixel of the row.
                    if (2 * p + 1 < s.width)
                    {
                        unsigned char* right = left + out.target.unitByteSize;
                        right[0] = u[2];
                        right[1] = u[1];
                        right[2] = u[3];
                    }
                }
        }

        // Copied unit by unit, not by whole rows, because the step between units may differ
        // between source and target.
        void yuv422ToYuv422(const ConversionSource& s, Output& out)
        {
            for (unsigned int y = 0; y < s.height; ++y)
                for (unsigned int p = 0; 2 * p < s.width; ++p)
                    std::memcpy(out.at(y, static_cast<unsigned long long>(p) * out.target.unitByteSize), unit422(s, p, y), 4);
        }

        // Copies the luma of every row, and on even rows averages the chroma with that of the row
        // below, since YUV420 keeps one chroma row for two. The average truncates: 5 and 6 give 5.
        void yuv422ToYuv420(const ConversionSource& s, Output& out)
        {
            const unsigned long long chromaStart = PixelFormatUtils::getYuv420AlignedHeight(s.height);
            for (unsigned int y = 0; y < s.height; ++y)
                for (unsigned int p = 0; 2 * p < s.width; ++p)
                {
                    const unsigned char* u = unit422(s, p, y);
                    *out.at(y, 2ull * p) = u[0];
                    if (2 * p + 1 < s.width)
                        *out.at(y, 2ull * p + 1) = u[2];
                    // The chroma of an odd row was already averaged in while the row above it was
                    // handled.
                    if (y % 2 != 0)
                        continue;
                    // The last row of an odd height has no row below: its own chroma is kept.
                    const unsigned char* below = y + 1 < s.height ? unit422(s, p, y + 1) : u;
                    unsigned char* chroma = out.at(chromaStart + y / 2, 2ull * p);
                    chroma[0] = static_cast<unsigned char>((u[1] + below[1]) >> 1);
                    chroma[1] = static_cast<unsigned char>((u[3] + below[3]) >> 1);
                }
        }

        // Each chroma row serves two image rows without interpolation: rows 4 and 5 both read
        // chroma row 2, by y / 2.
        void yuv420ToYuv422(const ConversionSource& s, Output& out)
        {
            const unsigned long long chromaStart = PixelFormatUtils::getYuv420AlignedHeight(s.height);
            for (unsigned int y = 0; y < s.height; ++y)
            {
                const unsigned char* lumaRow = s.at(static_cast<unsigned long long>(y) * s.rowByteSize);
                const unsigned char* chromaRow = s.at((chromaStart + y / 2) * s.rowByteSize);
                for (unsigned int p = 0; 2 * p < s.width; ++p)
                {
                    unsigned char* unit = out.at(y, static_cast<unsigned long long>(p) * out.target.unitByteSize);
                    unit[0] = lumaRow[2 * p];
                    unit[1] = chromaRow[2 * p];
                    // On an odd width the last unit repeats its left luma, while its chroma pair
                    // is complete: for 5 pixels the chroma row holds 6 bytes.
                    unit[2] = lumaRow[lastOf(2 * p + 1, s.width)];
                    unit[3] = chromaRow[2 * p + 1];
                }
            }
        }

        void yuv420ToYuv420(const ConversionSource& s, Output& out)
        {
            const unsigned long long sourceChroma = PixelFormatUtils::getYuv420AlignedHeight(s.height);
            // Rounded up to whole U and V pairs: 2 * 3 = 6 bytes for a width of 5.
            const unsigned int chromaBytes = 2 * ((s.width + 1) / 2);
            for (unsigned int y = 0; y < s.height; ++y)
                std::memcpy(out.at(y, 0), s.at(static_cast<unsigned long long>(y) * s.rowByteSize), s.width);
            for (unsigned int r = 0; 2 * r < s.height; ++r)
                std::memcpy(out.at(sourceChroma + r, 0), s.at((sourceChroma + r) * s.rowByteSize), chromaBytes);
        }

        // Between YUV and RGB bytes row by row, in the form chosen for the processor.
        YuvRgbRows::RgbTarget rgbRow(Output& out, unsigned long long row, bool bgr)
        {
            // YuvRgbRows also reads the unit size as the channel count: 4 makes it write an alpha
            // of 255. A padded 3-byte target would be mistaken for one with alpha, so handles has
            // to refuse it.
            return YuvRgbRows::RgbTarget{out.at(row, 0), out.target.unitByteSize, bgr};
        }

        template <bool Bgr>
        void yuv444ToRgb(const ConversionSource& s, Output& out)
        {
            const YuvRgbRows::FORM form = YuvRgbRows::getChosenForm();
            for (unsigned int y = 0; y < s.height; ++y)
                YuvRgbRows::packedToRgb(form, s.at(static_cast<unsigned long long>(y) * s.rowByteSize), s.pixelByteSize,
                                        s.width, rgbRow(out, y, Bgr));
        }

        template <bool Bgr>
        void yuv422ToRgb(const ConversionSource& s, Output& out)
        {
            const YuvRgbRows::FORM form = YuvRgbRows::getChosenForm();
            for (unsigned int y = 0; y < s.height; ++y)
                YuvRgbRows::yuv422ToRgb(form, s.at(static_cast<unsigned long long>(y) * s.rowByteSize), s.width,
                                        rgbRow(out, y, Bgr));
        }

        template <bool Bgr>
        void yuv420ToRgb(const ConversionSource& s, Output& out)
        {
            const YuvRgbRows::FORM form = YuvRgbRows::getChosenForm();
            const unsigned long long chromaStart = PixelFormatUtils::getYuv420AlignedHeight(s.height);
            for (unsigned int y = 0; y < s.height; ++y)
                YuvRgbRows::yuv420ToRgb(form, s.at(static_cast<unsigned long long>(y) * s.rowByteSize),
                                        s.at((chromaStart + y / 2) * s.rowByteSize), s.width, rgbRow(out, y, Bgr));
        }

        // Bgr describes the source here, unlike in the conversions to RGB above, where it
        // describes the target.
        template <bool Bgr>
        void rgbToYuv444(const ConversionSource& s, Output& out)
        {
            const YuvRgbRows::FORM form = YuvRgbRows::getChosenForm();
            for (unsigned int y = 0; y < s.height; ++y)
                YuvRgbRows::rgbToPacked(form, s.at(static_cast<unsigned long long>(y) * s.rowByteSize), s.pixelByteSize,
                                        Bgr, s.width, out.at(y, 0), out.target.unitByteSize);
        }

        // Byte sources to YUV420 by pairs of rows, in the form chosen for the processor.
        template <bool Bgr>
        void rgbToYuv420(const ConversionSource& s, Output& out)
        {
            const YuvRgbRows::FORM form = YuvRgbRows::getChosenForm();
            const unsigned long long chromaStart = PixelFormatUtils::getYuv420AlignedHeight(s.height);
            for (unsigned int r = 0; 2 * r < s.height; ++r)
            {
                const unsigned int y0 = 2 * r;
                // On an odd height the last pair is one row twice: the two source rows and the two
                // luma rows coincide, so the same luma is written twice and the chroma comes from
                // the single row.
                const unsigned int y1 = lastOf(2 * r + 1, s.height);
                YuvRgbRows::rgbToYuv420(form, s.at(static_cast<unsigned long long>(y0) * s.rowByteSize),
                                        s.at(static_cast<unsigned long long>(y1) * s.rowByteSize), s.pixelByteSize,
                                        Bgr, s.width,
                                        YuvRgbRows::Yuv420Target{out.at(y0, 0), out.at(y1, 0), out.at(chromaStart + r, 0)});
            }
        }

        using YuvRoutine = void (*)(const ConversionSource&, Output&);

        struct PairEntry
        {
            PIXEL_FORMAT source;
            PIXEL_FORMAT target;
            YuvRoutine routine;
        };

        // RGB8 and RGBA8 can share one rgbToYuv420 instance because the pixel step comes from the
        // source at run time. The float sources go through packedToYuv420, since YuvRgbRows takes
        // bytes.
        constexpr PairEntry kPairs[] = {
            {RGB8, YUV422, &packedToYuv422<RGB8>},       {RGB8, YUV420, &rgbToYuv420<false>},
            {RGBA8, YUV422, &packedToYuv422<RGBA8>},     {RGBA8, YUV420, &rgbToYuv420<false>},
            {BGR8, YUV422, &packedToYuv422<BGR8>},       {BGR8, YUV420, &rgbToYuv420<true>},
            {BGRA8, YUV422, &packedToYuv422<BGRA8>},     {BGRA8, YUV420, &rgbToYuv420<true>},
            {RGB32F, YUV422, &packedToYuv422<RGB32F>},   {RGB32F, YUV420, &packedToYuv420<RGB32F>},
            {RGBA32F, YUV422, &packedToYuv422<RGBA32F>}, {RGBA32F, YUV420, &packedToYuv420<RGBA32F>},
            {YUV444, YUV422, &packedToYuv422<YUV444>},   {YUV444, YUV420, &packedToYuv420<YUV444>},
            {YUV422, YUV444, &yuv422ToYuv444},           {YUV422, YUV422, &yuv422ToYuv422},
            {YUV422, YUV420, &yuv422ToYuv420},           {YUV420, YUV422, &yuv420ToYuv422},
            {YUV420, YUV420, &yuv420ToYuv420},
            // Taken only when the target's pixels are not padded (see handles).
            {YUV444, RGB8, &yuv444ToRgb<false>},         {YUV444, RGBA8, &yuv444ToRgb<false>},
            {YUV444, BGR8, &yuv444ToRgb<true>},          {YUV444, BGRA8, &yuv444ToRgb<true>},
            {YUV422, RGB8, &yuv422ToRgb<false>},         {YUV422, RGBA8, &yuv422ToRgb<false>},
            {YUV422, BGR8, &yuv422ToRgb<true>},          {YUV422, BGRA8, &yuv422ToRgb<true>},
            {YUV420, RGB8, &yuv420ToRgb<false>},         {YUV420, RGBA8, &yuv420ToRgb<false>},
            {YUV420, BGR8, &yuv420ToRgb<true>},          {YUV420, BGRA8, &yuv420ToRgb<true>},
            {RGB8, YUV444, &rgbToYuv444<false>},         {RGBA8, YUV444, &rgbToYuv444<false>},
            {BGR8, YUV444, &rgbToYuv444<true>},          {BGRA8, YUV444, &rgbToYuv444<true>},
        };

        // A null result means the table has no such pair, YUV420 to YUV444 for instance; handles
        // turns it into false.
        YuvRoutine routineOf(PIXEL_FORMAT source, PIXEL_FORMAT target)
        {
            for (const PairEntry& pair : kPairs)
                if (pair.source == source && pair.target == target)
                    return pair.routine;
            return nullptr;
        }

        bool isYuvRgbBytes(PIXEL_FORMAT format)
        {
            return format == RGB8 || format == RGBA8 || format == BGR8 || format == BGRA8;
        }

        // Has to hold before a routine runs, for the routines read the whole described width and
        // height. The subsampled layouts have checks of their own, as one byte size per pixel does
        // not describe them.
        bool covered(const ConversionSource& s)
        {
            if (s.format == YUV422)
                return s.coversYuv422();
            if (s.format == YUV420)
                return s.coversYuv420();
            return s.coversPacked(PixelFormatUtils::getFormatByteSize(s.format));
        }
    }

    bool YuvConversions::handles(PIXEL_FORMAT source, PIXEL_FORMAT target, const AlignmentDescriptor& layout)
    {
        if (routineOf(source, target) == nullptr)
            return false;
        // YUV422 to YUV444 passes here: its routine steps by the target's unit size and writes
        // three bytes per pixel, so padding does not disturb it.
        if (!isYuvRgbBytes(target) && !(target == YUV444 && isYuvRgbBytes(source)))
            return true;
        // The rows between YUV and RGB write whole pixels: padded targets keep the family table's road.
        const unsigned int bytes = PixelFormatUtils::getFormatByteSize(target);
        // With a pixel alignment of 4, a 3-byte target rounds up to 4 and is refused, while a
        // 4-byte one passes.
        return ConversionTarget::roundUp(bytes, layout.pixelAlignment) == bytes;
    }

    // Each check guards what follows: the pair, then the geometry, then the source size, and only
    // then the allocation and the routine. A failed check returns an empty Image; an unhandled
    // pair does so without a log entry.
    Image YuvConversions::convert(const ConversionSource& source, PIXEL_FORMAT target, const AlignmentDescriptor& layout)
    {
        const YuvRoutine routine = handles(source.format, target, layout) ? routineOf(source.format, target) : nullptr;
        if (routine == nullptr)
            return Image();

        const ConversionTarget geometry(target, source.width, source.height, layout.rowAlignment, layout.pixelAlignment);
        if (!geometry.valid)
        {
            logYuvConversion("Asking a conversion of an image too large to be described. Aborting.");
            return Image();
        }
        if (!covered(source))
        {
            logYuvConversion("Asking a conversion of an image whose data is smaller than its description. Aborting.");
            return Image();
        }
        Output output(geometry);
        routine(source, output);
        return Image(std::move(output.pixels), source.width, source.height, 1, target, geometry.unitByteSize,
                     geometry.rowByteSize, static_cast<unsigned int>(geometry.byteSize));
    }
}
