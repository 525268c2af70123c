// A physically based sphere lit by an environment map prefiltered on OpenGL under Wine and by its
// spherical-harmonics irradiance: the colours it shows are the ones the two maps imply.

#include <QuenvarCalverin/PbsEnvMapFilter.h>

#include <QuenvarGraphics/gles/wgl/tests/GlesRendererFixture.h>

#include "PbsQuadScene.h"
#include "SolidCube.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace qvCalverinWineTests;

namespace
{
    constexpr unsigned int ENVIRONMENT_SIDE = 32;
    using Texel = CubeTexel;

    class GlesPbsEnvironmentTest : public qvGlesWineTests::GlesRendererTest
    {
    protected:
        void TearDown() override
        {
            qvCalverin::MaterialManager::kill();
            qvGlesWineTests::GlesRendererTest::TearDown();
        }

        qvGraphics::RenderContext* context = nullptr;
    };

    // A sphere of radius 2.5, five units in front of the default camera; both windings, the depth
    // test keeping the near half.
    qvGraphics::Entity* placeSphere(qvCalverin::PbsMaterial* pbs)
    {
        qvGraphics::Mesh* mesh = qvGraphics::MeshManager::getInstanceRef().createOrRetrieve("pbsSphere");
        constexpr unsigned int RINGS = 24, SEGMENTS = 48;
        constexpr float RADIUS = 2.5f, PI = 3.14159265f;
        qvGraphics::MeshInputLayout layout;
        const char* const names[] = {"POSITION", "NORMAL", "TEXCOORD"};
        const qvGraphics::FORMAT formats[] = {qvGraphics::R32G32B32_FLOAT, qvGraphics::R32G32B32_FLOAT,
                                              qvGraphics::R32G32_FLOAT};
        for (int attribute = 0; attribute < 3; ++attribute)
        {
            qvGraphics::MeshInputLayoutAttribute entry;
            entry._name = names[attribute];
            entry._format = formats[attribute];
            layout.addAttribute(entry);
        }
        mesh->setInputLayout(layout);
        std::vector<float> vertices;
        for (unsigned int ring = 0; ring <= RINGS; ++ring)
            for (unsigned int segment = 0; segment <= SEGMENTS; ++segment)
            {
                const float theta = PI * float(ring) / RINGS, phi = 2 * PI * float(segment) / SEGMENTS;
                const float n[3] = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
                vertices.insert(vertices.end(), {RADIUS * n[0], RADIUS * n[1], RADIUS * n[2], n[0], n[1], n[2],
                                                 float(segment) / SEGMENTS, float(ring) / RINGS});
            }
        std::vector<uint16_t> indices;
        for (unsigned int ring = 0; ring < RINGS; ++ring)
            for (unsigned int segment = 0; segment < SEGMENTS; ++segment)
            {
                const uint16_t a = uint16_t(ring * (SEGMENTS + 1) + segment), b = uint16_t(a + SEGMENTS + 1);
                indices.insert(indices.end(), {a, b, uint16_t(a + 1), uint16_t(a + 1), b, uint16_t(b + 1), a,
                                               uint16_t(a + 1), b, uint16_t(a + 1), uint16_t(b + 1), b});
            }
        mesh->addVertexBufferCopy(qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(vertices.data()),
                                                                      vertices.size() * sizeof(float)),
                                  32);
        mesh->setVertexCount(static_cast<unsigned int>(vertices.size() / 8));
        mesh->setIndexFormat(qvGraphics::UINT16);
        mesh->setIndexBufferCopy(qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(indices.data()),
                                                                     indices.size() * sizeof(uint16_t)));
        mesh->setIndexCount(static_cast<unsigned int>(indices.size()));
        EXPECT_TRUE(mesh->load());
        return placeMesh(mesh, pbs);
    }

    // A 32-texel RGBA8 cube, the −Z face (the one behind the camera, which the sphere's centre faces and
    // mirrors) of its own colour.
    qvGraphics::Texture* environmentCube(const char* name, const Texel& others, const Texel& towardsCamera)
    {
        return solidCube(name, ENVIRONMENT_SIDE, [&](unsigned int face) { return face == 5 ? towardsCamera : others; });
    }

    // The centre texel of one face of mip 0, as the driver gives it back.
    Texel centreTexel(qvGraphics::Texture* texture, unsigned int face)
    {
        const qvImages::Image image = texture->convertToImage(0, static_cast<int>(face));
        Texel texel{};
        if (image.getDataByteSize() == 0)
            return texel;
        const unsigned int side = texture->getWidth();
        const unsigned char* p = image.getDataPtr() + (side / 2) * image.getRowByteSize(0) + (side / 2) * 4;
        std::copy(p, p + 4, texel.begin());
        return texel;
    }

    // The prefiltered and irradiance maps of the source, on the material with the given surface; the light
    // travels along the view, so that at the centre the half vector is the view and the Fresnel term is
    // the specular colour itself.
    struct LitSphere
    {
        qvGraphics::Texture* prefiltered;
        qvGraphics::Texture* irradiance;
    };

    LitSphere lightSphere(qvCalverin::PbsMaterial* pbs, qvGraphics::Texture* source, const std::string& name)
    {
        LitSphere maps;
        maps.prefiltered = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve((name + "Prefiltered").c_str());
        maps.irradiance = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve((name + "Irradiance").c_str());
        qvCalverin::PbsEnvMapFilter::requestEnvMapFiltering(source, maps.prefiltered, ENVIRONMENT_SIDE);
        qvCalverin::PbsEnvMapFilter::requestIrradianceComputing(source, maps.irradiance);
        EXPECT_FALSE(maps.prefiltered->isUnloaded());
        EXPECT_FALSE(maps.irradiance->isUnloaded());
        pbs->setEnvironmentTexture(maps.prefiltered, qvCalverin::THREE_CHANNEL_PACK_RGB, true);
        pbs->setEnvironmentTextureIsCubeByDefault(true);
        pbs->setIrradianceTexture(maps.irradiance, qvCalverin::THREE_CHANNEL_PACK_RGB);
        pbs->setIrradianceTextureIsCubeByDefault(true);
        pbs->setLightDirection(qvMaths::Vector(0.0f, 0.0f, 1.0f, 0.0f));
        pbs->setLightColor(qvMaths::Vector(1.0f, 1.0f, 1.0f, 1.0f));
        return maps;
    }

    // The fitted split-sum environment factors where the normal looks at the camera (n.v = 1).
    void environmentFactors(float roughness, float& scale, float& bias)
    {
        const float s = std::sqrt(roughness);
        const float delta = 0.991086418474895f + 0.412367709802119f * s - 0.363848256078895f * s * s -
                            0.758634385642633f * s * s;
        bias = std::clamp(0.0306613448029984f * s + 0.0238299731830387f / (0.0272458171384516f + s * s * s + 1.0f) -
                              0.0454747751719356f,
                          0.0f, 1.0f);
        scale = std::clamp(delta - bias, 0.0f, 1.0f);
    }
}

