/*
 * Builds the tone mapping shader for one of three operators and feeds it that operator's
 * parameters. Selecting an operator sets the flags in _currentInfo and stores the parameter in a
 * member, so it survives until a load even if nothing is live. Constant buffer (0, 0) holds
 * different contents per operator, and so live writes go ahead only if _loadedInfo names the same
 * one. _fillSources and _bindShader must pick the operator alike, or the shader would read another
 * operator's constants.
 */
#include <QuenvarCalverin/ToneMappingEffect.h>

#include <QuenvarCalverin/PostProcessingLib.h>
#include <QuenvarCalverin/SharedSampler.h>
#include <QuenvarCalverin/shaderSources/ShaderPiece.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/Texture.h>

QV_DEFINE_SINGLETON(qvCalverin::ToneMappingProgramTracker);

namespace qvCalverin
{
    namespace
    {
        // One texel per pixel of mip 0, clamped at the edges.
        qvGraphics::Sampler* toneMappingSampler()
        {
            const SharedSamplerSettings settings = pointSamplingOfMipZero();
            return prepareSharedSampler(ToneMappingEffect::OWN_SAMPLER, settings);
        }

        qvGraphics::ShaderPassMemorySlot* firstSlot(qvGraphics::ConstantBuffer& buffer)
        {
            // An empty buffer gets its first slot, as during _bindShader; a live one has its slot
            // reused, so repeated updates do not make the buffer grow.
            if (buffer.getPassMemorySlotReadOnly(0) == nullptr)
                return buffer.addPassMemorySlot();
            return buffer.getPassMemorySlot(0);
        }
    }

    ToneMappingEffect::~ToneMappingEffect() { unload(); }

    void ToneMappingEffect::setSourceTexture(qvGraphics::Texture* texture)
    {
        _currentInfo._sourceTexture = texture;
        // Texture slot 0 is the source for all three operators, so no check of the loaded operator
        // is needed.
        if (_isLive())
            _shader->setTexture(texture, 0, 0);
    }

    void ToneMappingEffect::setAsReinhard(const qvMaths::Vector& maximumWhite)
    {
        _selectOperator(true, false, false);
        _reinhardMaxWhite = maximumWhite;
        // With a Hable shader loaded, this vector would overwrite part of the baked curve, so the
        // value stays in the member until a Reinhard load binds it.
        if (qvGraphics::ConstantBuffer* buffer = _liveBuffer(); buffer != nullptr && _loadedInfo._reinhardUsed)
            firstSlot(*buffer)->setFromVector(_reinhardMaxWhite);
    }

    void ToneMappingEffect::setAsHables(const ToneMappingHablesCurveDescriptor& descriptor)
    {
        _selectOperator(false, true, false);
        _hablesDescriptor = descriptor;
        // Bakes from the stored copy, the same one _bindShader uses, so a live update and a later
        // load give the same curve.
        if (qvGraphics::ConstantBuffer* buffer = _liveBuffer(); buffer != nullptr && _loadedInfo._hablesUsed)
            bakeHablesCurve(_hablesDescriptor, *buffer);
    }

    void ToneMappingEffect::setAsAces(const qvMaths::Matrix& lookTransform)
    {
        _selectOperator(false, false, true);
        _acesLookTransform = lookTransform;
        if (qvGraphics::ConstantBuffer* buffer = _liveBuffer(); buffer != nullptr && _loadedInfo._acesUsed)
            _writeLookTransform(*buffer);
    }

    void ToneMappingEffect::_selectOperator(bool reinhard, bool hables, bool aces)
    {
        // Passing one true keeps the flags exclusive, which the program id and the final else in
        // _bindShader rely on. ACES with luminance on gives id 4 + 8 = 12; the default, Reinhard
        // with luminance, gives 1 + 8 = 9.
        _currentInfo._reinhardUsed = reinhard;
        _currentInfo._hablesUsed = hables;
        _currentInfo._acesUsed = aces;
    }

    qvGraphics::ConstantBuffer* ToneMappingEffect::_liveBuffer() const
    {
        return _isLive() ? _shader->getConstantBuffer(0, 0) : nullptr;
    }

    void ToneMappingEffect::_writeLookTransform(qvGraphics::ConstantBuffer& buffer) const
    {
        // Serves both a freshly added buffer and a live one, since firstSlot adds the slot if it
        // is absent.
        firstSlot(buffer)->setFromMatrix(_acesLookTransform);
    }

    void ToneMappingEffect::_fillSources(qvGraphics::ProgramSourcesHolder& sources) const
    {
        sources.setVertexMemory(PostProcessingLib::qvPostProcessDefaultVertex());
        sources.setPixelMemory(shaderSources::TONE_MAPPING_PIXEL.view());
        if (_currentInfo._reinhardUsed)
            sources.addDefineMacroPixel("REINHARD", "");
        else if (_currentInfo._hablesUsed)
            sources.addDefineMacroPixel("HABLES", "");
        else if (_currentInfo._acesUsed)
        {
            sources.addDefineMacroPixel("ACES", "");
            sources.addDefineMacroPixel("ODT_SRGB", "");
        }
        // Independent of the operator, so it combines with any of them; being a define, it changes
        // the picture only after a load.
        if (_currentInfo._useLuminance)
            sources.addDefineMacroPixel("LUMINANCE", "");
    }

    bool ToneMappingEffect::_bindShader(qvGraphics::Shader& shader)
    {
        qvGraphics::ConstantBuffer* buffer = shader.addConstantBuffer(0, 0);
        if (buffer == nullptr)
            return false;
        // Follows the operator order of _fillSources. The last branch needs no test, because
        // exactly one flag is set and ACES is the one left.
        if (_currentInfo._reinhardUsed)
            buffer->addPassMemorySlot()->setFromVector(_reinhardMaxWhite);
        else if (_currentInfo._hablesUsed)
            bakeHablesCurve(_hablesDescriptor, *buffer);
        else
            _writeLookTransform(*buffer);
        shader.setTexture(_currentInfo._sourceTexture, 0, 0);
        shader.setSampler(toneMappingSampler(), 0, 0);
        return true;
    }
}
