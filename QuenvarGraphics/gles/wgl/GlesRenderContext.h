#pragma once

#include <QuenvarGraphics/core/RenderContext.h>

struct HGLRC__;
struct HDC__;

namespace qvGraphics::gles
{
    class GlesTexture;

    // A window or a texture drawn through the one GL context of the process. The first context prepared
    // (the renderer's base context, on a hidden window) creates that GL context; every later window context
    // shares it with its own device context and draws into off-screen buffers that present copies into the
    // window.
    class QV_GRAPHICS_API GlesRenderContext : public RenderContext
    {
    public:
        GlesRenderContext() = default;
        // Deletes the GL context when this is the base context, and the buffers this context made.
        ~GlesRenderContext() override;

        // Stores the flag and reloads the back buffer in the linear or sRGB format; logs and does nothing
        // without a back buffer.
        void setBackBufferGammaCorrected(bool gammaCorrected) override;
        void prepare(const RenderContextDescriptor& descriptor) override;
        // Copies the back buffer into framebuffer 0 and swaps a window's buffers; logs and does nothing
        // without a back buffer.
        void present() override;
        // 0 for a window context: the window's own size.
        void resize(unsigned int width, unsigned int height) override;

        // Makes the GL context current on the window and applies the sRGB and swap-interval switches.
        void preRenderRoutine();

        HGLRC__* getGlContext() const { return _glContext; }
        HDC__* getDeviceContext() const { return _deviceContext; }
        bool getGammaCorrected() const { return _gammaCorrected; }
        bool getVsync() const { return _vsync; }

        // The context whose GL context every other context shares; set by the renderer's start-up.
        static GlesRenderContext* getBaseContext();
        static void setBaseContext(GlesRenderContext* context);

    private:
        void _prepareForWindow(const RenderContextDescriptor& descriptor);
        void _prepareForTexture(const RenderContextDescriptor& descriptor);
        GlesTexture* _makeBackBuffer(unsigned int width, unsigned int height) const;
        static GlesTexture* _makeDepthBuffer(unsigned int width, unsigned int height);

        HGLRC__* _glContext = nullptr;
        HDC__* _deviceContext = nullptr;
        bool _gammaCorrected = true;
        // The back buffer was made here, not given by a texture descriptor.
        bool _ownsBackBuffer = false;
    };
}
