/*
 * Erases viewports by name, first dropping the references to them: the active pointer kept here
 * and those held by compositors.
 */
#include <QuenvarGraphics/scene/ViewportManager.h>

#include <QuenvarGraphics/composition/CompositorManager.h>

QV_DEFINE_SINGLETON(qvGraphics::ViewportManager);

namespace qvGraphics
{
    void ViewportManager::erase(const qvMemory::StringView& name)
    {
        Viewport* viewport = get(name);
        if (viewport == nullptr)
            return;
        // Compared while the object still exists; erasing another viewport leaves the active one
        // in place.
        if (viewport == m_activeViewport)
            m_activeViewport = nullptr;
        forgetInCompositors(viewport);
        FactoryManager::erase(name);
    }
}
