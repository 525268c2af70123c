/*
 * Turns the settings of a physically based material into the preprocessor defines of its vertex
 * and pixel programs. The rules sit in one static table, whose rows pair a define name and its
 * stages with a condition and an optional value function, both reading the settings record.
 * addPbsDefines walks the table from top to bottom and appends the rows that apply, so the order
 * of the rows is the order of the defines. The cube map flags are read from the record as they
 * stand; countsAsCubeMap gives the rule for judging a texture.
 */
#include <QuenvarCalverin/DefineText.h>
#include <QuenvarCalverin/PbsDefines.h>
#include <QuenvarCalverin/PbsTextureKinds.h>

#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>
#include <QuenvarGraphics/resources/Texture.h>

#include <string>

namespace qvCalverin
{
    namespace
    {
        using Info = PbsMaterialInfo;

        // The text a map's texture row is defined as: "texture", the map's packed index, then
        // "Data", so that index 2 gives "texture2Data". Maps that share one texture get the same
        // name and are told apart by their channel rows.
        qvMemory::String sampleVariable(const Info& info, const qvGraphics::Texture* texture)
        {
            return qvMemory::String("texture") + std::to_string(packedIndexOf(info, texture)).c_str() + "Data";
        }

        // These two are handed by name to QV_KIND_CHANNELS as its toName argument, and return the
        // string type that a row's value function must return.
        qvMemory::String oneChannelName(ONE_CHANNEL_PACK pack) { return OneChannelPackUtils::enumToStringLower(pack); }
        qvMemory::String threeChannelName(THREE_CHANNEL_PACK pack)
        {
            return ThreeChannelPackUtils::enumToStringLower(pack);
        }

        // The shadow, environment and irradiance maps have fixed slots, "8", "9" and "10", in
        // their slot rows instead of a packed index. Their tests are named functions because they
        // serve twice: directly as a row's condition, and inside the longer conditions of the flag
        // rows.
        bool hasShadow(const Info& i) { return i._shadowMapTexture != nullptr; }
        bool hasEnvironment(const Info& i) { return i._environmentTexture != nullptr; }
        bool hasIrradiance(const Info& i) { return i._irradianceTexture != nullptr; }
        bool hasAnyPackedKind(const Info& i)
        {
            // An entry holds a pointer to a member of the settings, so this reads that kind's
            // texture out of the record given. One texture set is enough to define USE_UV in both
            // stages.
            for (const PbsPackedKind& kind : PBS_PACKED_KINDS)
                if (i.*kind.texture != nullptr)
                    return true;
            return false;
        }

// The lambdas in these macros capture nothing, which is what lets them convert to the plain
// function pointers of PbsDefineRow. The index is therefore pasted in as a literal: QV_PACKED(3)
// gives "TEXTURE_3", defined when _packedTextures[3] is set.
#define QV_PACKED(n)                                                                                                   \
  {                                                                                                                    \
    PBS_DEFINE_PIXEL, "TEXTURE_" #n, [](const Info& i) { return i._packedTextures[n] != nullptr; }, nullptr            \
  }
// A row whose value is the sample variable of the map, so an albedo map at packed index 0 gives
// ALBEDO_TEXTURE the value texture0Data. The condition guarantees that the value function sees a
// texture that is not null.
#define QV_KIND_TEXTURE(stage, name, field)                                                                            \
  {                                                                                                                    \
    stage, name, [](const Info& i) { return i.field != nullptr; },                                                     \
        [](const Info& i) { return sampleVariable(i, i.field); }                                                       \
  }
// Goes with a map's texture row and tests the same field, so the channels are defined exactly when
// the map is. The field tested and the channels read are separate arguments and must belong to the
// same map.
#define QV_KIND_CHANNELS(name, field, channels, toName)                                                                \
  {                                                                                                                    \
    PBS_DEFINE_PIXEL, name, [](const Info& i) { return i.field != nullptr; },                                          \
        [](const Info& i) { return toName(i.channels); }                                                               \
  }
// A define without a value. The condition is pasted into a lambda, so it must name the settings
// "i". Conditions may overlap: a cube environment map with a 2D irradiance map defines both
// ENV_CUBE_MAP and USE_2D_MAP. The two workflow rows test opposite conditions, so exactly one of
// them is defined. A sampling method other than 1, 2 or 3 defines none of the PCF rows, and a
// negative depth bias leaves the bias undefined. The MIX rows follow their setting alone, whether
// or not the map is set.
#define QV_FLAG(stage, name, condition)                                                                                \
  {                                                                                                                    \
    stage, name, [](const Info& i) { return condition; }, nullptr                                                      \
  }

