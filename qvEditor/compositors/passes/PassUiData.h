#pragma once

#include <QuenvarMaths/Vector.h>
#include <QuenvarMemory/String.h>

#include <cstdint>
#include <variant>

namespace qvGraphics
{
    class ClearTargetsPass;
    class ComputePass;
    class InstancingPass;
    class MonoMaterialPass;
    class Pass;
    class PostProcessPass;
    class RaytracingPass;
    class RenderScenePass;
}

namespace qvEditor
{
    // The settings of each pass kind as the description shows them. A text names the referenced object and
    // is empty when the pass holds none. Each fills itself from its kind of pass on the graphics thread.
    struct ClearTargetsSettings
    {
        qvMaths::Vector clearColor;
        uint32_t colorTargetIndex = 0;
        bool shouldClearDepth = false;
        bool shouldClearColor = false;

        void fillFrom(const qvGraphics::ClearTargetsPass& pass);
    };

    struct ComputeSettings
    {
        qvMemory::String shader;
        uint32_t x = 0;
        uint32_t y = 0;
        uint32_t z = 0;

        void fillFrom(const qvGraphics::ComputePass& pass);
    };

    struct InstancingSettings
    {
        qvMemory::String mesh;
        qvMemory::String shader;
        qvMemory::String camera;
        qvMemory::String blendState;
        qvMemory::String rasterState;
        qvMemory::String depthStencilState;
        uint32_t instanceNumber = 0;

        void fillFrom(const qvGraphics::InstancingPass& pass);
    };

    struct RenderSceneSettings
    {
        qvMemory::String renderQueue;
        bool transparent = false;
        qvMemory::String camera;
        qvMemory::String blendState;
        qvMemory::String rasterState;
        qvMemory::String depthStencilState;

        void fillFrom(const qvGraphics::RenderScenePass& pass);
    };

    // A mono-material pass is a render-scene pass with one override shader.
    struct MonoMaterialSettings : RenderSceneSettings
    {
        qvMemory::String shader;

        void fillFrom(const qvGraphics::MonoMaterialPass& pass);
    };

    struct PostProcessSettings
    {
        qvMemory::String shader;
        qvMemory::String camera;
        qvMemory::String blendState;
        bool backProcess = false;

        void fillFrom(const qvGraphics::PostProcessPass& pass);
    };

    struct RaytracingSettings
    {
        qvMemory::String renderQueue;
        qvMemory::String raygenMissShader;
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t depth = 0;
        uint32_t maxTraceRecursionDepth = 0;

        void fillFrom(const qvGraphics::RaytracingPass& pass);
    };

    // Indexed by the description's pass type: the alternative's index is always the record's `type`.
    using PassSettings =
        std::variant<std::monostate, ClearTargetsSettings, ComputeSettings, InstancingSettings, MonoMaterialSettings,
                     PostProcessSettings, RaytracingSettings, RenderSceneSettings>;

    // One pass of a target operations' description. The panel holds plain pointers to these records, so a
    // kind change assigns in place (the copy drops the old kind's settings first) and the record keeps its
    // address.
    struct PassUiData
    {
        // No editor operation sets it; the renderer's pass name is not read.
        qvMemory::String name;
        // The description's kind number (PASS_UI_TYPE), 0 until filled.
        int32_t type = 0;
        PassSettings settings;

        // Graphics thread. A kind outside the seven leaves type 0 without settings.
        void fillFromEngine(const qvGraphics::Pass& pass);

        // The settings of the kind with these settings, or null when the record is of another kind.
        template <class Settings>
        Settings* settingsOf()
        {
            return std::get_if<Settings>(&settings);
        }
    };
}
