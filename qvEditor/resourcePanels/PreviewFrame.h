#pragma once

namespace qvGraphics
{
    class Camera;
    class Compositor;
}

namespace qvWinUi
{
    class Window;
}

namespace qvEditor
{
    // Graphics thread. Draws one frame of the window's render context (made for the window when it has none)
    // with the compositor, the context left active. flushFirst lets a resource still loading reach the GPU
    // before the frame reads it. A camera given becomes the context's render camera. False when no context
    // could be had or the frame failed.
    bool renderPreviewFrame(qvWinUi::Window* window, qvGraphics::Compositor* compositor, bool flushFirst,
                            qvGraphics::Camera* camera = nullptr);

    // Graphics thread. The window's context takes the window's current size; nothing without a context.
    void resizePreviewContext(qvWinUi::Window* window);
}
