/*
 * Checks effects that draw with a single shader: how EffectManager creates, renames, finds and
 * erases them by name, and how texture copies share one program. A copy takes its hold on that
 * program in load() and gives it up in unload() or when erased, and the last holder to go removes
 * it. The shader is registered under the effect's name, so it follows a rename, yet it outlives an
 * erase. The remaining tests cover the type name conversions and the helpers that fill a blend
 * state.
 */
#include "CalverinTestSupport.h"

#include <QuenvarCalverin/EffectUtils.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/TextureManager.h>

#include <testSupport/nullGraphics/NullResources.h>

#include <gtest/gtest.h>

namespace qvCalverinTests
{
    using qvCalverin::EffectManager;
    using qvCalverin::TextureCopyEffect;

    class EffectManagerTest : public CalverinTest
    {
    protected:
        EffectManager& effects() { return EffectManager::getInstanceRef(); }
        // The cast is unchecked but holds, because the manager answers null for a name held by
        // another type, and null stays null.
        TextureCopyEffect* copy(const char* name)
        {
            return static_cast<TextureCopyEffect*>(effects().createOrRetrieve(name, qvCalverin::TEXTURE_COPY));
        }
        // Null while no copy holds the program, which is how the tests see whether it was
        // released.
        static qvGraphics::Program* copyProgram()
        {
            return qvGraphics::ProgramManager::getInstanceRef().get("QUENVAR_TEX_COPY_PROGRAM_0");
        }
    };

    TEST_F(EffectManagerTest, CreatesByNameAndTypeAndRefusesClashesAndUnknownTypes)
    {
        qvCalverin::Effect* effect = copy("copy");
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(copy("copy"), effect);
        EXPECT_EQ(effect->getName(), "copy");
        // A type clash gives null but must leave the first effect registered, as the next line
        // checks.
        EXPECT_EQ(effects().createOrRetrieve("copy", qvCalverin::FXAA), nullptr);
        EXPECT_EQ(effects().get("copy"), effect);
        // A refused request must not reserve its name: x stays free and is created with a valid
        // type further down.
        EXPECT_EQ(effects().createOrRetrieve("x", qvCalverin::EFFECT_UNKNOWN), nullptr);
        EXPECT_EQ(effects().get("x"), nullptr);
        // A value outside the table is an unknown kind.
        EXPECT_EQ(effects().createOrRetrieve("grain", static_cast<qvCalverin::EFFECT_TYPE>(9)), nullptr);
        EXPECT_NE(effects().createOrRetrieve("x", qvCalverin::TEXTURE_COPY), nullptr);
        // Three refusals and three messages: one for the clash, then the same text twice, for
        // EFFECT_UNKNOWN and for the value 9.
        EXPECT_EQ(calverinLog.messagesFrom("EffectManager"),
                  (std::vector<std::string>{
                      "Requesting effect 'copy' as FXAA but it already exists as TEXTURE_COPY. Preventing override and "
                      "returning nullptr.",
                      "Requested an unknown type of effect, allocation cannot happen. Returning nullptr.",
                      "Requested an unknown type of effect, allocation cannot happen. Returning nullptr."}));
        // The two effects, copy and x, sit at indices 0 and 1, so an index equal to the count is
        // already out of range and gives null.
        EXPECT_EQ(effects().getByIndex(effects().getCount()), nullptr);
        EXPECT_NE(effects().getByIndex(1), nullptr);
    }

    TEST_F(EffectManagerTest, RenamingMovesTheShaderAndATakenNameIsRefused)
    {
        TextureCopyEffect* a = copy("a");
        TextureCopyEffect* other = copy("other");
        ASSERT_TRUE(a->load());
        // Kept to show that renaming moves this same shader to the new name and does not build
        // another.
        qvGraphics::Shader* shader = a->getShader();
        effects().rename("a", "b");
        EXPECT_EQ(effects().get("a"), nullptr);
        EXPECT_EQ(effects().get("b"), a);
        EXPECT_EQ(qvGraphics::ShaderManager::getInstanceRef().get("QUENVAR_EFFECT_b"), shader);
        EXPECT_EQ(qvGraphics::ShaderManager::getInstanceRef().get("QUENVAR_EFFECT_a"), nullptr);

        // A refused rename must change nothing on either side, and that includes the shader's name
        // checked below.
        effects().rename("b", "other");
        EXPECT_EQ(effects().get("b"), a);
        EXPECT_EQ(effects().get("other"), other);
        EXPECT_EQ(shader->getResourceName(), "QUENVAR_EFFECT_b");
        EXPECT_EQ(calverinLog.messagesFrom("EffectManager"),
                  (std::vector<std::string>{"Could not rename effect 'b' to 'other': another effect has that name. "
                                            "Both effects keep their names."}));
    }

