/*
 * Stores new material settings and, while a shader is loaded, passes on those that the shader has
 * a place for. Each public setter writes _currentSettings and decides from _loadedSettings, which
 * nothing here changes, whether the value also goes live. Colours and factors end in
 * _setMaterialSlot. Packed textures go through _setPackedTexture to the slot the load gave them,
 * while the environment, irradiance and shadow maps use fixed texture slots. Channel packs, the
 * prefiltered switch and the shadow parameters are only recorded here.
 */
#include <QuenvarCalverin/LivePassSlot.h>
#include <QuenvarCalverin/PbsMaterial.h>
#include <QuenvarCalverin/PbsShaderBinding.h>

#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/Texture.h>

// The live part of each setter reads what the last load bound: its slot indices and its mix flags. A mix
// flag set since then has no slot behind it in the loaded shader, and the index kept for that kind would name
// another value's slot.
namespace qvCalverin
{
    namespace
    {
        // The two light values are written at constant indices because PbsMaterialInfo keeps no
        // slot field for them. The load has to lay out the material buffer to match, or a new
        // direction would land on another value.
        constexpr int32_t LIGHT_DIRECTION_SLOT = 0;
        constexpr int32_t LIGHT_COLOR_SLOT = 1;
    }

    // Gates every live write of the setters. The null test comes first so that isUnloaded is not
    // called through a null pointer. A shader that is still held but unloaded counts as not
    // loaded.
    bool PbsMaterial::_isShaderLoaded() const { return _shader != nullptr && !_shader->isUnloaded(); }

    // Writes one value into the material buffer. If livePassSlot finds no slot, the value is
    // dropped without an error and remains only in _currentSettings. The index must not be
    // negative, as the cast would turn -1 into a huge one.
    void PbsMaterial::_setMaterialSlot(int32_t slot, const qvMaths::Vector& value)
    {
        if (qvGraphics::ShaderPassMemorySlot* memory =
                livePassSlot(_shader, PBS_MATERIAL_BUFFER_SLOT, static_cast<unsigned int>(slot)))
            memory->setFromVector(value);
    }

    // Shared body of the albedo, specular and emissive colour setters. The member pointers name
    // the fields, so all three follow one rule.
    void PbsMaterial::_setLiveValue(qvMaths::Vector PbsMaterialInfo::*field, const qvMaths::Vector& value,
                                    int32_t PbsMaterialInfo::*slot, int32_t PbsMaterialInfo::*textureSlot,
                                    bool PbsMaterialInfo::*mix)
    {
        _currentSettings.*field = value;
        // At -1 the load bound no texture of this kind, so the colour stands alone; with the mix
        // flag it is used beside the texture. With albedo texture slot 2 and no mixing, the colour
        // is only stored. Without this test, a colour slot still at its default 0 would overwrite
        // LIGHT_DIRECTION_SLOT.
        if (_isShaderLoaded() && (_loadedSettings.*textureSlot == -1 || _loadedSettings.*mix))
            _setMaterialSlot(_loadedSettings.*slot, value);
    }

    // The rule of _setLiveValue for a single float, except that mix may be null for a kind whose
    // factor must not go live beside a texture.
    void PbsMaterial::_setLiveFactor(float PbsMaterialInfo::*field, float value, int32_t PbsMaterialInfo::*slot,
                                     int32_t PbsMaterialInfo::*textureSlot, bool PbsMaterialInfo::*mix)
    {
        _currentSettings.*field = value;
        // Null has to be ruled out first, since reading through a null member pointer is
        // undefined.
        const bool mixed = mix != nullptr && _loadedSettings.*mix;
        // _setMaterialSlot takes a whole vector, so scalarRow wraps the factor.
        if (_isShaderLoaded() && (_loadedSettings.*textureSlot == -1 || mixed))
            _setMaterialSlot(_loadedSettings.*slot, scalarRow(value));
    }

    void PbsMaterial::setLightDirection(const qvMaths::Vector& direction)
    {
        _currentSettings._lightDirection = direction;
        if (_isShaderLoaded())
            _setMaterialSlot(LIGHT_DIRECTION_SLOT, direction);
    }

    void PbsMaterial::setLightColor(const qvMaths::Vector& color)
    {
        _currentSettings._lightColor = color;
        if (_isShaderLoaded())
            _setMaterialSlot(LIGHT_COLOR_SLOT, color);
    }

    // The texture test looks at the loaded slot, not at the current texture. After a load without
    // an albedo texture, setAlbedoTexture leaves that slot at -1, so colours set here keep
    // reaching the shader.
    void PbsMaterial::setAlbedoColor(const qvMaths::Vector& color)
    {
        _setLiveValue(&PbsMaterialInfo::_albedoColor, color, &PbsMaterialInfo::_albedoColorSlot,
                      &PbsMaterialInfo::_albedoTextureSlot, &PbsMaterialInfo::_mixAlbedoColorAndTexture);
    }

