/*
 * The stage darkens a pixel by how many sample points around its surface lie behind what the
 * buffers hold. For each kernel vector it steps from the pixel's view-space position, projects the
 * point back to the screen and compares its z with the surface found there. A sample counts only
 * when it lies deeper by more than DEPTH_BIAS and less than MAX_OCCLUSION_DISTANCE, so that
 * distant foreground does not darken it. MAX_KERNEL_SAMPLES and DEPTH_BIAS are not defined in this
 * text and must come from the program's defines; the former may not exceed 16, the length of
 * KERNEL.
 */
#include <QuenvarCalverin/shaderSources/ShaderPiece.h>
#include <QuenvarCalverin/shaderSources/SharedTexts.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // The unoccluded fraction of a fixed kernel of view-space samples in the hemisphere around the pixel's
        // surface, raised to the strength. Positions come from a G-buffer or from depth along the view ray;
        // without a normal buffer the normal is taken from the positions' screen-space derivatives.
        constexpr char TEXT_BODY[] = R"(

qvConstantBufferDecl(Constants, 0)
{
    qvFloat4 samplingVars;
    qvFloat4x4 PROJ_MAT;
#ifdef DEPTH_BUFFER
    qvFloat4 projectionVars;
#endif
};

#define SAMPLING_RADIUS samplingVars.x
#define MAX_OCCLUSION_DISTANCE samplingVars.y
#define STRENGTH samplingVars.z

#ifdef DEPTH_BUFFER
qvTexture2dDecl(depthBuffer, 0);
#define PROJ_A projectionVars.x
#define PROJ_B projectionVars.y
#define CAM_NEAR projectionVars.z
#define CAM_FAR projectionVars.w
#ifdef LINEAR_DEPTH
#define SSAO_LINEAR_DEPTH(d) (d)
#else
#define SSAO_LINEAR_DEPTH(d) (PROJ_B / ((d) - PROJ_A))
#endif
#define SSAO_VIEW_POSITION(ray, uv) ((ray) * (CAM_NEAR + SSAO_LINEAR_DEPTH(qvSample(depthBuffer, defaultSampler, uv).r) * CAM_FAR))
#else
qvTexture2dDecl(gBufferPos, 0);
#ifdef GBUFFER_NORMAL
qvTexture2dDecl(gBufferNormal, 1);
#endif
#endif
qvSamplerDecl(defaultSampler, 0);

#ifdef QV_HLSL
static const float3 KERNEL[16] = {
#else
const vec3 KERNEL[16] = vec3[16](
#endif
    qvFloat3(0.92564, 0.11612, 0.86813), qvFloat3(0.81392, 0.40855, 0.02675),
    qvFloat3(0.28794, -0.56523, -0.92131), qvFloat3(-0.75754, 0.45838, -0.05279),
    qvFloat3(0.47536, -0.82889, 0.45496), qvFloat3(-0.26338, 0.85357, -0.90751),
    qvFloat3(0.38205, 0.32105, -0.68946), qvFloat3(-0.90984, 0.58611, 0.16960),
    qvFloat3(-0.18035, 0.33897, -0.29953), qvFloat3(-0.40315, -0.67820, -0.56017),
    qvFloat3(0.36937, -0.81180, -0.48061), qvFloat3(0.67736, -0.91273, 0.87091),
    qvFloat3(0.91413, 0.39406, 0.90515), qvFloat3(-0.00458, 0.50195, 0.53110),
    qvFloat3(0.83173, -0.98079, -0.08618), qvFloat3(-0.85342, -0.98334, -0.20135)
#ifdef QV_HLSL
};
#else
);
#endif

#ifdef QV_HLSL
struct PixelInput
{
    float4 position : SV_POSITION;
    float2 uvs : PIX_TEXCOORD;
    float3 viewDirection : PIX_VIEW_DIRECTION;
};

