/*
 * Decides which compositor is active and which is the default, and keeps both pointers valid when
 * a compositor is erased. Before a context is drawn, prepareForContext makes its own compositor
 * active or falls back to the default. Notice of a destroyed object is passed on to every
 * compositor.
 */
#include <QuenvarGraphics/composition/CompositorManager.h>

#include <QuenvarGraphics/core/RenderContext.h>

QV_DEFINE_SINGLETON(qvGraphics::CompositorManager);

namespace qvGraphics
{
    const qvMemory::StringView CompositorManager::DEFAULT_COMPOSITOR = "QUENVAR_DEFAULT_COMPOSITOR";

    void CompositorManager::erase(const qvMemory::StringView& name)
    {
        if (name == DEFAULT_COMPOSITOR)
            return;
        Compositor* compositor = get(name);
        if (compositor == nullptr)
            return;
        // The default is settled before the active one, which may take its value. If the erased
        // compositor holds both roles, both end up on the renderer's own.
        if (compositor == m_defaultCompositor)
            m_defaultCompositor = get(DEFAULT_COMPOSITOR);
        if (compositor == m_activeCompositor)
            m_activeCompositor = m_defaultCompositor;
        // The object goes last, once neither pointer refers to it.
        FactoryManager::erase(name);
    }

    void CompositorManager::setActiveCompositor(Compositor* compositor)
    {
        if (compositor != nullptr)
            m_activeCompositor = compositor;
    }

    void CompositorManager::setDefaultCompositor(Compositor* compositor)
    {
        if (compositor != nullptr)
            m_defaultCompositor = compositor;
    }

    void CompositorManager::prepareForContext(RenderContext* context)
    {
        Compositor* own = context != nullptr ? context->getCompositor() : nullptr;
        // This replaces whatever setActiveCompositor chose earlier. A null context is treated like
        // one without a compositor.
        m_activeCompositor = own != nullptr ? own : m_defaultCompositor;
    }

    void CompositorManager::forgetObject(const void* object)
    {
        _forEachObject([object](Compositor* compositor) { compositor->forgetObject(object); });
    }

    void forgetInCompositors(const void* object)
    {
        // The manager is looked up without being created, so an object destroyed when there is no
        // manager has nothing to notify.
        if (CompositorManager* manager = CompositorManager::getInstanceIfExisting())
            manager->forgetObject(object);
    }
}
