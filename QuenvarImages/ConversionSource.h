#pragma once

#include <QuenvarImages/ImageView.h>
#include <QuenvarImages/PixelFormatUtils.h>

namespace qvImages
{
    // What a whole-image conversion reads of its source: the first slice of level 0 of element 0.
    struct ConversionSource
    {
        explicit ConversionSource(const ImageView& view)
        : data(view.getDataPtr())
        , size(view.getDataByteSize())
        , width(view.getWidth(0))
        , height(view.getHeight(0))
        , rowByteSize(view.getRowByteSize(0))
        , pixelByteSize(view.getPixelByteSize())
        , format(view.getFormat())
        {
            const auto& descriptors = view.getDescriptors();
            if (!descriptors.empty() && !descriptors[0].mipOffsets.empty())
                origin = descriptors[0].mipOffsets[0];
        }

        // The bytes of the walk lie inside the view: the last pixel read starts at lastOffset and reads
        // readBytes bytes.
        bool covers(unsigned long long lastOffset, unsigned long long readBytes) const
        {
            if (width == 0 || height == 0)
                return true;
            return data != nullptr && origin + lastOffset + readBytes <= size;
        }

        // Packed layouts: channels of channelBytes bytes each, pixels at y * row + x * pixel.
        bool coversPacked(unsigned long long pixelBytes) const
        {
            return covers(static_cast<unsigned long long>(height - 1) * rowByteSize +
                              static_cast<unsigned long long>(width - 1) * pixelByteSize,
                          pixelBytes);
        }

        // YUV422: ceil(width / 2) units of 4 bytes per row.
        bool coversYuv422() const
        {
            return covers(static_cast<unsigned long long>(height - 1) * rowByteSize +
                              static_cast<unsigned long long>((width - 1) / 2) * pixelByteSize,
                          4);
        }

        // YUV420: luma rows to height - 1, chroma rows to (height - 1) / 2 after the aligned luma plane,
        // chroma pairs up to the last even column.
        bool coversYuv420() const
        {
            const unsigned long long chromaRow =
                PixelFormatUtils::getYuv420AlignedHeight(height) + static_cast<unsigned long long>(height - 1) / 2;
            const unsigned long long luma = static_cast<unsigned long long>(height - 1) * rowByteSize + width - 1;
            const unsigned long long chroma = chromaRow * rowByteSize + ((width - 1) & ~1u) + 1;
            return covers(luma > chroma ? luma : chroma, 1);
        }

        const unsigned char* at(unsigned long long offset) const { return data + origin + offset; }

        const unsigned char* data;
        unsigned long long size;
        unsigned long long origin = 0;
        unsigned int width;
        unsigned int height;
        unsigned int rowByteSize;
        unsigned int pixelByteSize;
        PIXEL_FORMAT format;
    };

    // Target geometry: unit and row byte sizes rounded up to the alignments, and the buffer size, in 64-bit
    // arithmetic so that a request too large for the 32-bit description is refused instead of wrapping.
    struct ConversionTarget
    {
        ConversionTarget(PIXEL_FORMAT format, unsigned int width, unsigned int height, unsigned int rowAlignment,
                         unsigned int pixelAlignment)
        {
            const unsigned long long unit = roundUp(PixelFormatUtils::getFormatByteSize(format), pixelAlignment);
            const unsigned int ratio = PixelFormatUtils::getFormatCompressionRatioWidth(format);
            const unsigned long long units = width / ratio + (width % ratio != 0 ? 1u : 0u);
            const unsigned long long row = roundUp(units * unit, rowAlignment);
            const unsigned long long rows = format == YUV420
                                                ? PixelFormatUtils::getYuv420AlignedHeight(height) + 0ull + height
                                                : height;
            const unsigned long long bytes = row * rows;
            valid = unit <= 0xFFFFFFFFull && row <= 0xFFFFFFFFull && bytes <= 0xFFFFFFFFull &&
                    height <= 0xFFFFFFF0u;
            unitByteSize = static_cast<unsigned int>(unit);
            rowByteSize = static_cast<unsigned int>(row);
            byteSize = bytes;
        }

        static unsigned long long roundUp(unsigned long long size, unsigned long long alignment)
        {
            if (alignment <= 1)
                return size;
            const unsigned long long rest = size % alignment;
            return rest == 0 ? size : size + alignment - rest;
        }

        unsigned int unitByteSize = 0;
        unsigned int rowByteSize = 0;
        unsigned long long byteSize = 0;
        bool valid = false;
    };
}
