#pragma once

#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/dx11/Dx11Api.h>

namespace qvGraphics
{
    namespace dx11
    {
        class Dx11Texture;

        // Draws into a window through a DXGI swap chain, or off screen into a texture. Its back and depth
        // buffers are Dx11Textures, so that passes bind them like any other target.
        class QV_GRAPHICS_API Dx11RenderContext : public RenderContext
        {
        public:
            ~Dx11RenderContext() override;

            // Stores the back buffer as sRGB (true) or linear (false).
            void setBackBufferGammaCorrected(bool gammaCorrected) override;
            void prepare(const RenderContextDescriptor& descriptor) override;
            void present() override;
            // 0 for a window context: the window's own size.
            void resize(unsigned int width, unsigned int height) override;

            IDXGISwapChain* getSwapChain() const { return _swapChain.Get(); }
            bool getVsync() const { return _vsync; }

        private:
            void _prepareForWindow(const RenderContextDescriptor& descriptor);
            void _prepareOffscreen(const RenderContextDescriptor& descriptor);
            // Off-screen buffers of the window's size, whose frames the window paints.
            void _prepareForWindowPainting(qvWinUi::Window* window);
            // The depth buffer of the size, and the window's size and viewport, once the back buffer is there.
            void _attachWindowBuffers(qvWinUi::Window* window, unsigned int width, unsigned int height);
            // Wraps buffer 0 of the swap chain into the back buffer and loads it; false when it cannot get it.
            bool _wrapSwapChainBuffer(const char* failureMessage);
            void _resizeSwapChain(UINT width, UINT height, DXGI_FORMAT format);

            ComPtr<IDXGISwapChain> _swapChain;
        };
    }
}
