// The cube-to-spherical conversion on OpenGL under Wine (its program calls a function of its own and sin and
// cos, which Wine's HLSL compiler refuses): +X at the centre of the map, +Y along its first row, and two
// conversions into two maps each keeping its own.

#include <QuenvarCalverin/EnvironmentRenderer.h>

#include "EffectFrameFixture.h"
#include "SolidCube.h"

#include <array>
#include <string>
#include <vector>

using namespace qvCalverinWineTests;

namespace
{
    constexpr unsigned int SPHERE_FACE = 8, MAP_WIDTH = 32, MAP_HEIGHT = 16;
    using FaceTexel = std::array<unsigned char, 4>;

    // Faces +X, −X, +Y, −Y, +Z, −Z.
    const FaceTexel SPHERE_FACES[6] = {{{255, 0, 0, 255}}, {{0, 255, 255, 255}}, {{0, 255, 0, 255}},
                             {{255, 0, 255, 255}}, {{0, 0, 255, 255}}, {{255, 255, 0, 255}}};

    using SphericalMapTest = EffectFrameTest;

    qvGraphics::Texture* sphereCube(const char* name, bool swapFirstTwo)
    {
        return solidCube(name, SPHERE_FACE, [swapFirstTwo](unsigned int face) {
            return SPHERE_FACES[swapFirstTwo && face < 2 ? 1 - face : face];
        });
    }

    // Mip 0 read back, rows in memory order.
    std::vector<FaceTexel> readBack(qvGraphics::Texture* map)
    {
        const qvImages::Image image = map->convertToImage(0, 0);
        std::vector<FaceTexel> texels;
        for (unsigned int row = 0; row < MAP_HEIGHT && image.getDataByteSize() != 0; ++row)
            for (unsigned int column = 0; column < MAP_WIDTH; ++column)
            {
                const unsigned char* p = image.getDataPtr() + row * image.getRowByteSize(0) + column * 4;
                texels.push_back({{p[0], p[1], p[2], p[3]}});
            }
        return texels;
    }
}

TEST_P(SphericalMapTest, TheCentreLooksAlongPlusXAndTheFirstRowUp)
{
    ASSERT_TRUE(started);
    qvGraphics::Texture* first = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve("sphericalFirst");
    qvGraphics::Texture* second = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve("sphericalSecond");
    qvCalverin::EnvironmentRenderer::cubemapToSphericalMap(first, sphereCube("cubeFirst", false), MAP_WIDTH, MAP_HEIGHT);
    // The second cube has +X and −X swapped.
    qvCalverin::EnvironmentRenderer::cubemapToSphericalMap(second, sphereCube("cubeSecond", true), MAP_WIDTH, MAP_HEIGHT);
    ASSERT_FALSE(first->isUnloaded());
    ASSERT_FALSE(second->isUnloaded());
    const std::vector<FaceTexel> firstTexels = readBack(first);
    const std::vector<FaceTexel> secondTexels = readBack(second);
    ASSERT_EQ(firstTexels.size(), MAP_WIDTH * MAP_HEIGHT);
    ASSERT_EQ(secondTexels.size(), MAP_WIDTH * MAP_HEIGHT);
    qvTestSupport::saveArtifact(picture("spherical_map_first"), firstTexels.front().data(), MAP_WIDTH, MAP_HEIGHT, true);
    qvTestSupport::saveArtifact(picture("spherical_map_second"), secondTexels.front().data(), MAP_WIDTH, MAP_HEIGHT, true);

    const unsigned int centre = (MAP_HEIGHT / 2) * MAP_WIDTH + MAP_WIDTH / 2;
    EXPECT_EQ(firstTexels[centre], SPHERE_FACES[0]);
    EXPECT_EQ(secondTexels[centre], SPHERE_FACES[1]);
    for (unsigned int column = 0; column < MAP_WIDTH; ++column)
    {
        EXPECT_EQ(firstTexels[column], SPHERE_FACES[2]) << column;
        EXPECT_EQ(secondTexels[column], SPHERE_FACES[2]) << column;
        EXPECT_EQ(firstTexels[(MAP_HEIGHT - 1) * MAP_WIDTH + column], SPHERE_FACES[3]) << column;
    }
}

QV_EFFECT_FRAME_GLES_ONLY(SphericalMapTest);
