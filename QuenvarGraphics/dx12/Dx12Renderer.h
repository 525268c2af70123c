#pragma once

#include <QuenvarGraphics/core/Renderer.h>
#include <QuenvarGraphics/dx12/Dx12Api.h>

#include <cstdint>
#include <memory>
#include <mutex>

namespace qvGraphics
{
    class Buffer;

    namespace dx12
    {
        class Dx12ConstantBuffer;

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
            // descriptor sizes and the tearing support, then the default resources, the raytracing state, the
            // mip generator and the resource engine. Left to automatic choice, a device whose shaders read
            // zeros through descriptor tables is refused (nothing stays made), so that textures can be sampled.
            bool initialize(const Configuration& configuration) override;
            // The five built-in programs with their shaders.
            bool initiateBuiltInShaders() override;
            // The compute defaults, the default pipelines and, on a raytracing device, its default programs.
            bool postGraphicSystemInit() override;
            // Everything queued is run, then the caches that hold programs' objects go.
            void prepareForRelease() override;
            // Waits for the GPU, then destroys the back-end's services in their order, each with its line,
            // and releases the queues, the device and the adapter.
            bool shutdown() override;
            // Every request of the resource engine and every command submitted so far has finished on return.
            void flushRendering() override;
            // One pass of the resource engine.
            void preRenderRoutine() override;
            // Recycles what the GPU is done with, steps the per-frame pools and the mip generator, presents
            // the active context (when it has a swap chain) and signals the end of the frame.
            void postRenderRoutine() override;
            // One dispatch of a loaded compute program, waited for; false, with nothing recorded, for any other
            // shader.
            bool launchComputeShader(Shader* shader, unsigned int x, unsigned int y, unsigned int z) override;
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
            // The hidden default objects that unbound slots, unloaded resources and unbuilt pipelines point at.
            void _initDefaultShaders() const;
            void _initDefaultTex() const;
            void _initDefaultSampler() const;
            void _initDefaultMesh() const;
            void _initDefaultStates() const;
            void _initDefaultConstantBuffer();
            void _initDefaultSrvBuffer() const;
            void _initDefaultUavBuffer();
            void _initDefaultComputeShader() const;
            void _initDefaultComputeCompositor() const;
            void _initDefaultPso() const;
            void _initDefaultRaygenMissShader() const;
            void _initDefaultHitShader() const;
            // The references into the defaults, which die with their managers before the renderer.
            void _forgetDefaults();
            bool _raytracingDevice() const;
            // Releases every device object made so far.
            void _releaseDevice();

            ComPtr<IDXGIAdapter4> _activeAdapter;
            std::unique_ptr<Dx12ConstantBuffer> _defaultConstantBuffer;
            Buffer* _defaultUavBuffer = nullptr;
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
