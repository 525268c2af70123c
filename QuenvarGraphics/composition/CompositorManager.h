#pragma once

#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/core/FactoryManager.h>

namespace qvGraphics
{
    class CompositorManager;
    class RenderContext;
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::CompositorManager);

namespace qvGraphics
{
    // Names and owns every compositor, and holds the active one (drawn each frame) and the default one
    // (drawn by contexts that name none).
    class QV_GRAPHICS_API CompositorManager
    : public FactoryManager<CompositorManager, Compositor, &DataAllocator::createCompositor>
    {
    public:
        static const qvMemory::StringView DEFAULT_COMPOSITOR;

        CompositorManager() : FactoryManager("CompositorManager") {}

        // The renderer's own compositor is never erased. Erasing the default one makes the renderer's own
        // the default again, erasing the active one makes the default active.
        void erase(const qvMemory::StringView& name);

        Compositor* getActiveCompositor() const { return m_activeCompositor; }
        Compositor* getDefaultCompositor() const { return m_defaultCompositor; }
        // A null compositor is ignored.
        void setActiveCompositor(Compositor* compositor);
        void setDefaultCompositor(Compositor* compositor);

        void prepareForContext(RenderContext* context);

        // An object being destroyed: no pass, target operations or node of any compositor keeps it.
        void forgetObject(const void* object);

    private:
        Compositor* m_activeCompositor = nullptr;
        Compositor* m_defaultCompositor = nullptr;
    };

    // Lets every compositor forget an object that is being destroyed, when compositors exist.
    QV_GRAPHICS_API void forgetInCompositors(const void* object);
}
