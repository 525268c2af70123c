#pragma once

#include <QuenvarCalverin/CalverinApi.h>

namespace qvGraphics
{
    class BlendState;
}

namespace qvCalverin
{
    // Target colour × (1 + grain), the larger alpha kept. Sets the state's settings; does not load it.
    class QV_CALVERIN_API FilmGrainEffectUtils
    {
    public:
        FilmGrainEffectUtils() = delete;
        static void prepareBlendStateForGrainBlending(qvGraphics::BlendState* state);
    };

    // Target colour × occlusion, the larger alpha kept. Sets the state's settings; does not load it.
    class QV_CALVERIN_API SsaoEffectUtils
    {
    public:
        SsaoEffectUtils() = delete;
        static void prepareBlendStateForAoBlending(qvGraphics::BlendState* state);
    };
}
