/*
 * Checks two conversions, a shader rendered into the six faces of a cubemap and a cubemap
 * flattened into a spherical map, without comparing a pixel. What was done is read from the state
 * of the null textures, from the compositors and the shader that the renderer leaves in their
 * managers, and from counts in the back-end's journal. The refusal tests rely on the same
 * managers: a compositor that cannot be found there shows that the call stopped before setting up
 * any rendering.
 */
#include "CalverinTestSupport.h"

#include <QuenvarCalverin/EnvironmentRenderer.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/PostProcessPass.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/Camera.h>

#include <testSupport/nullGraphics/NullTexture.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qvCalverinTests
{
    using qvCalverin::EnvironmentRenderer;
    using qvTestSupport::NullTexture;

    class EnvironmentRendererTest : public CalverinTest
    {
    protected:
        // The cast holds because the null back-end is the one that creates the textures in these
        // tests.
        static NullTexture* texture(const char* name)
        {
            return static_cast<NullTexture*>(qvGraphics::TextureManager::getInstanceRef().createOrRetrieve(name));
        }
        // Size, mips, format and cube type are set before load(), which creates the texture from
        // them. The load is checked with EXPECT because googletest's ASSERT macros need a function
        // returning void; a failure is reported with the texture's name and the test goes on.
        static NullTexture* loadedCube(const char* name, qvGraphics::FORMAT format)
        {
            NullTexture* cube = texture(name);
            cube->setWidth(4);
            cube->setHeight(4);
            cube->setMips(1);
            cube->setTextureFormat(format);
            cube->prepareAsCubemap();
            EXPECT_TRUE(cube->load()) << name;
            return cube;
        }
        // Looks only in node 0 and does not test for null, so call it only after a render has
        // created the compositor.
        static qvGraphics::TargetOperations* operations(const char* compositor, unsigned int index)
        {
            return qvGraphics::CompositorManager::getInstanceRef().get(compositor)->getNode(0)->getOperations(index);
        }
    };

    TEST_F(EnvironmentRendererTest, RenderingACubemapMakesASquareCubeTargetWhoseGammaFollowsItsFormat)
    {
        qvGraphics::Shader* sky = qvGraphics::ShaderManager::getInstanceRef().createOrRetrieve("sky");
        // Of the three formats only the plain 8-bit one is expected to set the gamma flag; the
        // sRGB and the floating point formats leave it off.
        const struct
        {
            qvGraphics::FORMAT format;
            bool gamma;
        } cases[] = {{qvGraphics::R8G8B8A8_UNORM, true},
                     {qvGraphics::R8G8B8A8_UNORM_SRGB, false},
                     {qvGraphics::R16G16B16A16_FLOAT, false}};
        // Gives each case a texture of its own, cube0 to cube2, so that no state carries over and
        // the mip generation can be counted by name.
        int index = 0;
        for (const auto& entry : cases)
        {
            const std::string name = "cube" + std::to_string(index++);
            NullTexture* cube = texture(name.c_str());
            // The single size of 16 becomes both width and height, as the faces of a cubemap must
            // be square.
            EnvironmentRenderer::renderCubemap(cube, sky, 16, entry.format);
            EXPECT_EQ(cube->isGammaCorrected(), entry.gamma) << name;
            EXPECT_FALSE(cube->isUnloaded());
            EXPECT_EQ(cube->getTexType(), qvGraphics::TEX_CUBEMAP);
            EXPECT_EQ(cube->getDepthOrArraySize(), 6u);
            EXPECT_EQ(cube->getWidth(), 16u);
            EXPECT_EQ(cube->getHeight(), 16u);
            EXPECT_EQ(cube->getTextureFormat(), entry.format);
            EXPECT_TRUE(cube->getMightManuallyGenerateMip());
            EXPECT_EQ(journalCount("generateMips " + name + " 0"), 1u);
            // Every face draws the shader into its own slice, from its own camera.
            for (unsigned int face = 0; face < 6; ++face)
            {
                // The compositor has the same name in each case, so finding the current cube as
                // its target shows that a later call redirects the passes to its own texture.
                qvGraphics::TargetOperations* ops = operations("QV_CUBEMAP_RENDERER", face);
                ASSERT_NE(ops->getColorTargetDescriptor(0), nullptr);
                EXPECT_EQ(ops->getColorTargetDescriptor(0)->texture, cube);
                EXPECT_EQ(ops->getColorTargetDescriptor(0)->indexInTextureArray, face);
                auto* pass = static_cast<qvGraphics::PostProcessPass*>(ops->getPass(0));
                EXPECT_EQ(pass->getShader(), sky);
                ASSERT_NE(pass->getCamera(), nullptr);
                // The cameras are told apart by the face number at the end of their names, from
                // QV_CUBEMAP_RENDERER_0 to QV_CUBEMAP_RENDERER_5.
                EXPECT_EQ(qvTestSupport::textOf(pass->getCamera()->getName()), "QV_CUBEMAP_RENDERER_" + std::to_string(face));
            }
        }
        // Still one node after three renders: repeated calls reuse the compositor and do not pile
        // up nodes in it.
        EXPECT_EQ(qvGraphics::CompositorManager::getInstanceRef().get("QV_CUBEMAP_RENDERER")->getNodeCount(), 1u);
        EXPECT_TRUE(qvGraphics::CompositorManager::getInstanceRef().get("QV_CUBEMAP_RENDERER")->getHidden());
    }

    TEST_F(EnvironmentRendererTest, ASphericalMapIsMadeOnlyFromALoadedCubeAndEachConversionFillsItsOwnMap)
    {
        // Each bad input breaks one condition only: this one is loaded but not a cubemap, the next
        // is a cubemap but not loaded.
        NullTexture* flat = texture("flat");
        flat->setWidth(4);
        flat->setHeight(4);
        flat->setMips(1);
        ASSERT_TRUE(flat->load());
        NullTexture* unloaded = texture("unloadedCube");
        unloaded->prepareAsCubemap();
        NullTexture* destination = texture("untouched");
        // A width of 3 serves as a marker. A refused call must leave it alone, whereas a
        // conversion would have made it 32.
        destination->setWidth(3);
        EnvironmentRenderer::cubemapToSphericalMap(destination, flat, 32, 16);
        EnvironmentRenderer::cubemapToSphericalMap(destination, unloaded, 32, 16);
        // One identical line for each of the two refused inputs.
        EXPECT_EQ(calverinLog.messagesFrom("EnvironmentRenderer"),
                  (std::vector<std::string>(2, "The input texture for spherical map conversion is either not loaded, "
                                               "either not a cubemap. Aborting.")));
        EXPECT_EQ(destination->getWidth(), 3u);
        EXPECT_TRUE(destination->isUnloaded());

        // A block-compressed format cannot be rendered to, so the map made from this cube gets
        // R8G8B8A8_UNORM instead of the format of its source. The floating point cube further down
        // keeps its format.
        NullTexture* compressed = loadedCube("compressedCube", qvGraphics::BC1_UNORM);
        NullTexture* first = texture("first");
        EnvironmentRenderer::cubemapToSphericalMap(first, compressed, 32, 16);
        EXPECT_EQ(first->getTextureFormat(), qvGraphics::R8G8B8A8_UNORM);
        EXPECT_EQ(first->getTexType(), qvGraphics::TEX_2D);
        EXPECT_EQ(first->getWidth(), 32u);
        EXPECT_EQ(first->getHeight(), 16u);
        EXPECT_FALSE(first->isUnloaded());
        EXPECT_EQ(journalCount("generateMips first 0"), 1u);
        // Uses get(), which does not create, so a non-null result means that the conversion made
        // the shader.
        qvGraphics::Shader* shader = qvGraphics::ShaderManager::getInstanceRef().get("QV_SPHERICAL_MAP_RENDERER");
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->getTexture(0, 0), compressed);
        EXPECT_TRUE(shader->getHidden());

        NullTexture* other = loadedCube("otherCube", qvGraphics::R16G16B16A16_FLOAT);
        NullTexture* second = texture("second");
        // The second conversion goes through the same shader and compositor with another input,
        // target and size. The program is compiled once for both, and the first map must keep its
        // own width of 32.
        EnvironmentRenderer::cubemapToSphericalMap(second, other, 8, 4);
        EXPECT_EQ(second->getTextureFormat(), qvGraphics::R16G16B16A16_FLOAT);
        EXPECT_EQ(operations("QV_SPHERICAL_MAP_RENDERER", 0)->getColorTargetDescriptor(0)->texture, second);
        EXPECT_EQ(shader->getTexture(0, 0), other);
        EXPECT_EQ(journalCount("compile PROGRAM QV_SPHERICAL_MAP_RENDERER"), 1u);
        EXPECT_EQ(first->getWidth(), 32u);
    }

    TEST_F(EnvironmentRendererTest, NullArgumentsAreRefusedWithALogLine)
    {
        EnvironmentRenderer::renderCubemap(nullptr, nullptr, 16, qvGraphics::R8G8B8A8_UNORM);
        EnvironmentRenderer::cubemapToSphericalMap(nullptr, nullptr, 16, 8);
        // Only the number of lines is fixed here, one for each call, not their text.
        EXPECT_EQ(calverinLog.messagesFrom("EnvironmentRenderer").size(), 2u);
        EXPECT_EQ(qvGraphics::CompositorManager::getInstanceRef().get("QV_CUBEMAP_RENDERER"), nullptr);
    }

    TEST_F(EnvironmentRendererTest, DestinationsThatCannotLoadAreLoggedAndNothingIsRendered)
    {
        qvGraphics::Shader* shader = qvGraphics::ShaderManager::getInstanceRef().createOrRetrieve("direction");
        // The source cube is loaded and valid, so the failure of the conversion can come only from
        // its destination.
        NullTexture* sky = loadedCube("sky", qvGraphics::R8G8B8A8_UNORM);
        // Immutable with no data: the back-end refuses to create them.
        NullTexture* cube = texture("frozenCube");
        cube->setTextureUsage(qvGraphics::USAGE_IMMUTABLE);
        NullTexture* spherical = texture("frozenSpherical");
        spherical->setTextureUsage(qvGraphics::USAGE_IMMUTABLE);
        EnvironmentRenderer::renderCubemap(cube, shader, 16, qvGraphics::R8G8B8A8_UNORM);
        EnvironmentRenderer::cubemapToSphericalMap(spherical, sky, 16, 8);
        EXPECT_EQ(calverinLog.messagesFrom("EnvironmentRenderer"),
                  (std::vector<std::string>{
                      "Error while loading the cubemap to render the effect in. Aborting generation.",
                      "Error while loading the spherical map to render the cubemap in. Aborting generation."}));
        EXPECT_TRUE(cube->isUnloaded());
        EXPECT_TRUE(spherical->isUnloaded());
        // Neither compositor exists, so the load of the destination is tried before any rendering
        // is set up.
        EXPECT_EQ(qvGraphics::CompositorManager::getInstanceRef().get("QV_CUBEMAP_RENDERER"), nullptr);
        EXPECT_EQ(qvGraphics::CompositorManager::getInstanceRef().get("QV_SPHERICAL_MAP_RENDERER"), nullptr);
    }
}
