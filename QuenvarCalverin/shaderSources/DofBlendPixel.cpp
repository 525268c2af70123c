/*
 * Picks a blend for each pixel from its world depth and mixes the sharp image with the two blurred
 * layers. The fade channels follow the order the down-sampling stage writes: red for the near
 * side, green for the far side, blue for the transition at the far plane.
 */
#include <QuenvarCalverin/shaderSources/ShaderPiece.h>
#include <QuenvarCalverin/shaderSources/SharedTexts.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // The full-resolution recombination of a depth of field: the sharp source inside the focal band, the
        // blurred layers before the near and beyond the far plane, and fades between them by the blurred fade
        // factors.
        constexpr char TEXT_START[] = R"(

qvConstantBufferDecl(Constants, 0)
{
    qvFloat4 projectionVars;
    qvFloat4 dofParameters;
};


qvTexture2dDecl(sourceTexture, 0);
qvTexture2dDecl(blurredTextureNear, 1);
qvTexture2dDecl(blurredTextureFar, 2);
qvTexture2dDecl(blurredTextureFadeInfo, 3);
qvTexture2dDecl(sourceDepth, 4);
qvSamplerDecl(sourceSampler, 0);


)";
        // The layers hold colour already weighted by coverage in alpha, so their plain sum
        // recombines them. The far branch takes that sum before dividing the far layer by its
        // alpha, since afterwards the weights would be lost: 0.2 at alpha 0.25 becomes 0.8.
        constexpr char TEXT_END[] = R"(    float worldDepth = DOF_WORLD_DEPTH(qvSample(sourceDepth, sourceSampler, uv).r);
    qvFloat4 nearLayer = qvSample(blurredTextureNear, sourceSampler, uv);
    qvFloat4 farLayer = qvSample(blurredTextureFar, sourceSampler, uv);
    qvFloat4 fade = qvSample(blurredTextureFadeInfo, sourceSampler, uv);
    qvFloat4 focus = qvFloat4(qvSample(sourceTexture, sourceSampler, uv).rgb, 1.0);
    qvFloat4 result;
    if (worldDepth <= DOF_NEAR)
    {
        result = fade.r * (nearLayer + farLayer) + (1.0 - fade.r) * nearLayer;
    }
    else if (worldDepth >= DOF_FAR)
    {
        qvFloat4 recombined = nearLayer + farLayer;
        // A far layer with no texel of its own around the pixel stays 0 instead of dividing by 0.
        farLayer = farLayer / max(farLayer.a, 0.00001);
        result = fade.b * recombined + (1.0 - fade.b) * farLayer;
    }
    else if (worldDepth > DOF_FOCUS - DOF_THICKNESS && worldDepth < DOF_FOCUS + DOF_THICKNESS)
    {
        result = focus;
    }
    else if (worldDepth < DOF_FOCUS)
    {
        result = qvLerp(focus, nearLayer + farLayer, fade.r);
    }
    else
    {
        result = qvLerp(focus, nearLayer + farLayer, fade.g);
    }

)";
        // TEXT_END starts with statements that read uv, so the entry text must come directly
        // before it.
        constexpr auto TEXT = joinTexts(TEXT_START, UV_PIXEL_ENTRY.text, TEXT_END, RESULT_PIXEL_EXIT);
    }

    extern const ShaderPiece DOF_BLEND_PIXEL = makePiece(TEXT.text);
}
