// The shader source pieces evaluated by OpenGL under Wine: a program of this test calls them for a table of
// cases, one case per texel of a float target, and the texels are read back.

#include <QuenvarCalverin/GeometryLib.h>
#include <QuenvarCalverin/MathsLib.h>
#include <QuenvarCalverin/ShadowMappingLib.h>
#include <QuenvarGraphics/gles/GlFunctions.h>
#include <QuenvarGraphics/gles/GlesProgram.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>
#include <QuenvarMemory/String.h>

#include <QuenvarGraphics/gles/wgl/tests/GlesRendererFixture.h>

#include <cmath>
#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::gles;

namespace
{
    // One case per texel; each writes up to four values.
    const char* const CASES = R"(
out vec4 OUT_COLOR;
qvTexture2dShadowDecl(unusedDepth, 0);
qvSamplerComparisonDecl(unusedComparison, 0);

void main()
{
    int i = int(gl_FragCoord.x);
    vec4 r = vec4(-7.0, -7.0, -7.0, -7.0);
    if (i == 0) r.x = qvGetSphereIntersection(vec3(0.5, 0.0, 0.0), vec3(1.0, 0.0, 0.0), 2.0);
    if (i == 1) r.x = qvGetSphereIntersection(vec3(3.0, 0.0, 0.0), vec3(1.0, 0.0, 0.0), 1.0);
    if (i == 2) r.x = qvGetSphereIntersection(vec3(-3.0, 1.0, 0.0), vec3(1.0, 0.0, 0.0), 1.0);
    if (i == 3) r.x = qvGetSphereIntersection(vec3(-3.0, 0.0, 0.0), vec3(1.0, 0.0, 0.0), 1.0);
    if (i == 4) r.x = qvSafeAcos(1.0000001);
    if (i == 5) r.x = qvSafeAcos(-1.5);
    if (i == 6) r = vec4(qvIsNan(uintBitsToFloat(0x7f800000u)) ? 1.0 : 0.0, qvIsNan(uintBitsToFloat(0xff800000u)) ? 1.0 : 0.0,
                         qvIsNan(uintBitsToFloat(0x7fc00000u)) ? 1.0 : 0.0, qvIsNan(uintBitsToFloat(0xffffffffu)) ? 1.0 : 0.0);
    if (i == 7) r.xyz = qvUvToDirection(qvDirectionToUv(vec3(0.3, 0.4, -0.5)));
    if (i == 8) r.xyz = qvUvToDirection(qvDirectionToUv(vec3(-2.0, -0.5, 1.0)));
    if (i == 9) r.xyz = qvUvToDirection(vec2(0.5, 0.5));
    if (i == 10) r.xyz = qvUvToDirection(vec2(0.3, 0.0));
    if (i == 11) r.xy = qvDirectionToUv(vec3(0.0, 0.0, 4.0));
    // Outside the light's view: no texture is bound, so a sample would read 0.
    if (i == 12) r.x = qvShadowMap(unusedDepth, unusedComparison, vec4(5.0, 0.0, 0.0, 1.0),
                                   mat4(1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0), ivec2(4, 4));
    if (i == 13) r.x = qvShadowMap(unusedDepth, unusedComparison, vec4(0.0, 0.0, -3.0, 1.0),
                                   mat4(1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0), ivec2(4, 4));
    OUT_COLOR = r;
}
)";

    // Builds one triangle from the vertex index alone, with no vertex buffer: the corners (-1,
    // -1), (3, -1) and (-1, 3) reach past the clip square, so it covers the whole viewport.
    const char* const FULL_SCREEN = R"(
