#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

namespace qvGraphics
{
    class BlendState;
    class DepthStencilState;
    class RasterState;
}
namespace qvGraphics::gles
{
    // Every blend, depth and raster setting of the back-end goes through these, so that what they remember
    // as applied is what GL holds: a state whose key was applied last makes no call, and within a blend
    // change only the values that differ are set. Null applies the fallback state of the kind.
    QV_GRAPHICS_API void applyBlendState(const BlendState* state);
    QV_GRAPHICS_API void applyDepthStencilState(const DepthStencilState* state);
    QV_GRAPHICS_API void applyRasterState(const RasterState* state);

    // The state managers' default states, once they exist.
    QV_GRAPHICS_API void setFallbackStates(const BlendState* blend, const DepthStencilState* depthStencil,
                                           const RasterState* raster);
    // Forgets the fallbacks and takes GL as being in its initial state again (a new context).
    QV_GRAPHICS_API void resetStateAppliers();

    // Turns the colour and depth writes on for a clear when the applied states turned them off; the
    // destructor puts the applied masks back, so the appliers stay in step with GL.
    class QV_GRAPHICS_API ClearWriteMasks
    {
    public:
        ClearWriteMasks(bool color, bool depth);
        ~ClearWriteMasks();
        ClearWriteMasks(const ClearWriteMasks&) = delete;
        ClearWriteMasks& operator=(const ClearWriteMasks&) = delete;

    private:
        bool _colorForced = false;
        bool _depthForced = false;
    };
}
