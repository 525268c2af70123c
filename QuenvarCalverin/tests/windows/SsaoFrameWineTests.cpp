// The SSAO effect on OpenGL under Wine (its kernel loop and view rays indexed by the vertex index are not for
// Wine's HLSL compiler): a linear depth buffer made here for the default camera, with a flat plane beside a
// crease (two planes meeting in a valley); the crease darkens, the plane stays white, strength 0 writes white,
// and the prepared blend state darkens a target by the occlusion. The same scene drawn as a mesh into a depth
// target gives the stored (non-linear) depth the same result. In G-buffer mode, pixels whose position has
// z = 0 keep the target's colour.

#include <QuenvarCalverin/SsaoEffect.h>
#include <QuenvarCalverin/TextureCopyEffect.h>
#include <QuenvarGraphics/composition/ClearTargetsPass.h>
#include <QuenvarGraphics/composition/RenderScenePass.h>
#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/MeshInputLayout.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>

#include "EffectFrameFixture.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

using namespace qvCalverinWineTests;

namespace
{
    constexpr unsigned int AO_SIZE = 32;
    // Columns [0, 16) a plane at view depth 5; [16, 32) a steep valley whose fold, at column 24, lies at depth 6.5.
    constexpr unsigned int CREASE_START = 16;
    constexpr unsigned int FOLD = 24;

    float viewDepth(unsigned int x)
    {
        if (x < CREASE_START)
            return 5.0f;
        return 6.5f - 0.3f * std::abs(float(x) - float(FOLD));
    }

    // The depth the effect reads back as near + l far along each pixel's unit-depth view ray.
    std::vector<float> creaseDepths(const qvGraphics::Camera& camera)
    {
        std::vector<float> depths;
        for (unsigned int y = 0; y < AO_SIZE; ++y)
            for (unsigned int x = 0; x < AO_SIZE; ++x)
                depths.push_back((viewDepth(x) - camera.getNear()) / camera.getFar());
        return depths;
    }

    double meanRed(const FrameReadBack& frame, unsigned int first, unsigned int last)
    {
        double sum = 0.0;
        unsigned int count = 0;
        for (unsigned int y = 4; y + 4 < AO_SIZE; ++y)
            for (unsigned int x = first; x < last; ++x, ++count)
                sum += frame.byteTexel(y * AO_SIZE + x)[0];
        return sum / count;
    }

    // The rendered scene in world space, seen by the default camera from the origin along +Z: a plane at
    // depth 5 for x below 0, a valley whose walls (slope 2) meet at x = 1, depth 7, and the plane again beyond
    // x = 2; 6 units tall. At 45° the view covers x within ±2.07 at depth 5, so the mesh fills it: the plane
    // over columns [0, 16), the valley over [16, 32) with its fold near column 21.5.
    constexpr float CREASE_PROFILE[][2] = {{-3.0f, 5.0f}, {0.0f, 5.0f}, {1.0f, 7.0f}, {2.0f, 5.0f}, {3.0f, 5.0f}};
    constexpr unsigned int RENDERED_FOLD = 21;

