// Rendering a shader into the six faces of a cube map on OpenGL under Wine (the test's shader indexes the
// frustum corners by the vertex index, which would abort Wine's HLSL compiler): a shader that writes its
// view direction gives each face its axis at the centre, and a second cube with another shader keeps the
// first one's faces.

#include <QuenvarCalverin/EnvironmentRenderer.h>
#include <QuenvarCalverin/PostProcessingLib.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>

#include "EffectFrameFixture.h"

#include <cmath>
#include <cstring>
#include <vector>
#include <string>

using namespace qvCalverinWineTests;

namespace
{
    // Both helpers rely on this size: the read-back loops take it as the width and height of each
    // face, so it has to match the side passed to renderCubemap.
    constexpr unsigned int SIDE = 16;

    // The view direction through each pixel, scaled by sign.
    const char VERTEX[] = R"(
layout(binding = 0, std140) uniform Corners { vec4 camDir[4]; };
in vec4 POSITION;
out vec3 PIX_DIR;
void main()
{
    gl_Position = POSITION;
    PIX_DIR = camDir[gl_VertexID].xyz;
}
)";
    // Interpolated between corners, PIX_DIR loses its length, so it is normalised per pixel. SIGN
    // is no variable but a macro that directionShader defines as a GLSL float literal.
    const char PIXEL[] = R"(
in vec3 PIX_DIR;
out vec4 OUT_COLOR;
void main() { OUT_COLOR = vec4(normalize(PIX_DIR) * SIGN, 1.0); }
)";

    using CubemapRendererTest = EffectFrameTest;

    // Returns a value, so it checks with EXPECT: gtest's ASSERT macros need a function returning
    // void. The name is used for both the program and the shader, and each sign comes with a name
    // of its own.
    qvGraphics::Shader* directionShader(const char* name, const char* sign)
    {
        qvGraphics::ProgramSourcesHolder sources;
        sources.setVertexMemory(VERTEX);
        sources.setPixelMemory(PIXEL);
        sources.addDefineMacroPixel("SIGN", sign);
        qvGraphics::Program* program = qvGraphics::ProgramManager::getInstanceRef().createOrRetrieve(name);
        program->setFromMemory(sources);
        EXPECT_TRUE(program->load()) << program->getLastCompilationResult().getErrorMessage().getData();
        qvGraphics::Shader* shader = qvGraphics::ShaderManager::getInstanceRef().createOrRetrieve(name);
        shader->setProgram(program);
        // The one slot has to fill all four vectors of the Corners block, from which each vertex
        // picks its own by gl_VertexID.
        shader->addConstantBuffer(0, 0)->addPassMemorySlot()->setAsCamCornersWorld(nullptr);
        EXPECT_TRUE(shader->load());
        return shader;
    }

    void expectAxesAtCentres(qvGraphics::Texture* cube, float sign, const std::string& artifact)
    {
        // The usual cube map face order: +X, -X, +Y, -Y, +Z, -Z.
        const float axes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (unsigned int face = 0; face < 6; ++face)
        {
            const qvImages::Image image = cube->convertToImage(0, static_cast<int>(face));
            // A failed ASSERT leaves this helper alone: the remaining faces are skipped, but the
            // calling test goes on.
            ASSERT_NE(image.getDataByteSize(), 0u) << face;
            // The centre lies between the four middle texels: their mean.
            float centre[3] = {0, 0, 0};
            // With SIDE 16 these are rows and columns 7 and 8.
            for (unsigned int row = SIDE / 2 - 1; row <= SIDE / 2; ++row)
                for (unsigned int column = SIDE / 2 - 1; column <= SIDE / 2; ++column)
                {
                    // Rows are stepped in bytes by the image's own row size, columns in floats
                    // after the cast: column 7 starts 28 floats into its row.
                    const float* texel =
                        reinterpret_cast<const float*>(image.getDataPtr() + row * image.getRowByteSize(0)) + column * 4;
                    for (int c = 0; c < 3; ++c)
                        centre[c] += texel[c] / 4.0f;
                }
            // On a 90 degree face the middle texels lie 1/16 off the axis: sideways parts cancel
            // in the mean and the axis part is about 0.996, inside the 0.02 tolerance.
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(centre[c], sign * axes[face][c], 0.02) << artifact << " face " << face << " channel " << c;
            std::vector<unsigned char> shown;
            const unsigned char* data = image.getDataPtr();
            // Here i counts floats, not texels: i = 70 is row 1, float 6, the blue of its second
            // texel.
            for (unsigned int i = 0; i < SIDE * SIDE * 4; ++i)
            {
                float value;
                std::memcpy(&value, data + (i / (SIDE * 4)) * image.getRowByteSize(0) + (i % (SIDE * 4)) * 4, 4);
                // The picture shows magnitudes: -0.5 and 0.5 both become 127, so opposite faces
                // look alike and the sign is checked by the means above.
                shown.push_back(static_cast<unsigned char>(std::fmin(1.0f, std::fabs(value)) * 255.0f));
            }
            qvTestSupport::saveArtifact(artifact + "_face" + std::to_string(face), shown.data(), SIDE, SIDE, true);
        }
    }
}

TEST_P(CubemapRendererTest, EachFaceSeesItsAxisAtTheCentreAndTwoCubesKeepTheirOwn)
{
    ASSERT_TRUE(started);
    qvGraphics::Texture* first = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve("directions");
    qvGraphics::Texture* second = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve("oppositeDirections");
    qvCalverin::EnvironmentRenderer::renderCubemap(first, directionShader("towards", "1.0"), SIDE,
                                                   qvGraphics::R32G32B32A32_FLOAT);
    // The second cube is rendered before the first is read, so faces shared by the two would show
    // up as reversed signs in the first. The float format keeps negative components, which an
    // UNORM one would clamp to 0.
    qvCalverin::EnvironmentRenderer::renderCubemap(second, directionShader("away", "-1.0"), SIDE,
                                                   qvGraphics::R32G32B32A32_FLOAT);
    ASSERT_FALSE(first->isUnloaded());
    ASSERT_FALSE(second->isUnloaded());
    EXPECT_FALSE(first->isGammaCorrected());
    expectAxesAtCentres(first, 1.0f, picture("cubemap_directions"));
    expectAxesAtCentres(second, -1.0f, picture("cubemap_opposite_directions"));
}

// Both shader texts are GLSL without an HLSL branch.
QV_EFFECT_FRAME_GLES_ONLY(CubemapRendererTest);
