/*
 * Checks how PbsEnvMapFilter::requestEnvMapFiltering renders a source environment map into a cube
 * destination whose mips grow rougher. The work is described by one compositor registered as
 * CALVERIN_PBS_FILTER_ENV, with a node per mip and target operations per face, and the tests look
 * up that compositor, its shaders and its viewports by name after the call. Later calls reuse
 * these objects, so their number and state depend on the sizes requested before. Where the call
 * must fail, a missing compositor shows that it stopped before any rendering was set up.
 */
#include "CalverinTestSupport.h"

#include <QuenvarCalverin/PbsEnvMapFilter.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/PostProcessPass.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/scene/Viewport.h>
#include <QuenvarGraphics/scene/ViewportManager.h>

#include <testSupport/nullGraphics/NullTexture.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qvCalverinTests
{
    using qvCalverin::PbsEnvMapFilter;
    using qvTestSupport::NullTexture;

    class PbsEnvMapPrefilterTest : public CalverinTest
    {
    protected:
        static NullTexture* texture(const char* name)
        {
            return static_cast<NullTexture*>(qvGraphics::TextureManager::getInstanceRef().createOrRetrieve(name));
        }
        // Gives an 8 × 8 texture loaded without CPU data, which is enough because the tests look
        // at the set-up of the passes and not at pixels. Format, gamma flag and cube layout are
        // set before load, so that it creates the texture with them.
        static NullTexture* loadedSource(const char* name, qvGraphics::FORMAT format, bool cube, bool gamma = false)
        {
            NullTexture* made = texture(name);
            made->setWidth(8);
            made->setHeight(8);
            made->setMips(1);
            made->setTextureFormat(format);
            made->setGammaCorrected(gamma);
            if (cube)
                made->prepareAsCubemap();
            EXPECT_TRUE(made->load()) << name;
            return made;
        }
        // Gives null until a request has got far enough to create the compositor; the failure
        // tests rely on this.
        static qvGraphics::Compositor* filterCompositor()
        {
            return qvGraphics::CompositorManager::getInstanceRef().get("CALVERIN_PBS_FILTER_ENV");
        }
        // Reads the roughness a mip's shader was given: x of the vector in slot 2 of its constant
        // buffer (0, 0). A missing shader is reported here, and the -1 returned then lies outside
        // the range 0 to 1, so the caller's comparison fails too instead of following a null
        // pointer.
        static float roughnessOf(const std::string& shaderName)
        {
            qvGraphics::Shader* shader = qvGraphics::ShaderManager::getInstanceRef().get(shaderName.c_str());
            EXPECT_NE(shader, nullptr) << shaderName;
            return shader != nullptr
                       ? shader->getConstantBuffer(0, 0)->getPassMemorySlotReadOnly(2)->getDataAsVector()->x
                       : -1.0f;
        }
    };

    TEST_F(PbsEnvMapPrefilterTest, Size256GivesSevenMipsFromMirrorToFullRoughnessWithTheirViewports)
    {
        NullTexture* sky = loadedSource("sky", qvGraphics::R8G8B8A8_UNORM, false);
        NullTexture* filtered = texture("filtered");
        PbsEnvMapFilter::requestEnvMapFiltering(sky, filtered, 256);
        ASSERT_FALSE(filtered->isUnloaded());
        // The sides are 256, 128, 64, 32, 16, 8 and 4. The chain ends at 4, so it is two levels
        // shorter than a full one down to 1.
        EXPECT_EQ(filtered->getMips(), 7u);
        EXPECT_EQ(filtered->getTexType(), qvGraphics::TEX_CUBEMAP);
        EXPECT_EQ(filtered->getDepthOrArraySize(), 6u);
        // The mips are rendered one by one with their own roughness, and generating them from mip
        // 0 would replace that result.
        EXPECT_FALSE(filtered->getGenerateMips());
        qvGraphics::Compositor* compositor = filterCompositor();
        ASSERT_NE(compositor, nullptr);
        EXPECT_TRUE(compositor->getHidden());
        // One node per mip. This is an ASSERT because the loop below calls getNode up to index 6.
        ASSERT_EQ(compositor->getNodeCount(), 7u);
        for (unsigned int mip = 0; mip < 7; ++mip)
        {
            // Halves the side for each mip: 256 for mip 0, 32 for mip 3, 4 for mip 6. The
            // viewport's name is built from it.
            const unsigned int side = 256 >> mip;
            const std::string viewportName =
                "CALVERIN_" + std::to_string(side) + "x" + std::to_string(side) + "_VIEWPORT";
            qvGraphics::Viewport* viewport = qvGraphics::ViewportManager::getInstanceRef().get(viewportName.c_str());
            ASSERT_NE(viewport, nullptr) << viewportName;
            EXPECT_EQ(viewport->getWidth(), float(side));
            // Roughness grows evenly over the chain: 0 for mip 0, 0.5 for mip 3 and 1 for mip 6.
            // The divisor is the number of mips less one.
            EXPECT_FLOAT_EQ(roughnessOf("CALVERIN_SPHERICAL_FILTER_PBS_" + std::to_string(mip)), mip / 6.0f);
            for (unsigned int face = 0; face < 6; ++face)
            {
                // The index of the operations is also the slice of the cube they render into,
                // while the node's index selects the mip.
                qvGraphics::TargetOperations* operations = compositor->getNode(mip)->getOperations(face);
                EXPECT_EQ(operations->getColorTargetDescriptor(0)->texture, filtered);
                EXPECT_EQ(operations->getColorTargetDescriptor(0)->indexInTextureArray, face);
                EXPECT_EQ(operations->getColorTargetDescriptor(0)->mipIndex, mip);
                // The viewport must be the one of this mip, since a target of side 4 drawn with
                // the viewport of side 256 would not show the whole face.
                EXPECT_EQ(operations->getOverloadedViewport(), viewport);
                auto* pass = static_cast<qvGraphics::PostProcessPass*>(operations->getPass(0));
                // Each mip has a shader of its own, because the roughness sits in the shader's
                // constant buffer and all the passes exist side by side.
                EXPECT_EQ(qvTestSupport::textOf(pass->getShader()->getResourceName()),
                          "CALVERIN_SPHERICAL_FILTER_PBS_" + std::to_string(mip));
                EXPECT_EQ(pass->getShader()->getTexture(0, 0), sky);
                ASSERT_NE(pass->getCamera(), nullptr);
                // Cube faces are square, hence the ratio of 1.
                EXPECT_EQ(pass->getCamera()->getAspectRatio(), 1.0f);
                EXPECT_FALSE(pass->getCamera()->getAutoUpdateOnContextSwitch());
            }
        }
        // The source is not a cube, so only the spherical shaders may exist.
        EXPECT_EQ(qvGraphics::ShaderManager::getInstanceRef().get("CALVERIN_CUBE_FILTER_PBS_0"), nullptr);
    }

    TEST_F(PbsEnvMapPrefilterTest, LaterCallsReuseTheCompositorGrowingOrDeactivatingNodes)
    {
        NullTexture* cube = loadedSource("cubeSky", qvGraphics::R16G16B16A16_FLOAT, true);
        NullTexture* filtered = texture("filtered");
        PbsEnvMapFilter::requestEnvMapFiltering(cube, filtered, 256);
        // 128 needs six mips, one fewer than the seven nodes of the first call. The seventh node
        // is kept but deactivated, so it no longer renders into a mip the destination lacks.
        PbsEnvMapFilter::requestEnvMapFiltering(cube, filtered, 128);
        qvGraphics::Compositor* compositor = filterCompositor();
        ASSERT_EQ(compositor->getNodeCount(), 7u);
        EXPECT_FALSE(compositor->getNode(6)->getActive());
        EXPECT_TRUE(compositor->getNode(5)->getActive());
        // Mip 5 was at 5/6 after the first call and is now the last of six, at 5/5. A shader that
        // is reused must therefore get its roughness again.
        EXPECT_FLOAT_EQ(roughnessOf("CALVERIN_CUBE_FILTER_PBS_5"), 1.0f);
        // 512 needs eight mips: node 6 has to be activated again and one node added.
        PbsEnvMapFilter::requestEnvMapFiltering(cube, filtered, 512);
        ASSERT_EQ(compositor->getNodeCount(), 8u);
        for (unsigned int mip = 0; mip < 8; ++mip)
        {
            EXPECT_TRUE(compositor->getNode(mip)->getActive()) << mip;
            // Node 0 had viewports of 256 and 128 before, so a reused node must also be given a
            // new viewport.
            EXPECT_EQ(compositor->getNode(mip)->getOperations(0)->getOverloadedViewport()->getWidth(),
                      float(512 >> mip));
        }
        PbsEnvMapFilter::requestEnvMapFiltering(cube, filtered, 4);
        // The smallest size accepted gives a single mip, where mip / (mips - 1) would be 0 / 0;
        // the roughness expected is a plain 0.
        EXPECT_EQ(filtered->getMips(), 1u);
        EXPECT_FLOAT_EQ(roughnessOf("CALVERIN_CUBE_FILTER_PBS_0"), 0.0f);
        EXPECT_FALSE(compositor->getNode(1)->getActive());
        // One compilation is expected for all mips and all four calls: the shaders differ in their
        // constants and share the program.
        EXPECT_EQ(journalCount("compile PROGRAM CALVERIN_CUBE_FILTER_PBS"), 1u);
        const auto* program = nullProgram(qvGraphics::ShaderManager::getInstanceRef().get("CALVERIN_CUBE_FILTER_PBS_0")->getProgram());
        // Both stages must be compiled with the same CUBE_ENV macro.
        EXPECT_EQ(definesOf(program->compiled.getDefineMacrosPixel()), (DefineList{{"CUBE_ENV", ""}}));
        EXPECT_EQ(definesOf(program->compiled.getDefineMacrosVertex()), (DefineList{{"CUBE_ENV", ""}}));
    }

    // Compressed formats cannot be rendered into, and a three-channel one gains an alpha channel.
    // The gamma flag follows the source for the 8-bit case but is dropped for the float one.
    TEST_F(PbsEnvMapPrefilterTest, TheDestinationFormatIsUncompressedWithAlphaAndKeepsTheSourcesGamma)
    {
        const struct
        {
            qvGraphics::FORMAT source;
            bool gamma;
            qvGraphics::FORMAT destination;
            bool destinationGamma;
        } cases[] = {{qvGraphics::BC1_UNORM, false, qvGraphics::R8G8B8A8_UNORM, false},
                     {qvGraphics::R8G8B8A8_UNORM, true, qvGraphics::R8G8B8A8_UNORM, true},
                     {qvGraphics::R32G32B32_FLOAT, true, qvGraphics::R32G32B32A32_FLOAT, false}};
        int index = 0;
        for (const auto& entry : cases)
        {
            const std::string name = "source" + std::to_string(index++);
            NullTexture* source = loadedSource(name.c_str(), entry.source, false, entry.gamma);
            NullTexture* destination = texture(("filtered" + name).c_str());
            // A size of 16 gives three mips (16, 8, 4), which keeps the set-up small, as only the
            // description is checked.
            PbsEnvMapFilter::requestEnvMapFiltering(source, destination, 16);
            EXPECT_EQ(destination->getTextureFormat(), entry.destination) << name;
            EXPECT_EQ(destination->isGammaCorrected(), entry.destinationGamma) << name;
        }
    }

    TEST_F(PbsEnvMapPrefilterTest, TheActiveCameraAndTheDeferredUploadFlagAreRestored)
    {
        qvGraphics::Camera* mine = qvGraphics::CameraManager::getInstanceRef().createOrRetrieve("mine");
        // The filter's passes have cameras of their own, so the caller's active camera has to be
        // in place again when the call returns.
        qvGraphics::CameraManager::getInstanceRef().setActiveRenderCam(mine);
        NullTexture* sky = loadedSource("sky", qvGraphics::R8G8B8A8_UNORM, false);
        // Set to true on purpose: if the filter switched it off for its own use and did not put it
        // back, the last check would fail.
        sky->setGpuUploadCanBeDeferred(true);
        PbsEnvMapFilter::requestEnvMapFiltering(sky, texture("filtered"), 32);
        EXPECT_EQ(qvGraphics::CameraManager::getInstanceRef().getActiveRenderCam(), mine);
        EXPECT_TRUE(sky->getGpuUploadCanBeDeferred());
    }

    TEST_F(PbsEnvMapPrefilterTest, BadArgumentsAreLoggedAndChangeNothing)
    {
        NullTexture* unloaded = texture("unloadedSky");
        NullTexture* sky = loadedSource("sky", qvGraphics::R8G8B8A8_UNORM, false);
        NullTexture* destination = texture("untouched");
        // A marker width that the source (8) and the requested sizes do not share.
        destination->setWidth(3);
        PbsEnvMapFilter::requestEnvMapFiltering(unloaded, destination, 64);
        // The textures are acceptable here, so the size of 2 alone causes the refusal. It shares
        // its message with the null source below.
        PbsEnvMapFilter::requestEnvMapFiltering(sky, destination, 2);
        PbsEnvMapFilter::requestEnvMapFiltering(nullptr, destination, 64);
        EXPECT_EQ(calverinLog.messagesFrom("PbsEnvMapFilter"),
                  (std::vector<std::string>{
                      "Environment map provided is unloaded, cannot proceed with the filtering. [unloadedSky]",
                      "Environment map filtering needs a source, a destination and a size of at least 4. Aborting.",
                      "Environment map filtering needs a source, a destination and a size of at least 4. Aborting."}));
        EXPECT_EQ(destination->getWidth(), 3u);
        EXPECT_TRUE(destination->isUnloaded());
        // The arguments are checked before the compositor is created, so a refused call leaves
        // nothing registered.
        EXPECT_EQ(filterCompositor(), nullptr);
    }

    TEST_F(PbsEnvMapPrefilterTest, ADestinationThatCannotLoadIsLoggedAndNothingIsRendered)
    {
        // A valid source, so that the failure can only come from the destination. The name in
        // brackets in the message is this source's, not the destination's.
        NullTexture* sky = loadedSource("sky", qvGraphics::R8G8B8A8_UNORM, true);
        // Immutable with no data: the back-end refuses to create it.
        NullTexture* destination = texture("frozenFilter");
        destination->setTextureUsage(qvGraphics::USAGE_IMMUTABLE);
        PbsEnvMapFilter::requestEnvMapFiltering(sky, destination, 16);
        EXPECT_EQ(calverinLog.messagesFrom("PbsEnvMapFilter"),
                  (std::vector<std::string>{"Filter output texture cannot be loaded using given parameters. Problem is "
                                            "within the engine and needs to be fixed there, please give a notice "
                                            "about this. [sky]"}));
        EXPECT_TRUE(destination->isUnloaded());
        // The destination is loaded before the compositor is built. In the other order a failure
        // would leave passes that point at an unloaded texture.
        EXPECT_EQ(filterCompositor(), nullptr);
    }
}
