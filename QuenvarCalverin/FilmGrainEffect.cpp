/*
 * Adds film grain in one of two ways: the shader reads the source texture itself, or it outputs
 * grain for the target's blend state to combine. Setters store into the current settings and, when
 * the effect is live, also update the running shader. The two flags select program text through
 * macros, while strength and time travel in a constant buffer.
 */
#include <QuenvarCalverin/FilmGrainEffect.h>

#include <QuenvarCalverin/LivePassSlot.h>
#include <QuenvarCalverin/PostProcessingLib.h>
#include <QuenvarCalverin/SharedSampler.h>
#include <QuenvarCalverin/shaderSources/ShaderPiece.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/Texture.h>

QV_DEFINE_SINGLETON(qvCalverin::FilmGrainProgramTracker);

namespace qvCalverin
{
    namespace
    {
        // Point sampling of mip 0; addressing stays at the sampler's defaults.
        qvGraphics::Sampler* filmGrainSampler()
        {
            SharedSamplerSettings settings = pointSamplingOfMipZero();
            settings.hidden = false;
            settings.keepAddressing = true;
            return prepareSharedSampler(FilmGrainEffect::OWN_SAMPLER, settings);
        }

        constexpr unsigned int STRENGTH_SLOT = 1;
    }

    // Runs while the object is still a FilmGrainEffect; from a base destructor, virtual calls
    // would no longer reach this class's overrides.
    FilmGrainEffect::~FilmGrainEffect() { unload(); }

    void FilmGrainEffect::setSourceTexture(qvGraphics::Texture* texture)
    {
        // Stored even when nothing is live, for _bindShader to use. The test below asks the loaded
        // settings, because a blend flag changed since then has not reached the running shader.
        _currentInfo._sourceTexture = texture;
        // A blending shader reads no texture.
        if (_isLive() && !_loadedInfo._blendGrainInTarget)
            _shader->setTexture(texture, 0, 0);
    }

    void FilmGrainEffect::setStrength(float strength)
    {
        _currentInfo._strength = strength;
        if (!_isLive())
            return;
        // Without a live slot the new strength just stays in the current settings.
        if (qvGraphics::ShaderPassMemorySlot* slot = livePassSlot(_shader, 0, STRENGTH_SLOT))
            slot->setFromVector(qvMaths::Vector(strength, 0.0f, 0.0f, 0.0f));
    }

    // The two flags are independent, which gives four possible program texts.
    void FilmGrainEffect::_fillSources(qvGraphics::ProgramSourcesHolder& sources) const
    {
        sources.setVertexMemory(PostProcessingLib::qvPostProcessDefaultVertex());
        sources.setPixelMemory(shaderSources::FILM_GRAIN_PIXEL.view());
        if (_currentInfo._blendGrainInTarget)
            sources.addDefineMacroPixel("BLEND_GRAIN", "");
        if (_currentInfo._rgbNoise)
            sources.addDefineMacroPixel("RGB_NOISE", "");
    }

    bool FilmGrainEffect::_bindShader(qvGraphics::Shader& shader)
    {
        qvGraphics::ConstantBuffer* buffer = shader.addConstantBuffer(0, 0);
        if (buffer == nullptr)
            return false;
        // The order is fixed: time takes slot 0 and strength slot 1, where setStrength looks for
        // it through STRENGTH_SLOT.
        buffer->addPassMemorySlot()->setAsTime(TIME_MODULO_MS);
        buffer->addPassMemorySlot()->setFromVector(qvMaths::Vector(_currentInfo._strength, 0.0f, 0.0f, 0.0f));
        if (!_currentInfo._blendGrainInTarget)
        {
            shader.setTexture(_currentInfo._sourceTexture, 0, 0);
            shader.setSampler(filmGrainSampler(), 0, 0);
        }
        return true;
    }
}
