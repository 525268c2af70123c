#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/StringView.h>

#include <cstddef>

namespace qvGraphics
{
    struct EnumName
    {
        unsigned int value;
        const char* name;
    };

    // One enumeration's names: the first listCount entries in the order of the editor lists (the index
    // lookups), any further ones named but not listed. Every enumeration of the renderer is one of these.
    struct EnumNameTable
    {
        const EnumName* entries;
        size_t count;
        size_t listCount;
        // Text of a value without a name, and value of a name that matches nothing.
        const char* unknownText;
        unsigned int defaultValue;

        QV_GRAPHICS_API qvMemory::StringView nameOf(unsigned int value) const;
        // Byte for byte: case and length matter.
        QV_GRAPHICS_API unsigned int valueOf(const qvMemory::StringView& name) const;
        // All bits set past the end of the list.
        QV_GRAPHICS_API unsigned int valueAt(unsigned int index) const;
    };

    template <size_t N>
    constexpr EnumNameTable makeEnumNameTable(const EnumName (&entries)[N], size_t listCount,
                                              const char* unknownText, unsigned int defaultValue)
    {
        return EnumNameTable{entries, N, listCount, unknownText, defaultValue};
    }
}
