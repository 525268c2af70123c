#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

#include <functional>

struct HWND__;

namespace qvGraphics
{
    // How a window render context gets its frames into a child window.
    enum class CHILD_PRESENTATION
    {
        // Presented into the window unless a probe shows that a presented colour does not reach the screen.
        PROBED,
        // Presented into the window.
        DIRECT,
        // Read back and painted by the window.
        THROUGH_WINDOW
    };

    // Fills the whole window (a child of a small top-level one) with the colour, 8-bit RGB, and presents it
    // with a back-end's own means; false when it could not.
    using ChildPresentProbe = std::function<bool(HWND__* window, const unsigned char (&colour)[3])>;

    // What the next window contexts do; PROBED unless set, for measuring one way against the other.
    QV_GRAPHICS_API void setChildPresentation(CHILD_PRESENTATION presentation);
    QV_GRAPHICS_API CHILD_PRESENTATION getChildPresentation();

    // Whether a context made for the window must hand its frames to the window. A top-level window's
    // present reaches the screen; for a child window the probe runs once per back-end name in the process
    // (its result is kept): a probe window shows for a moment in the screen's top-left corner, the colour
    // is presented into it, and the screen is read there through the desktop's device context.
    QV_GRAPHICS_API bool presentsThroughWindow(HWND__* window, const char* backEnd, const ChildPresentProbe& probe);
}
