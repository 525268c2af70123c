#pragma once

#include <QuenvarGraphics/composition/ClearTargetsPass.h>
#include <QuenvarGraphics/composition/ComputePass.h>
#include <QuenvarGraphics/composition/InstancingPass.h>
#include <QuenvarGraphics/composition/MonoMaterialPass.h>
#include <QuenvarGraphics/composition/PostProcessPass.h>
#include <QuenvarGraphics/composition/RaytracingPass.h>
#include <QuenvarGraphics/composition/RenderScenePass.h>

namespace qvGraphics
{
    namespace dx11
    {
        // The executing class of each pass kind: the settings are the engine class's, the draw is on the
        // immediate context, after the parent target operations bound their targets and viewport.

        // Clears the colour target at its index among the views its operations bound, and their depth target.
        class QV_GRAPHICS_API Dx11ClearTargetsPass : public ClearTargetsPass
        {
        public:
            ~Dx11ClearTargetsPass() override;
            void render() override;
        };

        class QV_GRAPHICS_API Dx11ComputePass : public ComputePass
        {
        public:
            ~Dx11ComputePass() override;
            void render() override;
        };

        class QV_GRAPHICS_API Dx11InstancingPass : public InstancingPass
        {
        public:
            ~Dx11InstancingPass() override;
            void render() override;
        };

        class QV_GRAPHICS_API Dx11MonoMaterialPass : public MonoMaterialPass
        {
        public:
            ~Dx11MonoMaterialPass() override;
            void render() override;
        };

        class QV_GRAPHICS_API Dx11PostProcessPass : public PostProcessPass
        {
        public:
            ~Dx11PostProcessPass() override;
            void render() override;
        };

        // Direct3D 11 has no ray tracing: the pass draws nothing.
        class QV_GRAPHICS_API Dx11RaytracingPass : public RaytracingPass
        {
        public:
            ~Dx11RaytracingPass() override;
            void render() override {}
        };

        class QV_GRAPHICS_API Dx11RenderScenePass : public RenderScenePass
        {
        public:
            ~Dx11RenderScenePass() override;
            void render() override;
        };
    }
}
