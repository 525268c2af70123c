/*
 * Computes the final colour of a physically based surface from the material's textures, factors
 * and lights. The main function samples the enabled textures once, resolves each material value
 * from a texture, a factor or their product, and then builds the normal and the shadow factor.
 * Specular light comes from the environment map if there is one, else from the directional light;
 * diffuse light uses the irradiance map or a constant colour. The text relies on the inputs,
 * constants and samplers of the pixel declarations, and on qvShadowMap when a shadow texture is
 * used, so those must precede it.
 */
#include <QuenvarCalverin/shaderSources/ShaderPiece.h>
#include <QuenvarCalverin/shaderSources/SharedTexts.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // The lighting of the physically based pixel stage: one directional light with a GGX distribution and
        // Schlick-Smith visibility, or the environment map, importance-sampled or prefiltered, with a
        // Lambert diffuse over the irradiance.
        constexpr char TEXT_BODY[] = R"(

#define PBS_PI 3.14159

#if defined(ENV_TEXTURE) || defined(IRRADIANCE_TEXTURE)
// Equirectangular lookup of a spherical map.
qvFloat2 pbsSphericalUv(qvFloat3 direction)
{
    return qvFloat2(0.5 + qvAtan2(direction.z, direction.x) / (2.0 * PBS_PI), 0.5 - asin(direction.y) / PBS_PI);
}
#endif

#ifdef ENV_TEXTURE
qvFloat3 pbsEnvironmentSample(qvFloat3 direction, float level)
{
#if defined(ENV_CUBE_MAP) && defined(ENV_PREFILTERED)
    qvFloat3 color = qvSampleLevel(environmentMap, envSampler, direction, level).ENV_CHANNELS;
#elif defined(ENV_CUBE_MAP)
    qvFloat3 color = qvSampleBias(environmentMap, envSampler, direction, level).ENV_CHANNELS;
#else
    qvFloat3 color = qvSampleBias(environmentMap, envSampler, pbsSphericalUv(direction), level).ENV_CHANNELS;
#endif
#ifdef MIX_ENVIRONMENT_COLOR_TEXTURE
    color *= environmentCol.rgb;
#endif
    return color;
}

float pbsVisibility(float nDotV, float nDotL, float k)
{
    return (nDotV / (nDotV * (1.0 - k) + k)) * (nDotL / (nDotL * (1.0 - k) + k));
}

#ifdef ENV_PREFILTERED
// One roughness per mip, with a fitted split-sum environment BRDF.
qvFloat3 pbsEnvironmentSpecular(qvFloat3 n, qvFloat3 v, qvFloat3 cSpec, float roughness)
{
    qvFloat3 color = pbsEnvironmentSample(normalize(reflect(-v, n)), float(ENV_TEX_MIPS - 1) * roughness);
    float s = sqrt(roughness);
    float d = qvSaturate(dot(n, v));
    float delta = 0.991086418474895 + 0.412367709802119 * s * d * d - 0.363848256078895 * s * s - 0.758634385642633 * d * s * s;
    float bias = qvSaturate(0.0306613448029984 * s + 0.0238299731830387 / (0.0272458171384516 + s * s * s + d * d) - 0.0454747751719356);
    float scale = qvSaturate(delta - bias);
    return color * (cSpec * scale + bias);
}
#else
// 2^-32 times the 32 bits of i reversed.
float pbsRadicalInverse(uint i)
{
    uint bits = (i << 16u) | (i >> 16u);
    bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
    bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
    bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
    bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
    return float(bits) * 2.3283064365386963e-10;
}

