/*
 * Builds images that own their bytes, leaving the description to ImageBase and moving or copying
 * the data into one buffer.
 */
#include <QuenvarImages/Image.h>

#include <QuenvarImages/ImageView.h>

#include <utility>

namespace qvImages
{
    // Leaves the description at its default, so the bytes are held without size or format.
    Image::Image(qvMemory::Buffer&& data)
    : m_data(std::move(data))
    {
    }

    // Sizes passed as zero are derived by ImageBase; the data is not compared with them.
    Image::Image(qvMemory::Buffer&& data, unsigned int width, unsigned int height, unsigned int depth,
                 PIXEL_FORMAT format, unsigned int pixelByteSize, unsigned int rowByteSize, unsigned int sliceByteSize)
    : ImageBase(width, height, depth, format, pixelByteSize, rowByteSize, sliceByteSize)
    , m_data(std::move(data))
    {
    }

    Image::Image(qvMemory::Buffer&& data, unsigned int width, unsigned int height, unsigned int depth,
                 unsigned int arraySize, unsigned int mipCount, PIXEL_FORMAT format, unsigned int pixelByteSize)
    : ImageBase(width, height, depth, arraySize, mipCount, format, pixelByteSize)
    , m_data(std::move(data))
    {
    }

    Image::Image(qvMemory::Buffer&& data, qvMemory::BufferCast<ImageDescriptor>&& descriptors, PIXEL_FORMAT format,
                 unsigned int pixelOrBlockByteSize, bool alphaPremultiplied, bool cubeMap)
    : ImageBase(std::move(descriptors), format, pixelOrBlockByteSize, alphaPremultiplied, cubeMap)
    , m_data(std::move(data))
    {
    }

    Image::Image(const ImageView& view)
    : ImageBase(view)
    , m_data(view.getDataPtr(), static_cast<size_t>(view.getDataByteSize()))
    {
    }

    Image& Image::operator=(Image&& other) noexcept
    {
        // Moving an image onto itself must leave its bytes alone.
        if (this == &other)
            return *this;
        // Moves just the base part; other.m_data is still intact for the next line.
        ImageBase::operator=(std::move(other));
        m_data = std::move(other.m_data);
        return *this;
    }
}
