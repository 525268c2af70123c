/*
 * Turns blend, depth-stencil and raster states into GL calls, skipping those that would change
 * nothing. Each apply function replaces a null state by its fallback, returns if the state's key
 * equals the last one applied, and otherwise issues calls and stores the key in the shared record.
 * Blending also compares individual values, while the other two resend their settings.
 * ClearWriteMasks reads the same record to open write masks around a clear and restore them. The
 * record mirrors one context, so other code changing these GL settings directly would make it
 * stale.
 */
#include <QuenvarGraphics/gles/GlesStateAppliers.h>

#include <QuenvarGraphics/gles/GlFunctions.h>
#include <QuenvarGraphics/gles/GlesBlendState.h>
#include <QuenvarGraphics/gles/GlesDepthStencilState.h>
#include <QuenvarGraphics/gles/GlesRasterState.h>

#include <cstdint>

namespace qvGraphics::gles
{
    namespace
    {
        // The values GL holds, as last set through the appliers; a new context starts from GL's own defaults.
        struct AppliedBlend
        {
            // Key of the state applied last; 0 stands for GL's defaults after a reset.
            unsigned int key = 0;
            bool enabled = false;
            COLOR_WRITE_ENABLE writeMask = COLOR_WRITE_ENABLE_ALL;
            GLenum srcColor = GL_ONE;
            GLenum destColor = GL_ZERO;
            GLenum srcAlpha = GL_ONE;
            GLenum destAlpha = GL_ZERO;
            GLenum colorEquation = GL_FUNC_ADD;
            GLenum alphaEquation = GL_FUNC_ADD;
            bool alphaToCoverage = false;
        };

        struct AppliedStates
        {
            AppliedBlend blend;
            std::uint64_t depthStencilKey = 0;
            bool depthWrites = true;
            std::uint64_t rasterKey = 0;
            // Borrowed pointers, used when an apply function is given null; they must stay valid
            // until replaced or reset.
            const BlendState* fallbackBlend = nullptr;
            const DepthStencilState* fallbackDepthStencil = nullptr;
            const RasterState* fallbackRaster = nullptr;
        };

        AppliedStates s_applied;

        // Indexed by the distance from COMPARISON_NEVER: distance 3 gives GL_LEQUAL.
        constexpr GLenum DEPTH_FUNCTIONS[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL,
                                              GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};

        void setSwitch(GLenum capability, bool on)
        {
            if (on)
                gl().glEnable(capability);
            else
                gl().glDisable(capability);
        }

        void setColorMask(COLOR_WRITE_ENABLE mask)
        {
            gl().glColorMask((mask & COLOR_WRITE_ENABLE_RED) != 0, (mask & COLOR_WRITE_ENABLE_GREEN) != 0,
                             (mask & COLOR_WRITE_ENABLE_BLUE) != 0, (mask & COLOR_WRITE_ENABLE_ALPHA) != 0);
        }

        void applyBlendFunctions(const GlesBlendState& state, AppliedBlend& applied)
        {
            const GLenum srcColor = state.getGlSrcColor();
            const GLenum destColor = state.getGlDestColor();
            const GLenum srcAlpha = state.getGlSrcAlpha();
            const GLenum destAlpha = state.getGlDestAlpha();
            if (srcColor != applied.srcColor || destColor != applied.destColor || srcAlpha != applied.srcAlpha ||
                destAlpha != applied.destAlpha)
            {
                gl().glBlendFuncSeparate(srcColor, destColor, srcAlpha, destAlpha);
                applied.srcColor = srcColor;
                applied.destColor = destColor;
                applied.srcAlpha = srcAlpha;
                applied.destAlpha = destAlpha;
            }
            const GLenum colorEquation = state.getGlColorEquation();
            const GLenum alphaEquation = state.getGlAlphaEquation();
            if (colorEquation != applied.colorEquation || alphaEquation != applied.alphaEquation)
            {
                gl().glBlendEquationSeparate(colorEquation, alphaEquation);
                applied.colorEquation = colorEquation;
                applied.alphaEquation = alphaEquation;
            }
            if (state.getAlphaToCoverage() != applied.alphaToCoverage)
            {
                setSwitch(GL_SAMPLE_ALPHA_TO_COVERAGE, state.getAlphaToCoverage());
                applied.alphaToCoverage = state.getAlphaToCoverage();
            }
        }
    }

