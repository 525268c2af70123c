// The physically based material on the OpenGL back-end under Wine: its variants compile and link, and a
// quad lit by the light alone reads back as the lighting formula evaluated here.

#include <QuenvarCalverin/MaterialManager.h>
#include <QuenvarCalverin/PbsMaterial.h>
#include <QuenvarCalverin/PbsProgramTracker.h>
#include <QuenvarCalverin/PostProcessingLib.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/gles/GlFunctions.h>
#include <QuenvarGraphics/gles/GlesTexture.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/MeshInputLayout.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>

#include <QuenvarGraphics/gles/wgl/tests/GlesRendererFixture.h>

#include "PbsQuadScene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::gles;

using namespace qvCalverinWineTests;

namespace
{
    // Thin forwarding to the shared quad scene helpers, plus the teardown of the materials. The
    // tests configure a material, load it, place the quad with it, then draw and read back the
    // pixels.
    class GlesPbsTest : public qvGlesWineTests::GlesRendererTest
    {
    protected:
        void TearDown() override
        {
            // The materials go first, ahead of the base teardown. The base version has to be
            // called by hand because this override replaces it.
            qvCalverin::MaterialManager::kill();
            qvGlesWineTests::GlesRendererTest::TearDown();
        }

        qvCalverin::PbsMaterial* material(const char* name) { return pbsMaterial(name); }
        static void light(qvCalverin::PbsMaterial* pbs) { lightCase(pbs); }
        std::vector<unsigned char> drawFrame(const std::string& artifact)
        {
            // The qualification is needed: inside the class the member drawFrame hides the
            // namespace function of the same name, so an unqualified call would not compile with
            // these two arguments.
            return qvCalverinWineTests::drawFrame(context, artifact);
        }

        // Starts null for each test, as GoogleTest builds a new fixture object per test. Both
        // drawFrame and expectLitCases take it.
        RenderContext* context = nullptr;
    };
}

TEST_F(GlesPbsTest, TheVariantsCompileAndLink)
{
    ASSERT_TRUE(started);
    // These four textures get no size, format or content here: this test compiles programs and
    // draws nothing, so they only have to be present on the material.
    Texture* flat = TextureManager::getInstanceRef().createOrRetrieve("pbsFlat");
    Texture* shadow = TextureManager::getInstanceRef().createOrRetrieve("pbsShadow");
    Texture* environment = TextureManager::getInstanceRef().createOrRetrieve("pbsEnvironment");
    Texture* irradiance = TextureManager::getInstanceRef().createOrRetrieve("pbsIrradiance");
    struct Variant
    {
        const char* name;
        std::function<void(qvCalverin::PbsMaterial&)> configure;
    };
    // Sets every optional input at once, leaving two switches. The cube flag drives environment
    // and irradiance together, so the four calls below cover cube or 2D with prefiltered or not.
    // The texture pointers are captured by value.
    const auto full = [=](qvCalverin::PbsMaterial& m, bool cube, bool prefiltered) {
        m.setAlbedoTexture(flat, qvCalverin::THREE_CHANNEL_PACK_RGB);
        m.setNormalMapTexture(flat, qvCalverin::THREE_CHANNEL_PACK_RGB);
        m.setOcclusionTexture(flat, qvCalverin::ONE_CHANNEL_PACK_A);
        // There is no light camera, which is enough for compiling; the shadow test below supplies
        // a real one because it draws.
        m.setShadowMapTexture(shadow, nullptr, qvCalverin::ShadowMapParameters());
        m.setEnvironmentTexture(environment, qvCalverin::THREE_CHANNEL_PACK_RGB, prefiltered);
        m.setEnvironmentTextureIsCubeByDefault(cube);
        m.setIrradianceTexture(irradiance, qvCalverin::THREE_CHANNEL_PACK_RGB);
        m.setIrradianceTextureIsCubeByDefault(cube);
        m.setMixEnvironmentColorAndTexture(true);
    };
    const Variant variants[] = {
        {"noTexture", [](qvCalverin::PbsMaterial&) {}},
        {"fullSampledCube", [=](qvCalverin::PbsMaterial& m) { full(m, true, false); }},
        {"fullSampled2d", [=](qvCalverin::PbsMaterial& m) { full(m, false, false); }},
        {"fullPrefilteredCube", [=](qvCalverin::PbsMaterial& m) { full(m, true, true); }},
        {"fullPrefiltered2d", [=](qvCalverin::PbsMaterial& m) { full(m, false, true); }},
        {"specularGlossiness",
         [=](qvCalverin::PbsMaterial& m) {
             // This variant does not go through full: it has no environment, irradiance or shadow
             // textures, and pairs the other workflow with a normal map whose binormals are not
             // reconstructed.
             m.setPbsModel(qvCalverin::SPECULAR_GLOSSINESS);
             m.setSpecularTexture(flat, qvCalverin::THREE_CHANNEL_PACK_RGB);
             m.setMixSpecularColorAndTexture(true);
             m.setReconstructBinormals(false);
             m.setNormalMapTexture(flat, qvCalverin::THREE_CHANNEL_PACK_RGB);
         }},
    };
    for (const Variant& variant : variants)
    {
        qvCalverin::PbsMaterial* pbs = material(variant.name);
        variant.configure(*pbs);
        // Non-fatal, so one failing variant does not hide the results of those after it. The
        // compiler's message is fetched only when the load fails.
        EXPECT_TRUE(pbs->load()) << variant.name << ": "
                                 << pbs->getProgram()->getLastCompilationResult().getErrorMessage().getData();
        EXPECT_FALSE(pbs->getProgram()->isUnloaded()) << variant.name;
    }
    // Checked once after all the variants, so it also catches a message logged by a program whose
    // load still reported success.
    EXPECT_TRUE(log.messagesFrom("GlesProgram").empty());
}

