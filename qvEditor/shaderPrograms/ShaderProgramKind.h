#pragma once

#include <qvEditor/panels/UiDataTracker.h>
#include <qvEditor/panels/UiListener.h>
#include <qvEditor/resourcePanels/KindMessages.h>
#include <qvEditor/resourcePanels/ResourceKindTable.h>
#include <qvEditor/shaderPrograms/ShaderProgramStages.h>

#include <QuenvarGraphics/declarations/ContentLoadResult.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarMemory/String.h>

#include <array>
#include <utility>
#include <vector>

namespace qvEditor
{
    class SaveShaderProgramDeclMessage;

    // The UI thread's copy of one renderer program: its editor type (the kinds' table), its texts and
    // defines per stage, and whether its next save writes the stage files.
    struct ShaderProgramUiData
    {
        using Define = std::pair<qvMemory::String, qvMemory::String>;
        // In the order the compiler receives them; duplicates and empty names stay.
        using DefineList = std::vector<Define>;

        int type = 0;
        qvMemory::String name;
        std::array<qvMemory::String, SHADER_PROGRAM_STAGE_COUNT> sources;
        std::array<DefineList, SHADER_PROGRAM_STAGE_COUNT> defines;
        // Set by a successful compilation from the panel, cleared by a successful save.
        bool exportSourcesOnSave = false;

        ShaderProgramUiData() = default;
        ShaderProgramUiData(const ShaderProgramUiData&) = default;
        // A fresh copy from the engine keeps what the UI alone knows: the target's exportSourcesOnSave.
        ShaderProgramUiData& operator=(const ShaderProgramUiData& other);

        // Graphics thread.
        void fillFromEngine(qvGraphics::Program* program);
        // The texts and defines as the renderer takes them.
        qvGraphics::ProgramSourcesHolder toSources() const;
    };

    struct ShaderProgramKind : ResourceKindConstants<RESOURCE_KIND_SHADER_PROGRAM>
    {
        using Description = ShaderProgramUiData;
        using Object = qvGraphics::Program;
        using CreateMessage = CreateKindMessage<ShaderProgramKind>;
        using EraseMessage = EraseKindMessage<ShaderProgramKind>;
        using RenameMessage = RenameKindMessage<ShaderProgramKind>;
        using LoadMessage = LoadKindDeclMessage<ShaderProgramKind>;
        using SaveMessage = SaveShaderProgramDeclMessage;

        // Other panels pick a program by its name alone.
        static constexpr bool CHOOSER_ITEMS_WITHOUT_DATA = true;

        // Graphics thread.
        static qvGraphics::ProgramManager* manager();
        static qvGraphics::ContentLoadResult<qvGraphics::Program> loadDeclaration(const qvMemory::StringView& path);
        // A new program is a pipeline of the two default texts in the portable dialect, compiled at once.
        static void prepareCreated(qvGraphics::Program* program);
    };

    using ShaderProgramUiDataTracker = UiDataTracker<ShaderProgramKind>;
    using ShaderProgramUiListener = UiListener<ShaderProgramKind>;
    using CreateShaderProgramMessage = ShaderProgramKind::CreateMessage;
    using EraseShaderProgramMessage = ShaderProgramKind::EraseMessage;
    using RenameShaderProgramMessage = ShaderProgramKind::RenameMessage;
    using LoadShaderProgramDeclMessage = ShaderProgramKind::LoadMessage;
}
