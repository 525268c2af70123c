#pragma once

#include <QuenvarImages/ImageBase.h>

namespace qvImages
{
    class Image;

    // An image over bytes it does not own; valid while those bytes live.
    class QV_IMAGES_API ImageView : public ImageBase
    {
    public:
        ImageView() = default;
        explicit ImageView(const qvMemory::BufferView<unsigned char>& data);
        ImageView(qvMemory::BufferView<unsigned char> data, unsigned int width, unsigned int height,
                  unsigned int depth, PIXEL_FORMAT format, unsigned int pixelByteSize, unsigned int rowByteSize,
                  unsigned int sliceByteSize);
        ImageView(qvMemory::BufferView<unsigned char> data, unsigned int width, unsigned int height,
                  unsigned int depth, unsigned int arraySize, unsigned int mipCount, PIXEL_FORMAT format,
                  unsigned int pixelByteSize);
        ImageView(qvMemory::BufferView<unsigned char> data, qvMemory::BufferCast<ImageDescriptor>&& descriptors,
                  PIXEL_FORMAT format, unsigned int pixelOrBlockByteSize, bool alphaPremultiplied, bool cubeMap);
        ImageView(const Image& image);
        // One element, its offsets made relative to its first level; a copy when the element is missing.
        ImageView(const ImageView& source, unsigned int element);
        // One level of one element at offset 0; a copy when either is missing.
        ImageView(const ImageView& source, unsigned int element, unsigned int mip);
        ImageView(const ImageView& other) = default;
        // The source keeps its description but loses its bytes.
        ImageView(ImageView&& other) noexcept;
        ~ImageView() override = default;

        ImageView& operator=(const ImageView& other) = default;
        ImageView& operator=(ImageView&& other) noexcept;

        unsigned char* getDataPtr() const override { return m_data.getData(); }
        unsigned long long getDataByteSize() const override { return m_data.getSize(); }
        qvMemory::BufferView<unsigned char> getDataBuffer() override { return m_data; }
        bool isView() const override { return true; }

    private:
        qvMemory::BufferView<unsigned char> m_data;
    };
}
