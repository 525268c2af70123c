/*
 * Builds the ambient occlusion shader and keeps its inputs and constants current. Setters write
 * _currentInfo, which describes the next load; where the loaded program can take the change, they
 * pass it to the live shader too. _loadedInfo tells which bindings that live shader has, so it
 * guards those writes. For a load, _fillSources turns the options into defines and _bindShader
 * creates the buffers, textures and sampler to go with them, so both must branch on the same
 * fields. Whatever changes a define must also change the program id.
 */
#include <QuenvarCalverin/SsaoEffect.h>

#include <QuenvarCalverin/LivePassSlot.h>
#include <QuenvarCalverin/SharedSampler.h>
#include <QuenvarCalverin/shaderSources/ShaderPiece.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/Texture.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

QV_DEFINE_SINGLETON(qvCalverin::SsaoProgramTracker);

namespace qvCalverin
{
    namespace
    {
        // Bits of the program id below the sample count.
        constexpr uint64_t POSITION_BIT = uint64_t(1) << 16;
        constexpr uint64_t ALPHA_BIT = uint64_t(1) << 15;
        constexpr uint64_t LINEAR_BIT = uint64_t(1) << 14;
        constexpr uint64_t NORMAL_BIT = uint64_t(1) << 13;

        // Slots of constant buffer (0, 0).
        constexpr unsigned int SAMPLING_SLOT = 0;
        // Both slot numbers follow from the order in which _bindShader adds the slots; reordering
        // those calls would send live updates to the wrong constants.
        constexpr unsigned int SSAO_PROJECTION_SLOT = 1;

        // One texel per sample, and outside the image the transparent black border, which a G-buffer reads as
        // "nothing written". Shared, and listed.
        qvGraphics::Sampler* ssaoSampler()
        {
            SharedSamplerSettings settings = pointSamplingOfMipZero();
            settings.addressU = qvGraphics::TEXTURE_ADDRESS_BORDER;
            settings.addressV = qvGraphics::TEXTURE_ADDRESS_BORDER;
            settings.hidden = false;
            return prepareSharedSampler(SsaoEffect::OWN_SAMPLER, settings);
        }

        qvMaths::Vector samplingOf(const SsaoEffectInfo& info)
        {
            // Three settings share one vector, so changing one of them means rewriting them all.
            return qvMaths::Vector(info._samplingRadius, info._maxOcclusionDistance, info._strength, 1.0f);
        }
    }

    uint64_t SsaoProgramIdGenerator::operator()(const SsaoEffectInfo& info) const
    {
        // Copies the float's bits unchanged, since a numeric conversion would turn a small bias
        // such as 0.00001 into 0.
        uint32_t biasBits = 0;
        std::memcpy(&biasBits, &info._depthBias, sizeof biasBits);
        // The bias takes bits 32 to 63 and the count bits 24 to 31, with the mask keeping a large
        // count out of the bias. The flags sit lower, at bits 13 to 16. A bias of 1.0
        // (0x3F800000), 16 samples, positions and normals give 0x3F80000010012000.
        uint64_t id = (uint64_t(biasBits) << 32) | (uint64_t(info._kernelSampleCount & 0xFF) << 24);
        if (info._positionBuffer != nullptr)
            id |= POSITION_BIT;
        if (info._occlusionDrivesAlpha)
            id |= ALPHA_BIT;
        if (info._linearDepth)
            id |= LINEAR_BIT;
        if (info._normalBuffer != nullptr)
            id |= NORMAL_BIT;
        return id;
    }

    // Unloading here, not in a base destructor, means virtual calls made on the way still reach
    // this class's overrides.
    SsaoEffect::~SsaoEffect() { unload(); }

    void SsaoEffect::setEffectFromGBufferInfo(qvGraphics::Texture* positions, qvGraphics::Texture* normals)
    {
        _currentInfo._positionBuffer = positions;
        _currentInfo._normalBuffer = normals;
        _currentInfo._depthBuffer = nullptr;
        // A shader loaded for depth input has the depth buffer in texture slot 0, so positions
        // must not replace it. They wait in _currentInfo for the next load.
        if (!_isLive() || !_loadedInfo.readsGBuffer())
            return;
        _shader->setTexture(positions, 0, 0);
        // Slot 1 was added only if normals were present at load; normals supplied later need a new
        // load.
        if (_loadedInfo._normalBuffer != nullptr)
            _shader->setTexture(normals, 1, 0);
    }

    void SsaoEffect::setEffectFromDepthInfo(qvGraphics::Texture* depth, bool linearDepth)
    {
        _currentInfo._depthBuffer = depth;
        _currentInfo._linearDepth = linearDepth;
        // The position buffer must be cleared, because readsGBuffer() tests it alone and would
        // otherwise keep choosing the G-buffer input.
        _currentInfo._positionBuffer = nullptr;
        _currentInfo._normalBuffer = nullptr;
        // Only the texture reaches the live shader. linearDepth selects a define, so a change to
        // it takes effect with the next load.
        if (_isLive() && _loadedInfo._depthBuffer != nullptr)
            _shader->setTexture(depth, 0, 0);
    }

