#pragma once

#include <qvEditor/compositors/passes/CompositorPassInterfaceCallbacks.h>
#include <qvEditor/compositors/passes/PassKinds.h>

#include <QuenvarGraphics/resources/Enums.h>

namespace qvEditor
{
    // One pass kind in a compositor panel: the kind check box, which carries the renderer's kind number as
    // its user data, the kind's window and its refresh. The suffixes follow the panel's base name.
    struct PassWindowKind
    {
        PASS_UI_TYPE type;
        qvGraphics::PASS_TYPE passType;
        const char* check;
        const char* window;
        void (*refresh)(const PassUiData& pass, const qvMemory::String& baseName);
    };

    // In the description's kind order, which is the order the kind boxes' callbacks are bound in.
    inline constexpr PassWindowKind PASS_WINDOW_KINDS[] = {
        {PASS_UI_CLEAR_TARGETS, qvGraphics::PASS_CLEAR_TARGETS, "_PASS_CLEAR_CHECK", "_CLEAR_WIN",
         &CompositorPassInterfaceCallbacks::refreshClearPass},
        {PASS_UI_COMPUTE, qvGraphics::PASS_COMPUTE, "_PASS_COMPUTE_CHECK", "_COMPUTE_WIN",
         &CompositorPassInterfaceCallbacks::refreshComputePass},
        {PASS_UI_INSTANCING, qvGraphics::PASS_INSTANCING, "_PASS_INSTANCING_CHECK", "_INSTANCING_WIN",
         &CompositorPassInterfaceCallbacks::refreshInstancingPass},
        {PASS_UI_MONO_MATERIAL, qvGraphics::PASS_MONO_MATERIAL, "_PASS_MONO_CHECK", "_MONO_WIN",
         &CompositorPassInterfaceCallbacks::refreshMonoPass},
        {PASS_UI_POST_PROCESS, qvGraphics::PASS_POST_PROCESS, "_PASS_POST_CHECK", "_POST_WIN",
         &CompositorPassInterfaceCallbacks::refreshPostPass},
        {PASS_UI_RAYTRACING, qvGraphics::PASS_RAYTRACING, "_PASS_RAYTRACING_CHECK", "_RAYTRACING_WIN",
         &CompositorPassInterfaceCallbacks::refreshRaytracingPass},
        {PASS_UI_RENDER_SCENE, qvGraphics::PASS_RENDER_SCENE, "_PASS_SCENE_CHECK", "_SCENE_WIN",
         &CompositorPassInterfaceCallbacks::refreshScenePass},
    };
}
