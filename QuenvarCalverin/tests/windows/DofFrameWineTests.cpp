// The depth-of-field complex effect on OpenGL under Wine (its blurs loop over their taps, which Wine's HLSL
// compiler does not run): a checker whose linear depth puts one band at the focal plane, one before the near
// plane and one beyond the far plane. The focal band comes out as the source, the other two blurred.

#include <QuenvarCalverin/DofComplexEffect.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>

#include "EffectFrameFixture.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace qvCalverinWineTests;

namespace
{
    constexpr unsigned int WIDTH = 128;
    constexpr unsigned int HEIGHT = 64;
    constexpr unsigned int BLOCK = 8;
    // Columns [0, 48) at the focal plane, [48, 80) before the near plane, [80, 128) beyond the far one.
    constexpr unsigned int NEAR_BAND = 48;
    constexpr unsigned int FAR_BAND = 80;
    // Camera planes 1 and 101: a linear depth d lies at 1 + 100 d.
    constexpr float FOCAL_DEPTH = 0.49f;
    constexpr float NEAR_DEPTH = 0.02f;
    constexpr float FAR_DEPTH = 0.9f;

    bool white(unsigned int x, unsigned int y) { return ((x / BLOCK) + (y / BLOCK)) % 2 == 0; }

    std::vector<unsigned char> checker()
    {
        std::vector<unsigned char> texels;
        for (unsigned int y = 0; y < HEIGHT; ++y)
            for (unsigned int x = 0; x < WIDTH; ++x)
            {
                const unsigned char value = white(x, y) ? 230 : 20;
                texels.insert(texels.end(), {value, value, value, 255});
            }
        return texels;
    }

    std::vector<float> bandDepths()
    {
        std::vector<float> depths;
        for (unsigned int y = 0; y < HEIGHT; ++y)
            for (unsigned int x = 0; x < WIDTH; ++x)
                depths.push_back(x < NEAR_BAND ? FOCAL_DEPTH : x < FAR_BAND ? NEAR_DEPTH : FAR_DEPTH);
        return depths;
    }

    // The largest difference between two horizontal neighbours of the red channel inside the columns (rows
    // and columns a block away from the band's edges): the source's is 210.
    int localContrast(const FrameReadBack& frame, unsigned int first, unsigned int last)
    {
        int contrast = 0;
        for (unsigned int y = BLOCK; y + BLOCK < HEIGHT; ++y)
            for (unsigned int x = first + BLOCK; x + 1 < last - BLOCK; ++x)
                contrast = std::max(contrast, std::abs(int(frame.byteTexel(y * WIDTH + x)[0]) -
                                                       int(frame.byteTexel(y * WIDTH + x + 1)[0])));
        return contrast;
    }
}

using DofFrameTest = EffectFrameTest;

TEST_P(DofFrameTest, TheFocalBandStaysSharpAndTheBandsBeforeAndBeyondItBlur)
{
    ASSERT_TRUE(started);
    const std::vector<unsigned char> source = checker();
    qvGraphics::Texture* image = rgba8Source("dofChecker", WIDTH, HEIGHT, source);
    const std::vector<float> depths = bandDepths();
    qvGraphics::Texture* depth = sourceTexture("dofDepth", WIDTH, HEIGHT, qvGraphics::R32_FLOAT, depths.data(), 4);
    qvGraphics::Camera* camera = qvGraphics::CameraManager::getInstanceRef().createOrRetrieve("dofCamera");
    camera->setNear(1.0f);
    camera->setFar(101.0f);

    auto* effect = static_cast<qvCalverin::DofComplexEffect*>(
        qvCalverin::ComplexEffectManager::getInstanceRef().createOrRetrieve("dof", qvCalverin::DOF));
    effect->setCompositorNode(effectNode());
    effect->setSourceTexture(image);
    effect->setSourceDepth(depth);
    effect->setCamera(camera);
    effect->setLinearDepth(true);
    effect->setNearPlaneDistance(10.0f);
    effect->setFocalPlaneDistance(50.0f);
    effect->setFocalPlaneThickness(10.0f);
    effect->setFarPlaneDistance(80.0f);
    effect->setBlurStrength(2);
    if (!effect->load())
        for (const char* name : {"QUENVAR_DOF_PROGRAM_1_DOWN", "QUENVAR_DOF_PROGRAM_1_BLEND"})
            if (qvGraphics::Program* program = qvGraphics::ProgramManager::getInstanceRef().get(name))
                FAIL() << name << ": " << program->getLastCompilationResult().getErrorMessage().getData();
    const FrameReadBack frame = drawFrame(effect->getOutputTexture(), "dof_bands");
    ASSERT_EQ(frame.bytes.size(), source.size());

    for (unsigned int y = 0; y < HEIGHT; ++y)
        for (unsigned int x = 0; x < NEAR_BAND; ++x)
            for (int c = 0; c < 4; ++c)
            {
                const unsigned int index = y * WIDTH + x;
                EXPECT_NEAR(frame.byteTexel(index)[c], source[index * 4 + c], 1) << x << "," << y << " channel " << c;
            }
    EXPECT_EQ(localContrast(frame, 0, NEAR_BAND), 210) << "the source's own";
    EXPECT_LT(localContrast(frame, NEAR_BAND, FAR_BAND), 70) << "before the near plane";
    EXPECT_LT(localContrast(frame, FAR_BAND, WIDTH), 70) << "beyond the far plane";
    // Blurred, not blacked out: the far band keeps the checker's mean brightness.
    unsigned int sum = 0;
    unsigned int count = 0;
    for (unsigned int y = BLOCK; y + BLOCK < HEIGHT; ++y)
        for (unsigned int x = FAR_BAND + BLOCK; x + BLOCK < WIDTH; ++x, ++count)
            sum += frame.byteTexel(y * WIDTH + x)[0];
    EXPECT_NEAR(double(sum) / count, 125.0, 30.0);
}

QV_EFFECT_FRAME_GLES_ONLY(DofFrameTest);
