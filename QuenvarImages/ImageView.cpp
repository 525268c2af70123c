/*
 * Builds images that point into bytes held elsewhere, pairing a byte range with a description kept
 * in the base class. The two constructors that narrow a view first copy the whole source, then
 * replace the range and the description together, so that offsets count from the new start; if the
 * requested part is missing they stop at the copy. Moving hands the byte range on and leaves the
 * source's description in place.
 */
#include <QuenvarImages/ImageView.h>

#include <QuenvarImages/Image.h>

#include <utility>

namespace qvImages
{
    namespace
    {
        // size bytes from origin on, cut to what the source views.
        qvMemory::BufferView<unsigned char> clampedView(const ImageView& source, unsigned long long origin,
                                                        unsigned long long size)
        {
            // Must come before the subtraction, which would wrap for an origin past the end. With
            // 100 bytes, origin 80 and size 40 the view gets the 20 bytes that are left; origin
            // 100 gives a view of size 0.
            if (origin > source.getDataByteSize())
                return qvMemory::BufferView<unsigned char>();
            const unsigned long long available = source.getDataByteSize() - origin;
            return qvMemory::BufferView<unsigned char>(source.getDataPtr() + origin, size < available ? size : available);
        }
    }

    // Carries bytes without a description, so the size queries answer 0.
    ImageView::ImageView(const qvMemory::BufferView<unsigned char>& data)
    : m_data(data)
    {
    }

    ImageView::ImageView(qvMemory::BufferView<unsigned char> data, unsigned int width, unsigned int height,
                         unsigned int depth, PIXEL_FORMAT format, unsigned int pixelByteSize,
                         unsigned int rowByteSize, unsigned int sliceByteSize)
    : ImageBase(width, height, depth, format, pixelByteSize, rowByteSize, sliceByteSize)
    , m_data(data)
    {
    }

    ImageView::ImageView(qvMemory::BufferView<unsigned char> data, unsigned int width, unsigned int height,
                         unsigned int depth, unsigned int arraySize, unsigned int mipCount, PIXEL_FORMAT format,
                         unsigned int pixelByteSize)
    : ImageBase(width, height, depth, arraySize, mipCount, format, pixelByteSize)
    , m_data(data)
    {
    }

    ImageView::ImageView(qvMemory::BufferView<unsigned char> data,
                         qvMemory::BufferCast<ImageDescriptor>&& descriptors, PIXEL_FORMAT format,
                         unsigned int pixelOrBlockByteSize, bool alphaPremultiplied, bool cubeMap)
    : ImageBase(std::move(descriptors), format, pixelOrBlockByteSize, alphaPremultiplied, cubeMap)
    , m_data(data)
    {
    }

    // Copies the description but not the bytes, so the view must not outlive the image's data.
    ImageView::ImageView(const Image& image)
    : ImageBase(image)
    , m_data(image.getDataPtr(), image.getDataByteSize())
    {
    }

    // Narrows the description to a single entry, so the chosen element becomes element 0 of the
    // new view. Format, unit size and flags stay as copied from the source.
    ImageView::ImageView(const ImageView& source, unsigned int element)
    : ImageView(source)
    {
        if (element >= m_descriptors.getSize())
            return;
        ImageDescriptor descriptor = m_descriptors[element];
        if (descriptor.mipOffsets.empty())
            return;
        // Taken before the loop below changes the offsets. Levels at 1000 and 1064 move to 0 and
        // 64, matching a view that now starts at byte 1000.
        const unsigned int origin = descriptor.mipOffsets[0];
        // The element's whole levels, every depth slice included.
        unsigned long long size = 0;
        for (const MipDescriptor& level : descriptor.mips)
            size += level.byteSize;
        for (unsigned int& offset : descriptor.mipOffsets)
            offset -= origin;
        // Cut from source, whose range is still the full one that origin refers to.
        m_data = clampedView(source, origin, size);
        m_descriptors = qvMemory::BufferCast<ImageDescriptor>(&descriptor, 1);
    }

    ImageView::ImageView(const ImageView& source, unsigned int element, unsigned int mip)
    : ImageView(source)
    {
        if (element >= m_descriptors.getSize())
            return;
        const ImageDescriptor& from = m_descriptors[element];
        // The two tables are separate buffers, so the level must exist in both before either is
        // indexed.
        if (mip >= from.mips.getSize() || mip >= from.mipOffsets.getSize())
            return;
        ImageDescriptor descriptor;
        descriptor.mips = qvMemory::BufferCast<MipDescriptor>(&from.mips[mip], 1);
        const unsigned int zero = 0;
        descriptor.mipOffsets = qvMemory::BufferCast<unsigned int>(&zero, 1);
        const unsigned long long origin = from.mipOffsets[mip];
        const unsigned long long size = from.mips[mip].sliceByteSize;
        m_data = clampedView(source, origin, size);
        // Comes last because from refers into this table, and its offset and sizes must have been
        // read before the table is replaced.
        m_descriptors = qvMemory::BufferCast<ImageDescriptor>(&descriptor, 1);
    }

    // The source keeps its description: only the bytes change hands.
    ImageView::ImageView(ImageView&& other) noexcept
    : ImageBase(other)
    , m_data(other.m_data)
    {
        // Ends the source's access to the bytes; no memory is released, since a view owns none.
        other.m_data = qvMemory::BufferView<unsigned char>();
    }

    ImageView& ImageView::operator=(ImageView&& other) noexcept
    {
        // Without this test a self-move would clear the view's own byte range at the end.
        if (this == &other)
            return *this;
        // The named parameter is an lvalue, so this is the base's copy assignment and other keeps
        // its description.
        ImageBase::operator=(other);
        m_data = other.m_data;
        other.m_data = qvMemory::BufferView<unsigned char>();
        return *this;
    }
}
