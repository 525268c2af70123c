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

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::gles;

namespace
{
    constexpr unsigned int FRAME_SIZE = 64;

    struct Colour
    {
        float r, g, b;
    };

    class GlesPbsTest : public qvGlesWineTests::GlesRendererTest
    {
    protected:
        void TearDown() override
        {
            qvCalverin::MaterialManager::kill();
            qvGlesWineTests::GlesRendererTest::TearDown();
        }

        qvCalverin::PbsMaterial* material(const char* name)
        {
            return static_cast<qvCalverin::PbsMaterial*>(qvCalverin::MaterialManager::getInstanceRef().createOrRetrieve(name, qvCalverin::PBS));
        }

        // A quad of 3 x 3 units facing the default camera from 5 units away, with normals towards it.
        Entity* placeQuad(qvCalverin::PbsMaterial* pbs, bool withTangents = false)
        {
            Mesh* mesh = quadMesh(withTangents);
            if (mesh == nullptr)
                return nullptr;
            RenderQueue* queue = RenderQueueManager::getInstanceRef().get(RenderQueueManager::DEFAULT_RENDER_QUEUE);
            EXPECT_NE(queue, nullptr);
            if (queue == nullptr)
                return nullptr;
            Entity* entity = queue->addEntity();
            Node* node = NodeManager::getInstanceRef().create();
            node->setPositionRelative(qvMaths::Vector(0.0f, 0.0f, 5.0f));
            entity->setParentNode(node);
            entity->setRenderInfo(EntityRenderInfo(mesh, pbs->getShader()));
            return entity;
        }

        Mesh* quadMesh(bool withTangents)
        {
            Mesh* mesh = nullptr;
            makeQuadMesh(withTangents, mesh);
            return mesh;
        }

