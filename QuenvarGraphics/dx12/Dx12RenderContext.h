#pragma once

#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/dx12/Dx12Api.h>

#include <cstdint>
#include <vector>

namespace qvGraphics
{
    namespace dx12
    {
        class Dx12Texture;

        // Draws into a window through a flip-model swap chain of three buffers, kept at most three frames ahead
        // of the GPU by the fence values of the frames that presented them, or off screen into two textures.
        class QV_GRAPHICS_API Dx12RenderContext : public RenderContext
        {
        public:
            ~Dx12RenderContext() override;

            void setBackBufferGammaCorrected(bool gammaCorrected) override;
            void prepare(const RenderContextDescriptor& descriptor) override;
            // Nothing without a swap chain, or while a failed resize left it without buffers.
            void present() override;
            // 0 for a window context: the window's own size.
            void resize(unsigned int width, unsigned int height) override;

            IDXGISwapChain4* getSwapChain() const { return _swapChain; }
            ID3D12DescriptorHeap* getRenderTargetViewHeap() const { return _rtvHeap; }
            uint32_t getCurrentBufferIndex() const { return _currentBuffer; }
            // The view of the buffer drawn this frame.
            D3D12_CPU_DESCRIPTOR_HANDLE getCurrentRenderTargetView() const;
            bool hasSurface() const { return !_backBuffers.empty(); }
            bool isBackBufferGammaCorrected() const { return _gammaCorrected; }
            const std::vector<uint64_t>& getFenceValues() const { return _fenceValues; }
            // How often present waited for a buffer's frame to end on the GPU.
            uint64_t getFenceWaitCount() const { return _fenceWaits; }
            UINT getSwapChainFlags() const { return _swapChainFlags; }

        private:
            void _prepareForWindow(const RenderContextDescriptor& descriptor);
            void _prepareOffscreen(const RenderContextDescriptor& descriptor);
            // Takes the three buffers and writes their views; false, logged, when one cannot be had (the
            // buffers taken are given back).
            bool _takeBuffers();
            void _writeViews();
            void _releaseBuffers();
            void _resizeSwapChain(unsigned int width, unsigned int height);

            IDXGISwapChain4* _swapChain = nullptr;
            ID3D12DescriptorHeap* _rtvHeap = nullptr;
            uint32_t _currentBuffer = 0;
            uint32_t _rtvIncrement = 0;
            std::vector<ID3D12Resource*> _backBuffers;
            std::vector<uint64_t> _fenceValues;
            ID3D12Fence* _fence = nullptr;
            HANDLE _event = nullptr;
            HANDLE _frameLatency = nullptr;
            bool _gammaCorrected = true;
            UINT _swapChainFlags = 0;
            uint64_t _fenceWaits = 0;
        };
    }
}