void main()
{
    gl_Position = vec4(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0, 0.0, 1.0);
}
)";

    // Also the width of the target and of the viewport. It must stay one above the highest index
    // tested in CASES: a case added without raising it gets no texel, and a texel without a case
    // keeps -7 in all four channels.
    constexpr int CASE_COUNT = 14;

    // Both tests run the same CASES through evaluate and differ in the pixel defines. Each gives
    // its program a name of its own, because programs are fetched from the manager by name.
    class GlesShaderLibsTest : public qvGlesWineTests::GlesRendererTest
    {
    protected:
        // The cases evaluated by a program built with the pieces and the given pixel defines.
        std::vector<float> evaluate(const char* name, const std::vector<std::string>& defines)
        {
            // CASES comes last because GLSL needs a function declared before it is called. The
            // first piece is wrapped in a String so that each + joins text.
            qvMemory::String pixel =
                qvMemory::String(qvCalverin::MathsLib::qvSafeAcos()) + qvCalverin::MathsLib::qvIsNan() +
                qvCalverin::GeometryLib::qvGetSphereIntersection() + qvCalverin::GeometryLib::qvDirectionToUv() +
                qvCalverin::GeometryLib::qvUvToDirection() + qvCalverin::ShadowMappingLib::qvShadowMap() + CASES;
            ProgramSourcesHolder sources;
            sources.setVertexMemory(FULL_SCREEN);
            sources.setPixelMemory(pixel);
            // The macros get an empty value, so the shader can only test whether they are defined.
            // They go to the pixel stage; the vertex source has nothing that depends on them.
            for (const std::string& define : defines)
                sources.addDefineMacroPixel(define.c_str(), "");
            auto* program = dynamic_cast<GlesProgram*>(ProgramManager::getInstanceRef().createOrRetrieve(name));
            // EXPECT with an early return stands in for ASSERT, which cannot be used in a function
            // that returns a value. The empty vector then fails the caller's size check before
            // anything is indexed.
            EXPECT_NE(program, nullptr);
            if (program == nullptr)
                return {};
            program->setFromMemory(sources);
            program->setActivateCrossCompilerDefines(true);
            EXPECT_TRUE(program->load()) << program->getLastCompilationResult().getErrorMessage().getData();
            if (program->isUnloaded())
                return {};

            const GlFunctions& g = gl();
            GLuint texture = 0, framebuffer = 0;
            g.glGenTextures(1, &texture);
            g.glBindTexture(GL_TEXTURE_2D, texture);
            // A float format keeps results outside 0 to 1, such as -7, -1 and 3.14159, where a
            // normalised one would clamp them.
            g.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, CASE_COUNT, 1, 0, GL_RGBA, GL_FLOAT, nullptr);
            // The default minifying filter expects mipmaps, and this texture has level 0 only.
            g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            g.glGenFramebuffers(1, &framebuffer);
            g.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            g.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
            const GLenum target = GL_COLOR_ATTACHMENT0;
            g.glDrawBuffers(1, &target);
            // State left by earlier drawing could drop the triangle or alter its output. With
            // blending off the shader's values are stored as written, and with culling off the
            // winding does not matter.
            g.glDisable(GL_DEPTH_TEST);
            g.glDisable(GL_CULL_FACE);
            g.glDisable(GL_BLEND);
            // One pixel per case: gl_FragCoord.x is at pixel centres, so pixel 3 has 3.5, which
            // int() cuts to case 3.
            g.glViewport(0, 0, CASE_COUNT, 1);
            g.glUseProgram(program->getGlName());
            g.glDrawArraysInstanced(GL_TRIANGLES, 0, 3, 1);
            // Case i starts at element i * 4. The fill of -99 differs from the shader's -7, so a
            // read-back that wrote nothing can be told from a texel that no case matched.
            std::vector<float> values(CASE_COUNT * 4, -99.0f);
            g.glBindTexture(GL_TEXTURE_2D, texture);
            // The driver finishes the pending draw before it returns the texels, so no explicit
            // wait is needed.
            g.glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, values.data());
            g.glBindFramebuffer(GL_FRAMEBUFFER, 0);
            g.glDeleteFramebuffers(1, &framebuffer);
            g.glDeleteTextures(1, &texture);
            return values;
        }

        // Compares with the normalised direction, as a texture coordinate keeps no length: (0.3,
        // 0.4, -0.5) has length 0.7071 and is expected back as (0.424, 0.566, -0.707). The
        // expected vector must not be zero, since it is divided by its length.
        static void expectDirection(const std::vector<float>& values, int index, float x, float y, float z)
        {
            const float length = std::sqrt(x * x + y * y + z * z);
            EXPECT_NEAR(values[index * 4 + 0], x / length, 5e-4f) << "case " << index;
            EXPECT_NEAR(values[index * 4 + 1], y / length, 5e-4f) << "case " << index;
            EXPECT_NEAR(values[index * 4 + 2], z / length, 5e-4f) << "case " << index;
        }
    };
}

