#pragma once

#include <qvEditor/resourcePanels/PanelControls.h>

#include <cstddef>
#include <string>

namespace qvEditor
{
    // Controls repeated once per render target, each "<root><suffix><target>": the per-target form of the
    // control tables and walkers of PanelControls.h, walked for one target at a time.

    template <class T>
    T* targetPart(const qvMemory::StringView& rootName, const char* suffix, unsigned int target)
    {
        const std::string name = std::string(suffix) + std::to_string(target);
        return findPanelPart<T>(rootName, name.c_str());
    }

    template <class Description>
    struct TargetComboControl
    {
        const char* suffix;
        EnumListing listing;
        // Reads the user's choice from the combo box.
        void (*post)(const qvMemory::StringView& rootName, qvWinUi::ComboBox* combo, unsigned int target);
        unsigned int (*shown)(const Description&, unsigned int target);
    };

    // Before any callback is bound, so that a box's first entry becoming its selection posts nothing.
    template <class Description, size_t N>
    void fillTargetCombos(const qvMemory::StringView& rootName, const TargetComboControl<Description> (&combos)[N],
                          unsigned int target)
    {
        for (const TargetComboControl<Description>& row : combos)
            fillEnumCombo(targetPart<qvWinUi::ComboBox>(rootName, row.suffix, target), row.listing.fromIndex,
                          row.listing.name);
    }

    // Unlike bindCombos, a box posts on every change of its selection, to none as well.
    template <class Description, size_t N>
    void bindTargetCombos(const qvMemory::String& rootName, const TargetComboControl<Description> (&combos)[N],
                          unsigned int target)
    {
        for (const TargetComboControl<Description>& row : combos)
            if (auto* box = targetPart<qvWinUi::ComboBox>(rootName, row.suffix, target))
                box->setSelectionCallback([rootName, target, post = row.post](qvWinUi::ComboBox* changed) {
                    post(rootName, changed, target);
                });
    }

    // With no description the boxes show no entry; the target decides whether its boxes are editable.
    template <class Description, size_t N>
    void showTargetCombos(const Description* shown, const qvMemory::StringView& rootName,
                          const TargetComboControl<Description> (&combos)[N], unsigned int target, bool editable)
    {
        for (const TargetComboControl<Description>& row : combos)
        {
            auto* box = targetPart<qvWinUi::ComboBox>(rootName, row.suffix, target);
            if (shown != nullptr)
                selectEnumValue(box, row.shown(*shown, target), row.listing.name);
            else if (box != nullptr)
                box->setSelectedEntry(nullptr);
            setEnabled(box, editable);
        }
    }
}
