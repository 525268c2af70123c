#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

namespace qvWinUi
{
    class Window;
}

namespace qvGraphics
{
    class Texture;

    // What a render context is asked to draw into: a window, a texture, or buffers of its own.
    struct RenderContextDescriptor
    {
        // Used by automatic windows and off-screen buffers.
        unsigned int _width = 1;
        unsigned int _height = 1;
        // The window to draw into, or with _offscreen the texture; may be null.
        void* _target = nullptr;
        bool _offscreen = false;
        bool _vsync = false;

        RenderContextDescriptor() = default;
        explicit RenderContextDescriptor(qvWinUi::Window* window) : _target(window) {}
        explicit RenderContextDescriptor(Texture* texture) : _target(texture), _offscreen(true) {}
        RenderContextDescriptor(unsigned int width, unsigned int height, bool offscreen, bool vsync)
        : _width(width), _height(height), _offscreen(offscreen), _vsync(vsync)
        {
        }
    };
}