    void applyBlendState(const BlendState* state)
    {
        // The cast is unchecked, so the state must be a GlesBlendState. With neither a state nor a
        // fallback, nothing changes.
        const auto* blend = static_cast<const GlesBlendState*>(state != nullptr ? state : s_applied.fallbackBlend);
        AppliedBlend& applied = s_applied.blend;
        if (blend == nullptr || blend->getStateKey() == applied.key)
            return;
        // Target 0 stands for every render target, since the GL calls used here are the
        // non-indexed ones.
        const bool enabled = blend->getBlendEnabled(0);
        if (enabled != applied.enabled)
        {
            setSwitch(GL_BLEND, enabled);
            applied.enabled = enabled;
        }
        const COLOR_WRITE_ENABLE writeMask = blend->getWriteMask(0);
        if (writeMask != applied.writeMask)
        {
            setColorMask(writeMask);
            applied.writeMask = writeMask;
        }
        // The factors, equations and alpha-to-coverage of a state that does not blend are left as they are.
        if (enabled)
            applyBlendFunctions(*blend, applied);
        // Recorded even if the blend functions were skipped; the separate fields still hold what
        // was last sent to GL, so a later blending state is compared with those values.
        applied.key = blend->getStateKey();
    }

    void applyDepthStencilState(const DepthStencilState* state)
    {
        const auto* depth =
            static_cast<const GlesDepthStencilState*>(state != nullptr ? state : s_applied.fallbackDepthStencil);
        if (depth == nullptr || depth->getStateKey() == s_applied.depthStencilKey)
            return;
        setSwitch(GL_DEPTH_TEST, depth->getDepthEnabled());
        const DEPTH_WRITE_MASK writeMask = depth->getDepthWriteMask();
        // Another value leaves both GL and the record alone, so that depthWrites keeps matching
        // the GL mask for ClearWriteMasks.
        if (writeMask == DEPTH_WRITE_MASK_ZERO || writeMask == DEPTH_WRITE_MASK_ALL)
        {
            gl().glDepthMask(writeMask == DEPTH_WRITE_MASK_ALL ? GL_TRUE : GL_FALSE);
            s_applied.depthWrites = writeMask == DEPTH_WRITE_MASK_ALL;
        }
        const unsigned int function = depth->getDepthFunc();
        if (function >= COMPARISON_NEVER && function <= COMPARISON_ALWAYS)
            gl().glDepthFunc(DEPTH_FUNCTIONS[function - COMPARISON_NEVER]);
        // Stencil settings have no GL counterpart in this back-end.
        s_applied.depthStencilKey = depth->getStateKey();
    }

    void applyRasterState(const RasterState* state)
    {
        const auto* raster = static_cast<const GlesRasterState*>(state != nullptr ? state : s_applied.fallbackRaster);
        // Equal keys are taken to mean equal settings, so a change to the current state goes
        // unnoticed until that state is loaded again.
        if (raster == nullptr || raster->getStateKey() == s_applied.rasterKey)
            return;
        switch (raster->getCullMode())
        {
        case CULL_NONE:
            gl().glDisable(GL_CULL_FACE);
            break;
        case CULL_FRONT:
            gl().glEnable(GL_CULL_FACE);
            gl().glCullFace(GL_FRONT);
            break;
        case CULL_BACK:
            gl().glEnable(GL_CULL_FACE);
            gl().glCullFace(GL_BACK);
            break;
        // An unknown mode keeps the current culling, yet winding and key are still updated.
        default:
            break;
        }
        // The description counts winding in the engine's convention, the mirror of GL's.
        gl().glFrontFace(raster->getFrontCounterClockwise() ? GL_CW : GL_CCW);
        s_applied.rasterKey = raster->getStateKey();
    }

    // Only stores the pointers; GL changes at the next apply call that receives null.
    void setFallbackStates(const BlendState* blend, const DepthStencilState* depthStencil, const RasterState* raster)
    {
        s_applied.fallbackBlend = blend;
        s_applied.fallbackDepthStencil = depthStencil;
        s_applied.fallbackRaster = raster;
    }

    // Also clears the fallbacks, so setFallbackStates() has to be called again afterwards. It
    // makes no GL call, and the record is right only if the context really is at GL's defaults.
    void resetStateAppliers() { s_applied = AppliedStates(); }

    // glClear obeys the color and depth write masks, so this opens the requested ones for as long
    // as the object lives. The object has to exist before the clear and outlast it.
    ClearWriteMasks::ClearWriteMasks(bool color, bool depth)
    {
        if (color && s_applied.blend.writeMask != COLOR_WRITE_ENABLE_ALL)
        {
            gl().glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            // The record keeps the state's own mask, from which the destructor restores it.
            _colorForced = true;
        }
        if (depth && !s_applied.depthWrites)
        {
            gl().glDepthMask(GL_TRUE);
            _depthForced = true;
        }
    }

    ClearWriteMasks::~ClearWriteMasks()
    {
        if (_colorForced)
            setColorMask(s_applied.blend.writeMask);
        // Forced only when writes were off, so off is the value to restore.
        if (_depthForced)
            gl().glDepthMask(GL_FALSE);
    }
}
