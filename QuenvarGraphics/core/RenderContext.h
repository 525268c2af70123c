#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/core/RenderContextDescriptor.h>

namespace qvGraphics
{
    class Compositor;
    class Texture;
    class Viewport;

    // One drawing surface (a window, a target texture or off-screen buffers) with its back and depth buffers
    // and its viewport. The back-ends create the surfaces in prepare.
    class QV_GRAPHICS_API RenderContext
    {
        friend class RenderContextManager;

    public:
        RenderContext();
        RenderContext(const RenderContext&) = delete;
        RenderContext& operator=(const RenderContext&) = delete;
        virtual ~RenderContext();

        // Re-creates the back buffer with or without sRGB addressing; nothing when unchanged.
        virtual void setBackBufferGammaCorrected(bool gammaCorrected) = 0;
        virtual void prepare(const RenderContextDescriptor& descriptor) = 0;
        virtual void present() = 0;
        virtual void resize(unsigned int width, unsigned int height) = 0;
        virtual void refreshViewportSize();

        int getWidth() const { return _width; }
        int getHeight() const { return _height; }
        Texture* getBackBuffer() const { return _backBuffer; }
        Texture* getDepthBuffer() const { return _depthBuffer; }
        Viewport* getViewport() const { return _viewport; }
        // Null: the compositor manager's default compositor.
        Compositor* getCompositor() const { return _compositor; }
        void setCompositor(Compositor* compositor) { _compositor = compositor; }
        qvWinUi::Window* getAttachedWin() const { return _attachedWin; }
        bool getOwnsSurface() const { return _ownsSurface; }
        void setOwnsSurface(bool ownsSurface) { _ownsSurface = ownsSurface; }
        bool isWindowFocused() const { return true; }
        // The frames are read back and handed to the window to paint, rather than presented into it: where
        // what a back-end presents into a child window does not reach the screen.
        bool getPresentsThroughWindow() const { return _presentsThroughWindow; }

    protected:
        // Mip 0 of the back buffer, read back and given to the attached window; logged when it cannot be read.
        void _showBackBufferInWindow();

        int _width = 0;
        int _height = 0;
        Texture* _backBuffer = nullptr;
        // Owned.
        Texture* _depthBuffer = nullptr;
        // Owned; made by the back-end factory.
        Viewport* _viewport = nullptr;
        Compositor* _compositor = nullptr;
        qvWinUi::Window* _attachedWin = nullptr;
        // Created without a given target: an automatic window or off-screen buffers.
        bool _ownsSurface = false;
        bool _vsync = false;
        bool _presentsThroughWindow = false;
    };
}