        // The table in its order; rows with two names are two rows here.
        const PbsDefineRow DEFINE_TABLE[] = {
            {PBS_DEFINE_VERTEX, "POSITION_SEMANTIC", [](const Info&) { return true; },
             [](const Info& i) { return i._positionAttributeName; }},
            {PBS_DEFINE_VERTEX, "TEXCOORD_SEMANTIC", [](const Info&) { return true; },
             [](const Info& i) { return i._texCoordAttributeName; }},
            {PBS_DEFINE_VERTEX, "NORMAL_SEMANTIC", [](const Info&) { return true; },
             [](const Info& i) { return i._normalAttributeName; }},
            {PBS_DEFINE_VERTEX, "TANGENT_SEMANTIC", [](const Info&) { return true; },
             [](const Info& i) { return i._tangentAttributeName; }},
            {PBS_DEFINE_VERTEX, "BINORMAL_SEMANTIC", [](const Info&) { return true; },
             [](const Info& i) { return i._binormalAttributeName; }},
            QV_PACKED(0),
            QV_PACKED(1),
            QV_PACKED(2),
            QV_PACKED(3),
            QV_PACKED(4),
            QV_PACKED(5),
            QV_PACKED(6),
            QV_PACKED(7),
            QV_KIND_TEXTURE(PBS_DEFINE_PIXEL, "ALBEDO_TEXTURE", _albedoTexture),
            QV_KIND_CHANNELS("ALBEDO_CHANNELS", _albedoTexture, _albedoTextureChannels, threeChannelName),
            QV_KIND_TEXTURE(PBS_DEFINE_PIXEL, "SPECULAR_TEXTURE", _specularTexture),
            QV_KIND_CHANNELS("SPECULAR_CHANNELS", _specularTexture, _specularTextureChannels, threeChannelName),
            QV_KIND_TEXTURE(PBS_DEFINE_PIXEL, "EMISSIVE_TEXTURE", _emissiveTexture),
            QV_KIND_CHANNELS("EMISSIVE_CHANNELS", _emissiveTexture, _emissiveTextureChannels, threeChannelName),
            QV_KIND_TEXTURE(PBS_DEFINE_PIXEL, "METALNESS_TEXTURE", _metalnessTexture),
            QV_KIND_CHANNELS("METALNESS_CHANNEL", _metalnessTexture, _metalnessTextureChannels, oneChannelName),
            QV_KIND_TEXTURE(PBS_DEFINE_PIXEL, "ROUGHNESS_GLOSSINESS_TEXTURE", _roughnessGlossinessTexture),
            QV_KIND_CHANNELS("ROUGHNESS_GLOSSINESS_CHANNEL", _roughnessGlossinessTexture,
                             _roughnessGlossinessTextureChannels, oneChannelName),
            QV_KIND_TEXTURE(PBS_DEFINE_PIXEL, "ALPHA_TEXTURE", _alphaTexture),
            QV_KIND_CHANNELS("ALPHA_CHANNEL", _alphaTexture, _alphaTextureChannels, oneChannelName),
            QV_FLAG(PBS_DEFINE_VERTEX, "NORMAL_MAP_TEXTURE", i._normalMapTexture != nullptr),
            QV_KIND_TEXTURE(PBS_DEFINE_PIXEL, "NORMAL_MAP_TEXTURE", _normalMapTexture),
            QV_KIND_CHANNELS("NORMAL_MAP_CHANNELS", _normalMapTexture, _normalMapTextureChannels, threeChannelName),
            QV_KIND_TEXTURE(PBS_DEFINE_PIXEL, "OCCLUSION_TEXTURE", _occlusionTexture),
            QV_KIND_CHANNELS("OCCLUSION_CHANNEL", _occlusionTexture, _occlusionTextureChannels, oneChannelName),
            QV_FLAG(PBS_DEFINE_BOTH, "SHADOW_TEXTURE", hasShadow(i)),
            {PBS_DEFINE_PIXEL, "SHADOW_TEXTURE_SLOT", hasShadow, [](const Info&) { return qvMemory::String("8"); }},
            QV_FLAG(PBS_DEFINE_BOTH, "USE_UV", hasAnyPackedKind(i)),
            QV_FLAG(PBS_DEFINE_PIXEL, "ENV_TEXTURE", hasEnvironment(i)),
            QV_KIND_CHANNELS("ENV_CHANNELS", _environmentTexture, _environmentTextureChannels, threeChannelName),
            {PBS_DEFINE_PIXEL, "ENV_TEX_SLOT", hasEnvironment, [](const Info&) { return qvMemory::String("9"); }},
            QV_FLAG(PBS_DEFINE_PIXEL, "ENV_PREFILTERED", hasEnvironment(i) && i._environmentTexturePrefiltered),
            QV_FLAG(PBS_DEFINE_PIXEL, "ENV_CUBE_MAP", hasEnvironment(i) && i._environmentMapIsCube),
            QV_FLAG(PBS_DEFINE_PIXEL, "IRRADIANCE_TEXTURE", hasIrradiance(i)),
            QV_KIND_CHANNELS("IRRADIANCE_CHANNELS", _irradianceTexture, _irradianceTextureChannels, threeChannelName),
            {PBS_DEFINE_PIXEL, "IRRADIANCE_TEX_SLOT", hasIrradiance,
             [](const Info&) { return qvMemory::String("10"); }},
            QV_FLAG(PBS_DEFINE_PIXEL, "IRRADIANCE_CUBE_MAP", hasIrradiance(i) && i._irradianceMapIsCube),
            QV_FLAG(PBS_DEFINE_PIXEL, "USE_2D_MAP",
                    (hasEnvironment(i) && !i._environmentMapIsCube) || (hasIrradiance(i) && !i._irradianceMapIsCube)),
            QV_FLAG(PBS_DEFINE_VERTEX, "RECONSTRUCT_BINORMALS", i._reconstructBinormals),
            QV_FLAG(PBS_DEFINE_PIXEL, "SPECULAR_GLOSSINESS", i._pbsModel == SPECULAR_GLOSSINESS),
            QV_FLAG(PBS_DEFINE_PIXEL, "SPECULAR_METALNESS_ROUGHNESS", i._pbsModel != SPECULAR_GLOSSINESS),
            QV_FLAG(PBS_DEFINE_PIXEL, "QV_SHADOW_MAP_METHOD_PCF_4_TAP",
                    hasShadow(i) && i._shadowMapParameters._samplingMethod == 1),
            QV_FLAG(PBS_DEFINE_PIXEL, "QV_SHADOW_MAP_METHOD_PCF_9_TAP",
                    hasShadow(i) && i._shadowMapParameters._samplingMethod == 2),
            QV_FLAG(PBS_DEFINE_PIXEL, "QV_SHADOW_MAP_METHOD_PCF_16_TAP",
                    hasShadow(i) && i._shadowMapParameters._samplingMethod == 3),
            {PBS_DEFINE_PIXEL, "QV_SHADOW_MAP_METHOD_BIAS",
             [](const Info& i) { return hasShadow(i) && i._shadowMapParameters._depthBias >= 0.0f; },
             [](const Info& i) { return defineSixDecimals(i._shadowMapParameters._depthBias); }},
            QV_FLAG(PBS_DEFINE_PIXEL, "QV_SHADOW_MAP_METHOD_DEBUG_OOB",
                    hasShadow(i) && i._shadowMapParameters._debugOutOfBounds),
            QV_FLAG(PBS_DEFINE_PIXEL, "MIX_ALBEDO_COLOR_TEXTURE", i._mixAlbedoColorAndTexture),
            QV_FLAG(PBS_DEFINE_PIXEL, "MIX_SPECULAR_COLOR_TEXTURE", i._mixSpecularColorAndTexture),
            QV_FLAG(PBS_DEFINE_PIXEL, "MIX_EMISSIVE_COLOR_TEXTURE", i._mixEmissiveColorAndTexture),
            QV_FLAG(PBS_DEFINE_PIXEL, "MIX_METALNESS_FACTOR_TEXTURE", i._mixMetalnessFactorAndTexture),
            QV_FLAG(PBS_DEFINE_PIXEL, "MIX_ROUGHNESS_GLOSSINESS_FACTOR_TEXTURE",
                    i._mixRoughnessGlossinessFactorAndTexture),
            QV_FLAG(PBS_DEFINE_PIXEL, "MIX_ENVIRONMENT_COLOR_TEXTURE", i._mixEnvironmentColorAndTexture),
            QV_FLAG(PBS_DEFINE_PIXEL, "MIX_ALPHA_FACTOR_TEXTURE", i._mixAlphaFactorAndTexture),
        };

#undef QV_PACKED
#undef QV_KIND_TEXTURE
#undef QV_KIND_CHANNELS
#undef QV_FLAG
    }

