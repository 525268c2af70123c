/*
 * Implements a copy pass from the shared post-processing vertex shader and a pixel shader without
 * defines. The source texture and sampler are bindings, not program options, so changing them
 * needs no different program. The setters hand over to the base class, while _bindShader attaches
 * whatever _currentInfo holds at load time.
 */
#include <QuenvarCalverin/TextureCopyEffect.h>

#include <QuenvarCalverin/PostProcessingLib.h>
#include <QuenvarCalverin/SharedSampler.h>
#include <QuenvarCalverin/shaderSources/ShaderPiece.h>
#include <QuenvarGraphics/resources/Sampler.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Texture.h>

QV_DEFINE_SINGLETON(qvCalverin::TextureCopyProgramTracker);

namespace qvCalverin
{
    namespace
    {
        // Point sampling of mip 0 only: a copy into a target of another size takes the nearest texel.
        qvGraphics::Sampler* textureCopySampler()
        {
            const SharedSamplerSettings settings = pointSamplingOfMipZero();
            return prepareSharedSampler(TextureCopyEffect::OWN_SAMPLER, settings);
        }
    }

    TextureCopyEffect::~TextureCopyEffect() { unload(); }

    void TextureCopyEffect::setSourceTexture(qvGraphics::Texture* texture) { _setSourceTexture(texture); }

    void TextureCopyEffect::setSourceSampler(qvGraphics::Sampler* sampler) { _setSourceSampler(sampler, OWN_SAMPLER); }

    void TextureCopyEffect::_fillSources(qvGraphics::ProgramSourcesHolder& sources) const
    {
        sources.setVertexMemory(PostProcessingLib::qvPostProcessDefaultVertex());
        sources.setPixelMemory(shaderSources::TEXTURE_COPY_PIXEL.view());
    }

    bool TextureCopyEffect::_bindShader(qvGraphics::Shader& shader)
    {
        shader.setTexture(_currentInfo._sourceTexture, 0, 0);
        // Prepared on every bind, even when the caller's sampler is then chosen. A null
        // _sourceSampler falls back to this one, so slot 0 is never given the null that stands for
        // "use the default".
        qvGraphics::Sampler* own = textureCopySampler();
        shader.setSampler(_currentInfo._sourceSampler != nullptr ? _currentInfo._sourceSampler : own, 0, 0);
        return true;
    }
}
