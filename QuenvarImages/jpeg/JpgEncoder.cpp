/*
 * Turns an image view into JPEG bytes and JPEG bytes into an image, leaving the entropy coding
 * itself to JpgScanEncoder and JpgDecoder. Encoding settles the chroma sampling, converts the
 * pixels when they do not already fit it, and checks that the data covers the described samples
 * before passing a raw pointer on. Decoding checks both ends of the data, decodes into a frame and
 * moves that frame's buffer into the result. RGB output comes straight from the decoder, from an
 * in-place pass over the frame or, failing both, from a full conversion.
 */
#include <QuenvarImages/jpeg/JpgEncoder.h>

#include <QuenvarImages/ConversionSource.h>
#include <QuenvarImages/ConversionUtils.h>
#include <QuenvarImages/ImageCodec.h>
#include <QuenvarImages/LogManager.h>
#include <QuenvarImages/YuvRgbRows.h>
#include <QuenvarImages/jpeg/JpgDecoder.h>
#include <QuenvarImages/jpeg/JpgScanEncoder.h>

#include <string>

namespace qvImages
{
    namespace
    {
        // Constructed during static initialisation, so both functions are handed over without a
        // call from elsewhere.
        const CodecRegistration jpegRegistration(CODEC_SLOT_JPEG, &JpgEncoder::canDecode, &JpgEncoder::decode);

        // A 4:4:4 frame of whole blocks whose rows have the RGB8 image's size holds that image in its own
        // bytes: it is converted in place, sparing a second full-size buffer. Same bytes as the converter.
        bool convertInPlace(JpgDecodedFrame& frame, PIXEL_FORMAT target, const AlignmentDescriptor& alignment)
        {
            // Every refusal happens before the first row is written, so on false the frame still
            // holds intact YUV samples for the full conversion.
            if (target != RGB8 || frame.format != YUV444 || frame.pixelByteSize != 3 || frame.width % 8 != 0 ||
                frame.height % 8 != 0)
                return false;
            // The frame must match the requested RGB layout in pixel size, row stride and total
            // bytes. A frame row of 48 bytes against a target row of 64 is refused.
            const ConversionTarget geometry(RGB8, frame.width, frame.height, alignment.rowAlignment,
                                            alignment.pixelAlignment);
            if (!geometry.valid || geometry.unitByteSize != 3 || geometry.rowByteSize != frame.rowByteSize ||
                geometry.byteSize != frame.pixels.getSize())
                return false;
            const YuvRgbRows::FORM form = YuvRgbRows::getChosenForm();
            for (unsigned int y = 0; y < frame.height; ++y)
            {
                unsigned char* row = frame.pixels.getData() + static_cast<size_t>(y) * frame.rowByteSize;
                // Source and target are the same row; at 3 bytes on both sides, output pixel n
                // covers exactly the bytes of input pixel n.
                YuvRgbRows::packedToRgb(form, row, 3, frame.width, YuvRgbRows::RgbTarget{row, 3, false});
            }
            frame.format = RGB8;
            return true;
        }
    }