    void PbsMaterial::setSpecularColor(const qvMaths::Vector& color)
    {
        _setLiveValue(&PbsMaterialInfo::_specularColor, color, &PbsMaterialInfo::_specularColorSlot,
                      &PbsMaterialInfo::_specularTextureSlot, &PbsMaterialInfo::_mixSpecularColorAndTexture);
    }

    void PbsMaterial::setEmissiveColor(const qvMaths::Vector& color)
    {
        _setLiveValue(&PbsMaterialInfo::_emissiveColor, color, &PbsMaterialInfo::_emissiveColorSlot,
                      &PbsMaterialInfo::_emissiveTextureSlot, &PbsMaterialInfo::_mixEmissiveColorAndTexture);
    }

    void PbsMaterial::setEnvironmentColor(const qvMaths::Vector& color)
    {
        _currentSettings._environmentColor = color;
        // The environment map has a fixed texture slot and no slot field to compare with -1, so
        // the loaded _hasEnvironmentTexture flag takes that role and _setLiveValue does not fit.
        if (_isShaderLoaded() &&
            (!_loadedSettings._hasEnvironmentTexture || _loadedSettings._mixEnvironmentColorAndTexture))
            _setMaterialSlot(_loadedSettings._environmentColorSlot, color);
    }

    void PbsMaterial::setMetalness(float value)
    {
        _setLiveFactor(&PbsMaterialInfo::_metalness, value, &PbsMaterialInfo::_metalnessSlot,
                       &PbsMaterialInfo::_metalnessTextureSlot, &PbsMaterialInfo::_mixMetalnessFactorAndTexture);
    }

    void PbsMaterial::setRoughnessGlossiness(float value)
    {
        _setLiveFactor(&PbsMaterialInfo::_roughnessGlossiness, value, &PbsMaterialInfo::_roughnessGlossinessSlot,
                       &PbsMaterialInfo::_roughnessGlossinessTextureSlot,
                       &PbsMaterialInfo::_mixRoughnessGlossinessFactorAndTexture);
    }

    // A mixed alpha texture still takes its new scalarRow only at the next load.
    void PbsMaterial::setAlpha(float value)
    {
        _setLiveFactor(&PbsMaterialInfo::_alpha, value, &PbsMaterialInfo::_alphaSlot,
                       &PbsMaterialInfo::_alphaTextureSlot, nullptr);
    }

    // Replaces the texture of one packed kind. Pack is deduced from both the field and the
    // argument, so a three-channel kind cannot be given a one-channel pack by mistake.
    template <class Pack>
    void PbsMaterial::_setPackedTexture(qvGraphics::Texture* PbsMaterialInfo::*field,
                                        int32_t PbsMaterialInfo::*textureSlot, Pack PbsMaterialInfo::*channelsField,
                                        qvGraphics::Texture* texture, Pack channels)
    {
        const int32_t slot = _loadedSettings.*textureSlot;
        // A kind without a texture at the last load has slot -1, which would index before
        // _packedTextures. Its new texture is then only recorded.
        if (_isShaderLoaded() && slot != -1)
        {
            // The same index names the entry in _packedTextures and the shader's texture slot, so
            // both are changed together.
            _currentSettings._packedTextures[slot] = texture;
            _shader->setTexture(texture, static_cast<unsigned int>(slot), 0);
        }
        _currentSettings.*field = texture;
        // Channel packs are part of what selects a program, so the loaded one keeps its own.
        // Replacing an RGB albedo texture with one passed as BGR binds the new texture at once,
        // but the new order waits for a load.
        _currentSettings.*channelsField = channels;
    }

    void PbsMaterial::setAlbedoTexture(qvGraphics::Texture* texture, THREE_CHANNEL_PACK channels)
    {
        _setPackedTexture(&PbsMaterialInfo::_albedoTexture, &PbsMaterialInfo::_albedoTextureSlot,
                          &PbsMaterialInfo::_albedoTextureChannels, texture, channels);
    }

    void PbsMaterial::setSpecularTexture(qvGraphics::Texture* texture, THREE_CHANNEL_PACK channels)
    {
        _setPackedTexture(&PbsMaterialInfo::_specularTexture, &PbsMaterialInfo::_specularTextureSlot,
                          &PbsMaterialInfo::_specularTextureChannels, texture, channels);
    }

    void PbsMaterial::setEmissiveTexture(qvGraphics::Texture* texture, THREE_CHANNEL_PACK channels)
    {
        _setPackedTexture(&PbsMaterialInfo::_emissiveTexture, &PbsMaterialInfo::_emissiveTextureSlot,
                          &PbsMaterialInfo::_emissiveTextureChannels, texture, channels);
    }

