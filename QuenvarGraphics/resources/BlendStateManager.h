/*
 * Declares the singleton that manages blend states; the shared base works with the allocator's
 * createBlendState, and only the singleton class can construct the manager.
 */
#pragma once

#include <QuenvarGraphics/resources/BlendState.h>
#include <QuenvarGraphics/resources/StateManager.h>

namespace qvGraphics
{
    class BlendStateManager;
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::BlendStateManager);

namespace qvGraphics
{
    class QV_GRAPHICS_API BlendStateManager : public StateManager<BlendStateManager, BlendState, &DataAllocator::createBlendState>
    {
        friend class qvCommon::SingletonClass<BlendStateManager>;

    private:
        BlendStateManager();
    };
}
