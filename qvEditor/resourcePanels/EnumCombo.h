#pragma once

#include <QuenvarMemory/StringView.h>

#include <cstdint>

namespace qvWinUi
{
    class ComboBox;
}

namespace qvEditor
{
    // Enum combo boxes: entries labelled with the renderer's enum names, each carrying its value as the
    // attached data.
    using EnumFromIndex = unsigned int (*)(unsigned int index);
    using EnumName = qvMemory::StringView (*)(unsigned int value);

    // The renderer's listing from index 0 until it answers all bits set. Posts nothing.
    void fillEnumCombo(qvWinUi::ComboBox* combo, EnumFromIndex fromIndex, EnumName name);

    // Selects the entry carrying the value. Value 0 is no data pointer and is found by its name's label. A
    // value without an entry gets one, labelled with the value in decimal: the combo box must not keep
    // showing another object's value. Posts nothing.
    void selectEnumValue(qvWinUi::ComboBox* combo, unsigned int value, EnumName name);

    // The value of the selected entry; 0 without a selection.
    unsigned int selectedEnumValue(qvWinUi::ComboBox* combo);

    inline void* enumData(unsigned int value) { return reinterpret_cast<void*>(uintptr_t(value)); }

    // The renderer's typed enum functions as the plain forms above.
    template <class E, E (*FromIndex)(unsigned int)>
    unsigned int enumFromIndex(unsigned int index)
    {
        return unsigned(FromIndex(index));
    }

    template <class E, qvMemory::StringView (*Name)(E)>
    qvMemory::StringView enumName(unsigned int value)
    {
        return Name(E(value));
    }
}
