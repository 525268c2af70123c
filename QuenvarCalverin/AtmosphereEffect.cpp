/*
 * Builds and feeds two shaders for one effect: the main one that marches the view rays, and a
 * second one that fills the two look-up tables the main one samples. Setters write into
 * _currentInfo, while _loadedInfo tells what the live shader was compiled with, and the two may
 * differ until the next load. During a load _bindShader has to run before _loadMore, because it
 * creates the table textures that refreshLuts, called by _loadMore, insists on. Both shaders take
 * their vertex, pixel and medium buffers from the same writers, so their layouts stay alike.
 */
#include <QuenvarCalverin/AtmosphereEffect.h>

#include <QuenvarCalverin/AtmosphereSources.h>
#include <QuenvarCalverin/ComplexEffectParts.h>
#include <QuenvarCalverin/DefineText.h>
#include <QuenvarCalverin/OffscreenFrame.h>
#include <QuenvarCalverin/SharedSampler.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>

// Two trackers, because the two programs depend on different settings: effects that differ only in
// their shadow options can still share one table program, whose id comes from the table sample
// counts alone.
QV_DEFINE_SINGLETON(qvCalverin::AtmosphereProgramTracker);
QV_DEFINE_SINGLETON(qvCalverin::AtmosphereLutProgramTracker);

namespace qvCalverin
{
    namespace
    {
        // Buffer 3 is left out here because the table shader uses it as ATMOSPHERE_LUT_BUFFER. The
        // shadow map comes at texture slot 4, after source colour (0), source depth (1) and the
        // two tables (2 and 3).
        constexpr unsigned int VERTEX_BUFFER = 0;
        constexpr unsigned int PIXEL_BUFFER = 1;
        constexpr unsigned int MEDIUM_BUFFER = 2;
        constexpr unsigned int SHADOW_SLOT = 4;

        // The shading works in kilometres: coefficients and factors arrive divided by 1000.
        constexpr float TO_SHADING_UNITS = 0.001f;

        SharedSamplerSettings clampedSampler(qvGraphics::FILTER filter)
        {
            SharedSamplerSettings settings = pointSamplingOfMipZero();
            settings.filter = filter;
            settings.setLodRange = false;
            return settings;
        }

        qvGraphics::Sampler* lutSampler()
        {
            return prepareSharedSampler(AtmosphereEffect::LUT_SAMPLER,
                                        clampedSampler(qvGraphics::FILTER_MIN_MAG_MIP_LINEAR));
        }

        qvGraphics::Sampler* depthSampler()
        {
            // Depth is read with a point filter: blending two depths across an edge would give a
            // distance at which there is no surface.
            SharedSamplerSettings settings = clampedSampler(qvGraphics::FILTER_MIN_MAG_MIP_POINT);
            settings.keepFilter = true;
            return prepareSharedSampler(AtmosphereEffect::DEPTH_SAMPLER, settings);
        }

        // Lit outside the light's view, through the border.
        qvGraphics::Sampler* atmosphereShadowSampler()
        {
            // The comparison passes when the reference depth is at most the stored one. Outside
            // the map the border supplies 1.0, so a reference of 0.7 gives 0.7 <= 1.0 and counts
            // as lit.
            SharedSamplerSettings settings = clampedSampler(qvGraphics::FILTER_COMPARISON_MIN_MAG_MIP_LINEAR);
            settings.addressU = qvGraphics::TEXTURE_ADDRESS_BORDER;
            settings.addressV = qvGraphics::TEXTURE_ADDRESS_BORDER;
            for (float& channel : settings.border)
                channel = 1.0f;
            settings.setComparison = true;
            settings.comparison = qvGraphics::COMPARISON_LESS_EQUAL;
            return prepareSharedSampler(AtmosphereEffect::SHADOW_SAMPLER, settings);
        }

