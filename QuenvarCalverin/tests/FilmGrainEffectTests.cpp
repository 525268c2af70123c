/*
 * Follows film grain effects from their flags to a compiled program that effects with equal flags
 * share, and on to its release when the last holder unloads. The settings fall into two groups, a
 * strength that reaches the shader's constant buffer at once and flags that choose the program at
 * the next load, and the tests check both sides of that line. The last tests widen the view to
 * other effects: programs must go with the effect manager, and five effect types must report a
 * failed load under their own log source.
 */
#include "CalverinTestSupport.h"

#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/TextureManager.h>

#include <testSupport/nullGraphics/NullResources.h>

#include <gtest/gtest.h>

namespace qvCalverinTests
{
    using qvCalverin::EffectManager;
    using qvCalverin::FilmGrainEffect;

    class FilmGrainEffectTest : public CalverinTest
    {
    protected:
        // The cast is valid because the effect is requested as FILM_GRAIN under that name.
        FilmGrainEffect* grain(const char* name)
        {
            return static_cast<FilmGrainEffect*>(
                EffectManager::getInstanceRef().createOrRetrieve(name, qvCalverin::FILM_GRAIN));
        }
        // Does not create anything, so null means that the program manager holds no program of
        // that name.
        static qvGraphics::Program* program(const char* name)
        {
            return qvGraphics::ProgramManager::getInstanceRef().get(name);
        }
    };

    TEST_F(FilmGrainEffectTest, EachFlagCombinationHasItsProgramAndDefines)
    {
        // The number in the program name combines the flags: blending counts 1 and RGB noise
        // counts 2, so both together give 1 + 2 = 3. Each flag that is on adds one define, and
        // with both off there is none.
        const struct
        {
            bool blend, rgb;
            const char* program;
            DefineList defines;
        } cases[] = {
            {false, false, "QUENVAR_FILM_GRAIN_PROGRAM_0", {}},
            {true, false, "QUENVAR_FILM_GRAIN_PROGRAM_1", {{"BLEND_GRAIN", ""}}},
            {false, true, "QUENVAR_FILM_GRAIN_PROGRAM_2", {{"RGB_NOISE", ""}}},
            {true, true, "QUENVAR_FILM_GRAIN_PROGRAM_3", {{"BLEND_GRAIN", ""}, {"RGB_NOISE", ""}}},
        };
        for (const auto& entry : cases)
        {
            FilmGrainEffect* effect = grain(entry.program);
            effect->setBlendGrainInTarget(entry.blend);
            effect->setRgbNoise(entry.rgb);
            // The same strength in each case, and one other than the default: it has no part in
            // the program's name or defines.
            effect->setStrength(0.5f);
            ASSERT_TRUE(effect->load()) << entry.program;
            EXPECT_EQ(effect->getProgram(), program(entry.program));
            EXPECT_EQ(definesOf(nullProgram(effect->getProgram())->compiled.getDefineMacrosPixel()), entry.defines);
        }
        // None of the four effects has been unloaded, so the tracker still counts one program for
        // each combination.
        EXPECT_EQ(qvCalverin::FilmGrainProgramTracker::getInstanceRef().getProgramCount(), 4u);
    }

    TEST_F(FilmGrainEffectTest, TwoDefaultEffectsShareOneProgramUntilTheLastUnloads)
    {
        FilmGrainEffect* first = grain("first");
        FilmGrainEffect* second = grain("second");
        ASSERT_TRUE(first->load());
        ASSERT_TRUE(second->load());
        qvGraphics::Program* shared = program("QUENVAR_FILM_GRAIN_PROGRAM_0");
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(first->getProgram(), shared);
        EXPECT_EQ(second->getProgram(), shared);
        // A default-constructed info has both flags off, as the two effects have, so it serves as
        // the key of program 0. It counts two holders although there was only one compilation.
        EXPECT_EQ(qvCalverin::FilmGrainProgramTracker::getInstanceRef().getHolderCount(qvCalverin::FilmGrainEffectInfo()),
                  2);
        EXPECT_EQ(journalCount("compile PROGRAM QUENVAR_FILM_GRAIN_PROGRAM_0"), 1u);
        first->unload();
        // The second effect still holds the program, so the same object must remain.
        EXPECT_EQ(program("QUENVAR_FILM_GRAIN_PROGRAM_0"), shared);
        // The only holder's second load compiles again.
        ASSERT_TRUE(second->load());
        EXPECT_EQ(journalCount("compile PROGRAM QUENVAR_FILM_GRAIN_PROGRAM_0"), 2u);
        // One unload is enough even though this effect has loaded twice, so loading again does not
        // add a second hold.
        second->unload();
        EXPECT_EQ(program("QUENVAR_FILM_GRAIN_PROGRAM_0"), nullptr);
    }

