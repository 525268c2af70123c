/*
 * Sets up the manager's default state with depth and stencil tests both on, configured before its
 * load; without one, nothing is done.
 */
#include <QuenvarGraphics/resources/DepthStencilStateManager.h>

QV_DEFINE_SINGLETON(qvGraphics::DepthStencilStateManager);

namespace qvGraphics
{
    DepthStencilStateManager::DepthStencilStateManager() : StateManager("DepthStencilStateManager")
    {
        if (_defaultState == nullptr)
            return;
        _defaultState->setDepthEnabled(true);
        _defaultState->setStencilEnabled(true);
        _defaultState->load();
    }
}
