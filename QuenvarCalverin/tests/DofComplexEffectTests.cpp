/*
 * Checks an effect that splits an image and its depth into three quarter-size layers, blurs each
 * with a child blur effect and blends the results with the image at full size. The tests create
 * effects through ComplexEffectManager, give them a compositor node, call load() and then look up
 * textures, viewports, shaders and programs by names built from the effect's name. The blurs live
 * in the same manager as their parent, so its counts include both. A new source, depth, camera or
 * plane distance reaches a loaded effect at once, while the blur strength needs another load().
 */
#include "ComplexEffectTestSupport.h"

#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/TextureUtils.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/scene/Viewport.h>
#include <QuenvarGraphics/scene/ViewportManager.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qvCalverinTests
{
    using qvCalverin::BlurComplexEffect;
    using qvCalverin::DofComplexEffect;
    using qvCalverin::DofProgramsTracker;

    class DofEffectTest : public ComplexEffectTest
    {
    protected:
        // Attaches the node before any load(), because load() refuses to run without one. The cast
        // is unchecked and relies on the type requested in the same call.
        DofComplexEffect* dof(const char* name)
        {
            auto* made = static_cast<DofComplexEffect*>(
                qvCalverin::ComplexEffectManager::getInstanceRef().createOrRetrieve(name, qvCalverin::DOF));
            made->setCompositorNode(node());
            return made;
        }

        // The cast is unchecked, so the name must belong to a blur. A missing name stays null
        // through the cast, which lets callers assert on it.
        static BlurComplexEffect* blurNamed(const std::string& name)
        {
            return static_cast<BlurComplexEffect*>(
                qvCalverin::ComplexEffectManager::getInstanceRef().get(name.c_str()));
        }

        static const qvGraphics::Viewport* viewport(const char* name)
        {
            return qvGraphics::ViewportManager::getInstanceRef().get(name);
        }

        // The layers and the result as the source's size and format give them.
        void expectTargetsOf(const char* effect, unsigned int width, unsigned int height, qvGraphics::FORMAT format,
                             bool gamma)
        {
            const std::string name(effect);
            // The first two layers carry alpha, so a format without it is swapped for its
            // equivalent with alpha. The result keeps the source's own format.
            const qvGraphics::FORMAT layerFormat = qvGraphics::TextureUtils::getFormatWithAlphaEquivalent(format);
            // The third layer has a fixed float format and no gamma correction, whatever the
            // source has.
            const struct
            {
                const char* suffix;
                unsigned int width;
                unsigned int height;
                qvGraphics::FORMAT format;
                bool gamma;
            } expected[] = {{"_TEX_1", width / 4, height / 4, layerFormat, gamma},
                            {"_TEX_2", width / 4, height / 4, layerFormat, gamma},
                            {"_TEX_3", width / 4, height / 4, qvGraphics::R16G16B16A16_FLOAT, false},
                            {"_OUT", width, height, format, gamma}};
            for (const auto& entry : expected)
            {
                const qvGraphics::Texture* target = texture(name + entry.suffix);
                // A fatal assertion leaves only this helper and not the calling test, whose later
                // lines still run. It keeps the lines below from dereferencing null.
                ASSERT_NE(target, nullptr) << entry.suffix;
                EXPECT_EQ(target->getWidth(), entry.width) << entry.suffix;
                EXPECT_EQ(target->getHeight(), entry.height) << entry.suffix;
                EXPECT_EQ(target->getTextureFormat(), entry.format) << entry.suffix;
                EXPECT_EQ(target->isGammaCorrected(), entry.gamma) << entry.suffix;
                EXPECT_EQ(target->getMips(), 1u) << entry.suffix;
                EXPECT_EQ(target->getRenderFlag(), qvGraphics::RENDER_TARGET) << entry.suffix;
                EXPECT_TRUE(target->getHidden()) << entry.suffix;
            }
            EXPECT_EQ(viewport((name + "_VIEWPORT_DOWN").c_str())->getWidth(), width * 0.25f);
            EXPECT_EQ(viewport((name + "_VIEWPORT_DOWN").c_str())->getHeight(), height * 0.25f);
            EXPECT_EQ(viewport((name + "_VIEWPORT_HIGH").c_str())->getWidth(), float(width));
            EXPECT_EQ(viewport((name + "_VIEWPORT_HIGH").c_str())->getHeight(), float(height));
        }
    };

    TEST_F(DofEffectTest, LayersAreAQuarterOfTheSourceAndFollowANewSourceAtOnce)
    {
        DofComplexEffect* effect = dof("focus");
        // The same trailing true leads to a gamma flag of true for R8G8B8A8_UNORM further down but
        // false for this float format, so the expectation below passes false.
        effect->setSourceTexture(source("frame", 1366, 768, qvGraphics::R32G32B32_FLOAT, true));
        ASSERT_TRUE(effect->load());
        // Guards the premise of the test: if both formats were equal, the layer check could not
        // tell the swap to an alpha format from a plain copy.
        ASSERT_NE(qvGraphics::TextureUtils::getFormatWithAlphaEquivalent(qvGraphics::R32G32B32_FLOAT),
                  qvGraphics::R32G32B32_FLOAT);
        expectTargetsOf("focus", 1366, 768, qvGraphics::R32G32B32_FLOAT, false);
        // Viewports hold floats and keep the fraction that the texture's integer division drops:
        // 1366 * 0.25 is 341.5, while 1366 / 4 is 341.
        EXPECT_EQ(viewport("focus_VIEWPORT_DOWN")->getWidth(), 341.5f);
        EXPECT_EQ(texture("focus_TEX_1")->getWidth(), 341u);

        qvGraphics::Texture* other = source("other", 640, 360, qvGraphics::R8G8B8A8_UNORM, true);
        // Setting the source has to resize the layers, the result and both viewports without a
        // load(): 640 x 360 gives layers of 160 x 90. The shaders must be bound to the new texture
        // in the same step, or they would go on sampling the old one.
        effect->setSourceTexture(other);
        expectTargetsOf("focus", 640, 360, qvGraphics::R8G8B8A8_UNORM, true);
        EXPECT_EQ(effect->getDownSamplingShader()->getTexture(0, 0), other);
        EXPECT_EQ(effect->getBlendShader()->getTexture(0, 0), other);
        // The size slot refers to the texture itself and not to a stored width and height, so it
        // too has to be pointed at the new source.
        const qvGraphics::ShaderPassMemorySlot* size = slot(effect->getDownSamplingShader(), 2);
        EXPECT_EQ(size->getType(), qvGraphics::ShaderPassMemorySlot::TEXTURE_SIZE);
        EXPECT_EQ(size->getData(), other);
    }

    TEST_F(DofEffectTest, WithoutASourceEveryTargetIsOneTexel)
    {
        DofComplexEffect* effect = dof("empty");
        ASSERT_TRUE(effect->load());
        for (const char* suffix : {"_TEX_1", "_TEX_2", "_TEX_3", "_OUT"})
        {
            const qvGraphics::Texture* target = texture(std::string("empty") + suffix);
            EXPECT_EQ(target->getWidth(), 1u) << suffix;
            EXPECT_EQ(target->getHeight(), 1u) << suffix;
            EXPECT_EQ(target->getTextureFormat(), qvGraphics::FORMAT(30)) << suffix;
        }
        // The lower viewport is a full 1.0 here and not 1 * 0.25, so the quarter rule does not
        // apply when there is no source.
        EXPECT_EQ(viewport("empty_VIEWPORT_DOWN")->getWidth(), 1.0f);
        EXPECT_EQ(viewport("empty_VIEWPORT_HIGH")->getHeight(), 1.0f);
    }

    TEST_F(DofEffectTest, TheNodeDrawsTheSplitTheThreeBlursAndTheBlendInOrder)
    {
        // Puts an entry on the node that the effect does not own. It appears as a dash in the
        // drawn list, shifts the effect's own entries to start at index 1 and must survive the
        // effect's unload().
        node()->addOperations();
        DofComplexEffect* effect = dof("d");
        qvGraphics::Texture* image = source("image", 64, 64);
        qvGraphics::Texture* depth = source("depth", 64, 64, qvGraphics::R32_FLOAT);
        effect->setSourceTexture(image);
        effect->setSourceDepth(depth);
        effect->setBlurStrength(4);
        ASSERT_TRUE(effect->load());
        // The second load() has to replace the entries of the first, or the list below would hold
        // each pass twice.
        ASSERT_TRUE(effect->load());
        const std::vector<std::string> order{"-",
                                             "QUENVAR_COMPLEX_EFFECT_d_DOWN",
                                             "QUENVAR_COMPLEX_EFFECT_d_BLUR_N_H",
                                             "QUENVAR_COMPLEX_EFFECT_d_BLUR_N_V",
                                             "QUENVAR_COMPLEX_EFFECT_d_BLUR_F_H",
                                             "QUENVAR_COMPLEX_EFFECT_d_BLUR_F_V",
                                             "QUENVAR_COMPLEX_EFFECT_d_BLUR_FI_H",
                                             "QUENVAR_COMPLEX_EFFECT_d_BLUR_FI_V",
                                             "QUENVAR_COMPLEX_EFFECT_d_BLEND"};
        EXPECT_EQ(drawnShaders(), order);

        // The split is one pass that writes all three layers at once, which is why it has three
        // colour targets under a single viewport.
        const qvGraphics::TargetOperations* split = node()->getOperations(1);
        ASSERT_EQ(split->getColorTargetCount(), 3u);
        EXPECT_EQ(split->getColorTarget(0), texture("d_TEX_1"));
        EXPECT_EQ(split->getColorTarget(1), texture("d_TEX_2"));
        EXPECT_EQ(split->getColorTarget(2), texture("d_TEX_3"));
        EXPECT_EQ(split->getOverloadedViewport(), viewport("d_VIEWPORT_DOWN"));
        // Index 8 follows from one foreign entry, one split and three blurs of two passes each: 1
        // + 1 + 3 * 2 = 8.
        const qvGraphics::TargetOperations* blend = node()->getOperations(8);
        EXPECT_EQ(blend->getColorTarget(0), effect->getOutputTexture());
        EXPECT_EQ(effect->getOutputTexture(), texture("d_OUT"));
        EXPECT_EQ(blend->getOverloadedViewport(), viewport("d_VIEWPORT_HIGH"));

        const char* const layers[] = {"_TEX_1", "_TEX_2", "_TEX_3"};
        const char* const blurs[] = {"d_BLUR_N", "d_BLUR_F", "d_BLUR_FI"};
        const qvGraphics::Shader* blendShader = effect->getBlendShader();
        for (unsigned int layer = 0; layer < 3; ++layer)
        {
            BlurComplexEffect* blur = blurNamed(blurs[layer]);
            ASSERT_NE(blur, nullptr) << blurs[layer];
            EXPECT_EQ(blur->getKernelRadius(), 4u);
            EXPECT_TRUE(blur->getPreserveAlpha());
            EXPECT_FALSE(blur->getAlphaEncodesBlurPlanes());
            EXPECT_EQ(blur->getSourceTexture(), texture(std::string("d") + layers[layer]));
            EXPECT_EQ(blur->getCompositorNode(), node());
            // The blend shader keeps texture 0 for the sharp image, so the blurred layers 0, 1 and
            // 2 land at 1, 2 and 3, and depth follows at 4.
            EXPECT_EQ(blendShader->getTexture(layer + 1, 0), blur->getOutputTexture());
        }
        EXPECT_EQ(qvCalverin::ComplexEffectManager::getInstanceRef().getCount(), 4u);

        const qvGraphics::Shader* down = effect->getDownSamplingShader();
        EXPECT_EQ(down->getTexture(0, 0), image);
        EXPECT_EQ(down->getTexture(1, 0), depth);
        EXPECT_EQ(blendShader->getTexture(0, 0), image);
        EXPECT_EQ(blendShader->getTexture(4, 0), depth);
        // Colour is filtered linearly while depth is read with point sampling, because a mix of
        // two neighbouring depths can be a distance at which no surface lies.
        auto* linear = static_cast<qvTestSupport::NullSampler*>(qvGraphics::SamplerManager::getInstanceRef().get("d_SAMPLER"));
        auto* point = static_cast<qvTestSupport::NullSampler*>(qvGraphics::SamplerManager::getInstanceRef().get("d_SAMPLER_D"));
        ASSERT_NE(linear, nullptr);
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(linear->filter, qvGraphics::FILTER_MIN_MAG_MIP_LINEAR);
        EXPECT_EQ(point->filter, qvGraphics::FILTER_MIN_MAG_MIP_POINT);
        for (const qvTestSupport::NullSampler* sampler : {linear, point})
        {
            EXPECT_EQ(sampler->address[0], qvGraphics::TEXTURE_ADDRESS_CLAMP);
            EXPECT_EQ(sampler->address[1], qvGraphics::TEXTURE_ADDRESS_CLAMP);
            EXPECT_EQ(sampler->maxLod, 0.0f);
            EXPECT_TRUE(sampler->getHidden());
        }
        EXPECT_EQ(down->getSampler(0, 0), linear);
        EXPECT_EQ(down->getSampler(1, 0), point);
        // Covers the image and the three blurred layers; texture 4 is depth and lies outside this
        // loop.
        for (unsigned int index = 0; index < 4; ++index)
            EXPECT_EQ(blendShader->getSampler(index, 0), linear) << index;

        // The blur strength waits for the next load, through the blurs' radius.
        effect->setBlurStrength(2);
        EXPECT_EQ(blurNamed("d_BLUR_F")->getKernelRadius(), 4u);
        // Reloading in place is enough, with no unload() in between, and the blur is found again
        // under the same name.
        ASSERT_TRUE(effect->load());
        EXPECT_EQ(blurNamed("d_BLUR_F")->getKernelRadius(), 2u);

        effect->unload();
        EXPECT_EQ(drawnShaders(), std::vector<std::string>{"-"});
    }

    TEST_F(DofEffectTest, TheCameraThePlanesAndTheDepthReachTheLoadedShadersAtOnce)
    {
        DofComplexEffect* effect = dof("live");
        EXPECT_EQ(effect->getNearPlaneDistance(), 10.0f);
        EXPECT_EQ(effect->getFocalPlaneDistance(), 50.0f);
        EXPECT_EQ(effect->getFocalPlaneThickness(), 0.0f);
        EXPECT_EQ(effect->getFarPlaneDistance(), 100.0f);
        EXPECT_EQ(effect->getBlurStrength(), 3u);
        EXPECT_FALSE(effect->getLinearDepth());
        qvGraphics::Camera* first = qvGraphics::CameraManager::getInstanceRef().createOrRetrieve("first");
        effect->setCamera(first);
        effect->setFocalPlaneThickness(4.0f);
        ASSERT_TRUE(effect->load());
        const qvGraphics::Shader* shaders[] = {effect->getDownSamplingShader(), effect->getBlendShader()};
        // Both buffers start with the camera and the plane vector; the split has a third slot for
        // the source's size.
        EXPECT_EQ(shaders[0]->getConstantBuffer(0, 0)->getPassMemorySlotCount(), 3u);
        EXPECT_EQ(shaders[1]->getConstantBuffer(0, 0)->getPassMemorySlotCount(), 2u);
        for (const qvGraphics::Shader* shader : shaders)
        {
            EXPECT_EQ(slot(shader, 0)->getType(), qvGraphics::ShaderPassMemorySlot::PROJECTION_PARAMETERS);
            EXPECT_EQ(slot(shader, 0)->getData(), first);
            // The order is near, far and focal distance, then half the thickness: the defaults 10,
            // 100 and 50, then 4 / 2 = 2.
            EXPECT_EQ(*slot(shader, 1)->getDataAsVector(), qvMaths::Vector(10.0f, 100.0f, 50.0f, 2.0f));
        }

        qvGraphics::Camera* second = qvGraphics::CameraManager::getInstanceRef().createOrRetrieve("second");
        // From here on there is no further load(). The shader pointers taken earlier are read
        // again below, so the setters have to update those same objects.
        effect->setCamera(second);
        effect->setNearPlaneDistance(1.0f);
        effect->setFocalPlaneDistance(5.0f);
        effect->setFarPlaneDistance(20.0f);
        effect->setFocalPlaneThickness(1.0f);
        qvGraphics::Texture* depth = source("depth", 8, 8, qvGraphics::R32_FLOAT);
        effect->setSourceDepth(depth);
        for (const qvGraphics::Shader* shader : shaders)
        {
            EXPECT_EQ(slot(shader, 0)->getData(), second);
            EXPECT_EQ(*slot(shader, 1)->getDataAsVector(), qvMaths::Vector(1.0f, 20.0f, 5.0f, 0.5f));
        }
        // Depth sits at a different index in each shader: 1 in the split, right after the image,
        // and 4 in the blend.
        EXPECT_EQ(shaders[0]->getTexture(1, 0), depth);
        EXPECT_EQ(shaders[1]->getTexture(4, 0), depth);
        EXPECT_EQ(effect->getCamera(), second);
    }

    // Each way of reading depth has its own pair: an effect on linear depth never draws with a pair compiled
    // for projected depth.
    TEST_F(DofEffectTest, LinearAndProjectedDepthGetTwoPairs)
    {
        DofComplexEffect* projected = dof("projected");
        DofComplexEffect* linear = dof("linear");
        DofComplexEffect* again = dof("again");
        // Has to come before load(), where the effect takes its hold on a pair.
        linear->setLinearDepth(true);
        ASSERT_TRUE(projected->load());
        ASSERT_TRUE(linear->load());
        ASSERT_TRUE(again->load());
        // Three loaded effects need two pairs: projected and again share id 0, and linear has id 1
        // to itself.
        EXPECT_EQ(DofProgramsTracker::getInstanceRef().getPairCount(), 2u);
        EXPECT_EQ(DofProgramsTracker::getInstanceRef().getHolderCount(0), 2);
        EXPECT_EQ(DofProgramsTracker::getInstanceRef().getHolderCount(1), 1);
        const struct
        {
            const char* name;
            DofComplexEffect* effect;
            DefineList defines;
        } cases[] = {{"QUENVAR_DOF_PROGRAM_0", projected, {}}, {"QUENVAR_DOF_PROGRAM_1", linear, {{"LINEAR_DEPTH", ""}}}};
        for (const auto& entry : cases)
            for (const char* suffix : {"_DOWN", "_BLEND"})
            {
                qvTestSupport::NullProgram* made = program(std::string(entry.name) + suffix);
                ASSERT_NE(made, nullptr) << entry.name << suffix;
                EXPECT_TRUE(made->getHidden());
                // Stays at 1 for pair 0 although two effects loaded it, so the second holder
                // reuses the compiled programs.
                EXPECT_EQ(made->compilations, 1);
                EXPECT_EQ(definesOf(made->compiled.getDefineMacrosPixel()), entry.defines) << entry.name << suffix;
                const qvGraphics::Shader* shader = std::string(suffix) == "_DOWN" ? entry.effect->getDownSamplingShader()
                                                                                  : entry.effect->getBlendShader();
                EXPECT_EQ(shader->getProgram(), made);
            }
        EXPECT_EQ(again->getBlendShader()->getProgram(), projected->getBlendShader()->getProgram());
    }

    // The effect is erased while loaded, with no unload() first, so the deletion itself has to
    // release everything.
    TEST_F(DofEffectTest, ErasingTheEffectErasesItsBlursAndNamedObjects)
    {
        DofComplexEffect* effect = dof("gone");
        effect->setSourceTexture(source("image", 16, 16));
        ASSERT_TRUE(effect->load());
        qvCalverin::ComplexEffectManager& manager = qvCalverin::ComplexEffectManager::getInstanceRef();
        manager.erase("gone");
        EXPECT_EQ(manager.getCount(), 0u);
        EXPECT_EQ(node()->getOperationsCount(), 0u);
        // The last name belongs to a blur's own texture, so the check reaches one level below the
        // erased effect.
        for (const char* name : {"gone_TEX_1", "gone_TEX_2", "gone_TEX_3", "gone_OUT", "gone_BLUR_N_TEX_1"})
            EXPECT_EQ(texture(name), nullptr) << name;
        EXPECT_EQ(qvGraphics::ShaderManager::getInstanceRef().get("QUENVAR_COMPLEX_EFFECT_gone_DOWN"), nullptr);
        EXPECT_EQ(qvGraphics::ShaderManager::getInstanceRef().get("QUENVAR_COMPLEX_EFFECT_gone_BLEND"), nullptr);
        EXPECT_EQ(qvGraphics::SamplerManager::getInstanceRef().get("gone_SAMPLER_D"), nullptr);
        EXPECT_EQ(viewport("gone_VIEWPORT_HIGH"), nullptr);
        EXPECT_EQ(DofProgramsTracker::getInstanceRef().getPairCount(), 0u);
        EXPECT_EQ(qvCalverin::BlurProgramsTracker::getInstanceRef().getPairCount(), 0u);
    }

    // Whichever the manager deletes first, each blur goes once (the sanitisers watch the deletes).
    TEST_F(DofEffectTest, TheManagersDestructionDeletesEachBlurOnce)
    {
        for (const char* name : {"a", "b", "c", "d"})
        {
            DofComplexEffect* effect = dof(name);
            effect->setSourceTexture(source("image", 16, 16));
            ASSERT_TRUE(effect->load()) << name;
        }
        // Four effects with three blurs each: 4 + 4 * 3 = 16.
        EXPECT_EQ(qvCalverin::ComplexEffectManager::getInstanceRef().getCount(), 16u);
        // Everything is still loaded here. A deleted parent erases its blurs, while the manager
        // holds those same blurs as entries of its own, so two paths could reach one blur.
        qvCalverin::ComplexEffectManager::kill();
        EXPECT_EQ(node()->getOperationsCount(), 0u);
        EXPECT_EQ(texture("a_BLUR_N_TEX_2"), nullptr);
        EXPECT_EQ(program("QUENVAR_DOF_PROGRAM_0_DOWN"), nullptr);
        // The id packs two numbers into 64 bits, the first in the upper half: 3 * 2^32 + 2 =
        // 12884901890. The conversion to uint64_t has to come before the shift, because shifting a
        // 32-bit value by 32 is undefined.
        EXPECT_EQ(program("QUENVAR_BLUR_PROGRAM_" + std::to_string(uint64_t(3) << 32 | 2) + "_H"), nullptr);
    }

    TEST_F(DofEffectTest, FailuresAreLoggedUnderTheEffectsSource)
    {
        DofComplexEffect* effect = dof("f");
        effect->setCompositorNode(nullptr);
        EXPECT_FALSE(effect->load());
        // A blur name held by another kind of effect: the far blur cannot load.
        ASSERT_NE(qvCalverin::ComplexEffectManager::getInstanceRef().createOrRetrieve("f_BLUR_F", qvCalverin::DOF),
                  nullptr);
        effect->setCompositorNode(node());
        EXPECT_FALSE(effect->load());
        // The first load() logs one message. The second logs two, since the blur's failure is
        // reported first and then again by the step that was feeding the node.
        EXPECT_EQ(calverinLog.messagesFrom("DofComplexEffect"),
                  (std::vector<std::string>{
                      "ComplexEffect 'f' requires a CompositorNode set to be able to work with it. None provided, "
                      "aborting.",
                      "Error when loading a sub-component of ComplexEffect 'f' : blurring effect (Far) could not "
                      "load. Aborting.",
                      "Error when feeding the compositor node of ComplexEffect 'f'. Aborting."}));
        // The split and the near blur went in before the failure; the next unload takes them out.
        EXPECT_EQ(node()->getOperationsCount(), 3u);
        // Needed even though load() returned false: the split and the near blur's two passes are
        // still on the node.
        effect->unload();
        EXPECT_EQ(node()->getOperationsCount(), 0u);
        // The effect may erase only blurs of its own making; the entry checked next was created
        // separately and merely occupies a name the effect wanted.
        qvCalverin::ComplexEffectManager::getInstanceRef().erase("f");
        EXPECT_NE(qvCalverin::ComplexEffectManager::getInstanceRef().get("f_BLUR_F"), nullptr) << "not its blur";
    }

    using DofFailingProgramsTest = FailingBackEndTest<true>;

    // The down sampling shader is the first to need a compiled program, so load() stops there with
    // a single message and adds nothing to the node.
    TEST_F(DofFailingProgramsTest, AProgramThatDoesNotCompileFailsTheDownSamplingShader)
    {
        qvGraphics::CompositorNode* node =
            qvGraphics::CompositorManager::getInstanceRef().createOrRetrieve("effects")->addNode();
        auto* effect = static_cast<DofComplexEffect*>(
            qvCalverin::ComplexEffectManager::getInstanceRef().createOrRetrieve("broken", qvCalverin::DOF));
        effect->setCompositorNode(node);
        EXPECT_FALSE(effect->load());
        EXPECT_EQ(calverinLog.messagesFrom("DofComplexEffect"),
                  (std::vector<std::string>{
                      "Error when loading the down sampling shader of ComplexEffect 'broken'. Aborting."}));
        EXPECT_EQ(node->getOperationsCount(), 0u);
        // A failed load() keeps its hold on the pair until the unload() below gives it back;
        // without that call the pair would stay registered.
        EXPECT_EQ(DofProgramsTracker::getInstanceRef().getHolderCount(0), 1);
        effect->unload();
        EXPECT_EQ(DofProgramsTracker::getInstanceRef().getPairCount(), 0u);
    }
}
