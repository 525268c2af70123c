#pragma once

namespace qvGraphics
{
    class Compositor;
}

namespace qvEditor
{
    // What a graphics-side observer (an engine window's record) hears of the editor's compositor edits.
    // Every call comes on the graphics thread, inside the handler of one message.
    class CompositorEngineListener
    {
    public:
        virtual ~CompositorEngineListener() = default;
        // Before the compositor is destroyed; null when no compositor had the requested name.
        virtual void onErased(qvGraphics::Compositor* compositor) = 0;
        // After the whole change of one request: the manager's own object.
        virtual void onUpdated(qvGraphics::Compositor* compositor) = 0;
        // After a new project erased every tracked compositor.
        virtual void onCleared() = 0;

    protected:
        CompositorEngineListener() = default;
        CompositorEngineListener(const CompositorEngineListener&) = default;
        CompositorEngineListener& operator=(const CompositorEngineListener&) = default;
    };
}
