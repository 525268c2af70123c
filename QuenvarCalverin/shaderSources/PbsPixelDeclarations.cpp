/*
 * Declares what the physically based pixel stage reads, so that the lighting code can be written
 * once for HLSL and GLSL. The PIX_ names hide the difference: under HLSL they expand to members of
 * input, under GLSL they are the stage's own input variables. The material's defines then decide
 * which constants, textures and samplers exist. The lighting text uses these names directly, so
 * this piece has to come before it and be compiled with the same defines.
 */
#include <QuenvarCalverin/shaderSources/ShaderPiece.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // Inputs, the material buffer, textures and samplers of the physically based pixel stage. Each optional
        // member exists under the condition on which the material adds its slot. Slots are written as numbers,
        // the material's fixed binding slots: the HLSL declaration macros paste the slot into the register name,
        // where a define would not expand.
        constexpr char TEXT[] = R"(

#ifdef QV_HLSL
#define PIX_NORMAL input.normal
#define PIX_EYE_DIR input.eyeDir
#define PIX_WORLD_POSITION input.worldPosition
#define PIX_UVS input.uv
#define PIX_TANGENT input.tangent
#define PIX_BINORMAL input.binormal
#else
in vec3 PIX_NORMAL;
in vec3 PIX_EYE_DIR;
#ifdef SHADOW_TEXTURE
in vec4 PIX_WORLD_POSITION;
#endif
#ifdef USE_UV
in vec2 PIX_UVS;
#endif
#ifdef NORMAL_MAP_TEXTURE
in vec3 PIX_TANGENT;
in vec3 PIX_BINORMAL;
#endif
out vec4 OUT_COLOR;
#endif

qvConstantBufferDecl(Constants, 1)
{
    qvFloat4 lightDir;
    qvFloat4 lightCol;
#if !defined(ALBEDO_TEXTURE) || defined(MIX_ALBEDO_COLOR_TEXTURE)
    qvFloat4 albedoCol;
#endif
#if !defined(SPECULAR_TEXTURE) || defined(MIX_SPECULAR_COLOR_TEXTURE)
    qvFloat4 specularCol;
#endif
#if !defined(EMISSIVE_TEXTURE) || defined(MIX_EMISSIVE_COLOR_TEXTURE)
    qvFloat4 emissiveCol;
#endif
#ifdef ENV_TEXTURE
    qvInt4 envTexInfo;
#endif
#if !defined(ENV_TEXTURE) || !defined(IRRADIANCE_TEXTURE) || defined(MIX_ENVIRONMENT_COLOR_TEXTURE)
    qvFloat4 environmentCol;
#endif
#if !defined(METALNESS_TEXTURE) || defined(MIX_METALNESS_FACTOR_TEXTURE)
    qvFloat4 metalnessVal;
#endif
#if !defined(ROUGHNESS_GLOSSINESS_TEXTURE) || defined(MIX_ROUGHNESS_GLOSSINESS_FACTOR_TEXTURE)
    qvFloat4 roughnessVal;
#endif
#if !defined(ALPHA_TEXTURE) || defined(MIX_ALPHA_FACTOR_TEXTURE)
    qvFloat4 alphaVal;
#endif
#ifdef SHADOW_TEXTURE
    qvInt4 shadowMapSize;
    qvFloat4x4 shadowLightView;
    qvFloat4x4 shadowLightProjection;
#endif
};

#define ENV_TEX_WIDTH envTexInfo.x
#define ENV_TEX_HEIGHT envTexInfo.y
#define ENV_TEX_DEPTH envTexInfo.z
#define ENV_TEX_MIPS envTexInfo.w

qvSamplerDecl(defaultSampler, 0);
#ifdef TEXTURE_0
qvTexture2dDecl(texture0, 0);
#endif
#ifdef TEXTURE_1
qvTexture2dDecl(texture1, 1);
#endif
#ifdef TEXTURE_2
qvTexture2dDecl(texture2, 2);
#endif
#ifdef TEXTURE_3
qvTexture2dDecl(texture3, 3);
#endif
#ifdef TEXTURE_4
qvTexture2dDecl(texture4, 4);
#endif
#ifdef TEXTURE_5
qvTexture2dDecl(texture5, 5);
#endif
#ifdef TEXTURE_6
qvTexture2dDecl(texture6, 6);
#endif
#ifdef TEXTURE_7
qvTexture2dDecl(texture7, 7);
#endif

#ifdef SHADOW_TEXTURE
qvTexture2dShadowDecl(shadowTexture, 8);
qvSamplerComparisonDecl(shadowSampler, 8);
#endif

#ifdef ENV_TEXTURE
#ifdef ENV_CUBE_MAP
qvTextureCubeDecl(environmentMap, 9);
#else
qvTexture2dDecl(environmentMap, 9);
#endif
#endif

#ifdef IRRADIANCE_TEXTURE
#ifdef IRRADIANCE_CUBE_MAP
qvTextureCubeDecl(irradianceMap, 10);
#else
qvTexture2dDecl(irradianceMap, 10);
#endif
#endif

// Each sampler sits at the slot of the texture it samples (under GLSL a sampler belongs to a texture unit).
#if defined(ENV_TEXTURE)
qvSamplerDecl(envSampler, 9);
#elif defined(IRRADIANCE_TEXTURE)
qvSamplerDecl(envSampler, 10);
#endif
	)";
    }

    // Leaving out a buffer member moves up those after it, so whatever fills the buffer must
    // follow the same conditions in the same order. With ALBEDO_TEXTURE set and no mix define,
    // albedoCol is absent and specularCol is the third vector instead of the fourth.
    // environmentCol is dropped only when both maps are present and no mix is asked for. Under
    // GLSL a program with any TEXTURE_n also needs USE_UV, because PIX_UVS is not declared without
    // it.
    extern const ShaderPiece PBS_PIXEL_DECLARATIONS = makePiece(TEXT);
}