        // The shader's buffer at the slot, given that many slots when it has none yet; null when the
        // back-end makes no buffer.
        qvGraphics::ConstantBuffer* bufferWithSlots(qvGraphics::Shader& shader, unsigned int slot, unsigned int count)
        {
            qvGraphics::ConstantBuffer* buffer = shader.getConstantBuffer(slot, 0);
            if (buffer == nullptr)
                buffer = shader.addConstantBuffer(slot, 0);
            if (buffer != nullptr && buffer->getPassMemorySlotCount() == 0)
                for (unsigned int index = 0; index < count; ++index)
                    buffer->addPassMemorySlot();
            return buffer;
        }

        // Slots past the buffer's end are skipped, so that a buffer made for fewer values is never grown.
        void writeVector(qvGraphics::ConstantBuffer& buffer, unsigned int slot, const qvMaths::Vector& value)
        {
            if (qvGraphics::ShaderPassMemorySlot* target = buffer.getPassMemorySlot(slot))
                target->setFromVector(value);
        }

        // Camera and sun; with shadows the light's matrices and the map's size.
        void writePixelConstants(qvGraphics::ConstantBuffer& buffer, const AtmosphereEffectInfo& info)
        {
            // Slots 0 to 2 are written for every shader, slots 3 to 5 only with shadows, which is
            // why _bindSharedConstants asks for 3 or 6 slots. The null tests matter: if a shader
            // loaded without shadows is later given a map and a camera, the next setSunPosition
            // gets past the usesShadows test with a buffer of only 3 slots.
            if (qvGraphics::ShaderPassMemorySlot* slot = buffer.getPassMemorySlot(0))
                slot->setAsProjectionParameters(nullptr);
            if (qvGraphics::ShaderPassMemorySlot* slot = buffer.getPassMemorySlot(1))
                slot->setAsCameraPosition(nullptr);
            writeVector(buffer, 2, info._sunPosition);
            if (!info.usesShadows())
                return;
            if (qvGraphics::ShaderPassMemorySlot* slot = buffer.getPassMemorySlot(3))
                slot->setAsViewMatrix(info._shadowCamera);
            if (qvGraphics::ShaderPassMemorySlot* slot = buffer.getPassMemorySlot(4))
                slot->setAsProjectionMatrix(info._shadowCamera);
            if (qvGraphics::ShaderPassMemorySlot* slot = buffer.getPassMemorySlot(5))
                slot->setAsTextureSize(info._shadowTexture);
        }

        qvMaths::Vector withW(const qvMaths::Vector& xyz, float w) { return qvMaths::Vector(xyz.x, xyz.y, xyz.z, w); }

        // The eleven vectors of the medium, in the order the shader declares them.
        void writeMediumConstants(qvGraphics::ConstantBuffer& buffer, const AtmosphereEffectInfo& info)
        {
            // With the defaults, a Rayleigh scattering of 5.802 arrives as 0.005802, while its
            // height factor 1 is first raised to 1000 in w and comes back to 1 after the
            // multiplication. The first and last vectors are not multiplied by k, so the albedo,
            // distance factor, illuminance and angular radius go through unchanged and need no
            // such correction.
            const float k = TO_SHADING_UNITS;
            // A factor carried in w is scaled up first, so that it arrives as itself.
            const qvMaths::Vector values[11] = {
                withW(info._planetAlbedo, info._distanceFactor),
                withW(info._rayleighScattering, info._rayleighHeightDensityFactor / k) * k,
                info._rayleighExtinction * k,
                info._rayleighAbsorb * k,
                withW(info._mieScattering, info._mieHeightDensityFactor / k) * k,
                info._mieExtinction * k,
                withW(info._mieAbsorb, info._mieG / k) * k,
                withW(info._ozoneScattering, info._ozoneHeightDensityFactor / k) * k,
                info._ozoneExtinction * k,
                info._ozoneAbsorb * k,
                qvMaths::Vector(info._sunIlluminanceFactor, info._sunAngularRadius, 0.0f, 1.0f),
            };
            for (unsigned int slot = 0; slot < 11; ++slot)
                writeVector(buffer, slot, values[slot]);
        }

