/*
 * Turns an image into a GDI bitmap by copying its pixels into a buffer laid out as GDI expects and
 * handing that buffer to a new DIB section. Compressed images are first decompressed to tightly
 * packed RGB, so one conversion loop serves both kinds. Whether the source format has alpha
 * decides the pixel size, the row padding and the premultiplication of the result.
 */
#include <QuenvarWinUi/winApi/BitmapConversion.h>

#include <QuenvarImages/AlignmentDescriptor.h>
#include <QuenvarImages/Image.h>
#include <QuenvarImages/PixelFormatUtils.h>

#include <vector>

namespace qvWinUi
{
    namespace winApi
    {
        namespace
        {
            // The result is null when the image has no pixels, its data is too short or its pixels
            // have too few bytes for the chosen layout, and also when GDI cannot create the
            // bitmap.
            HBITMAP convert(const qvImages::ImageBase& image, bool alpha, bool bgrSource)
            {
                const unsigned int width = image.getWidth(0);
                const unsigned int height = image.getHeight(0);
                const unsigned char* source = image.getDataPtr();
                if (width == 0 || height == 0 || source == nullptr)
                    return nullptr;
                const size_t pixelSize = image.getPixelByteSize();
                const size_t sourceRow = image.getRowByteSize(0);
                // Only red and blue trade places between the two source orders; green is byte 1 in
                // both.
                const size_t redOffset = bgrSource ? 2 : 0;
                const size_t blueOffset = bgrSource ? 0 : 2;
                const size_t targetPixel = alpha ? 4 : 3;
                // GDI rows end on 4-byte boundaries. A 24-bit row 5 pixels wide has 15 bytes: (120
                // + 31) / 32 = 4 words, so 16 bytes. 32-bit rows need no padding.
                const size_t targetRow = alpha ? size_t(width) * 4 : ((size_t(width) * 24 + 31) / 32) * 4;
                // The last row needs only its pixels, not its full stride, so data that ends
                // without trailing padding is accepted. The pixel size test guarantees that
                // from[3] exists when alpha is read.
                if (size_t(height - 1) * sourceRow + size_t(width) * pixelSize > image.getDataByteSize() ||
                    pixelSize < (alpha ? 4u : 3u))
                    return nullptr;

                std::vector<unsigned char> pixels(targetRow * height, 0);
                for (unsigned int y = 0; y < height; ++y)
                {
                    for (unsigned int x = 0; x < width; ++x)
                    {
                        const unsigned char* from = source + y * sourceRow + x * pixelSize;
                        unsigned char* to = pixels.data() + y * targetRow + x * targetPixel;
                        to[0] = from[blueOffset];
                        to[1] = from[1];
                        to[2] = from[redOffset];
                        if (alpha)
                        {
                            // GDI blends premultiplied colour; alpha itself stays as it is.
                            const float coverage = float(from[3]) / 255.f;
                            // The product is truncated: a channel of 200 with alpha 128 becomes
                            // 100.
                            to[0] = (unsigned char)(float(to[0]) * coverage);
                            to[1] = (unsigned char)(float(to[1]) * coverage);
                            to[2] = (unsigned char)(float(to[2]) * coverage);
                            to[3] = from[3];
                        }
                    }
                }

                BITMAPINFO info = {};
                info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
                info.bmiHeader.biWidth = LONG(width);
                // A negative height makes the rows run from top to bottom, as in the source; a
                // positive one would turn the picture upside down.
                info.bmiHeader.biHeight = -LONG(height);
                info.bmiHeader.biPlanes = 1;
                info.bmiHeader.biBitCount = alpha ? 32 : 24;
                info.bmiHeader.biCompression = BI_RGB;
                void* bits = nullptr;
                HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
                // Copies the pixels into the bitmap, which therefore does not depend on the local
                // buffer once this returns.
                if (bitmap != nullptr)
                    SetDIBits(nullptr, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
                return bitmap;
            }
        }

        HBITMAP createBitmapFromImage(const qvImages::ImageBase& image)
        {
            const qvImages::PIXEL_FORMAT format = image.getFormat();
            const bool alpha = qvImages::PixelFormatUtils::hasAlpha(format);
            const bool bgr = format == qvImages::BGR8 || format == qvImages::BGRA8;
            if (!qvImages::PixelFormatUtils::isFormatCompressed(format))
                return convert(image, alpha, bgr);
            qvImages::AlignmentDescriptor layout = {};
            // With an alignment of 1 the decompressed rows carry no padding.
            layout.rowAlignment = 1;
            layout.pixelAlignment = 1;
            layout.alphaMode = qvImages::ALPHA_MODE_KEEP;
            layout.convertToRgb = true;
            // RGB order agrees with the bgr flag, which is false for every format except BGR8 and
            // BGRA8.
            layout.rgbOrder = true;
            const qvImages::Image decompressed = image.decompress(layout);
            // The alpha flag still comes from the compressed format, so the decompressed pixels
            // must have kept their alpha byte.
            return convert(decompressed, alpha, bgr);
        }
    }
}
