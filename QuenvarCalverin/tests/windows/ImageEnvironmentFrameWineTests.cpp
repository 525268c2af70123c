// The image environment effect on the real back-ends under Wine: a panorama whose texels hold their own
// texture coordinates, seen by cameras along +X and +Z; a cube map of one colour per face, seen along each
// axis and through a wide view; and a flat image stretched over a larger target.

#include <QuenvarCalverin/ImageEnvironmentEffect.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>

#include "EffectFrameFixture.h"
#include "SolidCube.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace qvCalverinWineTests;

namespace
{
    constexpr unsigned int PANORAMA_WIDTH = 64;
    constexpr unsigned int PANORAMA_HEIGHT = 32;
    // Odd: the centre pixel looks exactly along the camera's axis.
    constexpr unsigned int IMAGE_VIEW_SIZE = 9;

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

    constexpr unsigned int CUBE_SIDE = 8;
    // Faces +X, −X, +Y, −Y, +Z, −Z: all distinct, so a view that reads the wrong face or a mirrored one fails.
    const CubeTexel CUBE_FACES[6] = {{{255, 0, 0, 255}}, {{0, 255, 255, 255}}, {{0, 255, 0, 255}},
                                     {{255, 0, 255, 255}}, {{0, 0, 255, 255}}, {{255, 255, 0, 255}}};

    // The face a direction meets: its largest component and that component's sign.
    unsigned int faceOf(const qvMaths::Vector& direction, float& marginOverNext)
    {
        const float magnitudes[3] = {std::fabs(direction.x), std::fabs(direction.y), std::fabs(direction.z)};
        const float signs[3] = {direction.x, direction.y, direction.z};
        unsigned int axis = 0;
        for (unsigned int a = 1; a < 3; ++a)
            if (magnitudes[a] > magnitudes[axis])
                axis = a;
        float next = 0.0f;
        for (unsigned int a = 0; a < 3; ++a)
            if (a != axis)
                next = std::max(next, magnitudes[a]);
        marginOverNext = magnitudes[axis] - next;
        return axis * 2 + (signs[axis] < 0.0f ? 1 : 0);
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
            drawPasses(targetTexture((std::string("environmentView_") + view.name).c_str(), IMAGE_VIEW_SIZE, IMAGE_VIEW_SIZE,
                                     qvGraphics::R32G32B32A32_FLOAT),
                       {{effect->getShader()}}, std::string("image_environment_") + view.name);
        ASSERT_EQ(frame.values.size(), IMAGE_VIEW_SIZE * IMAGE_VIEW_SIZE * 4u) << view.name;
        const float* centre = frame.valueTexel((IMAGE_VIEW_SIZE / 2) * IMAGE_VIEW_SIZE + IMAGE_VIEW_SIZE / 2);
        EXPECT_NEAR(centre[0], view.u, 1.0f / PANORAMA_WIDTH) << view.name;
        EXPECT_NEAR(centre[1], 0.5f, 1.0f / PANORAMA_HEIGHT) << view.name;
        EXPECT_EQ(centre[3], 1.0f) << view.name;
    }
}

