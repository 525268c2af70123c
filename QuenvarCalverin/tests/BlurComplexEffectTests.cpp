#include "ComplexEffectTestSupport.h"

#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/scene/Viewport.h>
#include <QuenvarGraphics/scene/ViewportManager.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qvCalverinTests
{
    using qvCalverin::BlurComplexEffect;
    using qvCalverin::BlurProgramsTracker;

    namespace
    {
        // Rebuilds the name under which a blur program is registered. The id is written in
        // decimal, so radius 5 without options and suffix "_H" gives
        // QUENVAR_BLUR_PROGRAM_21474836480_H.
        std::string programName(uint64_t id, const char* suffix)
        {
            return "QUENVAR_BLUR_PROGRAM_" + std::to_string(id) + suffix;
        }
    }

    class BlurEffectTest : public ComplexEffectTest
    {
    protected:
        // Creates the effect under the given name, or returns the existing one, so a test that
        // needs two effects must pass two names. The manager keeps the effect, and tests never
        // delete the pointer. The cast relies on the BLUR type requested here. The node is set at
        // once because a load without one is refused.
        BlurComplexEffect* blur(const char* name)
        {
            auto* made = static_cast<BlurComplexEffect*>(
                qvCalverin::ComplexEffectManager::getInstanceRef().createOrRetrieve(name, qvCalverin::BLUR));
            made->setCompositorNode(node());
            return made;
        }
    };

    // Programs belong to a combination of settings, while shaders belong to an effect. Two effects
    // with equal settings must therefore share one program pair, and changing one effect must not
    // disturb the other.
    TEST_F(BlurEffectTest, ProgramsAreNamedByRadiusAndOptionsAndSharedByEqualSettings)
    {
        BlurComplexEffect* first = blur("first");
        BlurComplexEffect* second = blur("second");
        EXPECT_EQ(first->getKernelRadius(), 5u);
        ASSERT_TRUE(first->load());
        ASSERT_TRUE(second->load());
        // The id holds the kernel radius in the upper 32 bits and the option flags in the low
        // bits. With radius 5 and no options it is 5 * 2^32 = 21474836480.
        const uint64_t plain = uint64_t(5) << 32;
        // One pair held twice: the second load found the id already present and added a holder
        // instead of building new programs.
        EXPECT_EQ(BlurProgramsTracker::getInstanceRef().getPairCount(), 1u);
        EXPECT_EQ(BlurProgramsTracker::getInstanceRef().getHolderCount(plain), 2);
        qvTestSupport::NullProgram* horizontal = program(programName(plain, "_H"));
        qvTestSupport::NullProgram* vertical = program(programName(plain, "_V"));
        // Stops the test here if a lookup failed, since the lines below dereference both pointers.
        ASSERT_NE(horizontal, nullptr);
        ASSERT_NE(vertical, nullptr);
        EXPECT_TRUE(horizontal->getHidden());
        // Two effects have loaded by now, yet the shared program was compiled a single time.
        EXPECT_EQ(horizontal->compilations, 1);
        EXPECT_EQ(first->getHorizontalShader()->getProgram(), horizontal);
        EXPECT_EQ(second->getVerticalShader()->getProgram(), vertical);
        // The shader name carries the effect's name, unlike the program name, so effects sharing a
        // program still have their own shaders and can bind different textures.
        EXPECT_EQ(first->getHorizontalShader()->getResourceName(), "QUENVAR_COMPLEX_EFFECT_first_H");
        EXPECT_TRUE(first->getHorizontalShader()->getHidden());
        EXPECT_EQ(definesOf(horizontal->compiled.getDefineMacrosPixel()),
                  (DefineList{{"HORIZONTAL", ""}, {"SAMPLE_COUNT", "3"}}));
        EXPECT_EQ(definesOf(vertical->compiled.getDefineMacrosPixel()),
                  (DefineList{{"VERTICAL", ""}, {"SAMPLE_COUNT", "3"}}));
        const std::string pixel = qvTestSupport::textOf(horizontal->compiled.getPixelMemory());
        // The marker must be gone from the pixel source handed to the compiler, with generated
        // define lines such as OFFSET_COUNT present in that text.
        EXPECT_EQ(pixel.find("QV_BLUR_DEFINES"), std::string::npos);
        EXPECT_NE(pixel.find("#define OFFSET_COUNT 3\n"), std::string::npos);

        second->setKernelRadius(4);
        second->setAlphaEncodesBlurPlanes(true);
        second->setPreserveAlpha(true);
        ASSERT_TRUE(second->load());
        // Radius 4 with both options on: 4 * 2^32 + 3 = 17179869187. The two flags fill the two
        // lowest bits.
        const uint64_t options = (uint64_t(4) << 32) + 3;
        // Reloading moved the second effect from one id to the other: the old pair drops from 2
        // holders to 1 and the new pair starts with 1.
        EXPECT_EQ(BlurProgramsTracker::getInstanceRef().getHolderCount(plain), 1);
        EXPECT_EQ(BlurProgramsTracker::getInstanceRef().getHolderCount(options), 1);
        ASSERT_NE(program(programName(options, "_V")), nullptr);
        // Radius 4 yields the same SAMPLE_COUNT as radius 5, so EVEN_RADIUS is the define that
        // tells the two kernels apart. The comparison covers the order of the defines as well as
        // their content.
        EXPECT_EQ(definesOf(program(programName(options, "_V"))->compiled.getDefineMacrosPixel()),
                  (DefineList{{"VERTICAL", ""},
                              {"SAMPLE_COUNT", "3"},
                              {"EVEN_RADIUS", ""},
                              {"ALPHA_PLANES", ""},
                              {"PRESERVE_ALPHA", ""}}));
        EXPECT_EQ(first->getHorizontalShader()->getProgram(), horizontal);

        // The radius waits for the next load.
        first->setKernelRadius(7);
        EXPECT_EQ(first->getKernelRadius(), 7u);
        EXPECT_EQ(first->getHorizontalShader()->getProgram(), horizontal);
        // No pair was registered for radius 7, and asking for an unknown id reports 0 holders.
        EXPECT_EQ(BlurProgramsTracker::getInstanceRef().getHolderCount(uint64_t(7) << 32), 0);

        // Ending the manager must also end the tracker and its programs. From here on the effect
        // and program pointers taken above must not be used, so the checks go by name and ask for
        // the tracker without expecting an instance.
        qvCalverin::ComplexEffectManager::kill();
        EXPECT_EQ(BlurProgramsTracker::getInstanceIfExisting(), nullptr);
        EXPECT_EQ(program(programName(plain, "_H")), nullptr);
        EXPECT_EQ(program(programName(options, "_V")), nullptr);
    }

    // The node already holds an operation before the first load and gains another between the two
    // loads. The second load must drop the effect's earlier passes and append new ones at the end,
    // giving before, after, horizontal, vertical rather than two blur pairs.
    TEST_F(BlurEffectTest, LoadsAppendTwoPassesAndLeaveTheNodesOtherOperationsInOrder)
    {
        qvGraphics::TargetOperations* before = node()->addOperations();
        BlurComplexEffect* effect = blur("nodes");
        effect->setSourceTexture(source("image", 64, 32));
        ASSERT_TRUE(effect->load());
        qvGraphics::TargetOperations* after = node()->addOperations();
        ASSERT_TRUE(effect->load());
        EXPECT_EQ(drawnShaders(), (std::vector<std::string>{"-", "-", "QUENVAR_COMPLEX_EFFECT_nodes_H",
                                                            "QUENVAR_COMPLEX_EFFECT_nodes_V"}));
        EXPECT_EQ(node()->getOperations(0), before);
        EXPECT_EQ(node()->getOperations(1), after);

        const qvGraphics::TargetOperations* horizontal = node()->getOperations(2);
        const qvGraphics::TargetOperations* vertical = node()->getOperations(3);
        // The passes form a chain: the source is read by the horizontal pass into TEX_1, which the
        // vertical pass reads into TEX_2, the effect's output. Both draw through the effect's own
        // viewport.
        EXPECT_EQ(horizontal->getColorTarget(0), texture("nodes_TEX_1"));
        EXPECT_EQ(vertical->getColorTarget(0), texture("nodes_TEX_2"));
        EXPECT_EQ(effect->getOutputTexture(), texture("nodes_TEX_2"));
        const qvGraphics::Viewport* viewport = qvGraphics::ViewportManager::getInstanceRef().get("nodes_VIEWPORT");
        EXPECT_EQ(horizontal->getOverloadedViewport(), viewport);
        EXPECT_EQ(vertical->getOverloadedViewport(), viewport);
        EXPECT_FALSE(static_cast<const qvGraphics::PostProcessPass*>(horizontal->getPass(0))->getBackProcess());
        EXPECT_EQ(effect->getHorizontalShader()->getTexture(0, 0), effect->getSourceTexture());
        EXPECT_EQ(effect->getVerticalShader()->getTexture(0, 0), texture("nodes_TEX_1"));

        // Unloading removes just the effect's two passes; the two operations added by the test
        // keep their positions.
        effect->unload();
        EXPECT_EQ(drawnShaders(), (std::vector<std::string>{"-", "-"}));
        EXPECT_EQ(node()->getOperations(1), after);
    }

    TEST_F(BlurEffectTest, TargetsViewportAndTexelSizeFollowTheSource)
    {
        BlurComplexEffect* effect = blur("sized");
        ASSERT_TRUE(effect->load());
        // Loaded without a source, the effect still creates both targets, as 1x1 placeholders, and
        // its shaders have a constant slot whose type stays UNKNOWN until there is a size to
        // write.
        for (const char* name : {"sized_TEX_1", "sized_TEX_2"})
        {
            EXPECT_EQ(texture(name)->getWidth(), 1u) << name;
            EXPECT_EQ(texture(name)->getHeight(), 1u) << name;
            EXPECT_EQ(texture(name)->getTextureFormat(), qvGraphics::FORMAT(30)) << name;
            EXPECT_TRUE(texture(name)->getHidden()) << name;
        }
        for (const qvGraphics::Shader* shader : {effect->getHorizontalShader(), effect->getVerticalShader()})
        {
            ASSERT_NE(slot(shader, 0), nullptr);
            EXPECT_EQ(slot(shader, 0)->getType(), qvGraphics::ShaderPassMemorySlot::UNKNOWN) << "no size written";
        }

        // A source with an sRGB form is read as it is decoded; one without takes no gamma.
        const struct
        {
            qvGraphics::FORMAT format;
            bool gamma;
            bool targetGamma;
        } cases[] = {{qvGraphics::R8G8B8A8_UNORM, true, true},
                     {qvGraphics::R8G8B8A8_UNORM, false, false},
                     {qvGraphics::R32G32B32A32_FLOAT, true, false}};
        // The width doubles per case, 64, 128, 256, so a target left at its previous size would be
        // noticed even when the format stays the same.
        unsigned int width = 64;
        for (const auto& entry : cases)
        {
            // Labels failures and also names the image. The first two cases share a format, so the
            // gamma suffix keeps them from asking for the same texture name.
            const std::string what = std::to_string(entry.format) + (entry.gamma ? " gamma" : "");
            qvGraphics::Texture* image = source(("image" + what).c_str(), width, 16, entry.format, entry.gamma);
            // Loaded, the effect follows the new source at once.
            effect->setSourceTexture(image);
            EXPECT_EQ(effect->getHorizontalShader()->getTexture(0, 0), image) << what;
            for (const char* name : {"sized_TEX_1", "sized_TEX_2"})
            {
                EXPECT_EQ(texture(name)->getWidth(), width) << what;
                EXPECT_EQ(texture(name)->getHeight(), 16u) << what;
                EXPECT_EQ(texture(name)->getTextureFormat(), entry.format) << what;
                EXPECT_EQ(texture(name)->getMips(), 1u) << what;
                EXPECT_EQ(texture(name)->getRenderFlag(), qvGraphics::RENDER_TARGET) << what;
                EXPECT_EQ(texture(name)->isGammaCorrected(), entry.targetGamma) << what;
                // The targets were resized and reformatted while in use, so they must have been
                // loaded again and not left unloaded.
                EXPECT_FALSE(texture(name)->isUnloaded()) << what;
            }
            const qvGraphics::Viewport* viewport = qvGraphics::ViewportManager::getInstanceRef().get("sized_VIEWPORT");
            EXPECT_EQ(viewport->getWidth(), float(width)) << what;
            EXPECT_EQ(viewport->getHeight(), 16.0f) << what;
            // The slot holds one texel's size in its first two components: 1/64 and 1/16 in the
            // first case. Exact comparison works because these sizes are powers of two, whose
            // reciprocals a float stores without rounding.
            for (const qvGraphics::Shader* shader : {effect->getHorizontalShader(), effect->getVerticalShader()})
                EXPECT_EQ(*slot(shader, 0)->getDataAsVector(), qvMaths::Vector(1.0f / width, 1.0f / 16, 0.0f, 1.0f))
                    << what;
            width *= 2;
        }

        auto* sampler = static_cast<qvTestSupport::NullSampler*>(
            qvGraphics::SamplerManager::getInstanceRef().get("sized_SAMPLER"));
        ASSERT_NE(sampler, nullptr);
        EXPECT_EQ(effect->getHorizontalShader()->getSampler(0, 0), sampler);
        EXPECT_EQ(effect->getVerticalShader()->getSampler(0, 0), sampler);
        EXPECT_EQ(sampler->filter, qvGraphics::FILTER_MIN_MAG_MIP_LINEAR);
        EXPECT_EQ(sampler->address[0], qvGraphics::TEXTURE_ADDRESS_CLAMP);
        EXPECT_EQ(sampler->address[1], qvGraphics::TEXTURE_ADDRESS_CLAMP);
        // The targets have a single mip level, which matches a highest level of detail of 0.
        EXPECT_EQ(sampler->maxLod, 0.0f);
        EXPECT_TRUE(sampler->getHidden());
    }

    TEST_F(BlurEffectTest, ErasingTheEffectErasesItsNamedObjects)
    {
        BlurComplexEffect* effect = blur("gone");
        effect->setSourceTexture(source("image", 8, 8));
        ASSERT_TRUE(effect->load());
        // The effect pointer is not used after this call. What the effect created under its own
        // name must disappear, its passes and its hold on the programs included, while the source
        // image, which the test supplied, must remain.
        qvCalverin::ComplexEffectManager::getInstanceRef().erase("gone");
        EXPECT_EQ(node()->getOperationsCount(), 0u);
        EXPECT_EQ(texture("gone_TEX_1"), nullptr);
        EXPECT_EQ(texture("gone_TEX_2"), nullptr);
        EXPECT_EQ(qvGraphics::ShaderManager::getInstanceRef().get("QUENVAR_COMPLEX_EFFECT_gone_H"), nullptr);
        EXPECT_EQ(qvGraphics::ShaderManager::getInstanceRef().get("QUENVAR_COMPLEX_EFFECT_gone_V"), nullptr);
        EXPECT_EQ(qvGraphics::SamplerManager::getInstanceRef().get("gone_SAMPLER"), nullptr);
        EXPECT_EQ(qvGraphics::ViewportManager::getInstanceRef().get("gone_VIEWPORT"), nullptr);
        EXPECT_EQ(BlurProgramsTracker::getInstanceRef().getPairCount(), 0u);
        EXPECT_NE(texture("image"), nullptr);
    }

    TEST_F(BlurEffectTest, WithoutANodeTheLoadIsRefused)
    {
        BlurComplexEffect* effect = blur("alone");
        // Undoes the node that the helper has just set.
        effect->setCompositorNode(nullptr);
        EXPECT_FALSE(effect->load());
        EXPECT_EQ(calverinLog.messagesFrom("BlurComplexEffect"),
                  (std::vector<std::string>{"ComplexEffect 'alone' requires a CompositorNode set to be able to work "
                                            "with it. None provided, aborting."}));
        // The refusal leaves no program pair registered, so there is nothing to give back
        // afterwards.
        EXPECT_EQ(BlurProgramsTracker::getInstanceRef().getPairCount(), 0u);
    }

    using BlurFailingProgramsTest = FailingBackEndTest<true>;

    // This fixture does not derive from BlurEffectTest, so the node and effects are made by hand.
    // Two effects share the failing program pair, which lets the test see whether one gives back
    // more than its own hold.
    TEST_F(BlurFailingProgramsTest, AProgramThatDoesNotCompileFailsTheShadersAndIsGivenBackOnce)
    {
        qvGraphics::CompositorNode* node =
            qvGraphics::CompositorManager::getInstanceRef().createOrRetrieve("effects")->addNode();
        auto* effect = static_cast<BlurComplexEffect*>(
            qvCalverin::ComplexEffectManager::getInstanceRef().createOrRetrieve("broken", qvCalverin::BLUR));
        auto* other = static_cast<BlurComplexEffect*>(
            qvCalverin::ComplexEffectManager::getInstanceRef().createOrRetrieve("other", qvCalverin::BLUR));
        effect->setCompositorNode(node);
        other->setCompositorNode(node);
        EXPECT_FALSE(other->load());
        // Discards what the other effect's failed load logged, so that the comparison below sees
        // the messages of one load alone.
        calverinLog.entries.clear();
        EXPECT_FALSE(effect->load());
        EXPECT_EQ(calverinLog.messagesFrom("BlurComplexEffect"),
                  (std::vector<std::string>{"Could not load the blurring complex effect shaders for 'broken'. Effect "
                                            "will be unusable as-is, this needs to be addressed within the effect "
                                            "creation."}));
        EXPECT_EQ(node->getOperationsCount(), 0u);
        const uint64_t id = uint64_t(5) << 32;
        // A failed load still counts as a holder until the effect is unloaded, hence 2 here.
        EXPECT_EQ(BlurProgramsTracker::getInstanceRef().getHolderCount(id), 2);
        effect->unload();
        // The repeated unload must change nothing. If it released again, the count would fall from
        // 1 to 0 and take away the hold that belongs to the other effect.
        effect->unload();
        EXPECT_EQ(BlurProgramsTracker::getInstanceRef().getHolderCount(id), 1);
        // The last holder lets go, and the pair is removed from the tracker.
        other->unload();
        EXPECT_EQ(BlurProgramsTracker::getInstanceRef().getPairCount(), 0u);
    }
}
