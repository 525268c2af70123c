/*
 * Builds small scenes lit by a physically based material, renders one frame of them and compares
 * the centre pixel with a CPU evaluation of the same lighting. A test takes a material from
 * pbsMaterial, loads it, puts it on a mesh through placeQuad or placeMesh, then calls drawFrame
 * and looks texels up with pixel. The render context travels by reference: the first drawFrame
 * creates it and later ones reuse it. Meshes, textures and materials live in the engine's managers
 * under their names, so the name decides what is reused.
 */
#pragma once

// A quad facing the default camera, drawn with a physically based material on a real back-end, read back,
// and the lighting formula it must show at its centre.

#include <QuenvarCalverin/MaterialManager.h>
#include <QuenvarCalverin/PbsMaterial.h>
#include <QuenvarCalverin/PostProcessingLib.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/core/Renderer.h>
#include <QuenvarGraphics/core/ScreenshotTaker.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/MeshInputLayout.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>

#include <testSupport/ArtifactImages.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace qvCalverinWineTests
{
    // Side of the square back buffer in pixels; a packed RGBA8 row is 64 * 4 = 256 bytes, and the
    // centre pixel is taken as (32, 32).
    constexpr unsigned int FRAME_SIZE = 64;

    // Linear values on a scale where 1 is 255 in the frame; a light may go above 1, an expected
    // result is clamped to 0..1.
    struct Colour
    {
        float r, g, b;
    };

    // The cast is unchecked, so it relies on the manager handing back a material of the PBS type
    // for this name.
    inline qvCalverin::PbsMaterial* pbsMaterial(const char* name)
    {
        return static_cast<qvCalverin::PbsMaterial*>(
            qvCalverin::MaterialManager::getInstanceRef().createOrRetrieve(name, qvCalverin::PBS));
    }

    // 3 x 3 units in the z = 0 plane, normals towards -Z, both windings; with tangents along +X when asked.
    inline qvGraphics::Mesh* quadMesh(bool withTangents)
    {
        // The two layouts need separate names: under a shared one, the second caller would get a
        // mesh with the other stride.
        qvGraphics::Mesh* mesh =
            qvGraphics::MeshManager::getInstanceRef().createOrRetrieve(withTangents ? "pbsQuadTangents" : "pbsQuad");
        // A later call gets the loaded mesh back as it is, since filling it again would add
        // another vertex buffer. A null mesh goes back too, and placeMesh answers it with a null
        // entity.
        if (mesh == nullptr || mesh->getLoadState() != qvGraphics::UNLOADED)
            return mesh;
        qvGraphics::MeshInputLayout layout;
        const char* const names[] = {"POSITION", "NORMAL", "TEXCOORD", "TANGENT"};
        const qvGraphics::FORMAT formats[] = {qvGraphics::R32G32B32_FLOAT, qvGraphics::R32G32B32_FLOAT,
                                              qvGraphics::R32G32_FLOAT, qvGraphics::R32G32B32_FLOAT};
        // TANGENT stands last in both tables, so stopping at three attributes drops it without
        // moving the offsets of the others.
        for (int attribute = 0; attribute < (withTangents ? 4 : 3); ++attribute)
        {
            qvGraphics::MeshInputLayoutAttribute entry;
            entry._name = names[attribute];
            entry._format = formats[attribute];
            layout.addAttribute(entry);
        }
        mesh->setInputLayout(layout);
        // Bytes per vertex: position 12, normal 12 and uv 8 make 32; the tangent's 12 more make
        // 44.
        const unsigned int stride = withTangents ? 44 : 32;
        std::vector<float> vertices;
        const float corners[4][2] = {{-1.5f, -1.5f}, {1.5f, -1.5f}, {1.5f, 1.5f}, {-1.5f, 1.5f}};
        for (const auto& corner : corners)
        {
            // The v coordinate runs against y: corner (-1.5, -1.5) gets uv (0, 1) and corner (1.5,
            // 1.5) gets (1, 0).
            const float vertex[] = {
                corner[0], corner[1], 0.0f, 0.0f, 0.0f, -1.0f, corner[0] > 0 ? 1.0f : 0.0f, corner[1] > 0 ? 0.0f : 1.0f,
                1.0f,      0.0f,      0.0f};
            // A quarter of the stride is the float count, so 8 or all 11 values are copied and the
            // tangent at the end is left out when not wanted.
            vertices.insert(vertices.end(), vertex, vertex + stride / 4);
        }
        mesh->addVertexBufferCopy(qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(vertices.data()),
                                                                      vertices.size() * sizeof(float)),
                                  stride);
        mesh->setVertexCount(4);
        // Two triangles, then the same two with their last two indices swapped, so one pair
        // survives whichever winding is culled.
        const uint16_t indices[] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
        mesh->setIndexFormat(qvGraphics::UINT16);
        mesh->setIndexBufferCopy(qvMemory::BufferView<unsigned char>(
            reinterpret_cast<unsigned char*>(const_cast<uint16_t*>(indices)), sizeof(indices)));
        mesh->setIndexCount(12);
        EXPECT_TRUE(mesh->load());
        return mesh;
    }

    // The mesh five units in front of the default camera, in the default render queue.
    inline qvGraphics::Entity* placeMesh(qvGraphics::Mesh* mesh, qvCalverin::PbsMaterial* pbs)
    {
        qvGraphics::RenderQueue* queue =
            qvGraphics::RenderQueueManager::getInstanceRef().get(qvGraphics::RenderQueueManager::DEFAULT_RENDER_QUEUE);
        // Checked before anything is added, so a failure leaves the queue and the nodes as they
        // were.
        if (mesh == nullptr || queue == nullptr)
            return nullptr;
        qvGraphics::Entity* entity = queue->addEntity();
        qvGraphics::Node* node = qvGraphics::NodeManager::getInstanceRef().create();
        node->setPositionRelative(qvMaths::Vector(0.0f, 0.0f, 5.0f));
        entity->setParentNode(node);
        entity->setRenderInfo(qvGraphics::EntityRenderInfo(mesh, pbs->getShader()));
        return entity;
    }

    inline qvGraphics::Entity* placeQuad(qvCalverin::PbsMaterial* pbs, bool withTangents = false)
    {
        return placeMesh(quadMesh(withTangents), pbs);
    }

    // A 2 x 2 texture of one RGBA8 texel value, as data (no sRGB decoding) with a single level (the default
    // sampler filters between mips, and a chain without its levels samples black).
    inline qvGraphics::Texture* solidTexture(const char* name, const unsigned char (&texel)[4])
    {
        qvGraphics::Texture* texture = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve(name);
        texture->setWidth(2);
        texture->setHeight(2);
        texture->setTextureFormat(qvGraphics::R8G8B8A8_UNORM);
        texture->setMips(1);
        texture->setGammaCorrected(false);
        std::vector<unsigned char> data;
        for (int i = 0; i < 4; ++i)
            data.insert(data.end(), texel, texel + 4);
        // Two texels of 4 bytes make a row of 8 bytes, and two rows a slice of 16, the whole of
        // the data.
        texture->addCpuDataSliceCopy(qvMemory::BufferView<unsigned char>(data.data(), data.size()), 0, 8, 16);
        EXPECT_TRUE(texture->load()) << name;
        return texture;
    }

    // Linear RGBA8 rows of one frame of the active compositor, read before the present; kept under artifacts/.
    inline std::vector<unsigned char> drawFrame(qvGraphics::RenderContext*& context, const std::string& artifact)
    {
        // The context is made on the first frame and left in the caller's variable; passing that
        // variable again keeps later frames on the same back buffer.
        if (context == nullptr)
        {
            context = qvGraphics::RenderContextManager::getInstanceRef().createRenderContext(
                qvGraphics::RenderContextDescriptor(FRAME_SIZE, FRAME_SIZE, true, false));
            // The formula is compared before any encoding.
            if (context != nullptr)
                context->setBackBufferGammaCorrected(false);
        }
        // The expectation records the failure without leaving the function; the empty result then
        // fails the caller's size check.
        EXPECT_NE(context, nullptr);
        if (context == nullptr)
            return {};
        qvGraphics::MainSystem& system = qvGraphics::MainSystem::getInstanceRef();
        system.tickForNewFrame(context);
        system.getRenderer()->preRenderRoutine();
        if (qvGraphics::Compositor* compositor = qvGraphics::CompositorManager::getInstanceRef().getActiveCompositor())
            compositor->renderChain();
        // The pixels are fetched after the compositor chain has drawn and before postRenderRoutine
        // ends the frame.
        const qvImages::Image image = qvGraphics::ScreenshotTaker::getScreenPixels(context);
        system.getRenderer()->postRenderRoutine();
        qvTestSupport::saveArtifact(image, artifact);
        std::vector<unsigned char> rgba;
        const unsigned int rowBytes = image.getRowByteSize(0);
        // Rows are copied one at a time because the image may pad them: the source advances by its
        // own row size, the result by 256 bytes. An empty image skips the loop and yields an empty
        // vector.
        for (unsigned int row = 0; row < FRAME_SIZE && image.getDataByteSize() != 0; ++row)
            rgba.insert(rgba.end(), image.getDataPtr() + row * rowBytes,
                        image.getDataPtr() + row * rowBytes + FRAME_SIZE * 4);
        return rgba;
    }

    // Points at the four bytes of a texel inside the caller's vector, so it is valid while that
    // vector lives unchanged. Coordinates are not checked: callers first assert the full size of
    // 64 * 64 * 4 bytes. For (32, 32) the offset is (32 * 64 + 32) * 4 = 8320.
    inline const unsigned char* pixel(const std::vector<unsigned char>& pixels, unsigned int x, unsigned int y)
    {
        return &pixels[(y * FRAME_SIZE + x) * 4];
    }

    // The light-only formula the pixel stage evaluates with the five semantic defines and the metalness
    // workflow: emissive + (1 - F)(albedo env + albedo light n.l) + F D V light, at the centre, where the
    // view direction and the normal both point back at the camera.
    inline Colour expectedCentre(const qvMaths::Vector& lightDir, const Colour& light, const Colour& albedo,
                                 const Colour& specular, float metalness, float roughness, float environment = 0.0f,
                                 float shadow = 1.0f, bool glossiness = false)
    {
        // The specular-glossiness workflow reads the value as a glossiness.
        if (glossiness)
            roughness = 1.0f - roughness;
        const float n[3] = {0, 0, -1};
        const float v[3] = {0, 0, -1};
        const float length = std::sqrt(lightDir.x * lightDir.x + lightDir.y * lightDir.y + lightDir.z * lightDir.z);
        // The light direction is the way the light travels, so it is negated to point from the
        // surface to the light; (0, 0, 1) gives (0, 0, -1), straight along the normal. Dividing by
        // the length lets callers pass directions that are not unit vectors.
        const float l[3] = {-lightDir.x / length, -lightDir.y / length, -lightDir.z / length};
        float h[3] = {l[0] + v[0], l[1] + v[1], l[2] + v[2]};
        const float hLength = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
        for (float& c : h)
            c /= hLength;
        // Clamping at zero makes a light behind the quad contribute neither diffuse nor highlight.
        const auto dot = [](const float* a, const float* b) {
            return std::clamp(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], 0.0f, 1.0f);
        };
        const float nDotL = dot(n, l), nDotV = dot(n, v), nDotH = dot(n, h), vDotH = dot(v, h);
        // The distribution is squared in alpha, and alpha is the roughness squared, hence the
        // fourth power. With roughness 0.5 and the half vector on the normal, a4 and the
        // denominator are both 0.0625, so d is 1 / (3.14159 * 0.0625), about 5.09.
        const float a4 = roughness * roughness * roughness * roughness;
        const float denominator = nDotH * nDotH * (a4 - 1.0f) + 1.0f;
        const float d = a4 / (3.14159f * denominator * denominator);
        // For roughness from 0 to 1, k lies between 1/8 and 1/2, so the divisions below stay
        // defined even when a cosine is 0.
        const float k = (roughness + 1.0f) * (roughness + 1.0f) / 8.0f;
        const float vis = (nDotV / (nDotV * (1 - k) + k)) * (nDotL / (nDotL * (1 - k) + k));
        const float in[3][3] = {
            {light.r, albedo.r, specular.r}, {light.g, albedo.g, specular.g}, {light.b, albedo.b, specular.b}};
        float out[3];
        // Used by the glossiness workflow alone, where the strongest specular channel dims the
        // albedo of all three: specular 0.5 at metalness 0.5 gives 0.25, and an albedo of 0.8
        // becomes 0.6.
        const float largestSpecular = std::max(specular.r, std::max(specular.g, specular.b)) * metalness;
        for (int c = 0; c < 3; ++c)
        {
            const float cSpec = in[c][2] * metalness;
            const float albedoChannel = glossiness ? in[c][1] * (1.0f - largestSpecular) : in[c][1];
            const float f = cSpec + (1.0f - cSpec) * std::pow(1.0f - vDotH, 5.0f);
            // The environment term takes no n.l, and the shadow factor scales the highlight alone.
            // The clamp matches what an 8-bit target can store.
            out[c] = std::clamp((1.0f - f) * (albedoChannel * environment + albedoChannel * in[c][0] * nDotL) +
                                    f * d * vis * in[c][0] * shadow,
                                0.0f, 1.0f);
        }
        return {out[0], out[1], out[2]};
    }

    // The lit case of the normal-map and shadow checks.
    inline void lightCase(qvCalverin::PbsMaterial* pbs)
    {
        // Tilted off the view axis, so n.l is below 1. The specular colour is not set here and
        // stays whatever the material has.
        pbs->setLightDirection(qvMaths::Vector(0.3f, -0.2f, 1.0f, 0.0f));
        pbs->setLightColor(qvMaths::Vector(1.0f, 0.9f, 0.8f, 1.0f));
        pbs->setAlbedoColor(qvMaths::Vector(0.6f, 0.5f, 0.4f, 1.0f));
        pbs->setEnvironmentColor(qvMaths::Vector(0.1f, 0.1f, 0.1f, 1.0f));
        pbs->setMetalness(0.8f);
        // Rough enough that the highlight does not saturate the centre.
        pbs->setRoughnessGlossiness(0.7f);
    }

    // For a table of light, albedo, metalness and roughness values, set live on the loaded material: the
    // centre pixel is the formula's value within 2/255.
    inline void expectLitCases(qvCalverin::PbsMaterial* pbs, qvGraphics::RenderContext*& context,
                               const std::string& artifactPrefix, bool glossiness = false)
    {
        // The member order is the order of the braces in the table below.
        struct Case
        {
            qvMaths::Vector lightDirection;
            Colour light;
            Colour albedo;
            float metalness;
            // Handed to the material as it stands; expectedCentre inverts it when the glossiness
            // flag is set.
            float roughness;
        };
        // The third case can be checked by hand: with metalness 0 the Fresnel term is nearly 0,
        // n.l is 1 / sqrt(1.25), about 0.894, and light 0.5 on white albedo gives 0.447, or 114 of
        // 255.
        const Case cases[] = {
            {{0, 0, 1, 0}, {1, 1, 1}, {0.8f, 0.4f, 0.2f}, 0.5f, 0.5f},
            {{0.6f, 0, 0.8f, 0}, {1, 0.9f, 0.7f}, {0.3f, 0.6f, 0.9f}, 1.0f, 0.3f},
            {{0, -0.5f, 1, 0}, {0.5f, 0.5f, 0.5f}, {1, 1, 1}, 0.0f, 0.8f},
            {{-0.3f, 0.3f, 0.9f, 0}, {2, 2, 2}, {0.1f, 0.2f, 0.1f}, 0.9f, 0.6f},
        };
        int index = 0;
        for (const Case& c : cases)
        {
            pbs->setLightDirection(c.lightDirection);
            pbs->setLightColor(qvMaths::Vector(c.light.r, c.light.g, c.light.b, 1));
            pbs->setAlbedoColor(qvMaths::Vector(c.albedo.r, c.albedo.g, c.albedo.b, 1));
            pbs->setMetalness(c.metalness);
            pbs->setRoughnessGlossiness(c.roughness);
            const std::vector<unsigned char> pixels = drawFrame(context, artifactPrefix + std::to_string(index));
            // A fatal assertion in a helper leaves just this function: the remaining cases are
            // skipped, but the calling test runs on.
            ASSERT_EQ(pixels.size(), FRAME_SIZE * FRAME_SIZE * 4u);
            // Specular 0.5 and environment 0 are assumed, not set in the loop, so the material
            // must already carry them.
            const Colour expected = expectedCentre(c.lightDirection, c.light, c.albedo, {0.5f, 0.5f, 0.5f}, c.metalness,
                                                   c.roughness, 0.0f, 1.0f, glossiness);
            const unsigned char* centre = pixel(pixels, FRAME_SIZE / 2, FRAME_SIZE / 2);
            EXPECT_NEAR(centre[0], expected.r * 255.0f, 2.0f) << artifactPrefix << index;
            EXPECT_NEAR(centre[1], expected.g * 255.0f, 2.0f) << artifactPrefix << index;
            EXPECT_NEAR(centre[2], expected.b * 255.0f, 2.0f) << artifactPrefix << index;
            EXPECT_EQ(centre[3], 255) << artifactPrefix << index;
            ++index;
        }
    }

    // A program whose vertex stage is the default post-process one without its uv compiles on the running
    // back-end.
    inline void expectNoUvProgramCompiles()
    {
        qvGraphics::Program* program = qvGraphics::ProgramManager::getInstanceRef().createOrRetrieve("pbsTestNoUv");
        qvGraphics::ProgramSourcesHolder sources;
        sources.setVertexMemory(qvCalverin::PostProcessingLib::qvPostProcessDefaultVertex());
        // One source serves both shading languages, with QV_HLSL choosing the branch; the
        // cross-compiler defines are therefore switched on before the load.
        sources.setPixelMemory(
            "\n#ifdef QV_HLSL\nfloat4 main() : SV_TARGET { return float4(1.0, 0.0, 0.0, 1.0); }\n"
            "#else\nout vec4 OUT_COLOR;\nvoid main() { OUT_COLOR = vec4(1.0, 0.0, 0.0, 1.0); }\n#endif\n");
        sources.addDefineMacroVertex("QV_POST_PROCESS_DEFAULT_VERTEX_DISABLE_UV", "");
        program->setFromMemory(sources);
        program->setActivateCrossCompilerDefines(true);
        EXPECT_TRUE(program->load()) << program->getLastCompilationResult().getErrorMessage().getData();
        EXPECT_FALSE(program->isUnloaded());
    }
}
