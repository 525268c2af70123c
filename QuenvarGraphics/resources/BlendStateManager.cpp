/*
 * Sets up the manager's default blend state as plain overwriting and loads it. The base class must
 * already have supplied that state when the constructor body runs.
 */
#include <QuenvarGraphics/resources/BlendStateManager.h>

QV_DEFINE_SINGLETON(qvGraphics::BlendStateManager);

namespace qvGraphics
{
    BlendStateManager::BlendStateManager() : StateManager("BlendStateManager")
    {
        if (_defaultState == nullptr)
            return;
        // Target 0 written out in full, whatever the back-end's own defaults.
        _defaultState->setAlphaToCoverage(false);
        _defaultState->setIndependentBlend(false);
        _defaultState->setBlendEnabled(false, 0);
        // Factors one and zero with an add give source * 1 + destination * 0, so the source
        // replaces the target.
        _defaultState->setSrcBlend(BLEND_ONE, 0);
        _defaultState->setDestBlend(BLEND_ZERO, 0);
        _defaultState->setBlendOp(BLEND_OP_ADD, 0);
        _defaultState->setSrcBlendAlpha(BLEND_ONE, 0);
        _defaultState->setDestBlendAlpha(BLEND_ZERO, 0);
        _defaultState->setBlendOpAlpha(BLEND_OP_ADD, 0);
        _defaultState->load();
    }
}
