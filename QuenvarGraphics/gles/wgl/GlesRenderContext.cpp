/*
 * Lets windows and textures be drawn through a single shared GL context. The base context is
 * prepared first and registered with setBaseContext; window contexts prepared later borrow its GL
 * handle and get off-screen buffers of their own. For a frame, preRenderRoutine makes the context
 * current and sets its switches, drawing goes to the back buffer, and present brings that to the
 * window. The base must outlive the contexts that borrow from it, because its destructor deletes
 * the GL context they hold.
 */
#include <QuenvarGraphics/gles/wgl/GlesRenderContext.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/scene/Viewport.h>
#include <QuenvarGraphics/gles/GlFunctions.h>
#include <QuenvarGraphics/gles/GlesFlipResources.h>
#include <QuenvarGraphics/gles/GlesTexture.h>
#include <QuenvarGraphics/gles/wgl/WglErrors.h>
#include <QuenvarGraphics/winApi/ChildPresentation.h>
#include <QuenvarMemory/String.h>
#include <QuenvarWinUi/Controls.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace qvGraphics::gles
{
    namespace
    {
        // Not owned. While it is null, preparing a window creates a new GL context instead of
        // sharing one.
        GlesRenderContext* s_baseContext = nullptr;

        void logGlesContext(const qvMemory::StringView& message)
        {
            LogManager::getInstanceRef().log(message, "GlesRenderContext");
        }

        // Callers end the text with a line break so that the report starts on its own line.
        void logWithReport(const char* what)
        {
            logGlesContext(qvMemory::String(what) + "\t- Report : " + lastSystemErrorText());
        }

        // Used for every window prepared here, because wglMakeCurrent needs a device context whose
        // pixel format matches the one the GL context was created with. Double buffering is what
        // gives SwapBuffers something to swap.
        PIXELFORMATDESCRIPTOR windowPixelFormat()
        {
            PIXELFORMATDESCRIPTOR format = {};
            format.nSize = sizeof(PIXELFORMATDESCRIPTOR);
            format.nVersion = 1;
            format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
            format.iPixelType = PFD_TYPE_RGBA;
            format.cColorBits = 32;
            format.cDepthBits = 24;
            format.cStencilBits = 8;
            format.iLayerType = PFD_MAIN_PLANE;
            return format;
        }

        // "%f" writes six decimals, so 1280 becomes "1280.000000". Even the largest float needs
        // fewer than 50 characters, so 64 is enough.
        qvMemory::String floatText(float value)
        {
            char text[64];
            std::snprintf(text, sizeof(text), "%f", static_cast<double>(value));
            return qvMemory::String(text);
        }

        // Clears the window's own framebuffer to the colour through the shared GL context and swaps it; the
        // context goes back to where it was current.
        bool presentColour(HWND window, HGLRC glContext, const unsigned char (&colour)[3])
        {
            HDC deviceContext = GetDC(window);
            const PIXELFORMATDESCRIPTOR format = windowPixelFormat();
            // Both are null when nothing was current; handing them back at the end then leaves
            // nothing current again.
            HDC previousDc = wglGetCurrentDC();
            HGLRC previousContext = wglGetCurrentContext();
            // The order matters: the window needs its pixel format before the context can be made
            // current on it. A failure of either step skips the drawing and is returned as false.
            const bool current = SetPixelFormat(deviceContext, ChoosePixelFormat(deviceContext, &format), &format) &&
                                 wglMakeCurrent(deviceContext, glContext);
            if (current)
            {
                // These settings belong to the shared context and not to this window, so they are
                // saved and put back for whoever was drawing.
                GLint framebuffer = 0;
                GLint scissor = 0;
                gl().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
                gl().glGetIntegerv(GL_SCISSOR_TEST, &scissor);
                gl().glBindFramebuffer(GL_FRAMEBUFFER, 0);
                // With the scissor test on, the clear would fill only the scissor rectangle.
                gl().glDisable(GL_SCISSOR_TEST);
                // Bytes are scaled to 0..1, so {255, 128, 0} becomes 1, about 0.502 and 0.
                // Clearing with an explicit value leaves the context's stored clear colour as it
                // was.
                const GLfloat value[4] = {colour[0] / 255.f, colour[1] / 255.f, colour[2] / 255.f, 1.f};
                gl().glClearBufferfv(GL_COLOR, 0, value);
                SwapBuffers(deviceContext);
                gl().glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
                if (scissor != 0)
                    gl().glEnable(GL_SCISSOR_TEST);
            }
            // Runs on failure too, so the caller's context is restored either way.
            wglMakeCurrent(previousDc, previousContext);
            ReleaseDC(window, deviceContext);
            return current;
        }

        // Recreates the texture at the new size. The object itself stays, so pointers to it remain
        // valid.
        void reload(Texture* texture, unsigned int width, unsigned int height)
        {
            texture->setWidth(width);
            texture->setHeight(height);
            texture->unload();
            texture->load();
        }
    }

    GlesRenderContext* GlesRenderContext::getBaseContext() { return s_baseContext; }
    void GlesRenderContext::setBaseContext(GlesRenderContext* context) { s_baseContext = context; }

    GlesRenderContext::~GlesRenderContext()
    {
        // Window contexts hold copies of the same handle, so only the base may delete it.
        if (_glContext != nullptr && s_baseContext == this)
        {
            if (!wglDeleteContext(_glContext))
                logWithReport("Error while erasing the GL context for a window :\n");
            s_baseContext = nullptr;
        }
        // The base class deletes a window context's back buffer too: hand it only what it must not touch.
        if (_ownsBackBuffer)
            delete _backBuffer;
        _backBuffer = nullptr;
        delete _depthBuffer;
        _depthBuffer = nullptr;
    }

    void GlesRenderContext::prepare(const RenderContextDescriptor& descriptor)
    {
        // The flag decides whether _target is cast to a texture or to a window. The cast is
        // unchecked, so the flag must match what the descriptor points to.
        if (descriptor._offscreen)
            _prepareForTexture(descriptor);
        else
            _prepareForWindow(descriptor);
        // Only stored here; it takes effect at the next preRenderRoutine.
        _vsync = descriptor._vsync;
    }

    // Takes the gamma setting in force at the time of the call. The properties are set before
    // load, and the caller takes ownership of the result.
    GlesTexture* GlesRenderContext::_makeBackBuffer(unsigned int width, unsigned int height) const
    {
        auto* texture = new GlesTexture();
        texture->setResourceName("QUENVAR_OFFSCREEN_BACKBUFFER");
        texture->setTextureFormat(R8G8B8A8_UNORM);
        texture->setRenderFlag(RENDER_TARGET);
        texture->setWidth(width);
        texture->setHeight(height);
        texture->setMips(1);
        texture->setGenerateMips(false);
        texture->setGammaCorrected(_gammaCorrected);
        texture->setBackBufferTex(true);
        texture->load();
        return texture;
    }

    // Has the same 24 depth and 8 stencil bits as the window pixel format. It must match the back
    // buffer's size, so callers pass both the same width and height.
    GlesTexture* GlesRenderContext::_makeDepthBuffer(unsigned int width, unsigned int height)
    {
        auto* texture = new GlesTexture();
        texture->setResourceName("QUENVAR_OFFSCREEN_DEPTH_BUFFER");
        texture->setTextureFormat(D24_UNORM_S8_UINT);
        texture->setRenderFlag(DEPTH_RENDER_TARGET);
        texture->setWidth(width);
        texture->setHeight(height);
        texture->setMips(1);
        texture->setBackBufferTex(true);
        texture->load();
        return texture;
    }

    void GlesRenderContext::_prepareForWindow(const RenderContextDescriptor& descriptor)
    {
        auto* window = static_cast<qvWinUi::Window*>(descriptor._target);
        // A null window and a window without a handle end the same way: an early return that
        // leaves no back buffer, so a later present only logs.
        HWND hwnd = window != nullptr ? static_cast<HWND>(window->getHwnd()) : nullptr;
        if (hwnd == nullptr)
        {
            logGlesContext(
                qvMemory::String("Specified window '") +
                (window != nullptr ? window->getComponentName() : qvMemory::StringView("")) +
                "' from qvWinUi is not initialized using the WinAPI windowing system. Cannot retrieve the HWND out "
                "of it, and cannot initialize the rendering context.");
            return;
        }

        // A window that got a GL pixel format may no longer show GDI's painting either: one whose frames
        // are painted by the window draws through the base context's device context and never gets one.
        _presentsThroughWindow =
            s_baseContext != nullptr &&
            presentsThroughWindow(hwnd, "OpenGL", [](HWND probeWindow, const unsigned char (&colour)[3]) {
                return presentColour(probeWindow, s_baseContext->_glContext, colour);
            });
        // The device context is either borrowed from the base or obtained with GetDC. Only the
        // second kind is released below.
        HDC deviceContext = _presentsThroughWindow ? s_baseContext->_deviceContext : GetDC(hwnd);
        if (!_presentsThroughWindow)
        {
            // The pixel format has to be set before wglCreateContext, which creates a context for
            // the format of the device context it is given.
            const PIXELFORMATDESCRIPTOR format = windowPixelFormat();
            SetPixelFormat(deviceContext, ChoosePixelFormat(deviceContext, &format), &format);
        }

        HGLRC glContext = s_baseContext != nullptr ? s_baseContext->_glContext : wglCreateContext(deviceContext);
        if (glContext == nullptr)
        {
            logGlesContext(
                qvMemory::String("Error while creating the GL context for a window :\n") +
                (s_baseContext != nullptr ? "\t- Base context is available\n" : "\t- Base context is not available\n") +
                "\t- " + floatText(window->getWidth()) + "x" + floatText(window->getHeight()) +
                "\t- Report : " + lastSystemErrorText());
            if (!_presentsThroughWindow)
                ReleaseDC(hwnd, deviceContext);
            return;
        }

        // Reached only with a valid GL context, so a failed prepare leaves the handles and the
        // attached window unset.
        _glContext = glContext;
        _deviceContext = deviceContext;
        _attachedWin = window;
        // The window's float size is cut to whole pixels: 1280.7 becomes 1280. The buffers below
        // use the same cut values.
        _width = static_cast<int>(window->getWidth());
        _height = static_cast<int>(window->getHeight());
        refreshViewportSize();
        // The base context draws nothing itself: only the contexts that share it get off-screen buffers.
        if (s_baseContext != nullptr)
        {
            _backBuffer = _makeBackBuffer(static_cast<unsigned int>(_width), static_cast<unsigned int>(_height));
            _ownsBackBuffer = true;
            _depthBuffer = _makeDepthBuffer(static_cast<unsigned int>(_width), static_cast<unsigned int>(_height));
        }
        // The toolkit's window class owns its device context, so the stored handle stays valid.
        if (!_presentsThroughWindow)
            ReleaseDC(hwnd, deviceContext);
    }

    // Leaves _deviceContext null, which is how preRenderRoutine, present and resize tell a texture
    // context from a window.
    void GlesRenderContext::_prepareForTexture(const RenderContextDescriptor& descriptor)
    {
        Texture* target = static_cast<Texture*>(descriptor._target);
        if (target == nullptr)
        {
            target = _makeBackBuffer(descriptor._width, descriptor._height);
            _ownsBackBuffer = true;
        }
        // The size is read from the target, so a texture supplied by the caller overrides the
        // descriptor's width and height.
        _width = static_cast<int>(target->getWidth());
        _height = static_cast<int>(target->getHeight());
        // A supplied texture with another flag is changed and reloaded so that it can be drawn
        // into. One made just above already has the flag and skips this.
        if (target->getRenderFlag() != RENDER_TARGET)
        {
            target->setRenderFlag(RENDER_TARGET);
            target->unload();
            target->load();
        }
        _depthBuffer = _makeDepthBuffer(target->getWidth(), target->getHeight());
        refreshViewportSize();
        _backBuffer = target;
    }

    void GlesRenderContext::preRenderRoutine()
    {
        // A texture context has no device context and draws with whichever GL context is already
        // current.
        if (_deviceContext != nullptr && !wglMakeCurrent(_deviceContext, _glContext))
            logWithReport("Error while making current the GL context for a window :\n");
        // Set on each call in both directions, because the switch lives in the shared GL context
        // and another render context may have left it the other way.
        if (_gammaCorrected)
            gl().glEnable(GL_FRAMEBUFFER_SRGB);
        else
            gl().glDisable(GL_FRAMEBUFFER_SRGB);
        // This entry point is optional and may be null; the swap interval is then left alone.
        if (gl().wglSwapIntervalEXT != nullptr)
            gl().wglSwapIntervalEXT(_vsync ? 1 : 0);
    }

    void GlesRenderContext::present()
    {
        if (_backBuffer == nullptr)
        {
            logGlesContext("Cannot present a render context that has no back buffer.");
            return;
        }
        if (_presentsThroughWindow)
            return _showBackBufferInWindow();
        // A viewport's size takes precedence: with a 640x360 viewport in a 1280x720 window,
        // drawFlip receives 640 and 360.
        const int width = _viewport != nullptr ? static_cast<int>(_viewport->getWidth()) : _width;
        const int height = _viewport != nullptr ? static_cast<int>(_viewport->getHeight()) : _height;
        drawFlip(static_cast<GlesTexture*>(_backBuffer)->getGlName(), width, height);
        // A texture context has no window buffers to swap.
        if (_deviceContext != nullptr)
            SwapBuffers(_deviceContext);
    }

    void GlesRenderContext::resize(unsigned int width, unsigned int height)
    {
        if (_deviceContext != nullptr && _attachedWin != nullptr)
        {
            // Each dimension is replaced separately, so (0, 600) takes the window's width and
            // keeps 600. The minimum of 1 avoids a zero-sized buffer when the window reports no
            // width.
            if (width == 0)
                width = std::max(1u, static_cast<unsigned int>(_attachedWin->getWidth()));
            if (height == 0)
                height = std::max(1u, static_cast<unsigned int>(_attachedWin->getHeight()));
        }
        _width = static_cast<int>(width);
        _height = static_cast<int>(height);

        // The base window has no back buffer, so resizing it only records the size.
        const bool windowWithBuffers = _deviceContext != nullptr && _backBuffer != nullptr;
        // A texture context that does not own its surface keeps its texture and depth buffer as
        // they are.
        const bool ownedTexture = _deviceContext == nullptr && getOwnsSurface();
        if (windowWithBuffers || ownedTexture)
        {
            if (_backBuffer != nullptr)
                reload(_backBuffer, width, height);
            if (_depthBuffer != nullptr)
                reload(_depthBuffer, width, height);
        }
        if (getOwnsSurface() && _attachedWin != nullptr)
        {
            _attachedWin->setWidth(static_cast<float>(width));
            _attachedWin->setHeight(static_cast<float>(height));
        }
    }

    void GlesRenderContext::setBackBufferGammaCorrected(bool gammaCorrected)
    {
        if (_backBuffer == nullptr)
        {
            logGlesContext("Cannot change the gamma correction of a render context that has no back buffer.");
            return;
        }
        // The two flags must agree: this one drives GL_FRAMEBUFFER_SRGB in preRenderRoutine, the
        // texture's one its format. Without a back buffer neither changes.
        _gammaCorrected = gammaCorrected;
        _backBuffer->setGammaCorrected(gammaCorrected);
        _backBuffer->load();
    }
}
