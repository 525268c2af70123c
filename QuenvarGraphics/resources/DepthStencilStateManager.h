/*
 * Makes a singleton manager for depth-stencil states by binding the StateManager template to
 * DataAllocator's creating method.
 */
#pragma once

#include <QuenvarGraphics/resources/DepthStencilState.h>
#include <QuenvarGraphics/resources/StateManager.h>

namespace qvGraphics
{
    /* Declared early because the macro below names it. */
    class DepthStencilStateManager;
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::DepthStencilStateManager);

namespace qvGraphics
{
    class QV_GRAPHICS_API DepthStencilStateManager : public StateManager<DepthStencilStateManager, DepthStencilState, &DataAllocator::createDepthStencilState>
    {
        friend class qvCommon::SingletonClass<DepthStencilStateManager>;

    private:
        DepthStencilStateManager();
    };
}
