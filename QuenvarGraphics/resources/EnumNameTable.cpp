/*
 * Looks up enumeration names both ways by scanning a table from its start, so the earlier of two
 * matching entries wins.
 */
#include <QuenvarGraphics/resources/EnumNameTable.h>

#include <cstring>

namespace qvGraphics
{
    qvMemory::StringView EnumNameTable::nameOf(unsigned int value) const
    {
        for (size_t i = 0; i < count; ++i)
            if (entries[i].value == value)
                return entries[i].name;
        return unknownText;
    }

    unsigned int EnumNameTable::valueOf(const qvMemory::StringView& name) const
    {
        // Equal lengths are checked first, so memcmp never reads past either text.
        for (size_t i = 0; i < count; ++i)
            if (std::strlen(entries[i].name) == name.getSize() &&
                std::memcmp(entries[i].name, name.getData(), name.getSize()) == 0)
                return entries[i].value;
        return defaultValue;
    }

    unsigned int EnumNameTable::valueAt(unsigned int index) const
    {
        return index < listCount ? entries[index].value : 0xffffffffu;
    }
}