TEST_F(GlesPbsTest, TheDefaultPostProcessVertexCompilesWithoutItsUv)
{
    ASSERT_TRUE(started);
    expectNoUvProgramCompiles();
}

TEST_F(GlesPbsTest, AQuadLitByTheLightAloneMatchesTheFormula)
{
    ASSERT_TRUE(started);
    qvCalverin::PbsMaterial* pbs = material("lit");
    ASSERT_TRUE(pbs->load());
    placeQuad(pbs);
    expectLitCases(pbs, context, "gles_pbs_quad_");
}

TEST_F(GlesPbsTest, TheSpecularGlossinessWorkflowMatchesItsFormula)
{
    ASSERT_TRUE(started);
    qvCalverin::PbsMaterial* pbs = material("glossy");
    // Chosen before load, so that the program built there is the one for this workflow.
    pbs->setPbsModel(qvCalverin::SPECULAR_GLOSSINESS);
    ASSERT_TRUE(pbs->load());
    placeQuad(pbs);
    expectLitCases(pbs, context, "gles_pbs_glossy_", true);
}

TEST_F(GlesPbsTest, DefaultParametersDrawBlackAndOpaque)
{
    ASSERT_TRUE(started);
    qvCalverin::PbsMaterial* pbs = material("default");
    // Unlike the other drawn cases, no light values are set on this material, so the picture rests
    // on its initial parameters alone.
    ASSERT_TRUE(pbs->load());
    placeQuad(pbs);
    const std::vector<unsigned char> pixels = drawFrame("gles_pbs_default");
    ASSERT_EQ(pixels.size(), FRAME_SIZE * FRAME_SIZE * 4u);
    // The quad covers the middle of the picture; the clear colour is elsewhere.
    size_t covered = 0;
    for (unsigned int y = 27; y < 37; ++y)
        for (unsigned int x = 27; x < 37; ++x)
        {
            const unsigned char* p = pixel(pixels, x, y);
            // Adds one for each pixel that is black with full alpha. Counting gives a single
            // failure with the number of good pixels instead of up to 100 separate ones.
            covered += p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 255;
        }
    EXPECT_EQ(covered, 10u * 10u);
}