    TEST_F(EffectManagerTest, AnErasedLoadedEffectGivesItsProgramBackAndLeavesItsShaderForTheNextOfItsName)
    {
        ASSERT_TRUE(copy("gone")->load());
        qvGraphics::Shader* shader = effects().get("gone")->getShader();
        effects().erase("gone");
        EXPECT_EQ(copyProgram(), nullptr);
        EXPECT_EQ(qvGraphics::ShaderManager::getInstanceRef().get("QUENVAR_EFFECT_gone"), shader);
        // The shader stays registered without an owner, so it must be unloaded and keep no
        // bindings to textures that may be gone before the next effect of this name picks it up.
        EXPECT_TRUE(shader->isUnloaded());
        EXPECT_TRUE(shader->getTextureBindings().empty());
        ASSERT_TRUE(copy("gone")->load());
        EXPECT_EQ(effects().get("gone")->getShader(), shader);
        // Erasing an unknown name has to do nothing; the check is simply that the call returns.
        effects().erase("never");
    }

    TEST_F(EffectManagerTest, TextureCopiesShareTheOneProgramOfIdZero)
    {
        TextureCopyEffect* copies[3] = {copy("one"), copy("two"), copy("three")};
        for (TextureCopyEffect* effect : copies)
            ASSERT_TRUE(effect->load());
        ASSERT_NE(copyProgram(), nullptr);
        EXPECT_EQ(copies[0]->getProgram(), copyProgram());
        EXPECT_EQ(copies[2]->getProgram(), copyProgram());
        EXPECT_TRUE(copyProgram()->getHidden());
        // Three loads but one compile, as the second and third copies find the program already
        // there.
        EXPECT_EQ(journalCount("compile PROGRAM QUENVAR_TEX_COPY_PROGRAM_0"), 1u);
        // Two of the three holds are given up, and the remaining one has to keep the program
        // alive.
        copies[0]->unload();
        copies[1]->unload();
        EXPECT_NE(copyProgram(), nullptr);
        // The only holder's reload compiles again.
        ASSERT_TRUE(copies[2]->load());
        // The journal adds up over the whole test: one compile from the first load and one from
        // this reload.
        EXPECT_EQ(journalCount("compile PROGRAM QUENVAR_TEX_COPY_PROGRAM_0"), 2u);
        copies[2]->unload();
        EXPECT_EQ(copyProgram(), nullptr);
    }

    TEST_F(EffectManagerTest, DestroyingTheManagerLeavesNoProgramOfTheFamily)
    {
        ASSERT_TRUE(copy("one")->load());
        ASSERT_TRUE(copy("two")->load());
        // Both copies are still loaded, so destroying the manager has to release their holds as
        // well.
        EffectManager::kill();
        EXPECT_EQ(copyProgram(), nullptr);
        EXPECT_EQ(qvCalverin::TextureCopyProgramTracker::getInstanceIfExisting(), nullptr);
    }

    TEST_F(EffectManagerTest, TheCopysTextureAndSamplerBindLiveAndItsOwnSamplerIsPointSampling)
    {
        TextureCopyEffect* effect = copy("live");
        qvGraphics::Texture* source = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve("source");
        // Set before load(), when there is no shader yet, so the effect has to remember the
        // texture and bind it during load().
        effect->setSourceTexture(source);
        EXPECT_EQ(effect->getShader(), nullptr);
        ASSERT_TRUE(effect->load());
        qvGraphics::Shader* shader = effect->getShader();
        EXPECT_EQ(shader->getTexture(0, 0), source);
        auto* own = static_cast<qvTestSupport::NullSampler*>(
            qvGraphics::SamplerManager::getInstanceRef().get(TextureCopyEffect::OWN_SAMPLER));
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(shader->getSampler(0, 0), own);
        expectPointSamplingOfMipZero(*own, qvGraphics::TEXTURE_ADDRESS_CLAMP, qvGraphics::TEXTURE_ADDRESS_CLAMP);
        EXPECT_EQ(own->border[3], 0.0f);
        EXPECT_TRUE(own->getHidden());
        EXPECT_FALSE(own->isUnloaded());

        qvGraphics::Texture* next = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve("next");
        effect->setSourceTexture(next);
        EXPECT_EQ(shader->getTexture(0, 0), next);
        qvGraphics::Sampler* linear = qvGraphics::SamplerManager::getInstanceRef().createOrRetrieve("linear");
        effect->setSourceSampler(linear);
        EXPECT_EQ(shader->getSampler(0, 0), linear);
        // Null does not leave the shader without a sampler; it brings back the effect's own one.
        effect->setSourceSampler(nullptr);
        EXPECT_EQ(shader->getSampler(0, 0), own);
        // Swapping to another sampler and back binds the existing one again and does not load it a
        // second time.
        EXPECT_EQ(journalCount("load SAMPLER CALVERIN_TEX_COPY_SAMPLER"), 1u);
    }

