/*
 * Smooths jagged edges in a source image with the FXAA pixel shader, run behind the default
 * post-processing vertex stage. _fillSources turns the preset and the luma flag into defines, and
 * _bindShader lays out one constant buffer, the texture and the sampler from _currentInfo. The
 * setters here store into _currentInfo first and then, on a live effect, rewrite just the matching
 * slot or texture. Both paths must keep the same slot order and vector layout.
 */
#include <QuenvarCalverin/FxaaEffect.h>

#include <QuenvarCalverin/LivePassSlot.h>
#include <QuenvarCalverin/PostProcessingLib.h>
#include <QuenvarCalverin/SharedSampler.h>
#include <QuenvarCalverin/shaderSources/ShaderPiece.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/Texture.h>

#include <algorithm>

QV_DEFINE_SINGLETON(qvCalverin::FxaaProgramTracker);

namespace qvCalverin
{
    namespace
    {
        // A user value of 0 to 1 becomes 0.05 to 0.40; 0.5 is stored as 0.05 + 0.35 x 0.5 = 0.225.
        constexpr float CONTRAST_BASE = 0.05f;
        constexpr float CONTRAST_SCALE = 0.35f;
        constexpr float LUMINANCE_BASE = 0.03f;
        constexpr float LUMINANCE_SCALE = 0.06f;

        // These indices follow the order of the addPassMemorySlot calls in _bindShader; reordering
        // those calls alone would make the setters write over the wrong slot.
        constexpr unsigned int THRESHOLDS_SLOT = 0;
        constexpr unsigned int TEXTURE_SIZE_SLOT = 1;

        // Bilinear between texels for the edge search and the final resampling, no mips, clamped at the edges.
        qvGraphics::Sampler* fxaaSampler()
        {
            SharedSamplerSettings settings = pointSamplingOfMipZero();
            settings.filter = qvGraphics::FILTER_MIN_MAG_LINEAR_MIP_POINT;
            settings.hidden = false;
            return prepareSharedSampler(FxaaEffect::OWN_SAMPLER, settings);
        }

        float unitClamped(float value) { return std::clamp(value, 0.0f, 1.0f); }

        // Indexed by effectivePreset, so the 17 names must stay in enum order: FXAA_PRESET_20 is 6
        // and finds "20", while a value of 40 is first cut to 16 and finds "39".
        const char* const QUALITY_PRESET_NAMES[] = {"10", "11", "12", "13", "14", "15", "20", "21", "22",
                                                    "23", "24", "25", "26", "27", "28", "29", "39"};
    }

    const char* fxaaQualityPresetName(FXAA_PRESET preset) { return QUALITY_PRESET_NAMES[effectivePreset(preset)]; }

    // Unloading here, while the object is still an FxaaEffect, lets virtual calls reach this
    // class's overrides; from a base destructor they would not.
    FxaaEffect::~FxaaEffect() { unload(); }

    void FxaaEffect::setSourceTexture(qvGraphics::Texture* texture)
    {
        _currentInfo._sourceTexture = texture;
        if (!_isLive())
            return;
        _shader->setTexture(texture, 0, 0);
        // The size slot has to change with the texture, or it would go on describing the previous
        // one.
        if (qvGraphics::ShaderPassMemorySlot* slot = livePassSlot(_shader, 0, TEXTURE_SIZE_SLOT))
            slot->setAsTextureSize(texture);
    }

    // Undoes the scaling of setMinContrast: the default 0.25 reads back as 0.2 / 0.35, about
    // 0.571.
    float FxaaEffect::getMinContrast() const { return (_currentInfo._minContrast - CONTRAST_BASE) / CONTRAST_SCALE; }

    void FxaaEffect::setMinContrast(float contrast)
    {
        _currentInfo._minContrast = CONTRAST_BASE + CONTRAST_SCALE * unitClamped(contrast);
        _writeThresholds();
    }

    float FxaaEffect::getMinLuminance() const
    {
        return (_currentInfo._minLuminance - LUMINANCE_BASE) / LUMINANCE_SCALE;
    }

    void FxaaEffect::setMinLuminance(float luminance)
    {
        _currentInfo._minLuminance = LUMINANCE_BASE + LUMINANCE_SCALE * unitClamped(luminance);
        _writeThresholds();
    }

    void FxaaEffect::setSmoothingStrength(float strength)
    {
        _currentInfo._smoothingStrength = unitClamped(strength);
        _writeThresholds();
    }

    void FxaaEffect::_writeThresholds() const
    {
        if (!_isLive())
            return;
        // The three values share one vector, so changing one rewrites them all, in the layout
        // _bindShader uses.
        if (qvGraphics::ShaderPassMemorySlot* slot = livePassSlot(_shader, 0, THRESHOLDS_SLOT))
            slot->setFromVector(qvMaths::Vector(_currentInfo._minContrast, _currentInfo._minLuminance,
                                                _currentInfo._smoothingStrength, 1.0f));
    }

    void FxaaEffect::_fillSources(qvGraphics::ProgramSourcesHolder& sources) const
    {
        sources.setVertexMemory(PostProcessingLib::qvPostProcessDefaultVertex());
        sources.setPixelMemory(shaderSources::FXAA_PIXEL.view());
        // What is defined here must also be part of FxaaProgramIdGenerator's id, since effects
        // with equal ids share one program.
        sources.addDefineMacroPixel("QUALITY_PRESET", fxaaQualityPresetName(_currentInfo._preset));
        if (_currentInfo._lumaFromGreenOnly)
            sources.addDefineMacroPixel("LUMA_FROM_G_CHANNEL_ONLY", "");
    }

    bool FxaaEffect::_bindShader(qvGraphics::Shader& shader)
    {
        qvGraphics::ConstantBuffer* buffer = shader.addConstantBuffer(0, 0);
        if (buffer == nullptr)
            return false;
        // Added first, so it becomes slot 0; the texture size after it becomes slot 1.
        buffer->addPassMemorySlot()->setFromVector(qvMaths::Vector(
            _currentInfo._minContrast, _currentInfo._minLuminance, _currentInfo._smoothingStrength, 1.0f));
        buffer->addPassMemorySlot()->setAsTextureSize(_currentInfo._sourceTexture);
        shader.setTexture(_currentInfo._sourceTexture, 0, 0);
        shader.setSampler(fxaaSampler(), 0, 0);
        return true;
    }
}