TEST_F(GlesPbsTest, ANormalMapOfFlatTexelsDrawsThePictureWithoutOne)
{
    ASSERT_TRUE(started);
    qvCalverin::PbsMaterial* plain = material("plain");
    qvCalverin::PbsMaterial* mapped = material("mapped");
    // Decoded as 2t - 1, a byte of 128 gives about 0.004 rather than 0 in x and y, while 255 gives
    // exactly 1 in z.
    mapped->setNormalMapTexture(solidTexture("flatNormals", {128, 128, 255, 255}), qvCalverin::THREE_CHANNEL_PACK_RGB);
    // Both materials get the same light values, so the normal map is what sets the two apart.
    for (qvCalverin::PbsMaterial* pbs : {plain, mapped})
    {
        light(pbs);
        ASSERT_TRUE(pbs->load());
    }
    Entity* quad = placeQuad(plain);
    ASSERT_NE(quad, nullptr);
    const std::vector<unsigned char> without = drawFrame("gles_pbs_without_normal_map");
    // The same entity is reused, so its placement stays as it was for the first picture; only the
    // mesh and the shader change.
    quad->setRenderInfo(EntityRenderInfo(quadMesh(true), mapped->getShader()));
    const std::vector<unsigned char> with = drawFrame("gles_pbs_flat_normal_map");
    ASSERT_EQ(with.size(), without.size());
    // Two empty pictures would have equal sizes and no differences, and so pass the comparison
    // below.
    ASSERT_FALSE(with.empty());
    // Taken over every byte of the frame, alpha and background included, so a quad that moved or
    // changed its outline would show up too.
    int largest = 0;
    for (size_t i = 0; i < with.size(); ++i)
        largest = std::max(largest, std::abs(int(with[i]) - int(without[i])));
    // 128 is 0.502, not 0.5: the texels tilt the normal by 0.3 degrees, which moves the highlight's edge by
    // up to two levels.
    EXPECT_LE(largest, 2);
    const unsigned char* centre = pixel(with, FRAME_SIZE / 2, FRAME_SIZE / 2);
    // Guards against two equally black pictures, which would also match each other.
    EXPECT_GT(centre[0] + centre[1] + centre[2], 60) << "the quad is lit";
}

TEST_F(GlesPbsTest, AQuadEntirelyInShadowLosesItsSpecularTermOnly)
{
    ASSERT_TRUE(started);
    // Nothing is rendered into this map. The shadow comes from the quad being outside the light
    // camera's view, not from stored depths.
    Texture* depth = TextureManager::getInstanceRef().createOrRetrieve("pbsShadowDepth");
    depth->setWidth(16);
    depth->setHeight(16);
    depth->setTextureFormat(D32_FLOAT);
    depth->setRenderFlag(DEPTH_RENDER_TARGET);
    // Both uses are declared: it is created as a depth target, and the material reads it as a
    // texture.
    depth->setBindFlags(static_cast<BUFFER_BIND_FLAG>(BIND_DEPTH_STENCIL | BIND_SHADER_RESOURCE));
    ASSERT_TRUE(depth->load());
    // A light camera far to the side: the quad lies outside its view, which counts as shadowed here.
    Camera* lightCamera = CameraManager::getInstanceRef().createOrRetrieve("pbsShadowLight");
    lightCamera->setPositionAbsolute(qvMaths::Vector(1000.0f, 0.0f, 0.0f));
    qvCalverin::ShadowMapParameters parameters;
    parameters._debugOutOfBounds = true;
    qvCalverin::PbsMaterial* shaded = material("shaded");
    light(shaded);
    shaded->setShadowMapTexture(depth, lightCamera, parameters);
    ASSERT_TRUE(shaded->load());
    placeQuad(shaded);
    const std::vector<unsigned char> pixels = drawFrame("gles_pbs_in_shadow");
    ASSERT_EQ(pixels.size(), FRAME_SIZE * FRAME_SIZE * 4u);
    const qvMaths::Vector direction(0.3f, -0.2f, 1.0f, 0.0f);
    // These numbers have to agree with what light() puts on the material, because the drawn pixel
    // is compared with a value computed from them.
    const Colour lit =
        expectedCentre(direction, {1, 0.9f, 0.8f}, {0.6f, 0.5f, 0.4f}, {0.5f, 0.5f, 0.5f}, 0.8f, 0.7f, 0.1f);
    // Differs from the call above only in its last argument, where 0 removes the specular term;
    // the rest of the lighting stays.
    const Colour shadowed =
        expectedCentre(direction, {1, 0.9f, 0.8f}, {0.6f, 0.5f, 0.4f}, {0.5f, 0.5f, 0.5f}, 0.8f, 0.7f, 0.1f, 0.0f);
    // The gap must exceed 10 levels, five times the tolerance of 2 below, so an unshadowed picture
    // cannot pass as the shadowed one.
    ASSERT_GT(lit.r - shadowed.r, 10.0f / 255.0f) << "the case has a specular term to lose";
    // Above 1 the gap could vanish on screen: values of 1.2 and 1.0 would both be stored as 255.
    ASSERT_LT(lit.r, 1.0f) << "and it does not saturate";
    const unsigned char* centre = pixel(pixels, FRAME_SIZE / 2, FRAME_SIZE / 2);
    EXPECT_NEAR(centre[0], shadowed.r * 255.0f, 2.0f);
    EXPECT_NEAR(centre[1], shadowed.g * 255.0f, 2.0f);
    EXPECT_NEAR(centre[2], shadowed.b * 255.0f, 2.0f);
}