        // The result is the name of a macro that _fillSources defines with an empty value, so the
        // shader chooses its filter by which name exists. A value outside the enumeration ends up
        // in the default case and is treated as no filtering.
        const char* shadowMethodDefine(SHADOW_MAP_PCF method)
        {
            switch (method)
            {
            case SHADOW_MAP_PCF_4_TAP:
                return "QV_SHADOW_MAP_METHOD_PCF_4_TAP";
            case SHADOW_MAP_PCF_9_TAP:
                return "QV_SHADOW_MAP_METHOD_PCF_9_TAP";
            case SHADOW_MAP_PCF_16_TAP:
                return "QV_SHADOW_MAP_METHOD_PCF_16_TAP";
            default:
                return "QV_SHADOW_MAP_METHOD_PCF_NONE";
            }
        }

        bool isLoaded(const qvGraphics::Shader* shader) { return shader != nullptr && !shader->isUnloaded(); }

        void eraseShader(qvGraphics::Shader* shader)
        {
            // The manager is looked up without creating it, so an effect destroyed after the
            // manager does not bring it back. The pointer passed in must not be used after the
            // erase.
            qvGraphics::ShaderManager* shaders = qvGraphics::ShaderManager::getInstanceIfExisting();
            if (shader == nullptr || shaders == nullptr)
                return;
            // Erasing deletes the shader, and the name with it.
            const qvMemory::String name = shader->getResourceName();
            shaders->erase(name);
        }
    }

    AtmosphereEffect::~AtmosphereEffect()
    {
        // Unloading comes first because _unloadMore still calls reset on the table shader, which
        // the erase below deletes. It also has to happen in this destructor: once the base
        // destructor runs, virtual calls no longer reach this class's overrides.
        unload();
        eraseShader(_shader);
        eraseShader(_lutShader);
    }

    void AtmosphereEffect::_renameOwned(const qvMemory::String& oldName)
    {
        // The old shader name is put together by hand because _getShaderName already answers with
        // the new one. The suffixes must match those used in _prepareLutShader and
        // _createLutTextures: an effect called Sky owns the table shader QUENVAR_EFFECT_Sky_LUT
        // and the textures Sky_SUN_LUT and Sky_MULTI_LUT.
        renameShaders(qvMemory::String("QUENVAR_EFFECT_") + oldName, _getShaderName(), {"_LUT"});
        renameTextures(oldName, _name, {"_SUN_LUT", "_MULTI_LUT"});
    }

    void AtmosphereEffect::setShadowSource(qvGraphics::Texture* texture, qvGraphics::Camera* camera)
    {
        _currentInfo._shadowTexture = texture;
        _currentInfo._shadowCamera = camera;
        // Without a shadow map in the loaded settings the program was compiled without the shadow
        // code, so the new pair only waits in _currentInfo for the next load.
        if (_loadedInfo._shadowTexture == nullptr || !_isLive())
            return;
        _shader->setTexture(texture, SHADOW_SLOT, 0);
        // The light's matrices and the map's size sit in the pixel buffer, so a new map or camera
        // needs them written again along with the texture.
        _refillPixelConstants(_shader);
    }

    void AtmosphereEffect::setSunPosition(const qvMaths::Vector& position)
    {
        _currentInfo._sunPosition = position;
        _refillPixelConstants(_shader);
    }

    void AtmosphereEffect::_rebind(qvGraphics::Texture* Info::*field, qvGraphics::Texture* texture, unsigned int slot)
    {
        _currentInfo.*field = texture;
        // The test looks at the loaded field, since the shader reads the texture only if its
        // define was set at compile time. An effect loaded with depth but no colour just stores a
        // new colour texture. As _loadedInfo is left alone, binding null and later another texture
        // works without a reload.
        if (_loadedInfo.*field != nullptr && _isLive())
            _shader->setTexture(texture, slot, 0);
    }

    void AtmosphereEffect::_refillPixelConstants(qvGraphics::Shader* shader) const
    {
        if (!isLoaded(shader))
            return;
        // The buffer is only looked up, not added. Values set while the shader is unloaded are not
        // lost, because _bindSharedConstants writes the whole of _currentInfo at the next load.
        if (qvGraphics::ConstantBuffer* buffer = shader->getConstantBuffer(PIXEL_BUFFER, 0))
            writePixelConstants(*buffer, _currentInfo);
    }