        void makeQuadMesh(bool withTangents, Mesh*& made)
        {
            Mesh* mesh = MeshManager::getInstanceRef().createOrRetrieve(withTangents ? "pbsQuadTangents" : "pbsQuad");
            ASSERT_NE(mesh, nullptr);
            if (mesh->getLoadState() == UNLOADED)
            {
                MeshInputLayout layout;
                const char* const names[] = {"POSITION", "NORMAL", "TEXCOORD", "TANGENT"};
                const FORMAT formats[] = {R32G32B32_FLOAT, R32G32B32_FLOAT, R32G32_FLOAT, R32G32B32_FLOAT};
                for (int attribute = 0; attribute < (withTangents ? 4 : 3); ++attribute)
                {
                    MeshInputLayoutAttribute entry;
                    entry._name = names[attribute];
                    entry._format = formats[attribute];
                    layout.addAttribute(entry);
                }
                mesh->setInputLayout(layout);
                const unsigned int stride = withTangents ? 44 : 32;
                std::vector<float> vertices;
                const float corners[4][2] = {{-1.5f, -1.5f}, {1.5f, -1.5f}, {1.5f, 1.5f}, {-1.5f, 1.5f}};
                for (const auto& corner : corners)
                {
                    const float vertex[] = {corner[0], corner[1], 0.0f, 0.0f, 0.0f, -1.0f, corner[0] > 0 ? 1.0f : 0.0f,
                                            corner[1] > 0 ? 0.0f : 1.0f, 1.0f, 0.0f, 0.0f};
                    vertices.insert(vertices.end(), vertex, vertex + stride / 4);
                }
                mesh->addVertexBufferCopy(qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(vertices.data()),
                                                                              vertices.size() * sizeof(float)),
                                          stride);
                mesh->setVertexCount(4);
                const uint16_t indices[] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
                mesh->setIndexFormat(qvGraphics::UINT16);
                mesh->setIndexBufferCopy(
                    qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(const_cast<uint16_t*>(indices)), sizeof(indices)));
                mesh->setIndexCount(12);
                ASSERT_TRUE(mesh->load());
            }
            made = mesh;
        }

        // A 2 x 2 texture of one RGBA8 texel value.
        static Texture* solidTexture(const char* name, const unsigned char (&texel)[4])
        {
            Texture* texture = TextureManager::getInstanceRef().createOrRetrieve(name);
            texture->setWidth(2);
            texture->setHeight(2);
            texture->setTextureFormat(R8G8B8A8_UNORM);
            // One level: the default sampler filters between mips, and a chain without its levels samples black.
            texture->setMips(1);
            // Data, not colour: no sRGB decoding.
            texture->setGammaCorrected(false);
            std::vector<unsigned char> data;
            for (int i = 0; i < 4; ++i)
                data.insert(data.end(), texel, texel + 4);
            texture->addCpuDataSliceCopy(qvMemory::BufferView<unsigned char>(data.data(), data.size()), 0, 8, 16);
            EXPECT_TRUE(texture->load()) << name;
            return texture;
        }

        // Sets the lit case of a quad test on the material.
        static void light(qvCalverin::PbsMaterial* pbs)
        {
            pbs->setLightDirection(qvMaths::Vector(0.3f, -0.2f, 1.0f, 0.0f));
            pbs->setLightColor(qvMaths::Vector(1.0f, 0.9f, 0.8f, 1.0f));
            pbs->setAlbedoColor(qvMaths::Vector(0.6f, 0.5f, 0.4f, 1.0f));
            pbs->setEnvironmentColor(qvMaths::Vector(0.1f, 0.1f, 0.1f, 1.0f));
            pbs->setMetalness(0.8f);
            // Rough enough that the highlight does not saturate the centre.
            pbs->setRoughnessGlossiness(0.7f);
        }

        std::vector<unsigned char> drawFrame(const std::string& artifact)
        {
            if (context == nullptr)
            {
                context = RenderContextManager::getInstanceRef().createRenderContext(RenderContextDescriptor(FRAME_SIZE, FRAME_SIZE, true, false));
                // Linear values: the formula is compared before any encoding.
                if (context != nullptr)
                    context->setBackBufferGammaCorrected(false);
            }
            EXPECT_NE(context, nullptr);
            if (context == nullptr)
                return {};
            EXPECT_TRUE(MainSystem::getInstanceRef().frame(context));
            const auto& target = static_cast<const GlesTexture&>(*context->getBackBuffer());
            std::vector<unsigned char> pixels(FRAME_SIZE * FRAME_SIZE * 4);
            gl().glBindTexture(target.getGlTarget(), target.getGlName());
            gl().glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            qvGlesWineTests::saveArtifact(artifact, pixels, FRAME_SIZE, FRAME_SIZE);
            return pixels;
        }

        static const unsigned char* pixel(const std::vector<unsigned char>& pixels, unsigned int x, unsigned int y)
        {
            return &pixels[(y * FRAME_SIZE + x) * 4];
        }

        RenderContext* context = nullptr;
    };

    // The light-only formula the pixel stage evaluates with the five semantic defines and the metalness
    // workflow: emissive + (1 - F)(albedo env + albedo light n.l) + F D V light, at the centre, where the
    // view direction and the normal both point back at the camera.
    Colour expectedCentre(const qvMaths::Vector& lightDir, const Colour& light, const Colour& albedo, const Colour& specular,
                          float metalness, float roughness, float environment = 0.0f, float shadow = 1.0f)
    {
        const float n[3] = {0, 0, -1};
        const float v[3] = {0, 0, -1};
        const float length = std::sqrt(lightDir.x * lightDir.x + lightDir.y * lightDir.y + lightDir.z * lightDir.z);
        const float l[3] = {-lightDir.x / length, -lightDir.y / length, -lightDir.z / length};
        float h[3] = {l[0] + v[0], l[1] + v[1], l[2] + v[2]};
        const float hLength = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
        for (float& c : h)
            c /= hLength;
        const auto dot = [](const float* a, const float* b) { return std::clamp(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], 0.0f, 1.0f); };
        const float nDotL = dot(n, l), nDotV = dot(n, v), nDotH = dot(n, h), vDotH = dot(v, h);
        const float a4 = roughness * roughness * roughness * roughness;
        const float denominator = nDotH * nDotH * (a4 - 1.0f) + 1.0f;
        const float d = a4 / (3.14159f * denominator * denominator);
        const float k = (roughness + 1.0f) * (roughness + 1.0f) / 8.0f;
        const float vis = (nDotV / (nDotV * (1 - k) + k)) * (nDotL / (nDotL * (1 - k) + k));
        const float in[3][3] = {{light.r, albedo.r, specular.r}, {light.g, albedo.g, specular.g}, {light.b, albedo.b, specular.b}};
        float out[3];
        for (int c = 0; c < 3; ++c)
        {
            const float cSpec = in[c][2] * metalness;
            const float f = cSpec + (1.0f - cSpec) * std::pow(1.0f - vDotH, 5.0f);
            out[c] = std::clamp((1.0f - f) * (in[c][1] * environment + in[c][1] * in[c][0] * nDotL) + f * d * vis * in[c][0] * shadow,
                                0.0f, 1.0f);
        }
        return {out[0], out[1], out[2]};
    }
}

