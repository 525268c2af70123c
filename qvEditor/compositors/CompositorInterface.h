#pragma once

#include <qvEditor/compositors/CompositorKind.h>
#include <qvEditor/resourcePanels/ResourcePanel.h>

#include <QuenvarMemory/String.h>

#include <cstdint>
#include <string>

namespace qvWinUi
{
    class Component;
    class ListBox;
}

namespace qvEditor
{
    // The compositor kind's panel side: the seven pass windows and the main template, the pass-kind boxes'
    // kind numbers, every binding from one table, and the refresh cascade from the compositor down to the
    // pass window.
    struct CompositorPanel
    {
        using Kind = CompositorKind;

        static qvWinUi::Component* buildComponents(const std::string& rootName);
        // The seven pass-kind check boxes carry their renderer kind numbers.
        static void fillCombos(const qvMemory::StringView& rootName);
        // The node, operations, colour-target, depth, viewport and pass bindings from one table, then the
        // pass windows' own.
        static void bindFields(const qvMemory::String& rootName);
        static void refresh(CompositorUiData* shown, const qvMemory::StringView& rootName);
    };

    // The tracker's compositors and, level by level, the selected one's nodes, the selected node's target
    // operations, their colour targets, depth target, viewport and passes, and the selected pass's window.
    class CompositorInterface : public ResourcePanel<CompositorPanel>
    {
    public:
        // Makes the compositor panel the containers' COMPOSITOR kind.
        static void registerCreator();
    };

    class CompositorInterfaceCreator : public ResourcePanelCreator<CompositorPanel>
    {
    public:
        static const char* const MAIN_TEMPLATE;
    };

    class CompositorInterfaceCreatorInternals
    {
    public:
        // The pattern's frame bindings, then the panel's own fields.
        static void bindCallbacks(const qvMemory::String& baseName);
    };

    // Where a callback's selection stops: the compositor's name and the positions down to the level it
    // needs, read top down; `reached` is how many levels have a selected entry (0 to 4).
    struct CompositorSelection
    {
        qvMemory::String compositor;
        uint32_t node = 0;
        uint32_t operations = 0;
        // A colour target's or a pass's position.
        uint32_t item = 0;
        uint32_t reached = 0;
        // Of the deepest list read with a selection: the selected item's label and the list's item count.
        qvMemory::String label;
        uint32_t count = 0;
    };

    class CompositorInterfaceCallbacks : public ResourcePanelCallbacks<CompositorPanel>
    {
    public:
        // The three levels of the cascade: each fills its level, keeps the selection of the list below where
        // its description is still there, and hands the selected entry (or null) down. Post nothing.
        static void refreshCompositor(CompositorUiData* shown, const qvMemory::String& baseName);
        static void refreshNode(CompositorNodeUiData* shown, const qvMemory::String& baseName);
        static void refreshOperations(TargetOperationsUiData* shown, const qvMemory::String& baseName);

        // The lists' selection changes.
        static void onNodeListSelection(qvWinUi::ListBox* list, const qvMemory::String& baseName);
        static void onOperationsListSelection(qvWinUi::ListBox* list, const qvMemory::String& baseName);
        static void onPassListSelection(qvWinUi::ListBox* list, const qvMemory::String& baseName);

        // The node, operations, colour-target and pass buttons; each needs the selection of its level.
        static void addCompositorNodeCall(qvWinUi::Component* button, const qvMemory::String& baseName);
        static void deleteCompositorNodeCall(qvWinUi::Component* button, const qvMemory::String& baseName);
        static void upCompositorNodeCall(qvWinUi::Component* button, const qvMemory::String& baseName);
        static void downCompositorNodeCall(qvWinUi::Component* button, const qvMemory::String& baseName);
        static void renameCompositorNodeCall(qvWinUi::Component* button, const qvMemory::String& baseName);
        static void activateCompositorNodeCall(qvWinUi::Component* check, const qvMemory::String& baseName);
        static void addOperationCall(qvWinUi::Component* button, const qvMemory::String& baseName);
        static void deleteOperationCall(qvWinUi::Component* button, const qvMemory::String& baseName);
        static void upOperationCall(qvWinUi::Component* button, const qvMemory::String& baseName);
        static void downOperationCall(qvWinUi::Component* button, const qvMemory::String& baseName);
        static void renameOperationCall(qvWinUi::Component* button, const qvMemory::String& baseName);
        static void addColorTargetCall(qvWinUi::Component* button, const qvMemory::String& baseName);
        static void deleteColorTargetCall(qvWinUi::Component* button, const qvMemory::String& baseName);
        static void upColorTargetCall(qvWinUi::Component* button, const qvMemory::String& baseName);
        static void downColorTargetCall(qvWinUi::Component* button, const qvMemory::String& baseName);
        static void changeDepthCall(qvWinUi::Component* button, const qvMemory::String& baseName);
        static void changeViewportCall(qvWinUi::Component* button, const qvMemory::String& baseName);
        static void addPassCall(qvWinUi::Component* button, const qvMemory::String& baseName);
        static void deletePassCall(qvWinUi::Component* button, const qvMemory::String& baseName);
        static void upPassCall(qvWinUi::Component* button, const qvMemory::String& baseName);
        static void downPassCall(qvWinUi::Component* button, const qvMemory::String& baseName);

        // The panel's selection read top down, stopping at the first list without a selected entry, as deep
        // as `levels` asks: 1 the compositor, 2 its node, 3 the node's operations, 4 the colour target or
        // pass of the operations' list `itemList`.
        static CompositorSelection readSelection(const qvMemory::StringView& baseName, uint32_t levels,
                                                 const char* itemList = nullptr);

        // A list item's label: the position, padded with zeros to two digits or to the digit count of the
        // list's last position when that is more, then ". " and the name; so the labels sort in position
        // order however long the list, and a selection position is the entry's position.
        static qvMemory::String listLabel(size_t position, size_t count, const qvMemory::StringView& name);
    };
}