float4 main(PixelInput input) : SV_TARGET
{
    qvFloat2 uv = input.uvs;
    qvFloat3 ray = input.viewDirection;
#else
in vec2 PIX_TEXCOORD;
in vec3 PIX_VIEW_DIRECTION;
out vec4 OUT_COLOR;

void main()
{
    qvFloat2 uv = PIX_TEXCOORD;
    qvFloat3 ray = PIX_VIEW_DIRECTION;
#endif
#ifdef DEPTH_BUFFER
    float depthHere = SSAO_LINEAR_DEPTH(qvSample(depthBuffer, defaultSampler, uv).r);
    // The cleared far plane: nothing was drawn there.
    if (depthHere >= 1.0)
        discard;
    qvFloat3 P = SSAO_VIEW_POSITION(ray, uv);
#else
    qvFloat3 P = qvSample(gBufferPos, defaultSampler, uv).xyz;
    if (P.z == 0.0)
        discard;
#endif

#ifdef GBUFFER_NORMAL
    qvFloat3 n = normalize(qvSample(gBufferNormal, defaultSampler, uv).xyz);
#else
    qvFloat3 dX = qvDdx(P);
    qvFloat3 dY = qvDdy(P);
    float limit = MAX_OCCLUSION_DISTANCE * MAX_OCCLUSION_DISTANCE;
    if (dot(dX, dX) > limit || dot(dY, dY) > limit)
        discard;
    qvFloat3 n = cross(normalize(dX), normalize(dY));
#endif

    float occlusion = 0.0;
    for (int i = 0; i < MAX_KERNEL_SAMPLES; ++i)
    {
        qvFloat3 k = normalize(KERNEL[i]);
        float h = dot(k, normalize(n));
        k = k * sign(h);
        k = qvLerp(k, n, qvSaturate(1.5 - exp(0.4 * h)));
        qvFloat3 S = P + k * SAMPLING_RADIUS;
        qvFloat4 s = qvMul(PROJ_MAT, qvFloat4(S, 1.0));
        s.xy = (s.xy / s.w) * 0.5 + 0.5;
#ifdef QV_HLSL
        s.y = 1.0 - s.y;
#endif
#ifdef DEPTH_BUFFER
        qvFloat3 Q = SSAO_VIEW_POSITION(ray, s.xy);
#else
        qvFloat3 Q = qvSample(gBufferPos, defaultSampler, s.xy).xyz;
#endif
        if (Q.z != 0.0)
        {
            float t = max(0.0, S.z - Q.z);
            if (t > DEPTH_BIAS && t < MAX_OCCLUSION_DISTANCE)
                occlusion += 1.0 / float(MAX_KERNEL_SAMPLES);
        }
    }
    // Kept above 0: a strength of 0 then gives 1 everywhere, where 0 to the power 0 would be undefined.
    float r = pow(max(1.0 - occlusion, 0.000001), STRENGTH);
#ifdef OCCLUSION_DRIVES_ALPHA
    qvFloat4 result = qvFloat4(r, r, r, r);
#else
    qvFloat4 result = qvFloat4(r, r, r, 1.0);
#endif

)";
        // TEXT_BODY leaves main open, with its colour in a variable named result:
        // RESULT_PIXEL_EXIT reads that name and supplies the closing brace. Renaming the variable
        // or closing main in the body would break the joined text.
        constexpr auto TEXT = joinTexts(TEXT_BODY, RESULT_PIXEL_EXIT);
    }

    // With 4 of 16 samples occluded and a strength of 2, the pixel gets (1 - 0.25) squared,
    // 0.5625. A kernel vector facing away from the normal is flipped, but h keeps its sign for the
    // blend: h of 1 gives a weight near 0.01 and leaves the vector almost alone, h of -1 gives
    // about 0.83 and pulls it close to the normal. Where the normal comes from derivatives, a
    // position jump longer than MAX_OCCLUSION_DISTANCE discards the pixel, as the two sides belong
    // to different surfaces.
    extern const ShaderPiece SSAO_PIXEL = makePiece(TEXT.text);
}
