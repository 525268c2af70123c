/*
 * Reads one mip level of one array entry of a texture back into an image that holds its own copy
 * of the pixels. convertToImage maps the subresource, copies its rows into a buffer, unmaps it and
 * passes the buffer on with the label that imageFormatOf picks. A failed map ends in a log entry
 * and an empty image.
 */
#include <QuenvarGraphics/resources/Texture.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/resources/TextureUtils.h>

#include <algorithm>
#include <cstring>

namespace qvGraphics
{
    namespace
    {
        // Only a label is chosen and no pixel is converted: R32G32B32A32_SINT, for one, is
        // labelled RGBA32F, and a format that no test matches is labelled RGBA8.
        qvImages::PIXEL_FORMAT imageFormatOf(FORMAT format)
        {
            if (format >= R32G32B32A32_TYPELESS && format <= R32G32B32A32_SINT)
                return qvImages::RGBA32F;
            if (format >= R32G32B32_TYPELESS && format <= R32G32B32_SINT)
                return qvImages::RGB32F;
            if (format == R16G16B16A16_TYPELESS || format == R16G16B16A16_FLOAT || format == R16G16B16A16_UINT ||
                format == R16G16B16A16_SINT)
                return qvImages::RGBA16F;
            if (format == B8G8R8A8_UNORM || format == B8G8R8X8_UNORM)
                return qvImages::BGRA8;
            return qvImages::RGBA8;
        }
    }

    qvImages::Image Texture::convertToImage(int mipLevel, int arrayIndex)
    {
        const MapResult mapped = map(MapRequestDescriptor(MAP_READ, static_cast<unsigned int>(arrayIndex), static_cast<unsigned int>(mipLevel)));
        if (mapped._data == nullptr)
        {
            // A sized image without pixels would read past its data: the caller gets an empty one.
            LogManager::getInstanceRef().log("Image data requested, however mapping went wrong. Aborting.", "Texture");
            return qvImages::Image();
        }
        // A side never drops below 1: 5 texels at mip 3 shift to 0 and are raised to 1.
        const unsigned int width = std::max(getWidth() >> mipLevel, 1u);
        const unsigned int height = std::max(getHeight() >> mipLevel, 1u);
        // Rows are copied at the mapped pitch, padding included, so the same pitch must go to the
        // image below.
        qvMemory::Buffer bytes(static_cast<size_t>(height) * mapped._rowPitch);
        if (!bytes.empty())
            std::memcpy(bytes.getData(), mapped._data, bytes.getSize());
        unmap(UnmapRequestDescriptor());
        return qvImages::Image(std::move(bytes), width, height, 1, imageFormatOf(mapped._format),
                               TextureUtils::getFormatByteSize(mapped._format), mapped._rowPitch, height * mapped._rowPitch);
    }
}