    TEST(EffectTypeUtils, NamesBothWays)
    {
        using qvCalverin::ComplexEffectTypeUtils;
        using qvCalverin::EffectTypeUtils;
        // The match is case-sensitive. A name that does not match gives 0, the same value as
        // UNKNOWN, so a caller cannot tell the two apart.
        EXPECT_EQ(EffectTypeUtils::stringToEnum("fxaa"), 0);
        EXPECT_EQ(EffectTypeUtils::stringToEnum("UNKNOWN"), 0);
        EXPECT_EQ(EffectTypeUtils::stringToEnum("TONE_MAPPING"), qvCalverin::TONE_MAPPING);
        EXPECT_EQ(EffectTypeUtils::enumToString(static_cast<qvCalverin::EFFECT_TYPE>(9)), "UNKNOWN");
        EXPECT_EQ(EffectTypeUtils::enumToString(qvCalverin::SSAO), "SSAO");
        EXPECT_EQ(ComplexEffectTypeUtils::stringToEnum("DOF"), qvCalverin::DOF);
        EXPECT_EQ(ComplexEffectTypeUtils::stringToEnum("blur"), 0);
        EXPECT_EQ(ComplexEffectTypeUtils::enumToString(static_cast<qvCalverin::COMPLEX_EFFECT_TYPE>(3)), "UNKNOWN");
    }

    TEST(EffectUtils, EachBlendUtilitySetsItsTable)
    {
        // With an additive operation the first case gives destination * source + destination, so
        // 0.5 with a source of 0.1 becomes 0.55. The second drops the source colour and gives
        // destination * source alpha, so 0.8 with an alpha of 0.5 becomes 0.4.
        const struct
        {
            void (*prepare)(qvGraphics::BlendState*);
            qvGraphics::BLEND source, destination, sourceAlpha, destinationAlpha;
        } cases[] = {{&qvCalverin::FilmGrainEffectUtils::prepareBlendStateForGrainBlending,
                      qvGraphics::BLEND_DEST_COLOR, qvGraphics::BLEND_ONE, qvGraphics::BLEND_ONE,
                      qvGraphics::BLEND_ONE},
                     {&qvCalverin::SsaoEffectUtils::prepareBlendStateForAoBlending, qvGraphics::BLEND_ZERO,
                      qvGraphics::BLEND_SRC_ALPHA, qvGraphics::BLEND_SRC_ALPHA, qvGraphics::BLEND_ONE}};
        for (const auto& entry : cases)
        {
            qvTestSupport::NullBlendState state;
            // Both flags start out true so that the checks below fail unless the helper clears
            // them itself.
            state.setAlphaToCoverage(true);
            state.setIndependentBlend(true);
            entry.prepare(&state);
            EXPECT_FALSE(state.getAlphaToCoverage());
            EXPECT_FALSE(state.getIndependentBlend());
            EXPECT_TRUE(state.getBlendEnabled(0));
            EXPECT_EQ(state.getSrcBlend(0), entry.source);
            EXPECT_EQ(state.getDestBlend(0), entry.destination);
            EXPECT_EQ(state.getBlendOp(0), qvGraphics::BLEND_OP_ADD);
            EXPECT_EQ(state.getSrcBlendAlpha(0), entry.sourceAlpha);
            EXPECT_EQ(state.getDestBlendAlpha(0), entry.destinationAlpha);
            EXPECT_EQ(state.getBlendOpAlpha(0), qvGraphics::BLEND_OP_MAX);
            EXPECT_EQ(state.getWriteMask(0), qvGraphics::COLOR_WRITE_ENABLE_ALL);
            EXPECT_TRUE(state.isUnloaded()) << "prepared, not loaded";
        }
    }

    using TextureCopyProgramFailureTest = FailingBackEndTest<true>;
    using TextureCopyShaderFailureTest = FailingBackEndTest<false>;

    TEST_F(TextureCopyProgramFailureTest, AProgramThatDoesNotCompileIsReported)
    {
        auto* effect = static_cast<TextureCopyEffect*>(
            EffectManager::getInstanceRef().createOrRetrieve("broken", qvCalverin::TEXTURE_COPY));
        EXPECT_FALSE(effect->load());
        EXPECT_EQ(
            calverinLog.messagesFrom("TextureCopyEffect"),
            (std::vector<std::string>{
                "Could not load the texture copy effect program for 'broken'. Effect will be unusable as-is, this "
                "needs to be addressed within the effect creation."}));
        // unload() also has to work after a failed load(), and must leave no program registered.
        effect->unload();
        EXPECT_EQ(qvGraphics::ProgramManager::getInstanceRef().get("QUENVAR_TEX_COPY_PROGRAM_0"), nullptr);
    }

    // Here the step after the program fails, so the message has to name the shader and not the
    // program.
    TEST_F(TextureCopyShaderFailureTest, AShaderThatDoesNotLoadIsReported)
    {
        auto* effect = static_cast<TextureCopyEffect*>(
            EffectManager::getInstanceRef().createOrRetrieve("unbound", qvCalverin::TEXTURE_COPY));
        EXPECT_FALSE(effect->load());
        EXPECT_EQ(
            calverinLog.messagesFrom("TextureCopyEffect"),
            (std::vector<std::string>{
                "Could not load the texture copy effect shader for 'unbound'. Effect will be unusable as-is, this "
                "needs to be addressed within the effect creation."}));
    }
}
