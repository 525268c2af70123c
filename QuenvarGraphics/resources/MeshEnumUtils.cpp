/*
 * Turns the mesh enumerations into text through the shared name tables, and an index format into
 * its size in bytes.
 */
#include <QuenvarGraphics/resources/MeshEnumUtils.h>

#include <QuenvarGraphics/resources/EnumNames.h>

namespace qvGraphics
{
    qvMemory::StringView AttributeGranularityUtils::toString(ATTRIBUTE_GRANULARITY value)
    {
        return names::AttributeGranularity.nameOf(value);
    }

    qvMemory::StringView IndexFormatUtils::toString(INDEX_FORMAT value) { return names::IndexFormat.nameOf(value); }

    unsigned int IndexFormatUtils::getFormatByteSize(INDEX_FORMAT value)
    {
        switch (value)
        {
        case UINT8:
            return 1;
        case UINT16:
            return 2;
        // UINT32 lands here together with values outside the enumeration, so the result is never 0
        // and can be used as a divisor.
        default:
            return 4;
        }
    }

    qvMemory::StringView PrimitiveTopologyUtils::toString(PRIMITIVE_TOPOLOGY value)
    {
        return names::PrimitiveTopology.nameOf(value);
    }
}
