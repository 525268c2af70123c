/*
 * Passes compositor edits on to the registered listeners, looping over a snapshot of the list and
 * not the list itself. The set of tracked compositors is left untouched, so callers update it
 * separately.
 */
#include <qvEditor/compositors/CompositorEngineDataTracker.h>

namespace qvEditor
{
    void CompositorEngineDataTracker::notifyUpdated(qvGraphics::Compositor* compositor)
    {
        for (CompositorEngineListener* listener : m_listeners.snapshot())
            listener->onUpdated(compositor);
    }

    void CompositorEngineDataTracker::notifyErased(qvGraphics::Compositor* compositor)
    {
        for (CompositorEngineListener* listener : m_listeners.snapshot())
            listener->onErased(compositor);
    }

    void CompositorEngineDataTracker::notifyCleared()
    {
        for (CompositorEngineListener* listener : m_listeners.snapshot())
            listener->onCleared();
    }
}