    // Positions only (the renderer's built-in position shader draws it), both windings.
    qvGraphics::Mesh* creaseMesh()
    {
        qvGraphics::Mesh* mesh = qvGraphics::MeshManager::getInstanceRef().createOrRetrieve("aoCreaseMesh");
        qvGraphics::MeshInputLayout layout;
        qvGraphics::MeshInputLayoutAttribute position;
        position._name = "POSITION";
        position._format = qvGraphics::R32G32B32_FLOAT;
        layout.addAttribute(position);
        mesh->setInputLayout(layout);
        std::vector<float> vertices;
        for (const auto& point : CREASE_PROFILE)
            vertices.insert(vertices.end(), {point[0], -3.0f, point[1], point[0], 3.0f, point[1]});
        std::vector<uint16_t> indices;
        for (uint16_t strip = 0; strip + 1u < std::size(CREASE_PROFILE); ++strip)
        {
            const uint16_t a = strip * 2, b = a + 1, c = a + 2, d = a + 3;
            indices.insert(indices.end(), {a, c, d, a, d, b, a, d, c, a, b, d});
        }
        mesh->addVertexBufferCopy(qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(vertices.data()),
                                                                      vertices.size() * sizeof(float)),
                                  12);
        mesh->setVertexCount(static_cast<unsigned int>(vertices.size() / 3));
        mesh->setIndexFormat(qvGraphics::UINT16);
        mesh->setIndexBufferCopy(qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(indices.data()),
                                                                     indices.size() * sizeof(uint16_t)));
        mesh->setIndexCount(static_cast<unsigned int>(indices.size()));
        EXPECT_TRUE(mesh->load());
        return mesh;
    }

    class SsaoFrameTest : public EffectFrameTest
    {
    protected:
        qvCalverin::SsaoEffect* crease(const std::string& name, float strength, bool drivesAlpha = false)
        {
            qvGraphics::Camera* camera = qvGraphics::CameraManager::getInstanceRef().getDefaultCam();
            const std::vector<float> depths = creaseDepths(*camera);
            auto* made = effect<qvCalverin::SsaoEffect>(name.c_str(), qvCalverin::SSAO);
            made->setEffectFromDepthInfo(
                sourceTexture(("aoDepth_" + name).c_str(), AO_SIZE, AO_SIZE, qvGraphics::R32_FLOAT, depths.data(), 4),
                true);
            made->setCamera(camera);
            // A few texels at that depth, and further than the valley is wide.
            made->setSamplingRadius(1.0f);
            made->setMaxOcclusionDistance(2.0f);
            made->setStrength(strength);
            made->setOcclusionDrivesAlpha(drivesAlpha);
            EXPECT_TRUE(made->load()) << name << ": "
                                      << made->getProgram()->getLastCompilationResult().getErrorMessage().getData();
            return made;
        }

        // A texture copy that first fills the target with one colour.
        qvCalverin::TextureCopyEffect* fill(const std::string& name, const unsigned char (&texel)[4])
        {
            std::vector<unsigned char> texels;
            for (unsigned int i = 0; i < AO_SIZE * AO_SIZE; ++i)
                texels.insert(texels.end(), texel, texel + 4);
            auto* copy = effect<qvCalverin::TextureCopyEffect>(name.c_str(), qvCalverin::TEXTURE_COPY);
            copy->setSourceTexture(rgba8Source((name + "Source").c_str(), AO_SIZE, AO_SIZE, texels));
            EXPECT_TRUE(copy->load());
            return copy;
        }
    };
}

TEST_P(SsaoFrameTest, TheCreaseDarkensWhileTheFlatPlaneStaysWhite)
{
    ASSERT_TRUE(started);
    qvCalverin::SsaoEffect* effect = crease("crease", 1.0f);
    const FrameReadBack frame =
        drawPasses(targetTexture("aoCrease", AO_SIZE, AO_SIZE), {{effect->getShader()}}, "ssao_crease");
    ASSERT_EQ(frame.bytes.size(), AO_SIZE * AO_SIZE * 4u);
    const double flat = meanRed(frame, 2, CREASE_START - 4);
    const double valley = meanRed(frame, FOLD - 3, FOLD + 4);
    EXPECT_GT(flat, 230.0);
    EXPECT_LT(valley, flat - 40.0);
    for (unsigned int index = 0; index < AO_SIZE * AO_SIZE; ++index)
    {
        EXPECT_EQ(frame.byteTexel(index)[0], frame.byteTexel(index)[2]) << "grey";
        EXPECT_EQ(frame.byteTexel(index)[3], 255) << "alpha not driven";
    }
}

