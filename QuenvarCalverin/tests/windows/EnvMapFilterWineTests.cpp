// Environment-map prefiltering on OpenGL under Wine (its vertex stage indexes the frustum corners by the
// vertex index, which would abort Wine's HLSL compiler, and its pixel stage loops): mip 0 is a mirror copy of
// the source, and a source of one colour stays that colour at every roughness.

#include <QuenvarCalverin/EnvironmentRenderer.h>
#include <QuenvarCalverin/PbsEnvMapFilter.h>

#include "EffectFrameFixture.h"
#include "SolidCube.h"

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

using namespace qvCalverinWineTests;

namespace
{
    // Mip sides follow from this by halving: 32, 16, 8 and 4 for the four mips the first test
    // expects.
    constexpr unsigned int FILTER_SIDE = 32;
    using FaceTexel = std::array<unsigned char, 4>;
    // Each channel is either 30 or 200, and no two faces share all three, so a face swapped for
    // another is off by 170 in at least one channel, far beyond the tolerances used here. Entry 0
    // doubles as the colour of the one-colour source.
    const FaceTexel FILTER_FACES[6] = {{{200, 30, 30, 255}}, {{30, 200, 200, 255}}, {{30, 200, 30, 255}},
                             {{200, 30, 200, 255}}, {{30, 30, 200, 255}}, {{200, 200, 30, 255}}};

    using EnvMapFilterTest = EffectFrameTest;

    qvGraphics::Texture* filterCube(const char* name, bool oneColour)
    {
        return solidCube(name, FILTER_SIDE, [oneColour](unsigned int face) { return FILTER_FACES[oneColour ? 0 : face]; });
    }

    // Texels of one face and mip at least margin away from its edges, each within tolerance of the colour.
    void expectFace(qvGraphics::Texture* filtered, unsigned int face, unsigned int mip, const FaceTexel& colour,
                    unsigned int margin, int tolerance, const std::string& artifact)
    {
        // Halves once per mip, so mip 3 of a 32-texel face is 4 texels wide.
        const unsigned int side = FILTER_SIDE >> mip;
        const qvImages::Image image = filtered->convertToImage(static_cast<int>(mip), static_cast<int>(face));
        // A fatal assertion in a helper leaves only the helper: the calling test goes on with its
        // next face or mip.
        ASSERT_NE(image.getDataByteSize(), 0u) << face << " mip " << mip;
        std::vector<unsigned char> shown;
        for (unsigned int row = 0; row < side; ++row)
            for (unsigned int column = 0; column < side; ++column)
            {
                // Rows are stepped by the image's own row size, while texels within a row are
                // taken as four bytes each.
                const unsigned char* p = image.getDataPtr() + row * image.getRowByteSize(0) + column * 4;
                // Copied ahead of the margin check, so the saved picture also shows the edge
                // texels that are not compared.
                shown.insert(shown.end(), p, p + 4);
                // With margin 2 on a side of 32, rows and columns 2 to 29 are compared. The margin
                // must not exceed the side, since side - margin is unsigned and would wrap; margin
                // 0 compares the whole face.
                if (row < margin || column < margin || row >= side - margin || column >= side - margin)
                    continue;
                for (int c = 0; c < 3; ++c)
                    EXPECT_LE(std::abs(int(p[c]) - int(colour[c])), tolerance)
                        << "face " << face << " mip " << mip << " texel " << column << "," << row << " channel " << c;
            }
        qvTestSupport::saveArtifact(artifact, shown.data(), side, side, true);
    }
}

TEST_P(EnvMapFilterTest, MipZeroMirrorsEachFaceOfTheSource)
{
    ASSERT_TRUE(started);
    qvGraphics::Texture* filtered = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve("filteredFaces");
    qvCalverin::PbsEnvMapFilter::requestEnvMapFiltering(filterCube("faces", false), filtered, FILTER_SIDE);
    ASSERT_FALSE(filtered->isUnloaded());
    // Mips of 32, 16, 8 and 4 texels; only the first is compared in this test.
    ASSERT_EQ(filtered->getMips(), 4u);
    for (unsigned int face = 0; face < 6; ++face)
        expectFace(filtered, face, 0, FILTER_FACES[face], 2, 2, picture("env_filter_face_" + std::to_string(face)));
}

TEST_P(EnvMapFilterTest, ASourceOfOneColourKeepsItAtEveryRoughness)
{
    ASSERT_TRUE(started);
    qvGraphics::Texture* filtered = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve("filteredConstant");
    qvCalverin::PbsEnvMapFilter::requestEnvMapFiltering(filterCube("constant", true), filtered, FILTER_SIDE);
    ASSERT_FALSE(filtered->isUnloaded());
    // No margin is needed even on the smallest mip: with all six faces alike, blending across an
    // edge still yields the same colour.
    for (unsigned int mip = 0; mip < filtered->getMips(); ++mip)
        for (unsigned int face = 0; face < 6; ++face)
            expectFace(filtered, face, mip, FILTER_FACES[0], 0, 2,
                       picture("env_filter_constant_" + std::to_string(face) + "_mip" + std::to_string(mip)));
}

TEST_P(EnvMapFilterTest, ASphericalSourceMadeOfTheCubeGivesTheSameMirror)
{
    ASSERT_TRUE(started);
    qvGraphics::Texture* spherical = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve("sphericalFaces");
    // The map is 128 by 64 texels, four face widths by two. Filtering it back to a cube has to
    // return each colour to the face it came from, which checks that both conversions agree on
    // directions.
    qvCalverin::EnvironmentRenderer::cubemapToSphericalMap(spherical, filterCube("facesForSphere", false), 4 * FILTER_SIDE, 2 * FILTER_SIDE);
    ASSERT_FALSE(spherical->isUnloaded());
    qvGraphics::Texture* filtered = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve("filteredSpherical");
    qvCalverin::PbsEnvMapFilter::requestEnvMapFiltering(spherical, filtered, FILTER_SIDE);
    ASSERT_FALSE(filtered->isUnloaded());
    // Away from the face edges, where the map's texels blend two faces.
    for (unsigned int face = 0; face < 6; ++face)
        expectFace(filtered, face, 0, FILTER_FACES[face], 4, 4, picture("env_filter_spherical_face_" + std::to_string(face)));
}

QV_EFFECT_FRAME_GLES_ONLY(EnvMapFilterTest);