// 1024 GGX-distributed half vectors around n, each sampled at the mip whose texels cover its solid angle.
qvFloat3 pbsEnvironmentSpecular(qvFloat3 n, qvFloat3 v, qvFloat3 cSpec, float roughness)
{
    float nDotV = clamp(dot(n, v), 0.001, 1.0);
#ifdef ENV_CUBE_MAP
    float resolution = float(ENV_TEX_HEIGHT);
#else
    float resolution = float(ENV_TEX_HEIGHT) * 0.5;
#endif
    float saTexel = 4.0 * PBS_PI / (6.0 * resolution * resolution);
    float r2 = roughness * roughness;
    float r4 = r2 * r2;
    qvFloat3 up = abs(n.y) < 0.999 ? qvFloat3(0.0, 1.0, 0.0) : qvFloat3(1.0, 0.0, 0.0);
    qvFloat3 tangentX = normalize(cross(up, n));
    qvFloat3 tangentY = normalize(cross(n, tangentX));
    qvFloat3 sum = qvFloat3(0.0, 0.0, 0.0);
    for (uint i = 0u; i < 1024u; ++i)
    {
        qvFloat2 xi = qvFloat2(float(i) / 1024.0, pbsRadicalInverse(i));
        float phi = 2.0 * PBS_PI * xi.y;
        float cosTheta = sqrt((1.0 - xi.x) / (1.0 + (r4 - 1.0) * xi.x));
        float sinTheta = sqrt(1.0 - cosTheta * cosTheta);
        qvFloat3 h = normalize(tangentX * (sinTheta * cos(phi)) + tangentY * (sinTheta * sin(phi)) + n * cosTheta);
        qvFloat3 l = normalize(reflect(-v, h));
        float nDotL = dot(n, l);
        if (nDotL > 0.0)
        {
            float nDotH = qvSaturate(dot(n, h));
            float vDotH = qvSaturate(dot(v, h));
            float dDenominator = nDotH * nDotH * (r4 - 1.0) + 1.0;
            float distribution = r4 / (PBS_PI * dDenominator * dDenominator);
            float pdf = distribution / 4.0 + 0.0001;
            float saSample = 1.0 / (1024.0 * pdf + 0.0001);
            float level = roughness == 0.0 ? 0.0 : 0.5 * log2(saSample / saTexel);
            float fc = pow(1.0 - vDotH, 5.0);
            qvFloat3 fresnel = (1.0 - fc) * cSpec + fc;
            sum += pbsEnvironmentSample(l, level) * fresnel * pbsVisibility(nDotV, nDotL, r2) * vDotH / (nDotH * nDotV);
        }
    }
    return sum / 1024.0;
}
#endif
#endif