    TEST_F(FilmGrainEffectTest, StrengthIsLiveAndTheFlagsWaitForTheNextLoad)
    {
        FilmGrainEffect* effect = grain("live");
        qvGraphics::Texture* source = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve("source");
        effect->setSourceTexture(source);
        ASSERT_TRUE(effect->load());
        qvGraphics::Shader* shader = effect->getShader();
        // The buffer has two slots in a fixed order: the time first, then a vector with the
        // strength in its first component.
        const qvGraphics::ConstantBuffer* buffer = shader->getConstantBuffer(0, 0);
        ASSERT_NE(buffer, nullptr);
        ASSERT_EQ(buffer->getPassMemorySlotCount(), 2u);
        const qvGraphics::ShaderPassMemorySlot* time = buffer->getPassMemorySlotReadOnly(0);
        // The type is asserted before the data is cast, since the cast to ShaderPassTimeData is
        // valid only for a TIME slot.
        ASSERT_EQ(time->getType(), qvGraphics::ShaderPassMemorySlot::TIME);
        EXPECT_EQ(static_cast<qvGraphics::ShaderPassTimeData*>(time->getData())->moduloMs, 500.0f);
        // Until setStrength is called the strength is 0.15.
        EXPECT_EQ(*buffer->getPassMemorySlotReadOnly(1)->getDataAsVector(), qvMaths::Vector(0.15f, 0, 0, 0));
        EXPECT_EQ(shader->getTexture(0, 0), source);

        // There is no load between this call and the check, so the value must go straight into the
        // existing buffer.
        effect->setStrength(0.7f);
        EXPECT_EQ(*shader->getConstantBuffer(0, 0)->getPassMemorySlotReadOnly(1)->getDataAsVector(),
                  qvMaths::Vector(0.7f, 0, 0, 0));
        // After this the getter and the program disagree on purpose: the flag already reads true
        // while the effect still runs program 0. The next load turns it into program 2.
        effect->setRgbNoise(true);
        EXPECT_EQ(effect->getProgram()->getResourceName(), "QUENVAR_FILM_GRAIN_PROGRAM_0");
        EXPECT_TRUE(effect->getRgbNoise());
        ASSERT_TRUE(effect->load());
        EXPECT_EQ(effect->getProgram()->getResourceName(), "QUENVAR_FILM_GRAIN_PROGRAM_2");
        // The strength set before the reload must still be there afterwards. It is read through
        // the shader pointer taken earlier, so the effect has to keep the same shader object
        // across loads.
        EXPECT_EQ(*shader->getConstantBuffer(0, 0)->getPassMemorySlotReadOnly(1)->getDataAsVector(),
                  qvMaths::Vector(0.7f, 0, 0, 0));

        auto* own = static_cast<qvTestSupport::NullSampler*>(
            qvGraphics::SamplerManager::getInstanceRef().get(FilmGrainEffect::OWN_SAMPLER));
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(shader->getSampler(0, 0), own);
        // An untouched sampler supplies the expected address modes, so the test states that the
        // effect leaves them at their defaults without naming them.
        const qvTestSupport::NullSampler defaults;
        expectPointSamplingOfMipZero(*own, defaults.address[0], defaults.address[1]);
        EXPECT_EQ(own->border[0], 0.0f);
        EXPECT_EQ(own->border[3], 0.0f);
        EXPECT_FALSE(own->getHidden());
        EXPECT_FALSE(own->isUnloaded());
    }

    // The flag is set before the load, since that is when it takes effect. The source texture can
    // still be set and read back, but it is not bound to the shader, and the effect's own sampler
    // is not even created.
    TEST_F(FilmGrainEffectTest, BlendingTheGrainBindsNoTextureNorSampler)
    {
        FilmGrainEffect* effect = grain("blend");
        effect->setBlendGrainInTarget(true);
        ASSERT_TRUE(effect->load());
        qvGraphics::Shader* shader = effect->getShader();
        EXPECT_TRUE(shader->getTextureBindings().empty());
        EXPECT_TRUE(shader->getSamplerBindings().empty());
        qvGraphics::Texture* source = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve("ignored");
        effect->setSourceTexture(source);
        EXPECT_EQ(effect->getSourceTexture(), source);
        EXPECT_TRUE(shader->getTextureBindings().empty());
        EXPECT_EQ(qvGraphics::SamplerManager::getInstanceRef().get(FilmGrainEffect::OWN_SAMPLER), nullptr);
    }