    void SsaoEffect::setCamera(qvGraphics::Camera* camera)
    {
        _currentInfo._camera = camera;
        if (!_isLive())
            return;
        if (qvGraphics::ShaderPassMemorySlot* projection = livePassSlot(_shader, 0, SSAO_PROJECTION_SLOT))
            projection->setAsProjectionMatrix(camera);
        // The corners buffer at (1, 0) is created for depth input only. The test uses the loaded
        // info because the current info may already name the other input.
        if (!_loadedInfo.readsGBuffer())
            if (qvGraphics::ShaderPassMemorySlot* corners = livePassSlot(_shader, 1, 0))
                corners->setAsCamCornersView(camera);
    }

    void SsaoEffect::setSamplingRadius(float radius)
    {
        _currentInfo._samplingRadius = radius;
        _writeSampling();
    }

    void SsaoEffect::setMaxOcclusionDistance(float distance)
    {
        _currentInfo._maxOcclusionDistance = distance;
        _writeSampling();
    }

    void SsaoEffect::setStrength(float strength)
    {
        _currentInfo._strength = std::clamp(strength, 0.0f, 1.0f);
        _writeSampling();
    }

    void SsaoEffect::setKernelSampleCount(uint32_t count) { _currentInfo._kernelSampleCount = std::clamp(count, 1u, 16u); }

    void SsaoEffect::_writeSampling()
    {
        if (_isLive())
            if (qvGraphics::ShaderPassMemorySlot* sampling = livePassSlot(_shader, 0, SAMPLING_SLOT))
                sampling->setFromVector(samplingOf(_currentInfo));
    }

    void SsaoEffect::_fillSources(qvGraphics::ProgramSourcesHolder& sources) const
    {
        sources.setVertexMemory(shaderSources::SSAO_VERTEX.view());
        sources.setPixelMemory(shaderSources::SSAO_PIXEL.view());
        char bias[64];
        // "%f" keeps six decimals, so 0.00001 becomes "0.000010". The longest finite float needs
        // 47 characters (sign, 39 digits, point, six decimals), which fits the 64 bytes with its
        // terminator.
        std::snprintf(bias, sizeof bias, "%f", double(_currentInfo._depthBias));
        sources.addDefineMacroPixel("DEPTH_BIAS", bias);
        sources.addDefineMacroPixel("MAX_KERNEL_SAMPLES", std::to_string(_currentInfo._kernelSampleCount).c_str());
        // Positions win when both inputs are set, and normals count only alongside positions;
        // _bindShader makes the same choice.
        if (_currentInfo.readsGBuffer())
        {
            sources.addDefineMacroPixel("GBUFFER_POSITION", "");
            if (_currentInfo._normalBuffer != nullptr)
                sources.addDefineMacroPixel("GBUFFER_NORMAL", "");
        }
        else
        {
            sources.addDefineMacroVertex("DEPTH_BUFFER", "");
            sources.addDefineMacroPixel("DEPTH_BUFFER", "");
            if (_currentInfo._linearDepth)
                sources.addDefineMacroPixel("LINEAR_DEPTH", "");
        }
        if (_currentInfo._occlusionDrivesAlpha)
            sources.addDefineMacroPixel("OCCLUSION_DRIVES_ALPHA", "");
    }

    bool SsaoEffect::_bindShader(qvGraphics::Shader& shader)
    {
        qvGraphics::ConstantBuffer* buffer = shader.addConstantBuffer(0, 0);
        if (buffer == nullptr)
            return false;
        // Becomes slot 0, with the projection after it as slot 1, matching the constants that
        // setCamera and _writeSampling use. Depth input appends a third slot, which leaves those
        // two numbers unchanged.
        buffer->addPassMemorySlot()->setFromVector(samplingOf(_currentInfo));
        buffer->addPassMemorySlot()->setAsProjectionMatrix(_currentInfo._camera);
        if (_currentInfo.readsGBuffer())
        {
            shader.addTexture(_currentInfo._positionBuffer, 0, 0);
            if (_currentInfo._normalBuffer != nullptr)
                shader.addTexture(_currentInfo._normalBuffer, 1, 0);
        }
        else
        {
            shader.addTexture(_currentInfo._depthBuffer, 0, 0);
            // The renderer's active render camera, whichever camera the effect names.
            buffer->addPassMemorySlot()->setAsProjectionParameters(nullptr);
            qvGraphics::ConstantBuffer* corners = shader.addConstantBuffer(1, 0);
            if (corners == nullptr)
                return false;
            corners->addPassMemorySlot()->setAsCamCornersView(_currentInfo._camera);
        }
        shader.addSampler(ssaoSampler(), 0, 0);
        return true;
    }
}