#ifdef QV_HLSL
float4 main(PixelInput input) : SV_TARGET
#else
void main()
#endif
{
#ifdef TEXTURE_0
    qvFloat4 texture0Data = qvSample(texture0, defaultSampler, PIX_UVS);
#endif
#ifdef TEXTURE_1
    qvFloat4 texture1Data = qvSample(texture1, defaultSampler, PIX_UVS);
#endif
#ifdef TEXTURE_2
    qvFloat4 texture2Data = qvSample(texture2, defaultSampler, PIX_UVS);
#endif
#ifdef TEXTURE_3
    qvFloat4 texture3Data = qvSample(texture3, defaultSampler, PIX_UVS);
#endif
#ifdef TEXTURE_4
    qvFloat4 texture4Data = qvSample(texture4, defaultSampler, PIX_UVS);
#endif
#ifdef TEXTURE_5
    qvFloat4 texture5Data = qvSample(texture5, defaultSampler, PIX_UVS);
#endif
#ifdef TEXTURE_6
    qvFloat4 texture6Data = qvSample(texture6, defaultSampler, PIX_UVS);
#endif
#ifdef TEXTURE_7
    qvFloat4 texture7Data = qvSample(texture7, defaultSampler, PIX_UVS);
#endif

#ifdef ALBEDO_TEXTURE
    qvFloat3 albedo = ALBEDO_TEXTURE.ALBEDO_CHANNELS;
#ifdef MIX_ALBEDO_COLOR_TEXTURE
    albedo *= albedoCol.rgb;
#endif
#else
    qvFloat3 albedo = albedoCol.rgb;
#endif

#ifdef METALNESS_TEXTURE
    float metalness = METALNESS_TEXTURE.METALNESS_CHANNEL;
#ifdef MIX_METALNESS_FACTOR_TEXTURE
    metalness *= metalnessVal.x;
#endif
#else
    float metalness = metalnessVal.x;
#endif

#ifdef ROUGHNESS_GLOSSINESS_TEXTURE
    float roughness = ROUGHNESS_GLOSSINESS_TEXTURE.ROUGHNESS_GLOSSINESS_CHANNEL;
#ifdef MIX_ROUGHNESS_GLOSSINESS_FACTOR_TEXTURE
    roughness *= roughnessVal.x;
#endif
#else
    float roughness = roughnessVal.x;
#endif

#ifdef ALPHA_TEXTURE
    float alpha = ALPHA_TEXTURE.ALPHA_CHANNEL;
#ifdef MIX_ALPHA_FACTOR_TEXTURE
    alpha *= alphaVal.x;
#endif
#else
    float alpha = alphaVal.x;
#endif

#ifdef SPECULAR_TEXTURE
    qvFloat3 cSpec = SPECULAR_TEXTURE.SPECULAR_CHANNELS;
#ifdef MIX_SPECULAR_COLOR_TEXTURE
    cSpec *= specularCol.rgb;
#endif
#else
    qvFloat3 cSpec = specularCol.rgb;
#endif

#ifdef EMISSIVE_TEXTURE
    qvFloat3 emissive = EMISSIVE_TEXTURE.EMISSIVE_CHANNELS;
#ifdef MIX_EMISSIVE_COLOR_TEXTURE
    emissive *= emissiveCol.rgb;
#endif
#else
    qvFloat3 emissive = emissiveCol.rgb;
#endif

#ifdef OCCLUSION_TEXTURE
    float occlusion = OCCLUSION_TEXTURE.OCCLUSION_CHANNEL;
#else
    float occlusion = 1.0;
#endif

#ifdef NORMAL_MAP_TEXTURE
    qvFloat3 mapped = NORMAL_MAP_TEXTURE.NORMAL_MAP_CHANNELS * 2.0 - 1.0;
    qvFloat3 n = normalize(mapped.x * PIX_TANGENT + mapped.y * PIX_BINORMAL + mapped.z * PIX_NORMAL);
#else
    qvFloat3 n = normalize(PIX_NORMAL);
#endif

    float shadowFactor = 1.0;
#ifdef SHADOW_TEXTURE
    shadowFactor = qvShadowMap(shadowTexture, shadowSampler, PIX_WORLD_POSITION, qvMul(shadowLightProjection, shadowLightView),
                               shadowMapSize.xy);
#endif

    cSpec *= metalness;
    qvFloat3 v = normalize(PIX_EYE_DIR);
    qvFloat3 l = normalize(-lightDir.xyz);
#ifdef ENV_TEXTURE
    qvFloat3 h = normalize(n + v);
#else
    qvFloat3 h = normalize(l + v);
#endif
    qvFloat3 fresnel = cSpec + (1.0 - cSpec) * pow(1.0 - qvSaturate(dot(v, h)), 5.0);

#ifdef SPECULAR_GLOSSINESS
    albedo *= 1.0 - max(cSpec.r, max(cSpec.g, cSpec.b));
    roughness = 1.0 - roughness;
#endif

    float nDotL = qvSaturate(dot(n, l));
#ifdef ENV_TEXTURE
    qvFloat3 specular = pbsEnvironmentSpecular(n, v, cSpec, roughness);
#else
    float nDotV = qvSaturate(dot(n, v));
    float nDotH = qvSaturate(dot(n, h));
    float a4 = roughness * roughness * roughness * roughness;
    float dDenominator = nDotH * nDotH * (a4 - 1.0) + 1.0;
    float distribution = a4 / (PBS_PI * dDenominator * dDenominator);
    float k = (roughness + 1.0) * (roughness + 1.0) / 8.0;
    float visibility = (nDotV / (nDotV * (1.0 - k) + k)) * (nDotL / (nDotL * (1.0 - k) + k));
    qvFloat3 specular = fresnel * distribution * visibility * lightCol.rgb;
#endif

#ifdef IRRADIANCE_TEXTURE
#ifdef IRRADIANCE_CUBE_MAP
    qvFloat3 irradiance = qvSample(irradianceMap, envSampler, n).IRRADIANCE_CHANNELS;
#else
    qvFloat3 irradiance = qvSample(irradianceMap, envSampler, pbsSphericalUv(n)).IRRADIANCE_CHANNELS;
#endif
#ifdef MIX_ENVIRONMENT_COLOR_TEXTURE
    irradiance *= environmentCol.rgb;
#endif
#else
    qvFloat3 irradiance = environmentCol.rgb;
#endif

    // Lambert without the division by pi: an irradiance map already holds irradiance over pi.
#ifdef ENV_TEXTURE
    qvFloat3 diffuse = albedo * irradiance;
#else
    qvFloat3 diffuse = albedo * irradiance + albedo * lightCol.rgb * nDotL;
#endif

    // The shadow darkens the specular term only, the occlusion the diffuse term only.
    qvFloat4 result = qvFloat4(emissive + occlusion * (1.0 - fresnel) * diffuse + specular * shadowFactor, alpha);
)";
        // TEXT_BODY stops inside main, with the colour in a local named result, so
        // RESULT_PIXEL_EXIT has to write that variable out and close the function; renaming it
        // breaks the join. Defines such as ALBEDO_TEXTURE are used as values as well as switches:
        // they must expand to a sampled variable such as texture0Data, and the matching channel
        // define to a swizzle on it. With SPECULAR_GLOSSINESS the roughness input holds
        // glossiness, so 0.75 becomes roughness 0.25. That inversion must stay ahead of both
        // specular paths, and the albedo scaling, which uses cSpec after its multiplication by
        // metalness, ahead of the diffuse term.
        constexpr auto TEXT = joinTexts(TEXT_BODY, RESULT_PIXEL_EXIT);
    }

    // A prefiltered map is read at mip (ENV_TEX_MIPS - 1) * roughness, so 9 mips and roughness 0.5
    // give level 4; the map must have been filled with the same linear spacing. The sampled path
    // divides by nDotV, which is why it clamps that to at least 0.001. Its sum is divided by 1024
    // whether or not a reflection fell below the surface, so rejected samples count as black. The
    // visibility constant differs by light: at roughness 0.5 the directional light uses 1.5 * 1.5
    // / 8 = 0.28125, the sampled environment 0.25.
    extern const ShaderPiece PBS_PIXEL_FUNCTIONS = makePiece(TEXT.text);
}
