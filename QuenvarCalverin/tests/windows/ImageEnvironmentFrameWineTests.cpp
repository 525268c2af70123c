// The image environment effect on the real back-ends under Wine: a panorama whose texels hold their own
// texture coordinates, seen by cameras along +X and +Z, and a flat image stretched over a larger target.

#include <QuenvarCalverin/ImageEnvironmentEffect.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>

#include "EffectFrameFixture.h"

#include <string>
#include <vector>

using namespace qvCalverinWineTests;

namespace
{
    constexpr unsigned int PANORAMA_WIDTH = 64;
    constexpr unsigned int PANORAMA_HEIGHT = 32;
    // Odd: the centre pixel looks exactly along the camera's axis.
    constexpr unsigned int VIEW_SIZE = 9;

    // Each texel holds the coordinates of its centre, so a read-back pixel says where it sampled.
    std::vector<float> coordinatePanorama()
    {
        std::vector<float> texels;
        for (unsigned int y = 0; y < PANORAMA_HEIGHT; ++y)
            for (unsigned int x = 0; x < PANORAMA_WIDTH; ++x)
                texels.insert(texels.end(),
                              {(x + 0.5f) / PANORAMA_WIDTH, (y + 0.5f) / PANORAMA_HEIGHT, 0.0f, 1.0f});
        return texels;
    }

    class ImageEnvironmentFrameTest : public EffectFrameTest
    {
    protected:
        qvCalverin::ImageEnvironmentEffect* environment(const std::string& name, qvGraphics::Texture* source,
                                                        qvCalverin::IMAGE_ENVIRONMENT_PROJECTION projection)
        {
            auto* made = effect<qvCalverin::ImageEnvironmentEffect>(name.c_str(), qvCalverin::IMAGE_ENVIRONMENT);
            made->setSourceTexture(source);
            made->setSourceProjection(projection);
            return made;
        }
    };

    // The view-direction variants index the corner directions by the vertex index, which Wine's HLSL
    // compiler cannot take (the process aborts): OpenGL only.
    class ImageEnvironmentViewFrameTest : public ImageEnvironmentFrameTest
    {
    };
}

TEST_P(ImageEnvironmentFrameTest, AFlatSourceIsStretchedOverTheTarget)
{
    ASSERT_TRUE(started);
    // 2 x 2 distinct colours into 8 x 8: each quarter of the target takes its texel's colour at its centre.
    const std::vector<unsigned char> quarters = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255};
    auto* effect = environment("flat", rgba8Source("environmentFlat", 2, 2, quarters), qvCalverin::PROJECTION_FLAT);
    ASSERT_TRUE(effect->load()) << effect->getProgram()->getLastCompilationResult().getErrorMessage().getData();
    const FrameReadBack frame =
        drawPasses(targetTexture("environmentFlatTarget", 8, 8), {{effect->getShader()}}, "image_environment_flat");
    ASSERT_EQ(frame.bytes.size(), 8u * 8u * 4u);
    for (unsigned int quarter = 0; quarter < 4; ++quarter)
    {
        // Pixels 1 and 6 lie outside the two texel centres (0.375 and 1.625 in texels): clamped, the texel alone.
        const unsigned int x = quarter % 2 == 0 ? 1 : 6;
        const unsigned int y = quarter / 2 == 0 ? 1 : 6;
        const unsigned char* pixel = frame.byteTexel(y * 8 + x);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(pixel[c], quarters[quarter * 4 + c], 1) << "quarter " << quarter << " channel " << c;
        EXPECT_EQ(pixel[3], 255);
    }
    // Pixel (4, 4) sits at 1.125 texels on both axes: weights 0.375 and 0.625 of the two texels each way.
    const unsigned char* middle = frame.byteTexel(4 * 8 + 4);
    const double closer = 0.375, further = 0.625;
    const double weights[4] = {closer * closer, further * closer, closer * further, further * further};
    for (int c = 0; c < 3; ++c)
    {
        double expected = 0;
        for (int quarter = 0; quarter < 4; ++quarter)
            expected += weights[quarter] * quarters[quarter * 4 + c];
        EXPECT_NEAR(middle[c], expected, 2) << "channel " << c;
    }
}

// Along +X the view direction's longitude is 0 and its latitude 0: u 0.5, v 0.5; along +Z a quarter turn
// on: u 0.75.
TEST_P(ImageEnvironmentViewFrameTest, AnEquirectangularPanoramaIsSampledByTheViewDirection)
{
    ASSERT_TRUE(started);
    qvGraphics::Texture* panorama =
        floatSource("environmentPanorama", PANORAMA_WIDTH, PANORAMA_HEIGHT, coordinatePanorama());
    const struct
    {
        const char* name;
        qvMaths::Vector target;
        float u;
    } views[] = {{"plus_x", qvMaths::Vector(1, 0, 0, 1), 0.5f}, {"plus_z", qvMaths::Vector(0, 0, 1, 1), 0.75f}};
    for (const auto& view : views)
    {
        qvGraphics::Camera* camera =
            qvGraphics::CameraManager::getInstanceRef().createOrRetrieve((std::string("camera_") + view.name).c_str());
        camera->setAspectRatio(1.0f);
        camera->setPositionAbsolute(qvMaths::Vector(0, 0, 0, 1));
        camera->lookAt(view.target, qvMaths::Vector(0, 1, 0, 0));
        auto* effect = environment(std::string("panorama_") + view.name, panorama,
                                   qvCalverin::PROJECTION_AUTOMATIC);
        effect->setSourceCamera(camera);
        ASSERT_TRUE(effect->load()) << effect->getProgram()->getLastCompilationResult().getErrorMessage().getData();
        const FrameReadBack frame =
            drawPasses(targetTexture((std::string("environmentView_") + view.name).c_str(), VIEW_SIZE, VIEW_SIZE,
                                     qvGraphics::R32G32B32A32_FLOAT),
                       {{effect->getShader()}}, std::string("image_environment_") + view.name);
        ASSERT_EQ(frame.values.size(), VIEW_SIZE * VIEW_SIZE * 4u) << view.name;
        const float* centre = frame.valueTexel((VIEW_SIZE / 2) * VIEW_SIZE + VIEW_SIZE / 2);
        EXPECT_NEAR(centre[0], view.u, 1.0f / PANORAMA_WIDTH) << view.name;
        EXPECT_NEAR(centre[1], 0.5f, 1.0f / PANORAMA_HEIGHT) << view.name;
        EXPECT_EQ(centre[3], 1.0f) << view.name;
    }
}

QV_EFFECT_FRAME_BACK_ENDS(ImageEnvironmentFrameTest);
QV_EFFECT_FRAME_GLES_ONLY(ImageEnvironmentViewFrameTest);
