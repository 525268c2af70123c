#pragma once

#include <QuenvarGraphics/core/Renderer.h>
#include <QuenvarGraphics/dx12/Dx12Api.h>

#include <cstdint>
#include <mutex>

namespace qvGraphics
{
    namespace dx12
    {
        // The Direct3D 12 device on the best adapter, its direct queue, and the one signal counter that tags
        // everything the GPU may still be using. One renderer exists at a time: every class of this back-end
        // reaches it through getCurrent() and the device objects through dx12DeviceState().
        class QV_GRAPHICS_API Dx12Renderer : public Renderer
        {
        public:
            Dx12Renderer();
            // Releases no Direct3D or DXGI object: shutdown does, before the renderer is deleted.
            ~Dx12Renderer() override;

            static Dx12Renderer* getCurrent();

            // Asks the device, every time, whether it can raytrace.
            RendererSupportInfo getRendererSupportInfo() const override;
            // The device on the adapter chooseDx12Adapter picks, its later interfaces, the direct queue, the
            // descriptor sizes and the tearing support; the configuration is not read.
            bool initialize(const Configuration& configuration) override;
            // The built-in shaders, the post-initialisation defaults and the frame routines need the
            // back-end's resource classes, which it does not have yet: they have nothing to do.
            bool initiateBuiltInShaders() override { return true; }
            bool postGraphicSystemInit() override { return true; }
            void prepareForRelease() override;
            // Waits for the direct queue, then releases the upload pools, the fences, the queues, the device and
            // the adapter.
            bool shutdown() override;
            // Every command submitted so far has finished on return.
            void flushRendering() override { flushSystem(); }
            void preRenderRoutine() override {}
            void postRenderRoutine() override {}
            bool launchComputeShader(Shader*, unsigned int, unsigned int, unsigned int) override { return false; }
            // This back-end has no stream output: saying it ran would hide a missing result from the caller.
            bool launchGeometryShaderStream(Shader*, Mesh*, Mesh*, Buffer*, bool, bool) override;

            // Enqueues a signal of the next counter value on the direct queue and returns that value; the
            // first is 0. Safe from several threads: each value is issued once, in increasing order.
            uint64_t addGpuSignal(ID3D12Fence* fence);
            // Blocks until the fence reaches the value or the time runs out (not reported); a value already
            // reached returns at once without touching the event.
            void cpuWaitFor(ID3D12Fence* fence, HANDLE event, uint64_t value, unsigned long milliseconds);
            // Returns once everything submitted to the direct queue before the call has finished; the first
            // flush signals twice, since the fence starts at the first value.
            void flushSystem();

            IDXGIAdapter4* getActiveAdapter() const { return _activeAdapter.Get(); }
            // The value the next signal will carry.
            uint64_t getCurrentFenceValue() const;
            uint64_t getCurrentFrameCounter() const { return _frameCounter; }
            // The swap chains keep three buffers whatever their window.
            unsigned int getBufferedFrameNumber() const { return 3; }
            unsigned int getCbvSrvUavDescriptorSize() const { return _cbvSrvUavDescriptorSize; }
            unsigned int getSamplerDescriptorSize() const { return _samplerDescriptorSize; }
            unsigned int getRtvDescriptorSize() const { return _rtvDescriptorSize; }
            unsigned int getDsvDescriptorSize() const { return _dsvDescriptorSize; }
            bool getTearingSupport() const { return _tearingSupport; }
            void setBreakOnDebugError(bool) {}

        private:
            ComPtr<IDXGIAdapter4> _activeAdapter;
            uint64_t _signalCounter = 0;
            uint64_t _frameCounter = 0;
            mutable std::mutex _signalMutex;
            unsigned int _cbvSrvUavDescriptorSize = 0;
            unsigned int _samplerDescriptorSize = 0;
            unsigned int _rtvDescriptorSize = 0;
            unsigned int _dsvDescriptorSize = 0;
            bool _tearingSupport = false;
        };
    }
}
