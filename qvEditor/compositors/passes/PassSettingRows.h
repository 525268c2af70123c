#pragma once

#include <qvEditor/compositors/passes/CompositorPassInterfaceCallbacks.h>
#include <qvEditor/compositors/passes/PassKinds.h>
#include <qvEditor/compositors/passes/SelectedPass.h>

#include <QuenvarMemory/String.h>

#include <array>
#include <cstddef>
#include <vector>

namespace qvEditor
{
    struct PassUiData;

    // How a pass window edits one setting of its kind.
    enum PASS_SETTING_FAMILY
    {
        // A check box posts its new state.
        PASS_SETTING_CHECK_VALUE,
        // A "..." button opens a chooser of names; its "Ok" posts the chosen one.
        PASS_SETTING_CHOOSER,
        // A button posts the numbers typed into its row's edit boxes.
        PASS_SETTING_EDIT_VALUES
    };

    // How the refresh writes the description's value into the row's components.
    enum PASS_SETTING_SHOWN
    {
        PASS_SETTING_SHOWN_CHECK_STATE,
        // "-" for an empty name.
        PASS_SETTING_SHOWN_NAME_OR_DASH,
        // An empty name leaves the label blank.
        PASS_SETTING_SHOWN_NAME_AS_IS,
        PASS_SETTING_SHOWN_WHOLE_NUMBERS,
        // "%f".
        PASS_SETTING_SHOWN_FIXED_FLOATS
    };

    inline constexpr size_t MAX_SETTING_PARTS = 4;

    // One setting of one pass kind as its window binds, posts and shows it. The components are
    // "<base name><suffix>". The value family's members are set; the others are null.
    struct PassSettingRow
    {
        PASS_UI_TYPE kind;
        PASS_SETTING_FAMILY family;
        // The check box or button the callback is bound to.
        const char* trigger;
        CompositorPassInterfaceCallbacks::CheckEntry onCheck;
        CompositorPassInterfaceCallbacks::ButtonEntry onClick;
        // The chooser's window name.
        const char* chooser;
        // What the refresh writes: the check box, the name label, or the edit boxes in the value's order
        // (which the edit values' button reads back).
        std::array<const char*, MAX_SETTING_PARTS> shown;
        size_t parts;
        PASS_SETTING_SHOWN display;
        // For the log line of a refused count, one per part (floats are never refused).
        std::array<const char*, MAX_SETTING_PARTS> fields;

        void (*postCheck)(const SelectedPass& at, bool checked);
        void (*postName)(const SelectedPass& at, const qvMemory::StringView& name);
        // Converts the texts (one per part) and posts them; false when a text is refused (logged).
        bool (*postTexts)(const SelectedPass& at, const PassSettingRow& row, const qvMemory::String* texts);

        // The description's value as the refresh writes it; false or empty for a pass of another kind.
        bool (*shownCheck)(const PassUiData& pass);
        qvMemory::String (*shownText)(const PassUiData& pass, PASS_SETTING_SHOWN display, size_t part);
    };

    // Every setting of the seven windows, in the order their callbacks are bound: clear, compute, mono
    // material, post process, render scene, instancing, raytracing.
    const std::vector<PassSettingRow>& passSettingRows();

    // The row bound to the component of this suffix; null for none.
    const PassSettingRow* passSettingRowOf(const char* trigger);
}