TEST_F(GlesPbsEnvironmentTest, ASphereInAnEnvironmentOfOneColourShowsTheMapsDiffuseAndSpecularAtItsCentre)
{
    ASSERT_TRUE(started);
    const Texel sky = {160, 120, 80, 255};
    qvCalverin::PbsMaterial* pbs = pbsMaterial("envSphere");
    const LitSphere maps = lightSphere(pbs, environmentCube("oneColourSky", sky, sky), "oneColour");
    const float albedo[3] = {0.8f, 0.6f, 0.4f}, specular = 0.5f, metalness = 0.5f, roughness = 0.5f;
    pbs->setAlbedoColor(qvMaths::Vector(albedo[0], albedo[1], albedo[2], 1.0f));
    pbs->setSpecularColor(qvMaths::Vector(specular, specular, specular, 1.0f));
    pbs->setMetalness(metalness);
    pbs->setRoughnessGlossiness(roughness);
    ASSERT_TRUE(pbs->load()) << pbs->getProgram()->getLastCompilationResult().getErrorMessage().getData();
    placeSphere(pbs);
    const std::vector<unsigned char> pixels = drawFrame(context, "gles_pbs_sphere_one_colour_environment");
    ASSERT_EQ(pixels.size(), FRAME_SIZE * FRAME_SIZE * 4u);

    // What the maps hold where the centre's normal and mirror direction point (−Z).
    const Texel irradiance = centreTexel(maps.irradiance, 5);
    const Texel mirrored = centreTexel(maps.prefiltered, 5);
    float scale, bias;
    environmentFactors(roughness, scale, bias);
    const float cSpec = specular * metalness;
    const unsigned char* centre = pixel(pixels, FRAME_SIZE / 2, FRAME_SIZE / 2);
    for (int c = 0; c < 3; ++c)
    {
        // A constant sky's irradiance over π is the sky itself, up to the even weighting of the texels.
        EXPECT_NEAR(irradiance[c], sky[c], 0.1 * sky[c]) << c;
        EXPECT_NEAR(mirrored[c], sky[c], 2) << c;
        const float diffuse = (1.0f - cSpec) * albedo[c] * irradiance[c] / 255.0f;
        const float reflected = mirrored[c] / 255.0f * (cSpec * scale + bias);
        EXPECT_NEAR(centre[c], std::min(1.0f, diffuse + reflected) * 255.0f, 3.0f) << "channel " << c;
    }
    EXPECT_EQ(centre[3], 255);
}