TEST_F(GlesPbsTest, TheVariantsCompileAndLink)
{
    ASSERT_TRUE(started);
    Texture* flat = TextureManager::getInstanceRef().createOrRetrieve("pbsFlat");
    Texture* shadow = TextureManager::getInstanceRef().createOrRetrieve("pbsShadow");
    Texture* environment = TextureManager::getInstanceRef().createOrRetrieve("pbsEnvironment");
    Texture* irradiance = TextureManager::getInstanceRef().createOrRetrieve("pbsIrradiance");
    struct Variant
    {
        const char* name;
        std::function<void(qvCalverin::PbsMaterial&)> configure;
    };
    const auto full = [=](qvCalverin::PbsMaterial& m, bool cube, bool prefiltered) {
        m.setAlbedoTexture(flat, qvCalverin::THREE_CHANNEL_PACK_RGB);
        m.setNormalMapTexture(flat, qvCalverin::THREE_CHANNEL_PACK_RGB);
        m.setOcclusionTexture(flat, qvCalverin::ONE_CHANNEL_PACK_A);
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
        EXPECT_TRUE(pbs->load()) << variant.name << ": " << pbs->getProgram()->getLastCompilationResult().getErrorMessage().getData();
        EXPECT_FALSE(pbs->getProgram()->isUnloaded()) << variant.name;
    }
    EXPECT_TRUE(log.messagesFrom("GlesProgram").empty());
}

TEST_F(GlesPbsTest, TheDefaultPostProcessVertexCompilesWithoutItsUv)
{
    ASSERT_TRUE(started);
    Program* program = ProgramManager::getInstanceRef().createOrRetrieve("pbsTestNoUv");
    ProgramSourcesHolder sources;
    sources.setVertexMemory(qvCalverin::PostProcessingLib::qvPostProcessDefaultVertex());
    sources.setPixelMemory("\n#ifdef QV_HLSL\nfloat4 main() : SV_TARGET { return float4(1.0, 0.0, 0.0, 1.0); }\n"
                           "#else\nout vec4 OUT_COLOR;\nvoid main() { OUT_COLOR = vec4(1.0, 0.0, 0.0, 1.0); }\n#endif\n");
    sources.addDefineMacroVertex("QV_POST_PROCESS_DEFAULT_VERTEX_DISABLE_UV", "");
    program->setFromMemory(sources);
    program->setActivateCrossCompilerDefines(true);
    EXPECT_TRUE(program->load()) << program->getLastCompilationResult().getErrorMessage().getData();
}

TEST_F(GlesPbsTest, AQuadLitByTheLightAloneMatchesTheFormula)
{
    ASSERT_TRUE(started);
    struct Case
    {
        qvMaths::Vector lightDirection;
        Colour light;
        Colour albedo;
        float metalness;
        float roughness;
    };
    const Case cases[] = {
        {{0, 0, 1, 0}, {1, 1, 1}, {0.8f, 0.4f, 0.2f}, 0.5f, 0.5f},
        {{0.6f, 0, 0.8f, 0}, {1, 0.9f, 0.7f}, {0.3f, 0.6f, 0.9f}, 1.0f, 0.3f},
        {{0, -0.5f, 1, 0}, {0.5f, 0.5f, 0.5f}, {1, 1, 1}, 0.0f, 0.8f},
        {{-0.3f, 0.3f, 0.9f, 0}, {2, 2, 2}, {0.1f, 0.2f, 0.1f}, 0.9f, 0.6f},
    };
    qvCalverin::PbsMaterial* pbs = material("lit");
    ASSERT_TRUE(pbs->load());
    placeQuad(pbs);
    int index = 0;
    for (const Case& c : cases)
    {
        pbs->setLightDirection(c.lightDirection);
        pbs->setLightColor(qvMaths::Vector(c.light.r, c.light.g, c.light.b, 1));
        pbs->setAlbedoColor(qvMaths::Vector(c.albedo.r, c.albedo.g, c.albedo.b, 1));
        pbs->setMetalness(c.metalness);
        pbs->setRoughnessGlossiness(c.roughness);
        const std::vector<unsigned char> pixels = drawFrame("gles_pbs_quad_" + std::to_string(index));
        ASSERT_EQ(pixels.size(), FRAME_SIZE * FRAME_SIZE * 4u);
        const Colour expected = expectedCentre(c.lightDirection, c.light, c.albedo, {0.5f, 0.5f, 0.5f}, c.metalness, c.roughness);
        const unsigned char* centre = pixel(pixels, FRAME_SIZE / 2, FRAME_SIZE / 2);
        EXPECT_NEAR(centre[0], expected.r * 255.0f, 2.0f) << "case " << index;
        EXPECT_NEAR(centre[1], expected.g * 255.0f, 2.0f) << "case " << index;
        EXPECT_NEAR(centre[2], expected.b * 255.0f, 2.0f) << "case " << index;
        EXPECT_EQ(centre[3], 255) << "case " << index;
        ++index;
    }
}