    void PbsMaterial::setNormalMapTexture(qvGraphics::Texture* texture, THREE_CHANNEL_PACK channels)
    {
        _setPackedTexture(&PbsMaterialInfo::_normalMapTexture, &PbsMaterialInfo::_normalMapTextureSlot,
                          &PbsMaterialInfo::_normalMapTextureChannels, texture, channels);
    }

    void PbsMaterial::setMetalnessTexture(qvGraphics::Texture* texture, ONE_CHANNEL_PACK channel)
    {
        _setPackedTexture(&PbsMaterialInfo::_metalnessTexture, &PbsMaterialInfo::_metalnessTextureSlot,
                          &PbsMaterialInfo::_metalnessTextureChannels, texture, channel);
    }

    void PbsMaterial::setRoughnessGlossinessTexture(qvGraphics::Texture* texture, ONE_CHANNEL_PACK channel)
    {
        _setPackedTexture(&PbsMaterialInfo::_roughnessGlossinessTexture,
                          &PbsMaterialInfo::_roughnessGlossinessTextureSlot,
                          &PbsMaterialInfo::_roughnessGlossinessTextureChannels, texture, channel);
    }

    void PbsMaterial::setAlphaTexture(qvGraphics::Texture* texture, ONE_CHANNEL_PACK channel)
    {
        _setPackedTexture(&PbsMaterialInfo::_alphaTexture, &PbsMaterialInfo::_alphaTextureSlot,
                          &PbsMaterialInfo::_alphaTextureChannels, texture, channel);
    }

    void PbsMaterial::setOcclusionTexture(qvGraphics::Texture* texture, ONE_CHANNEL_PACK channel)
    {
        _setPackedTexture(&PbsMaterialInfo::_occlusionTexture, &PbsMaterialInfo::_occlusionTextureSlot,
                          &PbsMaterialInfo::_occlusionTextureChannels, texture, channel);
    }

    void PbsMaterial::setEnvironmentTexture(qvGraphics::Texture* texture, THREE_CHANNEL_PACK channels, bool prefiltered)
    {
        // Only a program loaded with an environment map has this slot in use. The load's choice
        // between cube map and flat map is not revisited here.
        if (_isShaderLoaded() && _loadedSettings._hasEnvironmentTexture)
            _shader->setTexture(texture, PBS_ENVIRONMENT_TEXTURE_SLOT, 0);
        _currentSettings._environmentTexture = texture;
        _currentSettings._environmentTextureChannels = channels;
        // Recorded only: this switch is bit 11 of the program id, so it takes a load to act on it.
        _currentSettings._environmentTexturePrefiltered = prefiltered;
    }

    void PbsMaterial::setIrradianceTexture(qvGraphics::Texture* texture, THREE_CHANNEL_PACK channels)
    {
        if (_isShaderLoaded() && _loadedSettings._hasIrradianceTexture)
            _shader->setTexture(texture, PBS_IRRADIANCE_TEXTURE_SLOT, 0);
        _currentSettings._irradianceTexture = texture;
        _currentSettings._irradianceTextureChannels = channels;
    }

    void PbsMaterial::setShadowMapTexture(qvGraphics::Texture* texture, qvGraphics::Camera* camera,
                                          const ShadowMapParameters& parameters)
    {
        // The size, view and projection slots default to 0, the light direction's index, so they
        // are used only if the load had a shadow map.
        if (_isShaderLoaded() && _loadedSettings._shadowMapTexture != nullptr)
        {
            _shader->setTexture(texture, PBS_SHADOW_TEXTURE_SLOT, 0);
            const auto slot = [this](int32_t index) {
                return livePassSlot(_shader, PBS_MATERIAL_BUFFER_SLOT, static_cast<unsigned int>(index));
            };
            // Size and both matrices follow the texture and camera in the same call, so that the
            // shader does not sample the new map with the old map's data. Each slot is checked by
            // itself, and a missing one does not stop the others.
            if (qvGraphics::ShaderPassMemorySlot* size = slot(_loadedSettings._shadowMapSizeSlot))
                size->setAsTextureSize(texture);
            if (qvGraphics::ShaderPassMemorySlot* view = slot(_loadedSettings._shadowMapViewSlot))
                view->setAsViewMatrix(camera);
            if (qvGraphics::ShaderPassMemorySlot* projection = slot(_loadedSettings._shadowMapProjectionSlot))
                projection->setAsProjectionMatrix(camera);
        }
        _currentSettings._shadowMapTexture = texture;
        _currentSettings._shadowMapCamera = camera;
        // These enter the program id: going from sampling method 2 to 3 moves a hashed flag from
        // bit 8 to bit 9. They are therefore kept for a load and not sent to the running shader.
        _currentSettings._shadowMapParameters = parameters;
    }
}
