/*
 * Converts the first level of an image into a new buffer in another pixel format. convertImage
 * offers the pair to YuvConversions first, then checks families, target geometry and source
 * coverage, and only then allocates and writes. The pixel work is done by convertTyped,
 * instantiated at compile time for each family pair with a rule that turns one source pixel into
 * one target pixel; tables of function pointers pick the instance at run time. RGB byte
 * reorderings into unpadded pixels bypass the tables and go row by row through RgbByteRows. The
 * loops do no bounds checks, so they rely on the checks made before them.
 */
#include <QuenvarImages/ConversionUtils.h>

#include <QuenvarImages/ColourMatrices.h>
#include <QuenvarImages/ConversionSource.h>
#include <QuenvarImages/LogManager.h>
#include <QuenvarImages/RgbByteRows.h>
#include <QuenvarImages/YuvConversions.h>
#include <QuenvarMaths/FloatEncoder.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace qvImages
{
    namespace
    {
        using Family = ConversionFamily;
        // Leaves out NO_FAMILY, whose value is 7: it has no row or column in the tables and must
        // be refused before they are indexed.
        constexpr unsigned int kFamilyCount = 7;

        const char* const kUnknownFormat = "Requested an image conversion with an unknown in / out format. Aborting.";
        const char* const kUnsupportedFormat =
            "Asking a conversion of an image which format is currently not supported. Aborting.";
        const char* const kShortData =
            "Asking a conversion of an image whose data is smaller than its description. Aborting.";
        const char* const kTooLarge = "Asking a conversion of an image too large to be described. Aborting.";

        void logConversion(const char* message) { LogManager::getInstanceRef().log(message, "ConversionUtils"); }

        // Target pixel writers: bytes take the integer part of the value (the values are already 0..255),
        // floats the value, half floats its narrowing.
        struct ByteOut
        {
            using Element = unsigned char;
            static Element put(float value) { return static_cast<Element>(static_cast<int>(value)); }
            // Lets byte-to-byte copies stay bytes instead of passing through float.
            static Element put(unsigned char value) { return value; }
        };
        struct FloatOut
        {
            using Element = float;
            static Element put(float value) { return value; }
        };
        struct HalfOut
        {
            using Element = uint16_t;
            static Element put(float value) { return qvMaths::FloatEncoder::floatToHalf(value); }
        };

        // Drop is for three-channel targets, Opaque for a four-channel target whose source has no
        // alpha, Keep for alpha on both sides.
        enum class Alpha
        {
            Drop,
            Opaque,
            Keep
        };
        // Same serves pairs that are both bytes or both floats, Divide goes from bytes to floats,
        // Quantise from floats to bytes.
        enum class Scale
        {
            Same,
            Divide,
            Quantise
        };

        // The return type follows S: Same hands back Src itself, so a byte reaches the byte
        // overload of put, while Divide yields a float. The branches must be if constexpr, since
        // one function cannot return different types otherwise.
        template <Scale S, class Src>
        auto scaled(Src value)
        {
            if constexpr (S == Scale::Divide)
                return static_cast<float>(value) / 255.0f;
            else if constexpr (S == Scale::Quantise)
                return ColourMatrices::quantizeToByte(value);
            else
                return value;
        }

        // Full alpha in the target's own encoding: 255 for bytes, 1.0 for floats, and 1.0 narrowed
        // for half floats.
        template <class Out>
        typename Out::Element opaque()
        {
            if constexpr (std::is_same_v<Out, ByteOut>)
                return 255;
            else
                return Out::put(1.0f);
        }

        // Copies, exchanges of the first and third channels, scaling between bytes and floats, alpha.
        template <bool Exchange, unsigned int Channels, Alpha A, Scale S>
        struct ChannelRule
        {
            template <class Out, class Src>
            static void apply(const Src* in, typename Out::Element* out)
            {
                // With Exchange, an input of (10, 20, 30) is written as (30, 20, 10); the middle
                // channel keeps its place in either order.
                out[0] = Out::put(scaled<S>(in[Exchange ? 2 : 0]));
                out[1] = Out::put(scaled<S>(in[1]));
                out[2] = Out::put(scaled<S>(in[Exchange ? 0 : 2]));
                if constexpr (Channels == 4)
                    out[3] = A == Alpha::Keep ? Out::put(scaled<S>(in[3])) : opaque<Out>();
            }
        };

        // Bgr matters for byte sources only. The float families are in R, G, B order, so the float
        // branch is tested first and ignores it, quantising the channels to the byte scale the
        // matrix expects.
        template <bool Bgr>
        struct ToYuvRule
        {
            template <class Out, class Src>
            static void apply(const Src* in, typename Out::Element* out)
            {
                ColourMatrices::Triple t;
                if constexpr (std::is_same_v<Src, float>)
                    t = ColourMatrices::rgbToYuv(ColourMatrices::quantizeToByte(in[0]),
                                                 ColourMatrices::quantizeToByte(in[1]),
                                                 ColourMatrices::quantizeToByte(in[2]));
                else if constexpr (Bgr)
                    t = ColourMatrices::rgbToYuv(in[2], in[1], in[0]);
                else
                    t = ColourMatrices::rgbToYuv(in[0], in[1], in[2]);
                out[0] = Out::put(t.a);
                out[1] = Out::put(t.b);
                out[2] = Out::put(t.c);
            }
        };

        // Floats selects the matrix that already yields 0..1 values, so no scaling step follows;
        // Bgr exchanges the first and third results. YUV carries no alpha, so a fourth channel is
        // written opaque.
        template <bool Bgr, bool Floats, unsigned int Channels>
        struct FromYuvRule
        {
            template <class Out, class Src>
            static void apply(const Src* in, typename Out::Element* out)
            {
                const ColourMatrices::Triple t = Floats ? ColourMatrices::yuvToFloatRgb(in[0], in[1], in[2])
                                                        : ColourMatrices::yuvToRgb(in[0], in[1], in[2]);
                out[0] = Out::put(Bgr ? t.c : t.a);
                out[1] = Out::put(t.b);
                out[2] = Out::put(Bgr ? t.a : t.c);
                if constexpr (Channels == 4)
                    out[3] = opaque<Out>();
            }
        };

        using Routine = void (*)(const ConversionSource&, const ConversionTarget&, unsigned char*);

        // One instance per rule: walks the source by its layout (chosen once, before the loops) and writes
        // each converted pixel at y * row + x * unit of the target.
        template <class Src, class Out, unsigned int Channels, class Rule>
        void convertTyped(const ConversionSource& s, const ConversionTarget& t, unsigned char* target)
        {
            using Element = typename Out::Element;
            const unsigned int width = s.width;
            const unsigned int height = s.height;
            // Reused for all pixels. A three-channel source leaves in[3] at zero, which does no
            // harm because the rules chosen for such sources do not read it.
            Src in[4] = {};
            Element out[4] = {};
            // Copies the finished pixel as bytes, because a position made from the caller's
            // alignments need not be aligned for a float or half float. Only the channels are
            // written, not the padding after them. The offsets are widened before multiplying so
            // that large images do not wrap at 32 bits.
            auto emit = [&](unsigned int x, unsigned int y) {
                Rule::template apply<Out>(in, out);
                std::memcpy(target + static_cast<unsigned long long>(y) * t.rowByteSize +
                                static_cast<unsigned long long>(x) * t.unitByteSize,
                            out, Channels * sizeof(Element));
            };

            // Here pixelByteSize is the stride of a unit of two pixels, stored as luma, U, luma,
            // V. Both pixels share in[1] and in[2], so only in[0] changes between the two emits.
            if (s.format == YUV422)
            {
                for (unsigned int y = 0; y < height; ++y)
                {
                    const unsigned char* row = s.at(static_cast<unsigned long long>(y) * s.rowByteSize);
                    // A width of 5 visits units 0, 1 and 2; the last one emits column 4 and skips
                    // column 5, which lies outside the image.
                    for (unsigned int u = 0; 2 * u < width; ++u)
                    {
                        const unsigned char* unit = row + static_cast<unsigned long long>(u) * s.pixelByteSize;
                        in[1] = static_cast<Src>(unit[1]);
                        in[2] = static_cast<Src>(unit[3]);
                        in[0] = static_cast<Src>(unit[0]);
                        emit(2 * u, y);
                        // An odd last column has its own luma in the unit's second slot.
                        if (2 * u + 1 < width)
                        {
                            in[0] = static_cast<Src>(unit[2]);
                            emit(2 * u + 1, y);
                        }
                    }
                }
                return;
            }
            if (s.format == YUV420)
            {
                // The chroma rows follow the luma rows, counted by the aligned height and not the
                // height itself, and use the same row stride. Each chroma row serves two image
                // rows: rows 6 and 7 both read chroma row 3.
                const unsigned long long chromaStart = PixelFormatUtils::getYuv420AlignedHeight(height);
                for (unsigned int y = 0; y < height; ++y)
                {
                    const unsigned char* luma = s.at(static_cast<unsigned long long>(y) * s.rowByteSize);
                    const unsigned char* chroma = s.at((chromaStart + y / 2) * s.rowByteSize);
                    for (unsigned int x = 0; x < width; ++x)
                    {
                        in[0] = static_cast<Src>(luma[x]);
                        // Clearing the lowest bit finds the pair shared by two columns: x = 4 and
                        // x = 5 both read chroma bytes 4 and 5.
                        in[1] = static_cast<Src>(chroma[x & ~1u]);
                        in[2] = static_cast<Src>(chroma[(x & ~1u) + 1]);
                        emit(x, y);
                    }
                }
                return;
            }

            // The channel count fixed per loop, so that each pixel is read as one fixed-size copy.
            auto walk = [&](auto channels) {
                // Taken from the argument's type and not its value, which makes it a compile-time
                // constant and gives the memcpy below a fixed size.
                constexpr unsigned int count = decltype(channels)::value;
                for (unsigned int y = 0; y < height; ++y)
                {
                    const unsigned char* row = s.at(static_cast<unsigned long long>(y) * s.rowByteSize);
                    for (unsigned int x = 0; x < width; ++x)
                    {
                        // The copy also allows float sources whose rows or pixels are not aligned
                        // for float, where reading through a float pointer would be undefined.
                        std::memcpy(in, row + static_cast<unsigned long long>(x) * s.pixelByteSize, count * sizeof(Src));
                        emit(x, y);
                    }
                }
            };
            // Formats other than the two handled above are read as packed pixels of four or three
            // elements, stepping by pixelByteSize, so padding between pixels is skipped.
            if (PixelFormatUtils::hasAlpha(s.format))
                walk(std::integral_constant<unsigned int, 4>());
            else
                walk(std::integral_constant<unsigned int, 3>());
        }

        constexpr bool isBgrFamily(Family f) { return f == Family::BGR_BYTES || f == Family::BGRA_BYTES; }
        constexpr bool isFloatFamily(Family f) { return f == Family::FLOAT_RGB || f == Family::FLOAT_RGBA; }
        constexpr bool hasAlphaFamily(Family f)
        {
            return f == Family::RGBA_BYTES || f == Family::BGRA_BYTES || f == Family::FLOAT_RGBA;
        }

        // The routine of a family pair, written through Out (bytes, floats, or half floats for RGBA16F).
        template <unsigned int S, unsigned int D, class Out>
        constexpr Routine routineFor()
        {
            // Chooses element type, rule and channel count from the two family numbers at compile
            // time. The discarded branches are not instantiated, so each pair compiles just the
            // rule it needs.
            constexpr Family source = static_cast<Family>(S);
            constexpr Family target = static_cast<Family>(D);
            constexpr unsigned int channels = hasAlphaFamily(target) ? 4 : 3;
            using Src = std::conditional_t<isFloatFamily(source), float, unsigned char>;
            // YUV to YUV needs no matrix: the three channels are copied as they are once the walk
            // has gathered them for the pixel.
            if constexpr (source == Family::YUV_BYTES && target == Family::YUV_BYTES)
                return &convertTyped<Src, Out, 3, ChannelRule<false, 3, Alpha::Drop, Scale::Same>>;
            else if constexpr (source == Family::YUV_BYTES)
                return &convertTyped<Src, Out, channels, FromYuvRule<isBgrFamily(target), isFloatFamily(target), channels>>;
            else if constexpr (target == Family::YUV_BYTES)
                return &convertTyped<Src, Out, 3, ToYuvRule<isBgrFamily(source)>>;
            else
            {
                // Example: BGR_BYTES to FLOAT_RGBA gives Divide, Opaque and an exchange, so the
                // bytes (0, 51, 255) become the floats (1, 0.2, 0, 1).
                constexpr Scale scale = isFloatFamily(source) == isFloatFamily(target)
                                            ? Scale::Same
                                            : (isFloatFamily(source) ? Scale::Quantise : Scale::Divide);
                constexpr Alpha alpha = channels == 3 ? Alpha::Drop
                                                      : (hasAlphaFamily(source) ? Alpha::Keep : Alpha::Opaque);
                // The exchange depends on the orders being different, not on either being BGR; BGR
                // to BGRA therefore copies the channels straight across.
                return &convertTyped<Src, Out, channels,
                                     ChannelRule<isBgrFamily(source) != isBgrFamily(target), channels, alpha, scale>>;
            }
        }

        template <unsigned int D>
        using OutFor = std::conditional_t<isFloatFamily(static_cast<Family>(D)), FloatOut, ByteOut>;

        template <size_t... I>
        constexpr std::array<Routine, sizeof...(I)> makeRoutines(std::index_sequence<I...>)
        {
            // Expands to one routine per index, source family first: index 23 is 23 / 7 = 3 and 23
            // % 7 = 2, thus FLOAT_RGBA to FLOAT_RGB. convertImage must compute its index in the
            // same way.
            return {routineFor<I / kFamilyCount, I % kFamilyCount, OutFor<I % kFamilyCount>>()...};
        }

        // Indexed by source family * 7 + target family.
        constexpr std::array<Routine, kFamilyCount * kFamilyCount> kRoutines =
            makeRoutines(std::make_index_sequence<kFamilyCount * kFamilyCount>());

        // RGBA16F targets: the four-float routine of the source family, narrowed to half floats.
        template <size_t... I>
        constexpr std::array<Routine, sizeof...(I)> makeHalfRoutines(std::index_sequence<I...>)
        {
            // A separate table is needed because RGBA16F belongs to the FLOAT_RGB family, whose
            // entries in the main table write three full floats. The target is fixed here, so the
            // source family alone is the index.
            return {routineFor<I, static_cast<unsigned int>(Family::FLOAT_RGBA), HalfOut>()...};
        }
        constexpr std::array<Routine, kFamilyCount> kHalfRoutines =
            makeHalfRoutines(std::make_index_sequence<kFamilyCount>());

        bool isRgbBytes(PIXEL_FORMAT format)
        {
            return format == RGB8 || format == RGBA8 || format == BGR8 || format == BGRA8;
        }

        // Between the RGB byte layouts into unpadded target pixels the channel rule is a byte shuffle, done
        // row by row with the processor's vector units; padded targets keep the table's road.
        bool reordersBytes(PIXEL_FORMAT source, PIXEL_FORMAT target, const ConversionTarget& geometry)
        {
            return isRgbBytes(source) && isRgbBytes(target) &&
                   geometry.unitByteSize == PixelFormatUtils::getFormatByteSize(target);
        }

        void reorderBytes(const ConversionSource& s, PIXEL_FORMAT targetFormat, const ConversionTarget& t,
                          unsigned char* target)
        {
            // Exchange is set when exactly one side is BGR, and the alpha flag when both formats
            // have alpha, the same choices that routineFor makes for these pairs.
            const RgbByteRows::Layout layout{
                s.pixelByteSize, t.unitByteSize,
                isBgrFamily(ConversionUtils::getConversionFamily(s.format)) !=
                    isBgrFamily(ConversionUtils::getConversionFamily(targetFormat)),
                PixelFormatUtils::hasAlpha(s.format) && PixelFormatUtils::hasAlpha(targetFormat)};
            // Asked for once, so that all rows of an image go through the same form.
            const YuvRgbRows::FORM form = YuvRgbRows::getChosenForm();
            for (unsigned int y = 0; y < s.height; ++y)
                RgbByteRows::reorder(form, s.at(static_cast<unsigned long long>(y) * s.rowByteSize),
                                     target + static_cast<unsigned long long>(y) * t.rowByteSize, s.width, layout);
        }

        // Picks the check that matches how convertTyped will walk the format: shared units for
        // YUV422, two planes for YUV420, plain pixels otherwise. It has to succeed before any
        // routine runs, since the loops trust the description.
        bool sourceCovered(const ConversionSource& s)
        {
            switch (s.format)
            {
            case YUV422:
                return s.coversYuv422();
            case YUV420:
                return s.coversYuv420();
            default:
                return s.coversPacked(PixelFormatUtils::getFormatByteSize(s.format));
            }
        }
    }

    Image ConversionUtils::convertImage(const ImageView& view, PIXEL_FORMAT target, const AlignmentDescriptor& layout)
    {
        const ConversionSource source(view);
        // Comes before the family and size checks, so for the pairs it handles the outcome,
        // failures included, is that of YuvConversions.
        if (YuvConversions::handles(source.format, target, layout))
            return YuvConversions::convert(source, target, layout);

        const Family from = getConversionFamily(source.format);
        const Family to = getConversionFamily(target);
        if (from == Family::NO_FAMILY || to == Family::NO_FAMILY)
        {
            logConversion(kUnknownFormat);
            return Image();
        }

        const ConversionTarget geometry(target, source.width, source.height, layout.rowAlignment,
                                        layout.pixelAlignment);
        // Tested before the buffer is allocated and before byteSize is narrowed to unsigned int
        // for the result.
        if (!geometry.valid)
        {
            logConversion(kTooLarge);
            return Image();
        }
        // RGBA16F and YUV411 have no reader, and a YUV411 target no writer: a zero image of the target
        // layout says so.
        const bool readable = source.format != RGBA16F && source.format != YUV411;
        // A source without a reader is not checked, because none of its bytes will be read; it
        // goes on to the zero image instead of the empty one.
        if (readable && !sourceCovered(source))
        {
            logConversion(kShortData);
            return Image();
        }
        qvMemory::Buffer pixels(static_cast<size_t>(geometry.byteSize));
        // The first branch writes nothing into the buffer. RGBA16F must be caught before the last
        // branch, where its family would select a three-float writer. In the main table,
        // BGRA_BYTES to YUV_BYTES is 5 * 7 + 6 = 41.
        if (!readable || target == YUV411)
            logConversion(kUnsupportedFormat);
        else if (reordersBytes(source.format, target, geometry))
            reorderBytes(source, target, geometry, pixels.getData());
        else if (target == RGBA16F)
            kHalfRoutines[static_cast<unsigned int>(from)](source, geometry, pixels.getData());
        else
            kRoutines[static_cast<unsigned int>(from) * kFamilyCount + static_cast<unsigned int>(to)](
                source, geometry, pixels.getData());

        // Passes the strides of the geometry that was written, so that the description matches the
        // padding; a zero would make ImageBase derive the value itself.
        return Image(std::move(pixels), source.width, source.height, 1, target, geometry.unitByteSize,
                     geometry.rowByteSize, static_cast<unsigned int>(geometry.byteSize));
    }
}
