#pragma once

#include <QuenvarGraphics/composition/ClearTargetsPass.h>
#include <QuenvarGraphics/composition/InstancingPass.h>
#include <QuenvarGraphics/composition/MonoMaterialPass.h>
#include <QuenvarGraphics/composition/PostProcessPass.h>
#include <QuenvarGraphics/composition/RenderScenePass.h>

namespace qvGraphics::gles
{
    // The passes draw at once, when their target operations render, into the framebuffer those bound.

    // Clears one draw buffer's colour and the depth and stencil of the bound depth target, whatever
    // write masks the passes before it left applied.
    class QV_GRAPHICS_API GlesClearTargetsPass : public ClearTargetsPass
    {
    public:
        void render() override;
    };

    // Draws its render queue with the entities' own shaders.
    class QV_GRAPHICS_API GlesRenderScenePass : public RenderScenePass
    {
    public:
        void render() override;
    };

    // Draws its render queue with its one shader.
    class QV_GRAPHICS_API GlesMonoMaterialPass : public MonoMaterialPass
    {
    public:
        void render() override;
    };

    // Draws its mesh the set number of times with its shader; nothing without shader, mesh or count.
    class QV_GRAPHICS_API GlesInstancingPass : public InstancingPass
    {
    public:
        void render() override;
    };

    // Draws the full-screen square with its shader's pipeline program, behind everything drawn when it is a
    // back process; nothing when the program is not ready.
    class QV_GRAPHICS_API GlesPostProcessPass : public PostProcessPass
    {
    public:
        void render() override;
    };
}
