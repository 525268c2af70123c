/*
 * Pairs the description kept by ImageBase with a buffer that holds the pixel bytes. The overrides
 * give the base interface access to that buffer, and the constructors differ in how much of the
 * description the caller supplies. Nothing here ties the buffer's size to the description, so
 * whoever builds an image must keep the two in step.
 */
#pragma once

#include <QuenvarImages/ImageBase.h>
#include <QuenvarMemory/Buffer.h>

namespace qvImages
{
    // A declaration is enough, as the class is used here only by reference.
    class ImageView;

    // An image owning its bytes. The default-constructed Image (format 0, no description, no bytes) is the
    // empty result of every failed decode or conversion.
    class QV_IMAGES_API Image : public ImageBase
    {
    public:
        Image() = default;
        explicit Image(qvMemory::Buffer&& data);
        Image(qvMemory::Buffer&& data, unsigned int width, unsigned int height, unsigned int depth,
              PIXEL_FORMAT format, unsigned int pixelByteSize, unsigned int rowByteSize, unsigned int sliceByteSize);
        Image(qvMemory::Buffer&& data, unsigned int width, unsigned int height, unsigned int depth,
              unsigned int arraySize, unsigned int mipCount, PIXEL_FORMAT format, unsigned int pixelByteSize);
        Image(qvMemory::Buffer&& data, qvMemory::BufferCast<ImageDescriptor>&& descriptors, PIXEL_FORMAT format,
              unsigned int pixelOrBlockByteSize, bool alphaPremultiplied, bool cubeMap);
        // Copies the description and the viewed bytes.
        explicit Image(const ImageView& view);
        Image(const Image& other) = default;
        Image(Image&& other) noexcept = default;
        ~Image() override = default;

        Image& operator=(const Image& other) = default;
        Image& operator=(Image&& other) noexcept;

        // Gives writable bytes even from a const Image: constness covers the object, not its
        // pixels.
        unsigned char* getDataPtr() const override { return m_data.getData(); }
        unsigned long long getDataByteSize() const override { return m_data.getSize(); }
        qvMemory::BufferView<unsigned char> getDataBuffer() override
        {
            // The view refers to this image's buffer, so it must not outlive the image or a new
            // assignment to it.
            return qvMemory::BufferView<unsigned char>(m_data.getData(), m_data.getSize());
        }
        bool isView() const override { return false; }

        const qvMemory::Buffer& getData() const { return m_data; }

    private:
        qvMemory::Buffer m_data;
    };
}
