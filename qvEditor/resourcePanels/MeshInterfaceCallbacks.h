#pragma once

#include <QuenvarMemory/String.h>
#include <QuenvarMemory/StringView.h>
#include <QuenvarWinUi/Controls.h>

#include <cstdint>

namespace qvEditor
{
    class MeshDataLoadedMessage;
    struct MeshUiData;

    // The mesh tool windows' callbacks: the import window "MESH_LOAD_UI" and the attribute-generation
    // window "MESH_ATTRIBUTE_GENERATION_UI", each built once on first use and shown as a modal pop-up.
    class MeshInterfaceCallbacks
    {
    public:
        static constexpr const char* IMPORT_WINDOW = "MESH_LOAD_UI";
        static constexpr const char* ATTRIBUTE_WINDOW = "MESH_ATTRIBUTE_GENERATION_UI";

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
        static void fillImportWindow();
    };
}
