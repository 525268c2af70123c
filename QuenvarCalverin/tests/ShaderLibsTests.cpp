/*
 * Checks shader source pieces as plain text, without compiling them. A table pairs getters with a
 * fragment that their text must contain, and one test walks it for the layout that lets pieces be
 * joined end to end. The other tests look at the macros of the shadow piece and at the place where
 * the full pixel text embeds it.
 */
#include <QuenvarCalverin/GeometryLib.h>
#include <QuenvarCalverin/MathsLib.h>
#include <QuenvarCalverin/PbsSources.h>
#include <QuenvarCalverin/PostProcessingLib.h>
#include <QuenvarCalverin/ShadowMappingLib.h>

#include <gtest/gtest.h>

#include <string>

namespace qvCalverinTests
{
    namespace
    {
        struct Piece
        {
            const char* name;
            qvMemory::StringView (*get)();
            // The shader-side name the piece must define.
            const char* defines;
        };

        // The fragments are matched as substrings, so one may stop partway through a parameter
        // list, as the entry for qvShadowMap does.
        const Piece PIECES[] = {
            {"qvGetSphereIntersection", &qvCalverin::GeometryLib::qvGetSphereIntersection,
             "float qvGetSphereIntersection(qvFloat3 o, qvFloat3 d, float radius)"},
            {"qvSphericalToDirection", &qvCalverin::GeometryLib::qvSphericalToDirection,
             "qvFloat3 qvSphericalToDirection(float theta, float phi)"},
            {"qvDirectionToUv", &qvCalverin::GeometryLib::qvDirectionToUv,
             "qvFloat2 qvDirectionToUv(qvFloat3 direction)"},
            {"qvUvToDirection", &qvCalverin::GeometryLib::qvUvToDirection, "qvFloat3 qvUvToDirection(qvFloat2 uv)"},
            {"qvSafeAcos", &qvCalverin::MathsLib::qvSafeAcos, "float qvSafeAcos(float x)"},
            {"qvIsNan", &qvCalverin::MathsLib::qvIsNan, "bool qvIsNan(float x)"},
            {"qvComputeLinearDepth", &qvCalverin::MathsLib::qvComputeLinearDepth,
             "float qvComputeLinearDepth(float nonLinearDepth, float projectionA, float projectionB)"},
            {"qvMathsConstants", &qvCalverin::MathsLib::qvMathsConstants, "#define QV_PI 3.1415926535"},
            {"qvPostProcessDefaultVertex", &qvCalverin::PostProcessingLib::qvPostProcessDefaultVertex,
             "QV_POST_PROCESS_DEFAULT_VERTEX_PROGRAM"},
            {"qvShadowMap", &qvCalverin::ShadowMappingLib::qvShadowMap,
             "float qvShadowMap(qvTexture2dShadow lightDepthMap, qvSamplerComparison s"},
        };
    }

    TEST(ShaderLibs, EveryPieceIsOneConstantTextThatJoinsDirectly)
    {
        for (const Piece& piece : PIECES)
        {
            const qvMemory::StringView first = piece.get();
            const qvMemory::StringView second = piece.get();
            // Addresses are compared here, not characters: a getter that built its text anew on
            // each call would fail even with equal contents.
            EXPECT_EQ(first.getData(), second.getData()) << piece.name;
            EXPECT_EQ(first.getSize(), second.getSize()) << piece.name;
            const std::string text(first.getData(), first.getSize());
            ASSERT_GE(text.size(), 4u) << piece.name;
            EXPECT_EQ(text.substr(0, 2), "\n\n") << piece.name;
            // A text such as "\n\nx\n  " has six characters and its last break at index 3; 3 is
            // below 5, and only blanks follow from index 4.
            const size_t lastBreak = text.find_last_of('\n');
            EXPECT_LT(lastBreak, text.size() - 1) << piece.name << ": indentation after the last line break";
            EXPECT_EQ(text.find_first_not_of(" \t", lastBreak + 1), std::string::npos) << piece.name;
            EXPECT_NE(text.find(piece.defines), std::string::npos) << piece.name;
            // The view's size leaves out the terminator, so this reads the character just past it.
            EXPECT_EQ(first.getData()[first.getSize()], '\0') << piece.name;
        }
    }

    TEST(ShaderLibs, ShadowMapMacrosGiveWayToTheIncludingProgram)
    {
        const std::string text(qvCalverin::ShadowMappingLib::qvShadowMap().getData(),
                               qvCalverin::ShadowMappingLib::qvShadowMap().getSize());
        // The default sits behind #ifndef, so a value defined earlier in the program wins over
        // 0.0001.
        EXPECT_NE(text.find("#ifndef QV_SHADOW_MAP_METHOD_BIAS\n#define QV_SHADOW_MAP_METHOD_BIAS 0.0001"),
                  std::string::npos);
        EXPECT_NE(text.find("#ifndef QV_SHADOW_MAP_METHOD_OOB_VALUE"), std::string::npos);
    }

    TEST(PbsSources, ThePixelTextHoldsTheShadowFunctionOnlyUnderItsDefine)
    {
        const qvMemory::StringView pixel = qvCalverin::PbsSources::pixel();
        EXPECT_EQ(pixel.getData(), qvCalverin::PbsSources::pixel().getData());
        const std::string text(pixel.getData(), pixel.getSize());
        const std::string shadow(qvCalverin::ShadowMappingLib::qvShadowMap().getData(),
                                 qvCalverin::ShadowMappingLib::qvShadowMap().getSize());
        // The piece brings its own leading line breaks, so it can follow the #ifdef name directly,
        // but it ends in indentation, so #endif needs a break put before it.
        const size_t region = text.find("#ifdef SHADOW_TEXTURE" + shadow + "\n#endif");
        ASSERT_NE(region, std::string::npos);
        EXPECT_LT(text.find("qvConstantBufferDecl(Constants, 1)"), region);
        EXPECT_GT(text.find("void main()"), region);
    }
}
