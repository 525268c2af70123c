#pragma once

#include <QuenvarMaths/Point.h>

namespace qvWinUi
{
    class Window;
    struct ClickEventData;
}

namespace qvEditor
{
    // Orbiting a preview's camera with the left button held, shared by the material and mesh panels. UI
    // thread; the panels check their selection first.
    namespace PreviewDrag
    {
        // Pressed: the window is drawn every turn, the orbital controller drives its camera, and the cursor
        // wraps at its edges. Released: all three stop, the last frame staying. Other buttons do nothing.
        void onClick(qvWinUi::Window* window, const qvWinUi::ClickEventData& click);

        // The cursor that left the window during a drag goes to the opposite edge, so the drag goes on.
        void onMouseLeave(qvWinUi::Window* window, qvMaths::Point cursor);

        // Where the cursor goes: origin is the window's top left corner on the screen, the span its size;
        // the cursor moves by the span less 3 pixels (at least 1) across an edge it crossed.
        qvMaths::Point wrappedCursor(qvMaths::Point origin, float width, float height, qvMaths::Point cursor);
    }
}
