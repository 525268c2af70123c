/*
 * The constructor goes through window, device context, pixel format, WGL context and function
 * table in that order, as each step needs the one before it, and returns at the first failure.
 * ready() is true only if loading the table succeeded too, so a test asks it before making GL
 * calls. The context is current on the constructing thread alone.
 */
#pragma once

// A hidden window with a WGL context made current and the entry-point table loaded, for tests that check
// the OpenGL back-end on a real context.

#include <QuenvarGraphics/gles/GlFunctions.h>
#include <QuenvarGraphics/gles/wgl/GlLoader.h>

#include <windows.h>

namespace qvTestSupport
{
    class WglTestContext
    {
    public:
        WglTestContext()
        {
            WNDCLASSA windowClass = {};
            windowClass.style = CS_OWNDC;
            windowClass.lpfnWndProc = DefWindowProcA;
            windowClass.hInstance = GetModuleHandleA(nullptr);
            windowClass.lpszClassName = "QV_GLES_TEST_WINDOW";
            // The class stays registered after the object is gone, so a second object's
            // registration fails harmlessly; the result is not checked and the window creation
            // decides.
            RegisterClassA(&windowClass);
            _window = CreateWindowA("QV_GLES_TEST_WINDOW", "QV_GLES_TEST_WINDOW", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64,
                                    nullptr, nullptr, windowClass.hInstance, nullptr);
            if (_window == nullptr)
                return;
            _dc = GetDC(_window);
            PIXELFORMATDESCRIPTOR format = {};
            format.nSize = sizeof(format);
            format.nVersion = 1;
            format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
            format.iPixelType = PFD_TYPE_RGBA;
            format.cColorBits = 32;
            format.cDepthBits = 24;
            format.cStencilBits = 8;
            const int chosen = ChoosePixelFormat(_dc, &format);
            if (chosen == 0 || !SetPixelFormat(_dc, chosen, &format))
                return;
            _context = wglCreateContext(_dc);
            if (_context == nullptr || !wglMakeCurrent(_dc, _context))
                return;
            _ready = qvGraphics::gles::loadGlFunctions();
        }

        // Also cleans up after a constructor that stopped early, hence the null tests. The context
        // is released from the thread before it is deleted, and the device context goes back
        // before its window is destroyed.
        ~WglTestContext()
        {
            wglMakeCurrent(nullptr, nullptr);
            if (_context != nullptr)
                wglDeleteContext(_context);
            if (_dc != nullptr)
                ReleaseDC(_window, _dc);
            if (_window != nullptr)
                DestroyWindow(_window);
        }

        WglTestContext(const WglTestContext&) = delete;
        WglTestContext& operator=(const WglTestContext&) = delete;

        bool ready() const { return _ready; }

    private:
        HWND _window = nullptr;
        HDC _dc = nullptr;
        HGLRC _context = nullptr;
        bool _ready = false;
    };
}
