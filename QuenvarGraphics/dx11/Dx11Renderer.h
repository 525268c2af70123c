#pragma once

#include <QuenvarGraphics/core/Renderer.h>
#include <QuenvarGraphics/dx11/Dx11Api.h>

namespace qvGraphics
{
    namespace dx11
    {
        // The Direct3D 11 device and its immediate context. One renderer exists at a time: every class of
        // this back-end reaches the device through getCurrent(), on the rendering thread only.
        class QV_GRAPHICS_API Dx11Renderer : public Renderer
        {
        public:
            Dx11Renderer();
            // Releases no Direct3D object: shutdown does, before the renderer is deleted.
            ~Dx11Renderer() override;

            static Dx11Renderer* getCurrent();

            RendererSupportInfo getRendererSupportInfo() const override { return RendererSupportInfo(); }
            // Feature level 11_0 on the default adapter; the configuration is not read.
            bool initialize(const Configuration& configuration) override;
            bool initiateBuiltInShaders() override;
            // Binds the default blend, depth-stencil and raster states.
            bool postGraphicSystemInit() override;
            // Clears the device state (clearDeviceState) before the resources are released.
            void prepareForRelease() override;
            // Clears every binding of the immediate context and forgets what the layout and pass caches took as
            // bound, so that the next draw binds its layout and states (the defaults too) instead of skipping
            // what the context no longer holds.
            void clearDeviceState();
            bool shutdown() override;
            void flushRendering() override;
            void preRenderRoutine() override {}
            // Presents the active render context.
            void postRenderRoutine() override;
            bool launchComputeShader(Shader* shader, unsigned int x, unsigned int y, unsigned int z) override;
            // Stream output is not driven by this back-end.
            bool launchGeometryShaderStream(Shader*, Mesh*, Mesh*, Buffer*, bool, bool) override { return true; }

            ID3D11Device* getActiveDevice() const { return _device.Get(); }
            ID3D11DeviceContext* getActiveContext() const { return _context.Get(); }
            void flushSystem() { flushRendering(); }
            void resetRenderTargets();
            void setBreakOnDebugError(bool) {}

        private:
            // The default blend, depth-stencil and raster states, which an empty pass record stands for.
            void _bindDefaultStates();

            ComPtr<ID3D11Device> _device;
            ComPtr<ID3D11DeviceContext> _context;
        };

        // Shorthands of the current renderer's device and immediate context.
        inline ID3D11Device* currentDevice() { return Dx11Renderer::getCurrent()->getActiveDevice(); }
        inline ID3D11DeviceContext* currentContext() { return Dx11Renderer::getCurrent()->getActiveContext(); }
    }
}
