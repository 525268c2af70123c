/*
 * Packs the depth settings and stencil switch into one integer key on load() and clears it on
 * unload().
 */
#include <QuenvarGraphics/gles/GlesDepthStencilState.h>

namespace qvGraphics::gles
{
    bool GlesDepthStencilState::load()
    {
        _stateKey = (_depthEnabled ? 1u : 0u) + 2u * _depthWriteMask + 4u * _depthFunc + (_stencilEnabled ? 32u : 0u);
        _loadState = LOADED;
        return true;
    }

    void GlesDepthStencilState::unload()
    {
        _stateKey = 0;
        _loadState = UNLOADED;
    }
}
