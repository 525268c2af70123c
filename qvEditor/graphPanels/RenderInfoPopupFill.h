#pragma once

#include <qvEditor/graph/GraphElementUiData.h>
#include <qvEditor/panels/PanelParts.h>

#include <QuenvarWinUi/Notificator.h>

#include <cstdint>

namespace qvEditor
{
    constexpr const char* RENDER_INFO_WINDOW_NAME = "GRAPH_RENDER_SETTINGS_WINDOW";
    constexpr const char* RENDER_INFO_EXPLORER_NAME = "EDITOR_RENDER_INFO_EXPLO";

    // A part of the render-info pop-up by its suffix; null while the pop-up is not open.
    template <class T = qvWinUi::Component>
    T* renderInfoPart(const char* suffix)
    {
        return findPanelPart<T>(RENDER_INFO_WINDOW_NAME, suffix);
    }

    // What the render-info pop-up shows, found by name: each does nothing while the pop-up is not open (a
    // reply that arrives after it closed). Programmatic selections run no selection callback.

    // The entity element the open pop-up edits; null when none is open or its element has gone.
    GraphElementUiData* renderInfoPopupElement();
    // Whether the open pop-up edits the element of the id: the replies refresh it only then.
    bool renderInfoPopupShows(int32_t id);
    // Where the pop-up and its confirmations open: their bottom-left corner at the mouse cursor.
    qvWinUi::NotificationPositionDescriptor renderInfoPopupPosition();

    // The check boxes, the simple combos, the group list and which widgets are enabled, for the element's
    // mode; null shows nothing editable but the simple combos.
    void fillRenderInfoPopup(GraphElementUiData* element);
    void enableSimpleRenderWidgets(bool enabled);
    // Load and Save are full-mode widgets too.
    void enableAdvancedRenderWidgets(bool enabled);
    // Each combo on its entry for the name ("-" for none); a shader name on its "S. " entry, else its
    // "M. " entry, else "-".
    void fillSimpleRenderCombos(const SimpleRenderUiData* description);
    // Items "<i>. Group <i>", each carrying its position; the LOD list then shows none.
    void fillRenderGroupList(RenderGroupsUiData* groups);
    // Items "<i>. Lod <i>", each carrying its position; the LOD fields then show none.
    void fillRenderLodList(RenderGroupUiData* group);
    void fillRenderLodParams(const RenderLodUiData* lod);
    // The lists rebuilt with the selected group and LOD selected again where they still exist.
    void refillRenderGroupLists(RenderGroupsUiData* groups);

    // The positions of the selected group and LOD in the element's lists, -1 without: taken from the item's
    // attached data, since the lists sort their labels ("10. Group 10" before "2. Group 2").
    int32_t selectedRenderGroupIndex();
    int32_t selectedRenderLodIndex();
}