    void AtmosphereEffect::_refillAtmosphereConstants(qvGraphics::Shader* shader) const
    {
        if (!isLoaded(shader))
            return;
        if (qvGraphics::ConstantBuffer* buffer = shader->getConstantBuffer(MEDIUM_BUFFER, 0))
            writeMediumConstants(*buffer, _currentInfo);
    }

    void AtmosphereEffect::_fillSources(qvGraphics::ProgramSourcesHolder& sources) const
    {
        sources.setVertexMemory(AtmosphereSources::vertex());
        sources.setPixelMemory(AtmosphereSources::pixel());
        // Each setting that changes a define here must also change the id made by
        // AtmosphereProgramIdGenerator. Otherwise the tracker would hand out a shared program
        // compiled for other settings.
        sources.addDefineMacroPixel("RAYMARCH_STEPS", defineUnsigned(_currentInfo._raymarchSampleCount));
        if (_currentInfo._sourceColorTexture != nullptr)
            sources.addDefineMacroPixel("USE_SOURCE_COLOR", "");
        if (_currentInfo._sourceDepthTexture != nullptr)
            sources.addDefineMacroPixel("USE_SOURCE_DEPTH", "");
        if (!_currentInfo.usesShadows())
            return;
        sources.addDefineMacroPixel("USE_VISIBILITY_SHADOWS", "");
        sources.addDefineMacroPixel(shadowMethodDefine(_currentInfo._shadowSamplingMethod), "");
        // The default bias of -1 leaves the macro undefined, so the shadow function falls back to
        // its own value; 0 is a real bias and is passed on.
        if (_currentInfo._shadowDepthBias >= 0.0f)
            sources.addDefineMacroPixel("QV_SHADOW_MAP_METHOD_BIAS", defineSixDecimals(_currentInfo._shadowDepthBias));
        if (_currentInfo._shadowDebug)
            sources.addDefineMacroPixel("QV_SHADOW_MAP_METHOD_DEBUG_OOB", "");
    }

    bool AtmosphereEffect::_acquireMorePrograms()
    {
        _lutProgram = AtmosphereLutProgramTracker::getInstanceRef().acquireProgram(_currentInfo);
        // A program already loaded for another effect with the same sample counts is used as it
        // is, and the compile below is skipped.
        if (!_lutProgram->isUnloaded())
            return true;
        qvGraphics::ProgramSourcesHolder sources;
        sources.setVertexMemory(AtmosphereSources::vertex());
        sources.setPixelMemory(AtmosphereSources::lutPixel());
        sources.addDefineMacroPixel("SUN_TRANSMITTANCE_SAMPLE_COUNT",
                                    defineUnsigned(_currentInfo._sunTransmittanceSampleCount));
        sources.addDefineMacroPixel("MULTI_SCATTERING_SPHERE_SAMPLE_COUNT",
                                    defineUnsigned(_currentInfo._multiScatteringSphereSampleCount));
        sources.addDefineMacroPixel("MULTI_SCATTERING_MARCH_SAMPLE_COUNT",
                                    defineUnsigned(_currentInfo._multiScatteringMarchSampleCount));
        if (!_compile(*_lutProgram, sources))
            return _fail("atmosphere LUT complex", " effect program for '");
        return true;
    }

    void AtmosphereEffect::_createLutTextures()
    {
        // Named after the effect, which has its name by its first load: effects of other coefficients keep
        // tables of their own.
        if (_sunTransmittanceLut == nullptr)
            _sunTransmittanceLut = hiddenTexture(_name + "_SUN_LUT");
        if (_multiScatteringLut == nullptr)
            _multiScatteringLut = hiddenTexture(_name + "_MULTI_LUT");
    }

