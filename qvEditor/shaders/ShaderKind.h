#pragma once

#include <qvEditor/panels/UiDataTracker.h>
#include <qvEditor/panels/UiListener.h>
#include <qvEditor/resourcePanels/KindMessages.h>
#include <qvEditor/resourcePanels/ResourceKindTable.h>

#include <QuenvarGraphics/declarations/ContentLoadResult.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarMemory/String.h>

#include <array>
#include <cstdint>
#include <vector>

namespace qvExport
{
    class Node;
}

namespace qvEditor
{
    // One texture, sampler or UAV binding: the bound object's name at its register slot and space.
    struct ShaderBindingUiData
    {
        qvMemory::String resourceName;
        uint32_t space = 0;
        uint32_t slot = 0;
    };

    // One value of a constant buffer. What it keeps depends on its kind (the renderer's pass-slot numbers):
    // a vector in values 0 to 3, a matrix in all 16 row by row, a time slot's period in milliseconds as the
    // first value word's integer, a camera or texture by name (empty: the rendering camera, the default
    // texture).
    struct ShaderPassSlotUiData
    {
        int32_t type = 0;
        std::array<float, 16> values{};
        qvMemory::String resourceName;

        uint32_t getTimeModulo() const;
        void setTimeModulo(uint32_t modulo);
    };

    // Graphics thread: the record of a renderer pass slot. An editor texture-size hook shows as a texture-size
    // slot; any other custom value as a custom slot without values.
    ShaderPassSlotUiData describePassSlot(const qvGraphics::ShaderPassMemorySlot& slot);

    struct ShaderConstantBufferUiData
    {
        std::vector<ShaderPassSlotUiData> slots;
        uint32_t space = 0;
        uint32_t slot = 0;
    };

    // What the linked program makes a shader usable for.
    enum SHADER_PROGRAM_KIND : int32_t
    {
        SHADER_PROGRAM_KIND_NONE = 0,
        SHADER_PROGRAM_KIND_SCENE = 1,
        SHADER_PROGRAM_KIND_POST_PROCESS = 2,
        SHADER_PROGRAM_KIND_COMPUTE = 3,
        SHADER_PROGRAM_KIND_RAYTRACING = 4
    };

    // The shader kind of a program of the editor's program type (the program kinds' table): none for a
    // type outside it.
    int32_t shaderProgramKindOf(int editorProgramType);

    // The UI thread's copy of one renderer shader; the panels never touch the renderer's.
    struct ShaderUiData
    {
        int32_t programKind = SHADER_PROGRAM_KIND_NONE;
        qvMemory::String name;
        qvMemory::String programName;
        std::vector<ShaderBindingUiData> textures;
        std::vector<ShaderBindingUiData> samplers;
        std::vector<ShaderBindingUiData> uavBuffers;
        std::vector<ShaderConstantBufferUiData> constantBuffers;
        std::vector<int32_t> instanceSlotTypes;
        uint32_t maxInstancePerBuffer = 0;

        // Graphics thread. A shader without a program leaves the program fields as they are.
        void fillFromEngine(qvGraphics::Shader* shader);
    };

    struct ShaderKind : ResourceKindConstants<RESOURCE_KIND_SHADER>
    {
        using Description = ShaderUiData;
        using Object = qvGraphics::Shader;
        using CreateMessage = CreateKindMessage<ShaderKind>;
        using EraseMessage = EraseKindMessage<ShaderKind>;
        using RenameMessage = RenameKindMessage<ShaderKind>;
        using LoadMessage = LoadKindDeclMessage<ShaderKind>;
        using SaveMessage = SaveKindDeclMessage<ShaderKind>;

        // Other panels pick a shader by its name alone.
        static constexpr bool CHOOSER_ITEMS_WITHOUT_DATA = true;

        // Graphics thread.
        static qvGraphics::ShaderManager* manager();
        static qvGraphics::ContentLoadResult<qvGraphics::Shader> loadDeclaration(const qvMemory::StringView& path);
        // A created shader has no program and nothing bound; loading only marks it usable.
        static void prepareCreated(qvGraphics::Shader* shader) { shader->load(); }
        // A loaded shader gets the editor's texture-size hooks, and what it uses is announced before it is.
        static void prepareLoaded(qvGraphics::Shader* shader);
        // The hooks are written as the renderer's own texture-size slots, which any reader understands.
        static bool saveDeclaration(qvGraphics::Shader* shader, const qvMemory::StringView& relativePath);
    };

    using ShaderUiDataTracker = UiDataTracker<ShaderKind>;
    using ShaderUiListener = UiListener<ShaderKind>;
    using CreateShaderMessage = ShaderKind::CreateMessage;
    using EraseShaderMessage = ShaderKind::EraseMessage;
    using RenameShaderMessage = ShaderKind::RenameMessage;
    using LoadShaderDeclMessage = ShaderKind::LoadMessage;
    using SaveShaderDeclMessage = ShaderKind::SaveMessage;

    // A shader a script made: announced to the UI only, where it takes the creation's path.
    class CreateShaderScriptMessage : public CreateShaderMessage
    {
    public:
        explicit CreateShaderScriptMessage(std::unique_ptr<ShaderUiData> data) : CreateShaderMessage(std::move(data)) {}

        void executeForEngine() override {}
    };
}
