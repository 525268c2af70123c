#pragma once

#include <qvEditor/panels/PanelParts.h>
#include <qvEditor/resourcePanels/EnumCombo.h>

#include <QuenvarMemory/String.h>
#include <QuenvarMemory/StringView.h>
#include <QuenvarWinUi/Controls.h>

#include <cstddef>
#include <functional>

namespace qvEditor
{
    // What the resource panels do to their parts, each part found by name and so possibly gone: every
    // helper does nothing for a null part.
    void bindCheck(qvWinUi::CheckBox* check, std::function<void(qvWinUi::CheckBox*)> callback);
    // Pressed clicks only, as buttons act.
    void bindClick(qvWinUi::Component* button, std::function<void()> callback);
    // Enter (key code 13) pressed.
    void bindEnter(qvWinUi::Component* edit, std::function<void()> callback);
    // Sends nothing: the check callbacks run only on the user's clicks.
    void setChecked(qvWinUi::CheckBox* check, bool checked);
    void setEnabled(qvWinUi::Component* component, bool enabled);
    void setLabel(qvWinUi::Component* component, const qvMemory::StringView& label);

    // The editing controls of a kind's panel as tables: what each control posts when the user changes it,
    // what it shows of a description and which of the description's switches lets the user edit it. The
    // panel's combo filling, bindings and refresh walk the tables; a kind writes only its rows.
    //
    // Every control is "<root><suffix>". With no description shown, check boxes are unticked, edits
    // empty, combo boxes keep the entry they show, and everything is editable.

    struct EnumListing
    {
        EnumFromIndex fromIndex;
        EnumName name;
    };

    // The renderer's name table of an enum as a combo box listing.
    template <class E, E (*FromIndex)(unsigned int), qvMemory::StringView (*Name)(E)>
    constexpr EnumListing listingOf()
    {
        return EnumListing{&enumFromIndex<E, FromIndex>, &enumName<E, Name>};
    }

    template <class Description>
    using ShownSwitch = bool (*)(const Description&);

    template <class Description>
    struct CheckControl
    {
        const char* suffix;
        void (*post)(const qvMemory::StringView& rootName, bool checked);
        ShownSwitch<Description> shown;
    };

    template <class Description>
    struct ComboControl
    {
        const char* suffix;
        EnumListing listing;
        // Reads the user's choice from the combo box.
        void (*post)(const qvMemory::StringView& rootName, qvWinUi::ComboBox* combo);
        unsigned int (*shown)(const Description&);
        // Null: always editable.
        ShownSwitch<Description> editable;
    };

    // An edit box showing a number of the description; a button's row reads it back.
    template <class Description>
    struct TextControl
    {
        const char* suffix;
        qvMemory::String (*shown)(const Description&);
        ShownSwitch<Description> editable;
    };

    template <class Description>
    struct ButtonControl
    {
        const char* suffix;
        void (*post)(const qvMemory::StringView& rootName);
        ShownSwitch<Description> editable;
    };

    // The edit box's text; empty without the box.
    inline qvMemory::String panelText(const qvMemory::StringView& rootName, const char* suffix)
    {
        qvWinUi::Component* edit = findPanelPart(rootName, suffix);
        return edit != nullptr ? qvMemory::String(edit->getLabel()) : qvMemory::String();
    }

    template <class Description>
    bool editableFor(const Description* shown, ShownSwitch<Description> editable)
    {
        return shown == nullptr || editable == nullptr || editable(*shown);
    }

    // Before any callback is bound, so that a box's first entry becoming its selection posts nothing.
    template <class Description, size_t N>
    void fillCombos(const qvMemory::StringView& rootName, const ComboControl<Description> (&combos)[N])
    {
        for (const ComboControl<Description>& combo : combos)
            if (combo.listing.fromIndex != nullptr)
                fillEnumCombo(findPanelPart<qvWinUi::ComboBox>(rootName, combo.suffix), combo.listing.fromIndex,
                              combo.listing.name);
    }

    template <class Description, size_t N>
    void bindChecks(const qvMemory::String& rootName, const CheckControl<Description> (&checks)[N])
    {
        for (const CheckControl<Description>& row : checks)
            bindCheck(findPanelPart<qvWinUi::CheckBox>(rootName, row.suffix),
                      [rootName, post = row.post](qvWinUi::CheckBox* changed) { post(rootName, changed->isChecked()); });
    }

    // A box without a current entry posts nothing.
    template <class Description, size_t N>
    void bindCombos(const qvMemory::String& rootName, const ComboControl<Description> (&combos)[N])
    {
        for (const ComboControl<Description>& row : combos)
            if (auto* combo = findPanelPart<qvWinUi::ComboBox>(rootName, row.suffix))
                combo->setSelectionCallback([rootName, post = row.post](qvWinUi::ComboBox* changed) {
                    if (changed->getCurrentSelection() != nullptr)
                        post(rootName, changed);
                });
    }

    template <class Description, size_t N>
    void bindButtons(const qvMemory::String& rootName, const ButtonControl<Description> (&buttons)[N])
    {
        for (const ButtonControl<Description>& row : buttons)
            bindClick(findPanelPart(rootName, row.suffix), [rootName, post = row.post]() { post(rootName); });
    }

    template <class Description, size_t N>
    void showChecks(const Description* shown, const qvMemory::StringView& rootName,
                    const CheckControl<Description> (&checks)[N])
    {
        for (const CheckControl<Description>& row : checks)
            setChecked(findPanelPart<qvWinUi::CheckBox>(rootName, row.suffix), shown != nullptr && row.shown(*shown));
    }

    template <class Description, size_t N>
    void showCombos(const Description* shown, const qvMemory::StringView& rootName,
                    const ComboControl<Description> (&combos)[N])
    {
        for (const ComboControl<Description>& row : combos)
        {
            auto* combo = findPanelPart<qvWinUi::ComboBox>(rootName, row.suffix);
            if (shown != nullptr)
                selectEnumValue(combo, row.shown(*shown), row.listing.name);
            setEnabled(combo, editableFor(shown, row.editable));
        }
    }

    template <class Description, size_t N>
    void showTexts(const Description* shown, const qvMemory::StringView& rootName,
                   const TextControl<Description> (&texts)[N])
    {
        for (const TextControl<Description>& row : texts)
        {
            qvWinUi::Component* edit = findPanelPart(rootName, row.suffix);
            if (edit == nullptr)
                continue;
            edit->setLabel(shown != nullptr ? row.shown(*shown) : qvMemory::String());
            setEnabled(edit, editableFor(shown, row.editable));
        }
    }

    template <class Description, size_t N>
    void showButtons(const Description* shown, const qvMemory::StringView& rootName,
                     const ButtonControl<Description> (&buttons)[N])
    {
        for (const ButtonControl<Description>& row : buttons)
            setEnabled(findPanelPart(rootName, row.suffix), editableFor(shown, row.editable));
    }

    // The name edit shows the description's name, or nothing.
    template <class Description>
    void showName(const Description* shown, const qvMemory::StringView& rootName)
    {
        setLabel(findPanelPart(rootName, "_NAME_EDIT"),
                 shown != nullptr ? qvMemory::StringView(shown->name) : qvMemory::StringView(""));
    }
}
