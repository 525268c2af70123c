/*
 * Builds the vertex and pixel texts that prefilter an environment map, one roughness per draw, and
 * publishes them as two shader pieces. The vertex stage reads a corner direction, the roughness
 * and the source size from the constant buffer, and hands them on as interpolated values. The
 * pixel stage treats its normalised direction as both normal and view vector, then averages the
 * source over reflections around it. CUBE_ENV changes the texture type, the lookup and the
 * resolution formula, so both stages have to be compiled with the same setting.
 */
#include <QuenvarCalverin/shaderSources/ShaderPiece.h>
#include <QuenvarCalverin/shaderSources/SharedTexts.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // The post-process square's k-th vertex takes the k-th frustum corner of the face camera, so that the
        // pixel stage receives the direction it looks along. CUBE_ENV: the source is a cube map whose side is
        // TEX_WIDTH; else an equirectangular map whose height spans two faces.
        constexpr char VERTEX_START[] = R"(

qvConstantBufferDecl(Constants, 0)
{
    qvFloat4 camDir[4];
    qvInt4 textureInfo;
    qvFloat4 sampleInfo;
};

#define CAM_DIRS camDir
#define TEX_WIDTH textureInfo.x
#define TEX_HEIGHT textureInfo.y
#define TEX_DEPTH textureInfo.z
#define TEX_MIPS textureInfo.w
#define MIP_ROUGHNESS sampleInfo.x

#ifdef QV_HLSL
)";
        // The resolution passed on is the side of one cube face in texels, since the pixel stage
        // sizes a texel as a sixth of the sphere divided by that side squared. An equirectangular
        // source 1024 texels high gives 512, because its height covers 180 degrees and a face
        // covers 90. Roughness and resolution are equal at all corners, so interpolation leaves
        // them unchanged. The output names and types must match the inputs that PIXEL declares.
        constexpr char VERTEX_END[] = R"(struct VertexInput
{
    float4 position : POSITION;
    uint vertexId : SV_VertexID;
};

struct VertexOutput
{
    float4 position : SV_POSITION;
    float3 camDir : CAM_DIR;
    float roughness : ROUGHNESS;
    float resolution : RESOLUTION;
};

VertexOutput main(VertexInput input)
{
    VertexOutput output;
    output.position = input.position;
    output.camDir = QV_CORNER_BY_VERTEX_INDEX(CAM_DIRS, input.vertexId).xyz;
    output.roughness = MIP_ROUGHNESS;
#ifdef CUBE_ENV
    output.resolution = float(TEX_WIDTH);
#else
    output.resolution = float(TEX_HEIGHT) * 0.5;
#endif
    return output;
}
#else
in vec4 POSITION;
out vec3 PIX_CAM_DIR;
out float PIX_ROUGHNESS;
out float PIX_RESOLUTION;

void main()
{
    gl_Position = POSITION;
    PIX_CAM_DIR = CAM_DIRS[gl_VertexID].xyz;
    PIX_ROUGHNESS = MIP_ROUGHNESS;
#ifdef CUBE_ENV
    PIX_RESOLUTION = float(TEX_WIDTH);
#else
    PIX_RESOLUTION = float(TEX_HEIGHT) * 0.5;
#endif
}
#endif
	)";
        // The order matters: VERTEX_START ends inside an open QV_HLSL conditional and VERTEX_END
        // holds its #else, so the shared corner text between them reaches the HLSL branch alone.
        // The GLSL branch indexes the directions with gl_VertexID directly.
        constexpr auto VERTEX = joinTexts(VERTEX_START, CORNER_BY_VERTEX_INDEX, VERTEX_END);

        // GGX prefiltering by importance sampling over a Hammersley sequence; each sample reads the source
        // mip whose texels cover about the solid angle the sample stands for.
        constexpr char PIXEL[] = R"(

#ifdef CUBE_ENV
qvTextureCubeDecl(envMap, 0);
#else
qvTexture2dDecl(envMap, 0);
#endif
qvSamplerDecl(envSampler, 0);

#define FILTER_PI 3.14159
#define FILTER_SAMPLES 1024u

