#pragma once

#include <QuenvarGraphics/resources/Enums.h>

#include <cstring>

// The value types with which callers ask a texture or buffer to map, unmap or copy itself on the GPU.
namespace qvGraphics
{
    struct MapRequestDescriptor
    {
        MAP _type = MAP_WRITE_DISCARD;
        // Texture array entry or cube face; for a buffer the API subresource (0).
        unsigned int _arrayIndex = 0;
        unsigned int _mipIndex = 0;

        MapRequestDescriptor() = default;
        MapRequestDescriptor(MAP type, unsigned int arrayIndex) : _type(type), _arrayIndex(arrayIndex) {}
        MapRequestDescriptor(MAP type, unsigned int arrayIndex, unsigned int mipIndex)
        : _type(type), _arrayIndex(arrayIndex), _mipIndex(mipIndex)
        {
        }
    };

    struct UnmapRequestDescriptor
    {
        // An end below the start (the default) gives no range: the whole mapped memory counts as written.
        unsigned int _writtenBegin = 1;
        unsigned int _writtenEnd = 0;
    };

    // All zero reports a failed or refused map.
    struct MapResult
    {
        unsigned char* _data = nullptr;
        unsigned int _rowPitch = 0;
        unsigned int _depthPitch = 0;
        FORMAT _format = UNKNOWN_FORMAT;
    };

    // A GPU-to-GPU copy from a source resource into the one that receives the request.
    struct ResourceGpuCopyDescriptor
    {
        unsigned int _srcSubresource;
        unsigned int _srcLeft;
        unsigned int _srcTop;
        unsigned int _srcFront;
        unsigned int _srcRight;
        unsigned int _srcBottom;
        unsigned int _srcBack;
        unsigned int _dstSubresource;
        unsigned int _dstX;
        unsigned int _dstY;
        unsigned int _dstZ;
        // False: the whole resource. True: one subresource, with the region above, or whole when the six
        // region values are all 0.
        bool _partialCopy;

        ResourceGpuCopyDescriptor() { std::memset(this, 0, sizeof(*this)); }
    };
}