// The crease drawn as a mesh through the default camera into a depth target, which the effect reads as stored
// depth: the back-end's own depth values and the effect's conversion of them, rather than depths made here.
TEST_P(SsaoFrameTest, ACreaseRenderedIntoADepthTargetDarkensWhileThePlaneBesideItStaysWhite)
{
    ASSERT_TRUE(started);
    qvGraphics::Texture* depth = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve("aoSceneDepth");
    depth->setWidth(AO_SIZE);
    depth->setHeight(AO_SIZE);
    depth->setTextureFormat(qvGraphics::D32_FLOAT);
    depth->setMips(1);
    depth->setRenderFlag(qvGraphics::DEPTH_RENDER_TARGET);
    depth->setBindFlags(
        static_cast<qvGraphics::BUFFER_BIND_FLAG>(qvGraphics::BIND_DEPTH_STENCIL | qvGraphics::BIND_SHADER_RESOURCE));
    ASSERT_TRUE(depth->load());
    qvGraphics::Texture* sceneColour = targetTexture("aoSceneColour", AO_SIZE, AO_SIZE);

    qvGraphics::RenderQueue* queue =
        qvGraphics::RenderQueueManager::getInstanceRef().get(qvGraphics::RenderQueueManager::DEFAULT_RENDER_QUEUE);
    ASSERT_NE(queue, nullptr);
    qvGraphics::Shader* positionShader =
        qvGraphics::ShaderManager::getInstanceRef().get(qvGraphics::ShaderManager::DEFAULT_POSITION_SHADER);
    ASSERT_NE(positionShader, nullptr);
    qvGraphics::Entity* entity = queue->addEntity();
    entity->setParentNode(qvGraphics::NodeManager::getInstanceRef().create());
    entity->setRenderInfo(qvGraphics::EntityRenderInfo(creaseMesh(), positionShader));

    qvGraphics::Camera* camera = qvGraphics::CameraManager::getInstanceRef().getDefaultCam();
    auto* ssao = effect<qvCalverin::SsaoEffect>("rendered", qvCalverin::SSAO);
    ssao->setEffectFromDepthInfo(depth, false);
    ssao->setCamera(camera);
    ssao->setSamplingRadius(1.0f);
    ssao->setMaxOcclusionDistance(2.0f);
    ssao->setStrength(1.0f);
    ASSERT_TRUE(ssao->load()) << ssao->getProgram()->getLastCompilationResult().getErrorMessage().getData();

    qvGraphics::Texture* ao = targetTexture("aoRendered", AO_SIZE, AO_SIZE);
    qvGraphics::CompositorNode* node = effectNode();
    qvGraphics::TargetOperations* scene = node->addOperations();
    scene->addColorTarget(qvGraphics::TargetDescriptor(sceneColour));
    scene->setDepthTarget(depth);
    scene->addClearTargetsPass(0)->setClearColor(qvMaths::Vector(0, 0, 0, 1));
    scene->addRenderScenePass(1);
    qvGraphics::TargetOperations* occlusion = node->addOperations();
    occlusion->addColorTarget(qvGraphics::TargetDescriptor(ao));
    occlusion->addPostProcessPass(0)->setShader(ssao->getShader());
    const FrameReadBack frame = drawFrame(ao, "ssao_rendered_crease");
    ASSERT_EQ(frame.bytes.size(), AO_SIZE * AO_SIZE * 4u);

    // The mesh covers the whole view: every scene pixel is the position shader's grey.
    const FrameReadBack drawn = readBackTexture(sceneColour, "ssao_rendered_crease_scene");
    ASSERT_EQ(drawn.bytes.size(), AO_SIZE * AO_SIZE * 4u);
    for (unsigned int index = 0; index < AO_SIZE * AO_SIZE; ++index)
        EXPECT_NEAR(drawn.byteTexel(index)[0], 128, 1) << "scene pixel " << index % AO_SIZE << "," << index / AO_SIZE;

    const double flat = meanRed(frame, 2, CREASE_START - 4);
    const double valley = meanRed(frame, RENDERED_FOLD - 2, RENDERED_FOLD + 3);
    EXPECT_GT(flat, 230.0);
    EXPECT_LT(valley, flat - 40.0);
    for (unsigned int index = 0; index < AO_SIZE * AO_SIZE; ++index)
        EXPECT_EQ(frame.byteTexel(index)[3], 255) << "nothing discarded: no pixel shows the cleared far plane";
}

TEST_P(SsaoFrameTest, StrengthZeroWritesWhite)
{
    ASSERT_TRUE(started);
    qvCalverin::SsaoEffect* effect = crease("weak", 0.0f);
    const FrameReadBack frame = drawPasses(targetTexture("aoWeak", AO_SIZE, AO_SIZE), {{effect->getShader()}}, "ssao_weak");
    ASSERT_EQ(frame.bytes.size(), AO_SIZE * AO_SIZE * 4u);
    for (unsigned int index = 0; index < AO_SIZE * AO_SIZE; ++index)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(frame.byteTexel(index)[c], 255) << index % AO_SIZE << "," << index / AO_SIZE;
}