#ifdef QV_HLSL
struct VertexOutput
{
    float4 position : SV_POSITION;
    float3 camDir : CAM_DIR;
    float roughness : ROUGHNESS;
    float resolution : RESOLUTION;
};
#define PIX_CAM_DIR input.camDir
#define PIX_ROUGHNESS input.roughness
#define PIX_RESOLUTION input.resolution
#else
in vec3 PIX_CAM_DIR;
in float PIX_ROUGHNESS;
in float PIX_RESOLUTION;
out vec4 OUT_COLOR;
#endif

float radicalInverse(uint bits)
{
    bits = (bits << 16u) | (bits >> 16u);
    bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
    bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
    bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
    bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
    return float(bits) * 2.3283064365386963e-10;
}

qvFloat3 sampleEnvironment(qvFloat3 l, float mip)
{
#ifdef CUBE_ENV
    return qvSampleLevel(envMap, envSampler, l, mip).rgb;
#else
    qvFloat2 uv = qvFloat2(0.5 + qvAtan2(l.z, l.x) / (2.0 * 3.1415926535), 0.5 - asin(l.y) / 3.1415926535);
    return qvSampleLevel(envMap, envSampler, uv, mip).rgb;
#endif
}

#ifdef QV_HLSL
float4 main(VertexOutput input) : SV_TARGET
#else
void main()
#endif
{
    qvFloat3 n = normalize(PIX_CAM_DIR);
    qvFloat3 v = n;
    float r = PIX_ROUGHNESS;
    float r2 = r * r;
    float r4 = r2 * r2;
    float saTexel = 4.0 * FILTER_PI / (6.0 * PIX_RESOLUTION * PIX_RESOLUTION);
    qvFloat3 up = abs(n.y) < 0.999 ? qvFloat3(0.0, 1.0, 0.0) : qvFloat3(1.0, 0.0, 0.0);
    qvFloat3 tX = normalize(cross(up, n));
    qvFloat3 tY = normalize(cross(n, tX));
    qvFloat3 colour = qvFloat3(0.0, 0.0, 0.0);
    float weight = 0.0;
    for (uint i = 0u; i < FILTER_SAMPLES; ++i)
    {
        qvFloat2 xi = qvFloat2(float(i) / float(FILTER_SAMPLES), radicalInverse(i));
        float phi = 2.0 * FILTER_PI * xi.y;
        float cosTheta = sqrt((1.0 - xi.x) / (1.0 + (r2 * r2 - 1.0) * xi.x));
        float sinTheta = sqrt(1.0 - cosTheta * cosTheta);
        qvFloat3 h = normalize(tX * (sinTheta * cos(phi)) + tY * (sinTheta * sin(phi)) + n * cosTheta);
        qvFloat3 l = normalize(2.0 * dot(v, h) * h - v);
        float nDotL = qvSaturate(dot(n, l));
        if (nDotL > 0.0)
        {
            float nDotH = qvSaturate(dot(n, h));
            float denominator = nDotH * nDotH * (r4 - 1.0) + 1.0;
            float d = r4 / (FILTER_PI * denominator * denominator);
            float pdf = d / 4.0 + 0.0001;
            float saSample = 1.0 / (float(FILTER_SAMPLES) * pdf + 0.0001);
            float mip = r == 0.0 ? 0.0 : 0.5 * log2(saSample / saTexel);
            colour += sampleEnvironment(l, mip) * nDotL;
            weight += nDotL;
        }
    }
    if (weight != 0.0)
    {
        colour /= weight;
    }
#ifdef QV_HLSL
    return float4(colour, 1.0);
#else
    OUT_COLOR = vec4(colour, 1.0);
#endif
}
	)";
    }

    // A const at namespace scope has internal linkage by default, so extern is what lets other
    // translation units link to the piece.
    extern const ShaderPiece ENV_FILTER_VERTEX = makePiece(VERTEX.text);
    // With v equal to n, nDotH and vDotH cancel, which leaves the density as d / 4. For roughness
    // 1 and resolution 512, d is about 0.318 and pdf 0.0797, so a sample covers about 0.01226
    // steradians against 0.00000799 for a texel, and mip is 0.5 * log2(1534), about 5.3. At
    // roughness 0 the half vectors coincide with n and d tends to 0 / 0, hence the fixed mip 0.
    // Samples below the horizon add neither colour nor weight, and the division by the weight sum
    // keeps a constant environment unchanged.
    extern const ShaderPiece ENV_FILTER_PIXEL = makePiece(PIXEL);
}
