#pragma once

#include <qvEditor/meshes/MeshInterface.h>

#include <QuenvarMemory/String.h>
#include <QuenvarMemory/StringView.h>
#include <QuenvarWinUi/Controls.h>

#include <cstdint>

namespace qvWinUi
{
    struct WheelEventData;
}

namespace qvEditor
{
    class MeshDataLoadedMessage;

    // The mesh panel's callbacks, and those of its tool windows: the import window "MESH_LOAD_UI" and the
    // attribute-generation window "MESH_ATTRIBUTE_GENERATION_UI", each built once on first use and shown
    // as a modal pop-up. The panel's actions do nothing without a mesh selected in "<base>_LIST"; the
    // button actions return true.
    class MeshInterfaceCallbacks : public ResourcePanelCallbacks<MeshPanel>
    {
    public:
        static constexpr const char* IMPORT_WINDOW = "MESH_LOAD_UI";
        static constexpr const char* ATTRIBUTE_WINDOW = "MESH_ATTRIBUTE_GENERATION_UI";
        // The model sources' explorer, a child of the creation window beside the declarations' one.
        static constexpr const char* SOURCE_EXPLORER = "EDITOR_MESH_SRC_EXPLO";

        // The creation window as a pop-up on the button, its name edit focused.
        static void onAddButton(qvWinUi::Button* button);
        // The creation window's load: the path's declaration loaded when there is one; the window closes.
        static void onLoadDeclButton();
        // A model file chosen, read and detected on the worker, then offered to the import window.
        static bool onLoadButton(qvWinUi::Button* button, const qvMemory::StringView& baseName);
        // The attribute window for the selected mesh, below the button.
        static bool onAttributeGenerateButton(qvWinUi::Button* button, const qvMemory::StringView& baseName);
        // Zooms the preview's camera by the wheel's notches and draws it again.
        static void onPreviewWheel(qvWinUi::Window* window, const qvWinUi::WheelEventData& wheel,
                                   const qvMemory::StringView& baseName);

        // The mesh's counts, buffers, attributes and preview, or none (every mesh control disabled, "-").
        static void refreshDisplay(MeshUiData* shown, const qvMemory::StringView& baseName);
        static void showVertexBuffer(MeshBufferUiData* buffer, const qvMemory::StringView& baseName);
        static void showAttribute(MeshAttributeUiData* attribute, const qvMemory::StringView& baseName);

        // The import window for a read model file, below the asking panel's Load button (on the screen when
        // that panel is closed); returns when the pop-up ends.
        static void showImportWindow(MeshDataLoadedMessage* loaded, const qvMemory::StringView& panelBaseName);
        static bool onImportFormatSelected(qvWinUi::ComboBox* combo);
        static bool onImportPresetSelected(qvWinUi::ComboBox* combo);
        static bool onImportOkButton(qvWinUi::Component* button);
        static bool onImportCancelButton(qvWinUi::Component* button);

        // The attribute window built when missing; returns it (null when it does not load).
        static qvWinUi::Component* attributeWindow();
        static void prepareAttributeWindow(const MeshUiData* mesh);
        static bool onAttributeTextureSelected(qvWinUi::ComboBox* combo);
        static bool onAttributeOkButton(qvWinUi::Component* button);
        static bool onAttributeCancelButton(qvWinUi::Component* button);

        // The stats' texts: digits in groups of three apart ("1 234 567"), and a size in the largest unit it
        // exceeds, truncated ("1025" is "1 KB", "1024" is "1024 B").
        static qvMemory::String formatCount(uint32_t count);
        static qvMemory::String formatByteSize(uint32_t bytes);
    };

    class MeshInterfaceCreatorInternals
    {
    public:
        // The stats group, the preview and the main window on the common frame; the root, or null.
        static qvWinUi::Component* buildFromTemplates(const qvMemory::String& baseName);
        static void bindCallbacks(const qvMemory::String& baseName);
        static void fillImportWindow();
    };
}
