/*
 * Fills a combo box from an enum listing and moves values in and out of its selection, storing
 * each value in the entry's data pointer itself, so nothing is allocated or freed for it.
 */
#include <qvEditor/resourcePanels/EnumCombo.h>

#include <QuenvarWinUi/Controls.h>

#include <string>

namespace qvEditor
{
    namespace
    {
        constexpr unsigned int END_OF_LISTING = 0xffffffffu;
    }

    void fillEnumCombo(qvWinUi::ComboBox* combo, EnumFromIndex fromIndex, EnumName name)
    {
        if (combo == nullptr)
            return;
        for (unsigned int index = 0;; ++index)
        {
            const unsigned int value = fromIndex(index);
            // Tested before the name is asked for, so the end mark never becomes an entry.
            if (value == END_OF_LISTING)
                return;
            combo->insertEntry(name(value), enumData(value));
        }
    }

    void selectEnumValue(qvWinUi::ComboBox* combo, unsigned int value, EnumName name)
    {
        if (combo == nullptr)
            return;
        qvWinUi::ComboBox::Entry* entry =
            value != 0 ? combo->getEntryPerData(enumData(value)) : combo->getEntryPerLabel(name(0));
        // An unlisted value 7 gets an entry labelled "7", which the next call finds by its data.
        if (entry == nullptr)
        {
            const std::string decimal = std::to_string(value);
            entry = combo->insertEntry(qvMemory::StringView(decimal.data(), decimal.size()), enumData(value));
        }
        combo->setSelectedEntry(entry);
    }

    unsigned int selectedEnumValue(qvWinUi::ComboBox* combo)
    {
        qvWinUi::ComboBox::Entry* entry = combo != nullptr ? combo->getCurrentSelection() : nullptr;
        // Reverses enumData; a result of 0 can mean either value 0 or no selection.
        return entry != nullptr ? unsigned(uintptr_t(entry->getAttachedData())) : 0u;
    }
}
