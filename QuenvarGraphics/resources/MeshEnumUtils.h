#pragma once

#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/StringView.h>

// Names of the mesh-layout enumerations, one way only; a value without a name gives the empty text.
namespace qvGraphics
{
    class QV_GRAPHICS_API AttributeGranularityUtils
    {
    public:
        AttributeGranularityUtils() = delete;
        static qvMemory::StringView toString(ATTRIBUTE_GRANULARITY value);
    };

    class QV_GRAPHICS_API IndexFormatUtils
    {
    public:
        IndexFormatUtils() = delete;
        static qvMemory::StringView toString(INDEX_FORMAT value);
        // Bytes of one index; 4 for a value that is no format.
        static unsigned int getFormatByteSize(INDEX_FORMAT value);
    };

    class QV_GRAPHICS_API PrimitiveTopologyUtils
    {
    public:
        PrimitiveTopologyUtils() = delete;
        static qvMemory::StringView toString(PRIMITIVE_TOPOLOGY value);
    };
}
