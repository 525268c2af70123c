#pragma once

#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/gles/GlTypes.h>

namespace qvGraphics::gles
{
    class GlesTexture;

    // Owns one framebuffer object. Each render attaches the colour and depth targets anew, selects one draw
    // buffer per colour target, matches sRGB writes to the targets, sets the viewport, renders the passes
    // and restores what it changed.
    class QV_GRAPHICS_API GlesTargetOperations : public TargetOperations
    {
    public:
        // Needs a current GL context, as does destruction.
        GlesTargetOperations();
        ~GlesTargetOperations() override;

        void renderPasses() override;

        GLuint getFramebuffer() const { return _framebuffer; }

    private:
        // Whether a gamma-corrected texture is among the targets.
        bool _attachColorTargets();
        void _attachDepthTarget();
        // Returns whether it changed the switch.
        bool _matchSrgbWrites(bool gammaCorrected);

        GLuint _framebuffer = 0;
    };
}
