/*
 * Turns a kind's static rows into a panel: the framed template is loaded, and the generic walkers
 * then fill, bind and show the tables. Binding and showing follow the kind's own order arrays, so
 * a table left out of one is skipped for that step. Refreshing binds nothing and can be repeated
 * with another description.
 */
#pragma once

#include <qvEditor/resourcePanels/PanelControls.h>
#include <qvEditor/resourcePanels/PanelFrameTemplate.h>
#include <qvEditor/resourcePanels/TablePanel.h>

namespace qvEditor
{
    // Included by the one source that specialises the kind's PanelRows, which then instantiates
    // TablePanel for the kind: the other sources see the declarations only.

    template <class K>
    qvWinUi::Component* TablePanel<K>::buildComponents(const std::string& rootName)
    {
        return loadFramedPanel(KindInterfaceCreator<TablePanel>::TEMPLATE, rootName, Kind::ROW, SPACED_SAVE_GROUP);
    }

    template <class K>
    void TablePanel<K>::fillCombos(const qvMemory::StringView& rootName)
    {
        // Qualified because the member of the same name hides the free function.
        qvEditor::fillCombos(rootName, PanelRows<K>::COMBOS);
    }

    template <class K>
    void TablePanel<K>::bindFields(const qvMemory::String& rootName)
    {
        using Rows = PanelRows<K>;
        for (const PANEL_TABLE table : Rows::BIND_ORDER)
            switch (table)
            {
                case PANEL_CHECKS: bindChecks(rootName, Rows::CHECKS); break;
                case PANEL_COMBOS: bindCombos(rootName, Rows::COMBOS); break;
                case PANEL_BUTTONS: bindButtons(rootName, Rows::BUTTONS); break;
                // Listed so that the switch covers the whole enum; a text table in the order binds
                // nothing.
                case PANEL_TEXTS: break;
            }
    }

    template <class K>
    void TablePanel<K>::refresh(Description* shown, const qvMemory::StringView& rootName)
    {
        using Rows = PanelRows<K>;
        // The name is shown before the tables, whatever SHOW_ORDER holds.
        showName(shown, rootName);
        for (const PANEL_TABLE table : Rows::SHOW_ORDER)
            switch (table)
            {
                case PANEL_CHECKS: showChecks<Description>(shown, rootName, Rows::CHECKS); break;
                case PANEL_COMBOS: showCombos<Description>(shown, rootName, Rows::COMBOS); break;
                case PANEL_TEXTS: showTexts<Description>(shown, rootName, Rows::TEXTS); break;
                case PANEL_BUTTONS: showButtons<Description>(shown, rootName, Rows::BUTTONS); break;
            }
    }
}
