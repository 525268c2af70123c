#pragma once

#include <QuenvarGraphics/core/FactoryManager.h>
#include <QuenvarGraphics/scene/Viewport.h>

namespace qvGraphics
{
    class ViewportManager;
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::ViewportManager);

namespace qvGraphics
{
    // Names and owns the viewports that target operations use instead of the context's own, and holds the
    // viewport drawing currently uses.
    class QV_GRAPHICS_API ViewportManager
    : public FactoryManager<ViewportManager, Viewport, &DataAllocator::createViewport>
    {
    public:
        ViewportManager() : FactoryManager("ViewportManager") {}

        // Erasing the active viewport clears it.
        void erase(const qvMemory::StringView& name);

        Viewport* getActiveViewport() const { return m_activeViewport; }
        void setActiveViewport(Viewport* viewport) { m_activeViewport = viewport; }

    private:
        Viewport* m_activeViewport = nullptr;
    };
}
