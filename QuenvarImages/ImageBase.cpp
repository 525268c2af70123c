/*
 * Describes how the pixels of an image are laid out: one descriptor per array element, each with
 * its mip levels and their byte offsets. The constructors either derive the sizes from format and
 * dimensions or take finished descriptors. The getters read the first element and answer 0 for a
 * level that does not exist, while locateLevel resolves a slice or element together with a level.
 * No pixel data is touched here.
 */
#include <QuenvarImages/ImageBase.h>

#include <QuenvarImages/PixelFormatUtils.h>

#include <utility>

namespace qvImages
{
    namespace
    {
        // A lone level starts at the beginning of the data, hence the single offset of 0.
        ImageDescriptor oneLevel(const MipDescriptor& level)
        {
            ImageDescriptor descriptor;
            descriptor.mips = qvMemory::BufferCast<MipDescriptor>(&level, 1);
            const unsigned int offset = 0;
            descriptor.mipOffsets = qvMemory::BufferCast<unsigned int>(&offset, 1);
            return descriptor;
        }

        unsigned int halved(unsigned int size, unsigned int times)
        {
            // Shifting a 32-bit value by 32 or more is undefined, so such levels are set to 0
            // first and then raised to 1 like any size that has run out. A size of 5 gives 5, 2,
            // 1, 1.
            const unsigned int value = times >= 32 ? 0 : size >> times;
            return value == 0 ? 1 : value;
        }
    }

    ImageBase::ImageBase(unsigned int width, unsigned int height, unsigned int depth, PIXEL_FORMAT format,
                         unsigned int pixelByteSize, unsigned int rowByteSize, unsigned int sliceByteSize)
    : m_format(format)
    {
        // The order matters: the row size is derived from the pixel size and the slice size from
        // the row size, so each default must be settled before the next. Sizes given by the caller
        // are kept, which is how padded rows get in.
        if (pixelByteSize == 0)
            pixelByteSize = PixelFormatUtils::getFormatByteSize(format);
        if (rowByteSize == 0)
            rowByteSize = PixelFormatUtils::getDerivedRowByteSize(format, width, pixelByteSize);
        if (sliceByteSize == 0)
            sliceByteSize = PixelFormatUtils::getDerivedSliceByteSize(format, height, rowByteSize);
        m_pixelOrBlockByteSize = pixelByteSize;
        const MipDescriptor level{width, height, depth, rowByteSize, sliceByteSize, sliceByteSize};
        m_descriptors.append(oneLevel(level));
    }

    ImageBase::ImageBase(unsigned int width, unsigned int height, unsigned int depth, unsigned int arraySize,
                         unsigned int mipCount, PIXEL_FORMAT format, unsigned int pixelByteSize)
    : m_format(format)
    {
        if (pixelByteSize == 0)
            pixelByteSize = PixelFormatUtils::getFormatByteSize(format);
        m_pixelOrBlockByteSize = pixelByteSize;

        // Built once and copied per element: every element has the same levels, only the offsets move on.
        qvMemory::BufferCast<MipDescriptor> levels(mipCount);
        for (unsigned int i = 0; i < mipCount; ++i)
        {
            MipDescriptor& level = levels[i];
            // An 8 x 4 image has the levels 8 x 4, 4 x 2, 2 x 1 and 1 x 1; depth shrinks in the
            // same way.
            level.width = halved(width, i);
            level.height = halved(height, i);
            level.depth = halved(depth, i);
            level.rowByteSize = PixelFormatUtils::getDerivedRowByteSize(format, level.width, pixelByteSize);
            level.sliceByteSize = PixelFormatUtils::getDerivedSliceByteSize(format, level.height, level.rowByteSize);
            level.byteSize = level.depth * level.sliceByteSize;
        }

        m_descriptors = qvMemory::BufferCast<ImageDescriptor>(arraySize);
        // Runs on across elements and is not reset, so the data is ordered element by element with
        // its levels inside. With level sizes 64, 16 and 4, element 0 has offsets 0, 64 and 80,
        // and element 1 has 84, 148 and 164.
        unsigned int offset = 0;
        for (ImageDescriptor& descriptor : m_descriptors)
        {
            descriptor.mips = levels;
            descriptor.mipOffsets = qvMemory::BufferCast<unsigned int>(mipCount);
            for (unsigned int i = 0; i < mipCount; ++i)
            {
                descriptor.mipOffsets[i] = offset;
                offset += levels[i].byteSize;
            }
        }
    }

