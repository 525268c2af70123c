/*
 * Fills blend states so that a pass changes its target through the blending stage instead of
 * reading it as a texture. Both functions hand their factors to one helper, which sets the rest
 * alike.
 */
#include <QuenvarCalverin/EffectUtils.h>

#include <QuenvarGraphics/resources/BlendState.h>

namespace qvCalverin
{
    namespace
    {
        // What differs between the two blends of target 0; the rest is shared.
        struct TargetBlend
        {
            qvGraphics::BLEND source;
            qvGraphics::BLEND destination;
            qvGraphics::BLEND sourceAlpha;
            qvGraphics::BLEND destinationAlpha;
        };

        void prepare(qvGraphics::BlendState* state, const TargetBlend& blend)
        {
            // A null state is ignored without a log line.
            if (state == nullptr)
                return;
            state->setAlphaToCoverage(false);
            state->setIndependentBlend(false);
            state->setBlendEnabled(true, 0);
            state->setSrcBlend(blend.source, 0);
            state->setDestBlend(blend.destination, 0);
            state->setBlendOp(qvGraphics::BLEND_OP_ADD, 0);
            state->setSrcBlendAlpha(blend.sourceAlpha, 0);
            state->setDestBlendAlpha(blend.destinationAlpha, 0);
            // For MAX the graphics APIs compare the two alphas and ignore the blend factors, so
            // the alpha factors above do not change the result.
            state->setBlendOpAlpha(qvGraphics::BLEND_OP_MAX, 0);
            state->setWriteMask(qvGraphics::COLOR_WRITE_ENABLE_ALL, 0);
        }
    }

    void FilmGrainEffectUtils::prepareBlendStateForGrainBlending(qvGraphics::BlendState* state)
    {
        // Source × target + target × 1: grain 0.1 over 0.5 gives 0.05 + 0.5 = 0.55.
        prepare(state,
                {qvGraphics::BLEND_DEST_COLOR, qvGraphics::BLEND_ONE, qvGraphics::BLEND_ONE, qvGraphics::BLEND_ONE});
    }

    void SsaoEffectUtils::prepareBlendStateForAoBlending(qvGraphics::BlendState* state)
    {
        // The shader's colour counts for zero and the target is scaled by the shader's alpha: 0.8
        // over 0.5 gives 0.4.
        prepare(state, {qvGraphics::BLEND_ZERO, qvGraphics::BLEND_SRC_ALPHA, qvGraphics::BLEND_SRC_ALPHA,
                        qvGraphics::BLEND_ONE});
    }
}
