#pragma once

#include <QuenvarCalverin/ChannelPacks.h>
#include <QuenvarMaths/Vector.h>
#include <QuenvarMemory/String.h>

#include <cstdint>

namespace qvGraphics
{
    class Camera;
    class Texture;
}

namespace qvCalverin
{
    // How the shadow map is sampled.
    struct ShadowMapParameters
    {
        // 0 no filtering, 1 four, 2 nine, 3 sixteen taps of percentage-closer filtering.
        int32_t _samplingMethod = 2;
        // A negative value keeps the shader's own bias.
        float _depthBias = -1.0f;
        // Positions the light does not see count as shadowed instead of lit.
        bool _debugOutOfBounds = false;
    };

    enum PBS_MODEL
    {
        METALNESS_ROUGHNESS = 0,
        SPECULAR_GLOSSINESS = 1
    };

    // The physically based material's settings. The slot fields are bookkeeping that load writes: where
    // each value and texture sits in the shader it bound.
    struct PbsMaterialInfo
    {
        qvMaths::Vector _lightDirection = qvMaths::Vector(1.0f, -1.0f, 1.0f, 1.0f);
        qvMaths::Vector _lightColor;
        qvMaths::Vector _albedoColor;
        qvMaths::Vector _specularColor = qvMaths::Vector(0.5f, 0.5f, 0.5f, 1.0f);
        qvMaths::Vector _emissiveColor;
        qvMaths::Vector _environmentColor;
        ShadowMapParameters _shadowMapParameters;
        qvMemory::String _positionAttributeName = "POSITION";
        qvMemory::String _texCoordAttributeName = "TEXCOORD";
        qvMemory::String _normalAttributeName = "NORMAL";
        qvMemory::String _tangentAttributeName = "TANGENT";
        qvMemory::String _binormalAttributeName = "BINORMAL";
        int32_t _albedoColorSlot = 0;
        int32_t _specularColorSlot = 0;
        int32_t _emissiveColorSlot = 0;
        int32_t _environmentColorSlot = 0;
        float _metalness = 0.5f;
        float _roughnessGlossiness = 0.5f;
        float _alpha = 1.0f;
        int32_t _metalnessSlot = 0;
        int32_t _roughnessGlossinessSlot = 0;
        int32_t _alphaSlot = 0;
        int32_t _shadowMapSizeSlot = 0;
        int32_t _shadowMapViewSlot = 0;
        int32_t _shadowMapProjectionSlot = 0;
        qvGraphics::Texture* _albedoTexture = nullptr;
        qvGraphics::Texture* _specularTexture = nullptr;
        qvGraphics::Texture* _emissiveTexture = nullptr;
        qvGraphics::Texture* _environmentTexture = nullptr;
        qvGraphics::Texture* _irradianceTexture = nullptr;
        qvGraphics::Texture* _metalnessTexture = nullptr;
        qvGraphics::Texture* _roughnessGlossinessTexture = nullptr;
        qvGraphics::Texture* _alphaTexture = nullptr;
        qvGraphics::Texture* _occlusionTexture = nullptr;
        qvGraphics::Texture* _normalMapTexture = nullptr;
        qvGraphics::Texture* _shadowMapTexture = nullptr;
        qvGraphics::Texture* _packedTextures[8] = {};
        qvGraphics::Camera* _shadowMapCamera = nullptr;
        THREE_CHANNEL_PACK _albedoTextureChannels = THREE_CHANNEL_PACK_RGB;
        THREE_CHANNEL_PACK _specularTextureChannels = THREE_CHANNEL_PACK_RGB;
        THREE_CHANNEL_PACK _emissiveTextureChannels = THREE_CHANNEL_PACK_RGB;
        THREE_CHANNEL_PACK _environmentTextureChannels = THREE_CHANNEL_PACK_RGB;
        THREE_CHANNEL_PACK _irradianceTextureChannels = THREE_CHANNEL_PACK_RGB;
        ONE_CHANNEL_PACK _metalnessTextureChannels = ONE_CHANNEL_PACK_R;
        ONE_CHANNEL_PACK _roughnessGlossinessTextureChannels = ONE_CHANNEL_PACK_R;
        ONE_CHANNEL_PACK _alphaTextureChannels = ONE_CHANNEL_PACK_R;
        ONE_CHANNEL_PACK _occlusionTextureChannels = ONE_CHANNEL_PACK_R;
        THREE_CHANNEL_PACK _normalMapTextureChannels = THREE_CHANNEL_PACK_RGB;
        PBS_MODEL _pbsModel = METALNESS_ROUGHNESS;
        int32_t _albedoTextureSlot = -1;
        int32_t _specularTextureSlot = -1;
        int32_t _emissiveTextureSlot = -1;
        int32_t _metalnessTextureSlot = -1;
        int32_t _roughnessGlossinessTextureSlot = -1;
        int32_t _alphaTextureSlot = -1;
        int32_t _occlusionTextureSlot = -1;
        int32_t _normalMapTextureSlot = -1;
        bool _hasEnvironmentTexture = false;
        bool _environmentTexturePrefiltered = false;
        bool _hasIrradianceTexture = false;
        bool _environmentTextureIsCubeByDefault = true;
        bool _irradianceTextureIsCubeByDefault = true;
        bool _reconstructBinormals = true;
        bool _mixAlbedoColorAndTexture = false;
        bool _mixSpecularColorAndTexture = false;
        bool _mixEmissiveColorAndTexture = false;
        bool _mixMetalnessFactorAndTexture = false;
        bool _mixRoughnessGlossinessFactorAndTexture = false;
        bool _mixEnvironmentColorAndTexture = false;
        bool _mixAlphaFactorAndTexture = false;
        // Bookkeeping of the load, beside the slots: whether each map counted as a cube map when the program
        // was chosen. The program's defines and its sharing key read these, never the texture's state at
        // the time, so that the release finds the program the load took.
        bool _environmentMapIsCube = false;
        bool _irradianceMapIsCube = false;
    };
}