TEST_P(SsaoFrameTest, DrivenAlphaAndThePreparedBlendDarkenTheTargetByTheOcclusion)
{
    ASSERT_TRUE(started);
    const unsigned char colour[4] = {200, 160, 120, 255};
    qvCalverin::TextureCopyEffect* copy = fill("aoFill", colour);
    qvCalverin::SsaoEffect* alone = crease("alone", 1.0f);
    const FrameReadBack occlusion =
        drawPasses(targetTexture("aoAlone", AO_SIZE, AO_SIZE), {{alone->getShader()}}, "ssao_alone");
    qvGraphics::BlendState* blend = qvGraphics::BlendStateManager::getInstanceRef().createOrRetrieve("aoBlend");
    qvCalverin::SsaoEffectUtils::prepareBlendStateForAoBlending(blend);
    ASSERT_TRUE(blend->load());
    qvCalverin::SsaoEffect* effect = crease("blended", 1.0f, true);
    const FrameReadBack frame = drawPasses(targetTexture("aoBlended", AO_SIZE, AO_SIZE),
                                           {{copy->getShader()}, {effect->getShader(), blend}}, "ssao_blended");
    ASSERT_EQ(frame.bytes.size(), AO_SIZE * AO_SIZE * 4u);
    ASSERT_EQ(occlusion.bytes.size(), frame.bytes.size());
    unsigned int darkened = 0;
    for (unsigned int index = 0; index < AO_SIZE * AO_SIZE; ++index)
    {
        const double r = occlusion.byteTexel(index)[0] / 255.0;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(frame.byteTexel(index)[c], colour[c] * r, 1.5) << index % AO_SIZE << "," << index / AO_SIZE;
        EXPECT_EQ(frame.byteTexel(index)[3], 255) << "the larger alpha";
        darkened += frame.byteTexel(index)[0] < colour[0] - 40 ? 1 : 0;
    }
    EXPECT_GT(darkened, 0u);
}

TEST_P(SsaoFrameTest, GBufferPixelsWithoutAPositionKeepTheTargetsColour)
{
    ASSERT_TRUE(started);
    // The left half a plane at depth 5 facing the camera, the right half never written (z = 0).
    std::vector<float> positions;
    std::vector<float> normals;
    for (unsigned int y = 0; y < AO_SIZE; ++y)
        for (unsigned int x = 0; x < AO_SIZE; ++x)
        {
            const bool written = x < AO_SIZE / 2;
            positions.insert(positions.end(), {written ? float(x) * 0.1f : 0.0f, written ? float(y) * 0.1f : 0.0f,
                                               written ? 5.0f : 0.0f, 1.0f});
            normals.insert(normals.end(), {0.0f, 0.0f, -1.0f, 0.0f});
        }
    const unsigned char colour[4] = {30, 90, 150, 255};
    qvCalverin::TextureCopyEffect* copy = fill("gFill", colour);
    auto* ssao = effect<qvCalverin::SsaoEffect>("gbuffer", qvCalverin::SSAO);
    ssao->setEffectFromGBufferInfo(floatSource("aoPositions", AO_SIZE, AO_SIZE, positions),
                                     floatSource("aoNormals", AO_SIZE, AO_SIZE, normals));
    ssao->setCamera(qvGraphics::CameraManager::getInstanceRef().getDefaultCam());
    ASSERT_TRUE(ssao->load()) << ssao->getProgram()->getLastCompilationResult().getErrorMessage().getData();
    const FrameReadBack frame = drawPasses(targetTexture("aoGBuffer", AO_SIZE, AO_SIZE),
                                           {{copy->getShader()}, {ssao->getShader()}}, "ssao_gbuffer");
    ASSERT_EQ(frame.bytes.size(), AO_SIZE * AO_SIZE * 4u);
    for (unsigned int y = 0; y < AO_SIZE; ++y)
        for (unsigned int x = 0; x < AO_SIZE; ++x)
        {
            const unsigned char* out = frame.byteTexel(y * AO_SIZE + x);
            if (x < AO_SIZE / 2)
                EXPECT_EQ(out[0], 255) << "an open plane is unoccluded at " << x << "," << y;
            else
                for (int c = 0; c < 4; ++c)
                    EXPECT_EQ(out[c], colour[c]) << x << "," << y;
        }
}

QV_EFFECT_FRAME_GLES_ONLY(SsaoFrameTest);