// Looking along each axis through the default 45° view, every pixel lies on that axis's face. A wide view
// along +Z then shows the four side faces at the edges where the camera's own pixel directions meet them:
// +X on the right, +Y on the first row (the row the camera's top edge renders to on either back-end), so the
// background agrees with geometry drawn through the same camera.
TEST_P(ImageEnvironmentViewFrameTest, ACubeMapShowsEachFaceTowardsItsAxis)
{
    ASSERT_TRUE(started);
    qvGraphics::Texture* cube =
        solidCube("environmentCube", CUBE_SIDE, [](unsigned int face) { return CUBE_FACES[face]; });
    ASSERT_EQ(cube->getTexType(), qvGraphics::TEX_CUBEMAP);
    const struct
    {
        const char* name;
        qvMaths::Vector target;
        qvMaths::Vector up;
        float fov;
    } views[] = {
        {"plus_x", qvMaths::Vector(1, 0, 0, 1), qvMaths::Vector(0, 1, 0, 0), 0.7853982f},
        {"minus_x", qvMaths::Vector(-1, 0, 0, 1), qvMaths::Vector(0, 1, 0, 0), 0.7853982f},
        {"plus_y", qvMaths::Vector(0, 1, 0, 1), qvMaths::Vector(0, 0, 1, 0), 0.7853982f},
        {"minus_y", qvMaths::Vector(0, -1, 0, 1), qvMaths::Vector(0, 0, 1, 0), 0.7853982f},
        {"plus_z", qvMaths::Vector(0, 0, 1, 1), qvMaths::Vector(0, 1, 0, 0), 0.7853982f},
        {"minus_z", qvMaths::Vector(0, 0, -1, 1), qvMaths::Vector(0, 1, 0, 0), 0.7853982f},
        // 2 radians: tan(1) is about 1.56, so the outer pixels look past 45° onto the side faces.
        {"wide_plus_z", qvMaths::Vector(0, 0, 1, 1), qvMaths::Vector(0, 1, 0, 0), 2.0f},
    };
    constexpr unsigned int SIZE = 16;
    FrameReadBack wide;
    for (const auto& view : views)
    {
        qvGraphics::Camera* camera = qvGraphics::CameraManager::getInstanceRef().createOrRetrieve(
            (std::string("cubeCamera_") + view.name).c_str());
        camera->setAspectRatio(1.0f);
        camera->setFov(view.fov);
        camera->setPositionAbsolute(qvMaths::Vector(0, 0, 0, 1));
        camera->lookAt(view.target, view.up);
        auto* effect = environment(std::string("cube_") + view.name, cube, qvCalverin::PROJECTION_AUTOMATIC);
        effect->setSourceCamera(camera);
        ASSERT_TRUE(effect->load()) << effect->getProgram()->getLastCompilationResult().getErrorMessage().getData();
        const FrameReadBack frame =
            drawPasses(targetTexture((std::string("environmentCube_") + view.name).c_str(), SIZE, SIZE),
                       {{effect->getShader()}}, std::string("image_environment_cube_") + view.name);
        ASSERT_EQ(frame.bytes.size(), SIZE * SIZE * 4u) << view.name;
        unsigned int checked = 0;
        for (unsigned int y = 0; y < SIZE; ++y)
            for (unsigned int x = 0; x < SIZE; ++x)
            {
                float margin = 0.0f;
                const unsigned int face = faceOf(
                    camera->getDirectionAtScreenCoordWorld((x + 0.5f) / SIZE, (y + 0.5f) / SIZE), margin);
                // Near a face edge the filtering may take texels of the neighbour face.
                if (margin < 0.1f)
                    continue;
                ++checked;
                const unsigned char* pixel = frame.byteTexel(y * SIZE + x);
                for (int c = 0; c < 4; ++c)
                    EXPECT_NEAR(pixel[c], CUBE_FACES[face][c], 1)
                        << view.name << " pixel " << x << "," << y << " face " << face << " channel " << c;
            }
        EXPECT_GT(checked, SIZE * SIZE / 2) << view.name;
        wide = frame;
    }
    // The wide view (the last) at its edges, spelled out rather than taken from the camera: centre +Z, left −X, right +X,
    // first row +Y, last row −Y.
    ASSERT_EQ(wide.bytes.size(), SIZE * SIZE * 4u);
    const struct
    {
        unsigned int x, y, face;
    } edges[] = {{SIZE / 2, SIZE / 2, 4}, {0, SIZE / 2, 1}, {SIZE - 1, SIZE / 2, 0}, {SIZE / 2, 0, 2},
                 {SIZE / 2, SIZE - 1, 3}};
    for (const auto& edge : edges)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(wide.byteTexel(edge.y * SIZE + edge.x)[c], CUBE_FACES[edge.face][c], 1)
                << "pixel " << edge.x << "," << edge.y << " channel " << c;
}

QV_EFFECT_FRAME_BACK_ENDS(ImageEnvironmentFrameTest);
QV_EFFECT_FRAME_GLES_ONLY(ImageEnvironmentViewFrameTest);
