/*
 * Looks up a panel's lists by base name and suffix and reduces three of them to a selection index;
 * the compositor alone is kept by its label rather than its position. A missing list and an empty
 * selection look the same to the caller.
 */
#include <qvEditor/compositors/passes/SelectedPass.h>

#include <qvEditor/panels/PanelParts.h>

namespace qvEditor
{
    namespace
    {
        // -1 without the list or without a selection.
        int32_t selectionIndex(const qvMemory::StringView& baseName, const char* suffix)
        {
            auto* list = findPanelPart<qvWinUi::ListBox>(baseName, suffix);
            return list != nullptr ? list->getCurrentSelectionIndex() : -1;
        }
    }

    std::optional<SelectedPass> selectedPass(const qvMemory::StringView& baseName)
    {
        qvWinUi::ListBox::Item* compositor = findPanelSelection(baseName);
        const int32_t node = selectionIndex(baseName, "_NODE_LIST");
        const int32_t operations = selectionIndex(baseName, "_NODE_OP_LIST");
        const int32_t pass = selectionIndex(baseName, "_OP_PASS_LIST");
        if (compositor == nullptr || node < 0 || operations < 0 || pass < 0)
            return std::nullopt;
        // The casts cannot wrap: negative indices have already returned.
        return SelectedPass{qvMemory::String(compositor->getLabel()), uint32_t(node), uint32_t(operations),
                            uint32_t(pass)};
    }
}
