/*
 * Packs winding, fill mode and cull mode into one number at load and zeroes it at unload.
 */
#include <QuenvarGraphics/gles/GlesRasterState.h>

namespace qvGraphics::gles
{
    bool GlesRasterState::load()
    {
        _stateKey = (_frontCounterClockwise ? 1u : 0u) + 2u * _fillMode + 4u * _cullMode;
        _loadState = LOADED;
        return true;
    }

    void GlesRasterState::unload()
    {
        _stateKey = 0;
        _loadState = UNLOADED;
    }
}
