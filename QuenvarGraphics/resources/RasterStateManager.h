/*
 * Declares the singleton that hands out raster states; the behaviour comes from the StateManager
 * template, which is given DataAllocator::createRasterState to make new ones.
 */
#pragma once

#include <QuenvarGraphics/resources/RasterState.h>
#include <QuenvarGraphics/resources/StateManager.h>

namespace qvGraphics
{
    class RasterStateManager;
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::RasterStateManager);

namespace qvGraphics
{
    class QV_GRAPHICS_API RasterStateManager : public StateManager<RasterStateManager, RasterState, &DataAllocator::createRasterState>
    {
        friend class qvCommon::SingletonClass<RasterStateManager>;

    private:
        RasterStateManager();
    };
}