    // Every family's programs go with the manager, whichever effects still hold them.
    TEST_F(FilmGrainEffectTest, DestroyingTheEffectManagerLeavesNoProgramOfAnyFamily)
    {
        EffectManager& effects = EffectManager::getInstanceRef();
        // The three pairs deduce to one type, a C string and an effect type, which a braced list
        // in a range-based for needs.
        for (const auto& [name, type] : {std::pair{"grain", qvCalverin::FILM_GRAIN},
                                         std::pair{"copy", qvCalverin::TEXTURE_COPY},
                                         std::pair{"tone", qvCalverin::TONE_MAPPING}})
        {
            qvCalverin::Effect* effect = effects.createOrRetrieve(name, type);
            ASSERT_NE(effect, nullptr) << name;
            ASSERT_TRUE(effect->load()) << name;
        }
        // Confirms that the tone mapping program exists under this name, so that its absence below
        // is the work of kill().
        EXPECT_NE(program("QUENVAR_TONE_PROGRAM_9"), nullptr);
        // Destroys the manager that the reference above points to, so effects must not be used
        // from here on. The effects are still loaded at this point, and no unload is called for
        // them.
        EffectManager::kill();
        for (const char* name :
             {"QUENVAR_FILM_GRAIN_PROGRAM_0", "QUENVAR_TEX_COPY_PROGRAM_0", "QUENVAR_TONE_PROGRAM_9"})
            EXPECT_EQ(program(name), nullptr) << name;
        EXPECT_EQ(qvCalverin::FilmGrainProgramTracker::getInstanceIfExisting(), nullptr);
        EXPECT_EQ(qvCalverin::ToneMappingProgramTracker::getInstanceIfExisting(), nullptr);
    }

    // The failure texts of the film grain, FXAA, image environment, SSAO and tone mapping effects, under their own sources.
    template <bool FailPrograms>
    class EffectFailureTest : public FailingBackEndTest<FailPrograms>
    {
    protected:
        // The stage is the word expected in the message, and it has to agree with the template
        // argument: "program" where programs fail, "shader" where shaders do.
        void expectFailureTexts(const char* stage)
        {
            const struct
            {
                qvCalverin::EFFECT_TYPE type;
                const char* words;
                const char* source;
            } cases[] = {{qvCalverin::FILM_GRAIN, "film grain", "FilmGrainEffect"},
                         {qvCalverin::FXAA, "fxaa", "FxaaEffect"},
                         {qvCalverin::IMAGE_ENVIRONMENT, "image environment", "ImageEnvironmentEffect"},
                         {qvCalverin::SSAO, "ssao", "SsaoEffect"},
                         {qvCalverin::TONE_MAPPING, "tone mapping", "ToneMappingEffect"}};
            for (const auto& entry : cases)
            {
                qvCalverin::Effect* effect = EffectManager::getInstanceRef().createOrRetrieve("broken", entry.type);
                ASSERT_NE(effect, nullptr);
                EXPECT_FALSE(effect->load());
                // Comparing the whole list also proves that a failed load logs just one line under
                // its source. The base class depends on the template parameter, so its member is
                // found only through this->.
                EXPECT_EQ(this->calverinLog.messagesFrom(entry.source),
                          (std::vector<std::string>{std::string("Could not load the ") + entry.words + " effect " +
                                                    stage + " for 'broken'. Effect will be unusable as-is, this "
                                                            "needs to be addressed within the effect creation."}));
                // The next turn uses the name "broken" for another effect type, so the current
                // effect has to be removed first.
                EffectManager::getInstanceRef().erase("broken");
            }
        }
    };

    using EffectProgramFailureTest = EffectFailureTest<true>;
    using EffectShaderFailureTest = EffectFailureTest<false>;

    TEST_F(EffectProgramFailureTest, EachEffectReportsAProgramThatDoesNotCompile) { expectFailureTexts("program"); }
    TEST_F(EffectShaderFailureTest, EachEffectReportsAShaderThatDoesNotLoad) { expectFailureTexts("shader"); }
}