    // Takes the descriptors as they are: nothing is derived or checked, and a zero pixel size
    // stays zero.
    ImageBase::ImageBase(qvMemory::BufferCast<ImageDescriptor>&& descriptors, PIXEL_FORMAT format,
                         unsigned int pixelOrBlockByteSize, bool alphaPremultiplied, bool cubeMap)
    : m_descriptors(std::move(descriptors))
    , m_format(format)
    , m_pixelOrBlockByteSize(pixelOrBlockByteSize)
    , m_alphaPremultiplied(alphaPremultiplied)
    , m_cubeMap(cubeMap)
    {
    }

    // The shared bounds check behind the getters; null covers both an image without descriptors
    // and a level past the last.
    const MipDescriptor* ImageBase::levelOfFirstElement(unsigned int mip) const
    {
        if (m_descriptors.empty() || mip >= m_descriptors[0].mips.getSize())
            return nullptr;
        return &m_descriptors[0].mips[mip];
    }

    unsigned int ImageBase::getMipCount() const
    {
        // Counts the levels of the first element, which stands for the others.
        return m_descriptors.empty() ? 0 : static_cast<unsigned int>(m_descriptors[0].mips.getSize());
    }

    unsigned int ImageBase::getWidth(unsigned int mip) const
    {
        const MipDescriptor* level = levelOfFirstElement(mip);
        return level != nullptr ? level->width : 0;
    }

    unsigned int ImageBase::getHeight(unsigned int mip) const
    {
        const MipDescriptor* level = levelOfFirstElement(mip);
        return level != nullptr ? level->height : 0;
    }

    unsigned int ImageBase::getRowByteSize(unsigned int mip) const
    {
        const MipDescriptor* level = levelOfFirstElement(mip);
        return level != nullptr ? level->rowByteSize : 0;
    }

    unsigned int ImageBase::getSliceByteSize(unsigned int mip) const
    {
        const MipDescriptor* level = levelOfFirstElement(mip);
        return level != nullptr ? level->sliceByteSize : 0;
    }

    unsigned int ImageBase::getDepthOrArraySize(unsigned int mip) const
    {
        // For an array the level is ignored, so even a level that does not exist gives the element
        // count.
        if (isArray())
            return static_cast<unsigned int>(m_descriptors.getSize());
        const MipDescriptor* level = levelOfFirstElement(mip);
        return level != nullptr ? level->depth : 0;
    }

    // A single element does not count as an array; its first index is then a depth slice.
    bool ImageBase::isArray() const { return m_descriptors.getSize() >= 2; }

    // Returns null if the position does not exist, and sets element and slice only on success, so
    // callers must test the result before using them.
    const MipDescriptor* ImageBase::locateLevel(unsigned int zOrElement, unsigned int mip, unsigned int& element,
                                                unsigned int& slice) const
    {
        if (isArray())
        {
            // Descriptors handed in ready-made may have fewer offsets than levels, so both lengths
            // are checked and a returned level has an offset at the same index.
            if (zOrElement >= m_descriptors.getSize() || mip >= m_descriptors[zOrElement].mips.getSize() ||
                mip >= m_descriptors[zOrElement].mipOffsets.getSize())
                return nullptr;
            element = zOrElement;
            slice = 0;
            return &m_descriptors[zOrElement].mips[mip];
        }
        const MipDescriptor* level = levelOfFirstElement(mip);
        // The limit is the depth of the requested level: a volume 4 deep has 2 slices at level 1,
        // so slice 2 is refused there.
        if (level == nullptr || mip >= m_descriptors[0].mipOffsets.getSize() || zOrElement >= level->depth)
            return nullptr;
        element = 0;
        slice = zOrElement;
        return level;
    }
}