TEST_F(GlesPbsTest, DefaultParametersDrawBlackAndOpaque)
{
    ASSERT_TRUE(started);
    qvCalverin::PbsMaterial* pbs = material("default");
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
            covered += p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 255;
        }
    EXPECT_EQ(covered, 10u * 10u);
}

TEST_F(GlesPbsTest, ANormalMapOfFlatTexelsDrawsThePictureWithoutOne)
{
    ASSERT_TRUE(started);
    qvCalverin::PbsMaterial* plain = material("plain");
    qvCalverin::PbsMaterial* mapped = material("mapped");
    mapped->setNormalMapTexture(solidTexture("flatNormals", {128, 128, 255, 255}), qvCalverin::THREE_CHANNEL_PACK_RGB);
    for (qvCalverin::PbsMaterial* pbs : {plain, mapped})
    {
        light(pbs);
        ASSERT_TRUE(pbs->load());
    }
    Entity* quad = placeQuad(plain);
    ASSERT_NE(quad, nullptr);
    const std::vector<unsigned char> without = drawFrame("gles_pbs_without_normal_map");
    quad->setRenderInfo(EntityRenderInfo(quadMesh(true), mapped->getShader()));
    const std::vector<unsigned char> with = drawFrame("gles_pbs_flat_normal_map");
    ASSERT_EQ(with.size(), without.size());
    ASSERT_FALSE(with.empty());
    int largest = 0;
    for (size_t i = 0; i < with.size(); ++i)
        largest = std::max(largest, std::abs(int(with[i]) - int(without[i])));
    // 128 is 0.502, not 0.5: the texels tilt the normal by 0.3 degrees, which moves the highlight's edge by
    // up to two levels.
    EXPECT_LE(largest, 2);
    const unsigned char* centre = pixel(with, FRAME_SIZE / 2, FRAME_SIZE / 2);
    EXPECT_GT(centre[0] + centre[1] + centre[2], 60) << "the quad is lit";
}

TEST_F(GlesPbsTest, AQuadEntirelyInShadowLosesItsSpecularTermOnly)
{
    ASSERT_TRUE(started);
    Texture* depth = TextureManager::getInstanceRef().createOrRetrieve("pbsShadowDepth");
    depth->setWidth(16);
    depth->setHeight(16);
    depth->setTextureFormat(D32_FLOAT);
    depth->setRenderFlag(DEPTH_RENDER_TARGET);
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
    const Colour lit = expectedCentre(direction, {1, 0.9f, 0.8f}, {0.6f, 0.5f, 0.4f}, {0.5f, 0.5f, 0.5f}, 0.8f, 0.7f, 0.1f);
    const Colour shadowed = expectedCentre(direction, {1, 0.9f, 0.8f}, {0.6f, 0.5f, 0.4f}, {0.5f, 0.5f, 0.5f}, 0.8f, 0.7f, 0.1f, 0.0f);
    ASSERT_GT(lit.r - shadowed.r, 10.0f / 255.0f) << "the case has a specular term to lose";
    ASSERT_LT(lit.r, 1.0f) << "and it does not saturate";
    const unsigned char* centre = pixel(pixels, FRAME_SIZE / 2, FRAME_SIZE / 2);
    EXPECT_NEAR(centre[0], shadowed.r * 255.0f, 2.0f);
    EXPECT_NEAR(centre[1], shadowed.g * 255.0f, 2.0f);
    EXPECT_NEAR(centre[2], shadowed.b * 255.0f, 2.0f);
}