    void AtmosphereEffect::_bindSharedConstants(qvGraphics::Shader& shader) const
    {
        if (qvGraphics::ConstantBuffer* vertex = bufferWithSlots(shader, VERTEX_BUFFER, 2))
        {
            if (qvGraphics::ShaderPassMemorySlot* slot = vertex->getPassMemorySlot(0))
                slot->setAsCamCornersWorld(nullptr);
            if (qvGraphics::ShaderPassMemorySlot* slot = vertex->getPassMemorySlot(1))
                slot->setAsCamCornersView(nullptr);
        }
        // The slot count follows the same usesShadows test as the defines and writePixelConstants;
        // the three must agree or the shader would read slots that were not written.
        if (qvGraphics::ConstantBuffer* pixel =
                bufferWithSlots(shader, PIXEL_BUFFER, _currentInfo.usesShadows() ? 6 : 3))
            writePixelConstants(*pixel, _currentInfo);
        if (qvGraphics::ConstantBuffer* medium = bufferWithSlots(shader, MEDIUM_BUFFER, 11))
            writeMediumConstants(*medium, _currentInfo);
    }

    bool AtmosphereEffect::_bindShader(qvGraphics::Shader& shader)
    {
        shader.setHidden(true);
        // The tables must exist before they are bound at slots 2 and 3 below. Their contents come
        // later, when _loadMore renders them.
        _createLutTextures();
        _bindSharedConstants(shader);
        qvGraphics::Sampler* tables = lutSampler();
        qvGraphics::Sampler* depth = depthSampler();
        // Slot numbers stay fixed even when an optional texture is absent, because the setters
        // rebind by the same numbers through _rebind.
        if (_currentInfo._sourceColorTexture != nullptr)
        {
            shader.setTexture(_currentInfo._sourceColorTexture, 0, 0);
            shader.setSampler(tables, 0, 0);
        }
        if (_currentInfo._sourceDepthTexture != nullptr)
        {
            shader.setTexture(_currentInfo._sourceDepthTexture, 1, 0);
            shader.setSampler(depth, 1, 0);
        }
        shader.setTexture(_sunTransmittanceLut, 2, 0);
        shader.setSampler(tables, 2, 0);
        shader.setTexture(_multiScatteringLut, 3, 0);
        shader.setSampler(tables, 3, 0);
        if (_currentInfo.usesShadows())
        {
            shader.setTexture(_currentInfo._shadowTexture, SHADOW_SLOT, 0);
            shader.setSampler(atmosphereShadowSampler(), SHADOW_SLOT, 0);
        }
        return true;
    }

    bool AtmosphereEffect::_prepareLutShader()
    {
        // The shader object outlives an unload, which only resets it, so a reload finds the
        // pointer set and fills the same object again.
        if (_lutShader == nullptr)
            _lutShader = qvGraphics::ShaderManager::getInstanceRef().createOrRetrieve(_getShaderName() + "_LUT");
        _lutShader->setHidden(true);
        _lutShader->setProgram(_lutProgram);
        _bindSharedConstants(*_lutShader);
        // The mode slot has to exist before refreshLuts can switch it. All zeros selects neither
        // table, the same state generateLut restores after each drawing.
        if (qvGraphics::ConstantBuffer* modes = bufferWithSlots(*_lutShader, ATMOSPHERE_LUT_BUFFER, 1))
            writeVector(*modes, 0, qvMaths::Vector(0.0f, 0.0f, 0.0f, 0.0f));
        _lutShader->setSampler(lutSampler(), 0, 0);
        return _lutShader->load();
    }

    bool AtmosphereEffect::_loadMore()
    {
        // The order is fixed: refreshLuts gives up when the table shader is not loaded. If either
        // table cannot be made, the whole load fails.
        if (!_prepareLutShader())
            return _fail("atmosphere LUT complex", " effect shader for '");
        if (!refreshLuts())
            return _fail(_kindWords(), " effect LUTs for '");
        return true;
    }

    void AtmosphereEffect::_unloadMore()
    {
        if (_lutShader != nullptr)
            _lutShader->reset();
        if (_lutProgram != nullptr)
        {
            if (AtmosphereLutProgramTracker* tracker = AtmosphereLutProgramTracker::getInstanceIfExisting())
                tracker->releaseProgram(_loadedInfo);
            _lutProgram = nullptr;
        }
        // Cleared last, since the release above still reads it. With its texture fields null
        // again, _rebind and setShadowSource only store their values until the next load.
        _loadedInfo = Info();
    }
}
