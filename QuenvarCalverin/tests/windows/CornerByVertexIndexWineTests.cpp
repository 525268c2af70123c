// The vertex stages that give each corner of the full-screen square its own direction, chosen by the vertex
// index, on both back-ends under Wine: each corner pixel of the frame shows one of the four directions given,
// each direction at one corner. (Indexed by the vertex index, the Direct3D 11 text once ended the process in
// Wine's HLSL compiler.)

#include <QuenvarCalverin/shaderSources/ShaderPiece.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>

#include "EffectFrameFixture.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace qvCalverinWineTests;

namespace
{
    constexpr unsigned int CORNER_FRAME_SIDE = 16;

    // A vertex text, the pixel text that shows the direction it passes on (as colour, 0 to 1), and the
    // vectors its constant buffer 0 takes after the four corners.
    struct CornerStage
    {
        const char* name;
        const qvCalverin::shaderSources::ShaderPiece* vertex;
        const char* pixel;
        unsigned int trailingVectors;
    };

    const CornerStage CORNER_STAGES[] = {
        {"imageEnvironment", &qvCalverin::shaderSources::IMAGE_ENVIRONMENT_VERTEX, R"(
#ifdef QV_HLSL
struct PixelInput
{
    float4 position : SV_POSITION;
    float2 uvs : PIX_TEXCOORD;
    float3 direction : PIX_DIRECTION;
};
float4 main(PixelInput input) : SV_TARGET { return float4(input.direction, 1.0); }
#else
in vec3 PIX_DIRECTION;
out vec4 OUT_COLOR;
void main() { OUT_COLOR = vec4(PIX_DIRECTION, 1.0); }
#endif
)", 0},
        {"environmentFilter", &qvCalverin::shaderSources::ENV_FILTER_VERTEX, R"(
#ifdef QV_HLSL
struct PixelInput
{
    float4 position : SV_POSITION;
    float3 camDir : CAM_DIR;
};
float4 main(PixelInput input) : SV_TARGET { return float4(input.camDir, 1.0); }
#else
in vec3 PIX_CAM_DIR;
out vec4 OUT_COLOR;
void main() { OUT_COLOR = vec4(PIX_CAM_DIR, 1.0); }
#endif
)", 2},
    };

    // Four directions whose colours differ in every channel pair.
    const float CORNER_DIRECTIONS[4][3] = {{1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {0.f, 0.f, 1.f}, {1.f, 1.f, 0.f}};

    using CornerByVertexIndexTest = EffectFrameTest;
}

TEST_P(CornerByVertexIndexTest, EachCornerOfTheSquareShowsTheDirectionOfItsVertex)
{
    ASSERT_TRUE(started);
    for (const CornerStage& stage : CORNER_STAGES)
    {
        qvGraphics::ProgramSourcesHolder sources;
        sources.setVertexMemory(stage.vertex->view());
        sources.setPixelMemory(stage.pixel);
        const std::string name = std::string("corners_") + stage.name;
        qvGraphics::Program* program = qvGraphics::ProgramManager::getInstanceRef().createOrRetrieve(name.c_str());
        program->setActivateCrossCompilerDefines(true);
        program->setFromMemory(sources);
        ASSERT_TRUE(program->load()) << stage.name << ": " << program->getLastCompilationResult().getErrorMessage().getData();
        qvGraphics::Shader* shader = qvGraphics::ShaderManager::getInstanceRef().createOrRetrieve(name.c_str());
        shader->setProgram(program);
        qvGraphics::ConstantBuffer* constants = shader->addConstantBuffer(0, 0);
        for (const float(&corner)[3] : CORNER_DIRECTIONS)
            constants->addPassMemorySlot()->setFromVector(qvMaths::Vector(corner[0], corner[1], corner[2], 0.f));
        for (unsigned int i = 0; i < stage.trailingVectors; ++i)
            constants->addPassMemorySlot()->setFromVector(qvMaths::Vector(0.f, 0.f, 0.f, 0.f));
        ASSERT_TRUE(shader->load()) << stage.name;

        const FrameReadBack frame =
            drawPasses(targetTexture((name + "Target").c_str(), CORNER_FRAME_SIDE, CORNER_FRAME_SIDE), {{shader}}, "corners_" + std::string(stage.name));
        ASSERT_EQ(frame.bytes.size(), CORNER_FRAME_SIDE * CORNER_FRAME_SIDE * 4u) << stage.name;
        // Half a pixel in from each corner the colour is within 1/16 of the corner's.
        std::vector<int> shown;
        for (unsigned int texel : {0u, CORNER_FRAME_SIDE - 1, CORNER_FRAME_SIDE * (CORNER_FRAME_SIDE - 1), CORNER_FRAME_SIDE * CORNER_FRAME_SIDE - 1})
        {
            const unsigned char* pixel = frame.byteTexel(texel);
            int found = -1;
            for (int corner = 0; corner < 4; ++corner)
            {
                bool matches = true;
                for (int c = 0; c < 3; ++c)
                    matches = matches && std::abs(int(pixel[c]) - int(CORNER_DIRECTIONS[corner][c] * 255.f)) <= 24;
                if (matches)
                    found = corner;
            }
            EXPECT_GE(found, 0) << stage.name << " texel " << texel << ": " << int(pixel[0]) << " " << int(pixel[1])
                                << " " << int(pixel[2]);
            shown.push_back(found);
        }
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3})) << stage.name;
    }
}

QV_EFFECT_FRAME_BACK_ENDS(CornerByVertexIndexTest);
