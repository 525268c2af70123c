#pragma once

namespace qvWinUi
{
    class Window;
}

namespace qvEditor
{
    // UI thread, from a closing panel's destructor: its preview window leaves the panel hidden and
    // callback-free; the graphics side stops drawing it every turn and erases its render context, then the
    // UI side erases the window, so no later request and no later window at the same address meets a stale
    // context. Nothing for a null window.
    void releasePreviewWindow(qvWinUi::Window* window);
}