    void addPbsDefines(const PbsMaterialInfo& info, qvGraphics::ProgramSourcesHolder& sources)
    {
        for (const PbsDefineRow& row : DEFINE_TABLE)
        {
            // The condition comes before the value: value functions such as the sample variable's
            // rely on the map being present.
            if (!row.when(info))
                continue;
            const qvMemory::String value = row.value != nullptr ? row.value(info) : qvMemory::String();
            // The stages are bits, so both tests run and a PBS_DEFINE_BOTH row (3 = 1 | 2) lands
            // in both lists. NORMAL_MAP_TEXTURE needs two rows instead, being a bare flag for the
            // vertex stage and a sample variable for the pixel stage.
            if (row.stage & PBS_DEFINE_VERTEX)
                sources.addDefineMacroVertex(row.name, value);
            if (row.stage & PBS_DEFINE_PIXEL)
                sources.addDefineMacroPixel(row.name, value);
        }
    }

    bool countsAsCubeMap(const qvGraphics::Texture* texture, bool cubeByDefault)
    {
        // A missing map is not a cube map, even when the setting says so by default.
        if (texture == nullptr)
            return false;
        // Before loading, the texture's type is not relied on and the setting decides. Once
        // loaded, the type wins over the setting: a loaded 2D texture gives false even with
        // cubeByDefault true.
        return texture->isUnloaded() ? cubeByDefault : texture->getTexType() == qvGraphics::TEX_CUBEMAP;
    }
}
