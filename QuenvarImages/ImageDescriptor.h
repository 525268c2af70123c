#pragma once

#include <QuenvarMemory/BufferCast.h>

namespace qvImages
{
    // One mip level of one array element.
    struct MipDescriptor
    {
        unsigned int width = 0;
        unsigned int height = 0;
        // Depth slices; 1 for a two-dimensional level.
        unsigned int depth = 0;
        // From one row (of blocks, for the block formats) to the next. For YUV420 the stride of both planes.
        unsigned int rowByteSize = 0;
        unsigned int sliceByteSize = 0;
        unsigned int byteSize = 0;
    };

    // One array element (a layer, a cube face or the single element of a plain image): its levels, largest
    // first, and the offset of each level from the start of the image's data block (not of the element).
    struct ImageDescriptor
    {
        qvMemory::BufferCast<MipDescriptor> mips;
        qvMemory::BufferCast<unsigned int> mipOffsets;
    };
}
