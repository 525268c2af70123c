#pragma once

#include <QuenvarImages/AlignmentDescriptor.h>
#include <QuenvarImages/ImageDescriptor.h>
#include <QuenvarImages/ImagesApi.h>
#include <QuenvarImages/PixelFormat.h>
#include <QuenvarMemory/BufferCast.h>
#include <QuenvarMaths/Vector.h>
#include <QuenvarMemory/BufferView.h>

namespace qvImages
{
    class Image;

    // The description of an image (format, and the sizes, pitches and offsets of every level of every
    // array element) over one contiguous block of bytes, which the derived classes own or only view.
    //
    // Derived sizes (a pixel, row or slice byte size left at 0) round up to whole units: a 6-pixel-wide BC1
    // row is two whole blocks, 16 bytes, and a 1 x 1 BC1 level one block.
    class QV_IMAGES_API ImageBase
    {
    public:
        ImageBase() = default;
        // One element with one level at offset 0, whose byte size is its slice byte size.
        ImageBase(unsigned int width, unsigned int height, unsigned int depth, PIXEL_FORMAT format,
                  unsigned int pixelByteSize, unsigned int rowByteSize, unsigned int sliceByteSize);
        // arraySize elements of mipCount levels each, every level halving (down to 1) width, height and
        // depth, laid out element after element from offset 0.
        ImageBase(unsigned int width, unsigned int height, unsigned int depth, unsigned int arraySize,
                  unsigned int mipCount, PIXEL_FORMAT format, unsigned int pixelByteSize);
        // Takes the table over; the values are stored unchanged.
        ImageBase(qvMemory::BufferCast<ImageDescriptor>&& descriptors, PIXEL_FORMAT format,
                  unsigned int pixelOrBlockByteSize, bool alphaPremultiplied, bool cubeMap);
        ImageBase(const ImageBase& other) = default;
        ImageBase(ImageBase&& other) noexcept = default;
        virtual ~ImageBase() = default;

        ImageBase& operator=(const ImageBase& other) = default;

        virtual unsigned char* getDataPtr() const = 0;
        virtual unsigned long long getDataByteSize() const = 0;
        virtual qvMemory::BufferView<unsigned char> getDataBuffer() = 0;
        virtual bool isView() const = 0;

        // Queries on element 0; 0 when there is no description or the level does not exist.
        unsigned int getMipCount() const;
        unsigned int getWidth(unsigned int mip) const;
        unsigned int getHeight(unsigned int mip) const;
        unsigned int getRowByteSize(unsigned int mip) const;
        unsigned int getSliceByteSize(unsigned int mip) const;
        // The element count of an array; else the depth of the level of element 0.
        unsigned int getDepthOrArraySize(unsigned int mip) const;
        bool isArray() const;

        PIXEL_FORMAT getFormat() const { return m_format; }
        unsigned int getPixelByteSize() const { return m_pixelOrBlockByteSize; }
        bool getAlphaPremultiplied() const { return m_alphaPremultiplied; }
        bool getCubeMap() const { return m_cubeMap; }
        const qvMemory::BufferCast<ImageDescriptor>& getDescriptors() const { return m_descriptors; }

        // Store their argument; nothing is derived.
        void setFormat(PIXEL_FORMAT format) { m_format = format; }
        void setPixelOrBlockByteSize(unsigned int size) { m_pixelOrBlockByteSize = size; }
        void setAlphaPremultiplied(bool premultiplied) { m_alphaPremultiplied = premultiplied; }
        void setCubeMap(bool cubeMap) { m_cubeMap = cubeMap; }

        // One pixel of a level, channels in the memory order of the format (8-bit channels as 0..255).
        // zOrElement is the element of an array and else the depth slice. Coordinates outside the image,
        // or a pixel whose bytes lie beyond the data, give the zero vector silently.
        qvMaths::Vector getPixel(unsigned int x, unsigned int y, unsigned int zOrElement, unsigned int mip) const;
        // 8-bit channels are clamped to 0..255 after truncation toward zero.
        void setPixel(qvMaths::Vector value, unsigned int x, unsigned int y, unsigned int zOrElement,
                      unsigned int mip);

        // Level 0 of element 0 of a BC1, BC2 or BC3 image as RGBA8, with the pixel and row alignment of the
        // layout; partial blocks at the right and bottom edges are decoded and clipped.
        Image decompress(const AlignmentDescriptor& layout) const;

    protected:
        qvMemory::BufferCast<ImageDescriptor> m_descriptors;
        PIXEL_FORMAT m_format = UNKNOWN_PIXEL_FORMAT;
        unsigned int m_pixelOrBlockByteSize = 0;
        bool m_alphaPremultiplied = false;
        bool m_cubeMap = false;

    private:
        // Level `mip` of the element that zOrElement selects and the slice within it, or null.
        const MipDescriptor* locateLevel(unsigned int zOrElement, unsigned int mip, unsigned int& element,
                                         unsigned int& slice) const;
        const MipDescriptor* levelOfFirstElement(unsigned int mip) const;
    };
}