    qvMemory::Buffer JpgEncoder::encode(const ImageView& image, const JpgCompressionSettings& settings)
    {
        // A height of at least 1 also keeps rows - 1 below from wrapping.
        if (image.getMipCount() == 0 || image.getWidth(0) == 0 || image.getHeight(0) == 0)
            return qvMemory::Buffer();
        const PIXEL_FORMAT format = image.getFormat();
        int subsampling = settings.subsampling;
        // 0 follows the source format; a value outside 0 to 3, such as 7, falls back to 4:4:4.
        if (subsampling == 0)
            subsampling = format == YUV422 ? 2 : (format == YUV420 ? 3 : 1);
        else if (subsampling != 2 && subsampling != 3)
            subsampling = 1;
        const PIXEL_FORMAT target = subsampling == 1 ? YUV444 : (subsampling == 2 ? YUV422 : YUV420);

        // Lives at function scope because view may be built over it and is read until the scan
        // encoder returns.
        Image converted;
        ImageView view = image;
        // RGB8 for 4:4:4 is converted by the encoder itself, row by row, with no full-size YUV copy.
        const bool rgbRows = format == RGB8 && target == YUV444 &&
                             (image.getPixelByteSize() == 3 || image.getPixelByteSize() == 4);
        if (format != target && !rgbRows)
        {
            AlignmentDescriptor alignment{};
            alignment.rowAlignment = 1;
            alignment.pixelAlignment = 1;
            alignment.alphaMode = 0;
            alignment.convertToRgb = true;
            alignment.rgbOrder = false;
            converted = ConversionUtils::convertImage(image, target, alignment);
            // Without pixels to code the result would be a valid-looking file over an empty scan.
            if (converted.getFormat() != target || converted.getMipCount() == 0 || converted.getDataPtr() == nullptr)
                return qvMemory::Buffer();
            view = ImageView(converted);
        }

        JpgYuvSource source;
        source.data = view.getDataPtr();
        source.width = image.getWidth(0);
        source.height = image.getHeight(0);
        source.rowByteSize = view.getRowByteSize(0);
        source.pixelByteSize = view.getPixelByteSize();
        source.subsampling = subsampling;
        // Non-zero (3 or 4) only when the rows are RGB8 and still need the encoder's own
        // conversion.
        source.rgbPixelByteSize = rgbRows ? source.pixelByteSize : 0;

        // The samples the encoder reads must lie inside the data.
        const unsigned long long rows =
            subsampling == 3 ? ((source.height + 15ull) & ~15ull) + (source.height + 1) / 2 : source.height;
        // The last row counts only its used bytes, as its padding may be absent. For 4:2:0 at 10 x
        // 10 with a stride of 16, rows is 16 + 5 = 21 and needed is 16 * 20 + 10 = 330. The 64-bit
        // type keeps the product from wrapping.
        const unsigned long long needed = static_cast<unsigned long long>(source.rowByteSize) * (rows - 1) +
                                          (subsampling == 3 ? (source.width + 1ull) & ~1ull
                                                            : static_cast<unsigned long long>(source.pixelByteSize) *
                                                                  (subsampling == 2 ? (source.width + 1) / 2 : source.width));
        // Three samples for 4:4:4, a four-byte unit of two pixels for 4:2:2, one luma byte for
        // 4:2:0.
        const unsigned int minimumPixel = subsampling == 1 ? 3 : (subsampling == 2 ? 4 : 1);
        if (source.data == nullptr || view.getDataByteSize() < needed || source.pixelByteSize < minimumPixel)
        {
            LogManager::getInstanceRef().log("The image's pixels do not fill its description.", "JpgEncoder");
            return qvMemory::Buffer();
        }
        return JpgScanEncoder::encode(source, settings.quality);
    }

    // The size test precedes the indexing, so size - 2 cannot wrap. The end marker must be the
    // very last two bytes: one extra byte after it makes the data unacceptable.
    bool JpgEncoder::canDecode(const qvMemory::BufferView<unsigned char>& data)
    {
        const size_t size = data.getSize();
        const unsigned char* b = data.getData();
        return b != nullptr && size >= 12 && b[0] == 0xFF && b[1] == 0xD8 && b[size - 2] == 0xFF &&
               b[size - 1] == 0xD9;
    }

    Image JpgEncoder::decode(const qvMemory::BufferView<unsigned char>& data, const AlignmentDescriptor& alignment)
    {
        if (!canDecode(data))
            return Image();
        JpgDecodedFrame frame;
        std::string error;
        const PIXEL_FORMAT target = alignment.alphaMode == 2 ? RGBA8 : RGB8;
        // Direct RGB is requested for RGB8 only; RGBA8 output goes through convertImage below.
        if (!JpgDecoder::decode(data.getData(), data.getSize(), alignment.rowAlignment, alignment.pixelAlignment,
                                frame, error, alignment.convertToRgb && target == RGB8))
        {
            LogManager::getInstanceRef().log(error.c_str(), "JpgEncoder");
            return Image();
        }
        // The order matters: convertInPlace changes the frame, and must not run on samples the
        // decoder has already converted.
        if (alignment.convertToRgb && (frame.format == RGB8 || convertInPlace(frame, target, alignment)))
            return Image(std::move(frame.pixels), frame.width, frame.height, 1, RGB8, 3, frame.rowByteSize,
                         frame.rowByteSize * frame.height);
        // Takes over the YUV buffer, which has to stay alive while convertImage reads it through
        // the view.
        Image image(std::move(frame.pixels), frame.width, frame.height, 1, static_cast<PIXEL_FORMAT>(frame.format),
                    frame.pixelByteSize, frame.rowByteSize, 0);
        if (!alignment.convertToRgb)
            return image;
        return ConversionUtils::convertImage(ImageView(image), target, alignment);
    }
}
