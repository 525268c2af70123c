#pragma once

#include <qvEditor/resourcePanels/ResourcePanel.h>
#include <qvEditor/shaderPrograms/ShaderProgramKind.h>

#include <QuenvarWinUi/Controls.h>

#include <string>

namespace qvEditor
{
    // The shader-program kind's panel side. Beyond the common pattern it keeps a working copy: the macros
    // and sources edits hold the active stage of the shown description (the sources edit's data) until
    // storeEdits writes them back, on every selection change, before every tab switch and before a compile.
    struct ShaderProgramPanel
    {
        using Kind = ShaderProgramKind;

        static qvWinUi::Component* buildComponents(const std::string& rootName);
        static void fillCombos(const qvMemory::StringView&) {}
        static void bindFields(const qvMemory::String& rootName);
        static void refresh(ShaderProgramUiData* shown, const qvMemory::StringView& rootName);
        static void storeEdits(const qvMemory::StringView& rootName);
        // The path with ".qvpr", logged as the save starts; the request carries the description's flag.
        static Message* saveRequest(const qvMemory::StringView& name, ShaderProgramUiData* shown,
                                    const qvMemory::StringView& path);
        // The explorer of the stage files.
        static void createCommonExtras();
    };

    using ShaderProgramInterface = KindInterface<ShaderProgramPanel>;

    class ShaderProgramInterfaceCreator : public ResourcePanelCreator<ShaderProgramPanel>
    {
    public:
        static const char* const TEMPLATE;
        static constexpr const char* SOURCES_EXPLORER = "EDITOR_SHADER_PROGRAM_FROM_FILE_EXPLO";

        // The creation window, with the explorers every panel of the kind shares.
        static qvWinUi::Component* createShaderProgramCommonInterface();
        // Shows the description, or none: without one the texts stay on screen but belong to nothing.
        static void fillInterface(ShaderProgramUiData* shown, const qvMemory::StringView& rootName);
    };

    using ShaderProgramInterfaceCreatorInternals = KindInterfaceCreatorInternals<ShaderProgramInterfaceCreator>;

    class ShaderProgramInterfaceCallbacks : public ResourcePanelCallbacks<ShaderProgramPanel>
    {
    public:
        // A yes/no question first: the program's texts are replaced by the kind's defaults.
        static void onTypeCheck(qvWinUi::CheckBox* check, const qvMemory::StringView& rootName, int editorType);
        static void onPipelineCheck(qvWinUi::CheckBox* check, const qvMemory::StringView& rootName);
        static void onGeometryCheck(qvWinUi::CheckBox* check, const qvMemory::StringView& rootName);
        static void onComputeCheck(qvWinUi::CheckBox* check, const qvMemory::StringView& rootName);
        static void onRaytracingCheck(qvWinUi::CheckBox* check, const qvMemory::StringView& rootName);
        // "Open...": a file's text for the active stage.
        static void onSourcesFetchButton(const qvMemory::StringView& rootName);
        // "Recompile": the edits stored, then a copy of the description compiled.
        static void onCompileButton(const qvMemory::StringView& rootName);
        // Called before the switch (before true) and after it; the switch always goes ahead.
        static bool onTabSwitch(const qvMemory::StringView& rootName, bool before);

        static void storeStageEdits(const qvMemory::StringView& rootName);
        // One define per non-empty line: the name is the text before the first blank, the value the text
        // after the last one (a single word is both); a final carriage return is dropped first.
        static ShaderProgramUiData::DefineList parseMacroText(const qvMemory::StringView& text);
    };
}
