/*
 * Declares a blend state that answers the engine's interface in engine enumerants while storing GL
 * ones. The engine-side getters translate on each call; the getGl getters return the stored values
 * directly. The state key is filled by load and lets two states be compared with a single integer
 * comparison.
 */
#pragma once

#include <QuenvarGraphics/resources/BlendState.h>
#include <QuenvarGraphics/gles/GlTypes.h>

namespace qvGraphics::gles
{
    // One set of blend settings for every render target, kept as the GL enumerants the applier passes on.
    class QV_GRAPHICS_API GlesBlendState : public BlendState
    {
    public:
        GlesBlendState();
        ~GlesBlendState() override;

        bool load() override;
        void unload() override;

        bool getAlphaToCoverage() const override { return _alphaToCoverage; }
        // Fixed at false, since the class holds one set of settings; the getters below ignore
        // their target argument for the same reason.
        bool getIndependentBlend() const override { return false; }
        bool getBlendEnabled(unsigned int) const override { return _blendEnabled; }
        // Translated back from the GL value, so a factor the tables do not know comes back as
        // BLEND_ONE, not as the value that was set.
        BLEND getSrcBlend(unsigned int) const override { return _fromGlBlendFactor(_srcColor); }
        BLEND getDestBlend(unsigned int) const override { return _fromGlBlendFactor(_destColor); }
        BLEND_OP getBlendOp(unsigned int) const override { return _fromGlBlendEquation(_colorEquation); }
        BLEND getSrcBlendAlpha(unsigned int) const override { return _fromGlBlendFactor(_srcAlpha); }
        BLEND getDestBlendAlpha(unsigned int) const override { return _fromGlBlendFactor(_destAlpha); }
        BLEND_OP getBlendOpAlpha(unsigned int) const override { return _fromGlBlendEquation(_alphaEquation); }
        COLOR_WRITE_ENABLE getWriteMask(unsigned int) const override { return _writeMask; }
        // Takes effect in the field at once, but reaches the state key at the next load, like the
        // other setters.
        void setAlphaToCoverage(bool value) override { _alphaToCoverage = value; }
        void setIndependentBlend(bool value) override;
        void setBlendEnabled(bool value, unsigned int target) override;
        void setSrcBlend(BLEND value, unsigned int target) override;
        void setDestBlend(BLEND value, unsigned int target) override;
        void setBlendOp(BLEND_OP value, unsigned int target) override;
        void setSrcBlendAlpha(BLEND value, unsigned int target) override;
        void setDestBlendAlpha(BLEND value, unsigned int target) override;
        void setBlendOpAlpha(BLEND_OP value, unsigned int target) override;
        void setWriteMask(COLOR_WRITE_ENABLE value, unsigned int target) override;
        void setToDefaults() override;

        // These return the fields as they are now, including changes made since the last load.
        GLenum getGlSrcColor() const { return _srcColor; }
        GLenum getGlDestColor() const { return _destColor; }
        GLenum getGlColorEquation() const { return _colorEquation; }
        GLenum getGlSrcAlpha() const { return _srcAlpha; }
        GLenum getGlDestAlpha() const { return _destAlpha; }
        GLenum getGlAlphaEquation() const { return _alphaEquation; }
        // Zero before the first load and after unload, so it describes the settings just while the
        // state is loaded.
        unsigned int getStateKey() const { return _stateKey; }

        // The conversions are static and use no object state, so they can be called without a
        // blend state.
        static GLenum _toGlBlendFactor(BLEND value);
        static BLEND _fromGlBlendFactor(GLenum factor);
        static GLenum _toGlBlendEquation(BLEND_OP value);
        static BLEND_OP _fromGlBlendEquation(GLenum equation);

    private:
        void _warnOnTarget(unsigned int target) const;

        // The initial values match setToDefaults; a change to one has to be made in the other, or
        // a new object and a reset one would differ.
        GLenum _srcColor = GL_ONE;
        GLenum _destColor = GL_ZERO;
        GLenum _colorEquation = GL_FUNC_ADD;
        GLenum _srcAlpha = GL_ONE;
        GLenum _destAlpha = GL_ZERO;
        GLenum _alphaEquation = GL_FUNC_ADD;
        COLOR_WRITE_ENABLE _writeMask = COLOR_WRITE_ENABLE_ALL;
        unsigned int _stateKey = 0;
        bool _alphaToCoverage = false;
        bool _blendEnabled = false;
    };
}