TEST_F(GlesShaderLibsTest, ThePiecesComputeTheirFunctions)
{
    ASSERT_TRUE(started);
    const std::vector<float> values = evaluate("libsCases", {});
    ASSERT_EQ(values.size(), CASE_COUNT * 4u);
    // The origin is 0.5 from the centre of a sphere of radius 2, so the ray leaves it after 2 -
    // 0.5 = 1.5.
    EXPECT_NEAR(values[0 * 4], 1.5f, 1e-5f) << "from inside: the exit distance";
    // A miss is reported as exactly -1, hence the exact comparison.
    EXPECT_EQ(values[1 * 4], -1.0f) << "outside, pointing away";
    // The ray passes at height 1 over a sphere of radius 1. With b = -3 and c = 10 - 1 = 9, b * b
    // - c is 0, so both roots are 3.
    EXPECT_NEAR(values[2 * 4], 3.0f, 1e-5f) << "grazing: -b";
    // The ray crosses the sphere at distances 2 and 4, and the smaller one is expected.
    EXPECT_NEAR(values[3 * 4], 2.0f, 1e-5f) << "from outside towards it: the nearest entry";
    // acos is undefined beyond 1 in magnitude, and rounding can push a cosine just past it. The
    // inputs 1.0000001 and -1.5 have to give the results for 1 and -1: 0 and pi.
    EXPECT_NEAR(values[4 * 4], 0.0f, 1e-6f);
    EXPECT_NEAR(values[5 * 4], 3.14159265f, 1e-5f);
    // Infinities and NaNs share an exponent of all ones and differ in the mantissa, which is zero
    // for an infinity. A test on the exponent alone would fail the first two checks.
    EXPECT_EQ(values[6 * 4 + 0], 0.0f) << "+infinity";
    EXPECT_EQ(values[6 * 4 + 1], 0.0f) << "-infinity";
    EXPECT_EQ(values[6 * 4 + 2], 1.0f) << "quiet NaN";
    EXPECT_EQ(values[6 * 4 + 3], 1.0f) << "all bits set";
    expectDirection(values, 7, 0.3f, 0.4f, -0.5f);
    expectDirection(values, 8, -2.0f, -0.5f, 1.0f);
    expectDirection(values, 9, 1.0f, 0.0f, 0.0f);
    // At v = 0 the direction is the +Y pole whatever u is, so the 0.3 given leaves no trace.
    expectDirection(values, 10, 0.0f, 1.0f, 0.0f);
    // +Z is a quarter turn from +X, which sits at u 0.5, so u is 0.5 + 0.25. The input has length
    // 4, which must not affect the result.
    EXPECT_NEAR(values[11 * 4 + 0], 0.75f, 1e-5f) << "+Z";
    EXPECT_NEAR(values[11 * 4 + 1], 0.5f, 1e-5f);
    // With the identity matrix the position is already in the light's clip space: x = 5 lies
    // outside -1 to 1, and in the next case z = -3 lies outside the depth range. Both count as
    // lit.
    EXPECT_EQ(values[12 * 4], 1.0f) << "beside the light's view";
    EXPECT_EQ(values[13 * 4], 1.0f) << "behind the light's depth range";
}

// Runs the same cases with two pixel defines; the two positions outside the light's view, which
// give 1 without them, must now give 0.
TEST_F(GlesShaderLibsTest, OutOfViewCountsAsShadowedWithTheDebugDefine)
{
    ASSERT_TRUE(started);
    const std::vector<float> values =
        evaluate("libsDebugOob", {"QV_SHADOW_MAP_METHOD_DEBUG_OOB", "QV_SHADOW_MAP_METHOD_PCF_16_TAP"});
    ASSERT_EQ(values.size(), CASE_COUNT * 4u);
    EXPECT_EQ(values[12 * 4], 0.0f);
    EXPECT_EQ(values[13 * 4], 0.0f);
    EXPECT_NEAR(values[5 * 4], 3.14159265f, 1e-5f) << "the other cases are unchanged";
}
