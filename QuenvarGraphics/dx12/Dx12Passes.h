#pragma once

#include <QuenvarGraphics/composition/ClearTargetsPass.h>
#include <QuenvarGraphics/composition/ComputePass.h>
#include <QuenvarGraphics/composition/InstancingPass.h>
#include <QuenvarGraphics/composition/MonoMaterialPass.h>
#include <QuenvarGraphics/composition/PostProcessPass.h>
#include <QuenvarGraphics/composition/RenderScenePass.h>
#include <QuenvarGraphics/dx12/Dx12ScenePassCommands.h>

namespace qvGraphics
{
    class BlendState;
    class DepthStencilState;
    class RasterState;

    namespace dx12
    {
        // The back-end's pass kinds keep no device state: the compositor's baked list records each from its
        // current settings every frame (the handlers of the pass codes). render() only brackets profiling.

        // The states a pass leaves unset stand for when its pipeline is built; shared, not owned.
        struct QV_GRAPHICS_API Dx12PassDefaultStates
        {
            Dx12PassDefaultStates();
            BlendState* defaultBlend;
            RasterState* defaultRaster;
            DepthStencilState* defaultDepthStencil;
        };

        class QV_GRAPHICS_API Dx12ClearTargetsPass : public ClearTargetsPass
        {
        public:
            ~Dx12ClearTargetsPass() override;
            void render() override;
        };

        class QV_GRAPHICS_API Dx12ComputePass : public ComputePass
        {
        public:
            ~Dx12ComputePass() override;
            void render() override {}
        };

        class QV_GRAPHICS_API Dx12InstancingPass : public InstancingPass, public Dx12PassDefaultStates
        {
        public:
            // Draws the position shader's default triangle until told otherwise.
            Dx12InstancingPass();
            ~Dx12InstancingPass() override;
            void render() override;
        };

        class QV_GRAPHICS_API Dx12MonoMaterialPass : public MonoMaterialPass, public Dx12PassDefaultStates, public Dx12ScenePassCommands
        {
        public:
            Dx12MonoMaterialPass();
            ~Dx12MonoMaterialPass() override;
            void render() override;

        protected:
            RenderQueue* sceneQueue() const override { return getRenderQueue(); }
            Shader* sceneOverrideShader() const override { return getShader(); }
        };

        class QV_GRAPHICS_API Dx12PostProcessPass : public PostProcessPass
        {
        public:
            Dx12PostProcessPass();
            ~Dx12PostProcessPass() override;
            void render() override;

            BlendState* defaultBlend;
        };

        class QV_GRAPHICS_API Dx12RenderScenePass : public RenderScenePass, public Dx12PassDefaultStates, public Dx12ScenePassCommands
        {
        public:
            ~Dx12RenderScenePass() override;
            void render() override;

        protected:
            RenderQueue* sceneQueue() const override { return getRenderQueue(); }
            Shader* sceneOverrideShader() const override { return nullptr; }
        };

        // Gives the baked list the recording of each pass code; done when the library loads.
        QV_GRAPHICS_API void registerDx12PassExecutors();
    }
}
