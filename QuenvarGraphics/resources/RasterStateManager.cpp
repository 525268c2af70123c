/*
 * Loads the default state as the manager is constructed; a null default state is left alone.
 */
#include <QuenvarGraphics/resources/RasterStateManager.h>

QV_DEFINE_SINGLETON(qvGraphics::RasterStateManager);

namespace qvGraphics
{
    RasterStateManager::RasterStateManager() : StateManager("RasterStateManager")
    {
        if (_defaultState == nullptr)
            return;
        _defaultState->load();
    }
}
