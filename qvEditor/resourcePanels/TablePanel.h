#pragma once

#include <qvEditor/resourcePanels/ResourcePanel.h>

#include <string>

namespace qvEditor
{
    // The control tables (PanelControls.h) of a kind whose panel is made of them alone. The kind's panel
    // source specialises it with static arrays CHECKS, COMBOS, TEXTS and BUTTONS and with the orders in
    // which the panel binds and shows them (BIND_ORDER, SHOW_ORDER), then instantiates TablePanel for the
    // kind there (TablePanelMembers.h).
    template <class Kind>
    struct PanelRows;

    enum PANEL_TABLE
    {
        PANEL_CHECKS,
        PANEL_COMBOS,
        // Shown only: a typed value goes with its button.
        PANEL_TEXTS,
        PANEL_BUTTONS
    };

    // The panel side of such a kind: its creator's TEMPLATE in the shared frame, the combo boxes filled, and
    // the tables bound and shown in the rows' orders.
    template <class K>
    struct TablePanel
    {
        using Kind = K;
        using Description = typename Kind::Description;

        static qvWinUi::Component* buildComponents(const std::string& rootName);
        static void fillCombos(const qvMemory::StringView& rootName);
        static void bindFields(const qvMemory::String& rootName);
        static void refresh(Description* shown, const qvMemory::StringView& rootName);
    };

    template <class Kind>
    class TablePanelCallbacks : public ResourcePanelCallbacks<TablePanel<Kind>>
    {
    public:
        // Shows the description (or none) and enables what it lets the user edit. Posts nothing.
        static void refresh(typename Kind::Description* shown, const qvMemory::StringView& rootName)
        {
            TablePanel<Kind>::refresh(shown, rootName);
        }
    };
}