TEST_F(GlesPbsEnvironmentTest, ASphereIsBrightestWhereItFacesTheBrightFaceOfItsEnvironment)
{
    ASSERT_TRUE(started);
    qvCalverin::PbsMaterial* pbs = pbsMaterial("brightSideSphere");
    const LitSphere maps =
        lightSphere(pbs, environmentCube("oneBrightFace", {20, 20, 20, 255}, {255, 255, 255, 255}), "brightFace");
    pbs->setAlbedoColor(qvMaths::Vector(0.7f, 0.7f, 0.7f, 1.0f));
    pbs->setMetalness(0.3f);
    pbs->setRoughnessGlossiness(0.6f);
    ASSERT_TRUE(pbs->load()) << pbs->getProgram()->getLastCompilationResult().getErrorMessage().getData();
    placeSphere(pbs);
    const std::vector<unsigned char> pixels = drawFrame(context, "gles_pbs_sphere_bright_face");
    ASSERT_EQ(pixels.size(), FRAME_SIZE * FRAME_SIZE * 4u);

    // The irradiance towards the bright face is the largest, away from it the smallest.
    EXPECT_GT(centreTexel(maps.irradiance, 5)[0], centreTexel(maps.irradiance, 0)[0]);
    EXPECT_GT(centreTexel(maps.irradiance, 0)[0], centreTexel(maps.irradiance, 4)[0]);

    const auto brightness = [&](unsigned int x, unsigned int y) {
        const unsigned char* p = pixel(pixels, x, y);
        return int(p[0]) + int(p[1]) + int(p[2]);
    };
    const int centre = brightness(FRAME_SIZE / 2, FRAME_SIZE / 2);
    int brightest = 0;
    for (unsigned int y = 0; y < FRAME_SIZE; ++y)
        for (unsigned int x = 0; x < FRAME_SIZE; ++x)
            brightest = std::max(brightest, brightness(x, y));
    EXPECT_GE(centre, brightest - 6) << "the centre faces the bright face";
    // Towards the edges of the picture, where the normal turns away from it, the sphere darkens in every
    // direction (it fills the frame: its rim lies just outside).
    const unsigned int offset = 28;
    for (const auto& [x, y] : {std::pair{FRAME_SIZE / 2 - offset, FRAME_SIZE / 2}, std::pair{FRAME_SIZE / 2 + offset, FRAME_SIZE / 2},
                               std::pair{FRAME_SIZE / 2, FRAME_SIZE / 2 - offset}, std::pair{FRAME_SIZE / 2, FRAME_SIZE / 2 + offset}})
        EXPECT_LT(brightness(x, y), centre - 30) << x << "," << y;
}
