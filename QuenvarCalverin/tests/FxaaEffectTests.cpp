/*
 * Checks how an FXAA effect turns its settings into a constant buffer, a program and bindings,
 * with the null renderer recording the results so that they can be read back. On a loaded effect
 * the threshold, smoothing and texture setters write straight through to the shader, while preset
 * and green-luma changes wait for the next load. That load derives a program id from the preset
 * and the green bit, and effects with equal ids share one program. Effects are made by name
 * through the EffectManager, so asking for a name again gives back the same effect with its
 * settings.
 */
#include "CalverinTestSupport.h"

#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/TextureManager.h>

#include <testSupport/nullGraphics/NullResources.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qvCalverinTests
{
    using qvCalverin::FxaaEffect;

    class FxaaEffectTest : public CalverinTest
    {
    protected:
        FxaaEffect* fxaa(const std::string& name)
        {
            return static_cast<FxaaEffect*>(
                qvCalverin::EffectManager::getInstanceRef().createOrRetrieve(name.c_str(), qvCalverin::FXAA));
        }

        // The effect must be loaded first, since the lookup goes through its shader and uses each
        // result without a check. Slot 0 holds the thresholds and slot 1 the size of the source
        // texture.
        static const qvGraphics::ShaderPassMemorySlot* slot(const FxaaEffect& effect, unsigned int index)
        {
            return effect.getShader()->getConstantBuffer(0, 0)->getPassMemorySlotReadOnly(index);
        }
        // Returned by value, so a caller's copy keeps the numbers of that moment while later
        // setters rewrite the slot. x is the contrast, y the luminance, z the smoothing, and w is
        // expected to be 1.
        static qvMaths::Vector thresholds(const FxaaEffect& effect) { return *slot(effect, 0)->getDataAsVector(); }
    };

    TEST_F(FxaaEffectTest, ThresholdsAreStoredRemappedAndClampedAndSmoothingIsClamped)
    {
        FxaaEffect* effect = fxaa("thresholds");
        // The getters undo the remapping: the default stored contrast 0.25 reads back as 0.2 /
        // 0.35, about 0.571, and the default luminance 0.0625 as 0.0325 / 0.06, about 0.542.
        EXPECT_NEAR(effect->getMinContrast(), (0.25 - 0.05) / 0.35, 1e-6);
        EXPECT_NEAR(effect->getMinLuminance(), (0.0625 - 0.03) / 0.06, 1e-6);
        EXPECT_EQ(effect->getSmoothingStrength(), 0.75f);
        EXPECT_EQ(effect->getPreset(), qvCalverin::FXAA_PRESET_12);

        const struct
        {
            // One input goes to all three setters. It is clamped to 0..1, then contrast is stored
            // as 0.05 + 0.35 * input and luminance as 0.03 + 0.06 * input. So 2.0 counts as 1 and
            // gives 0.40 and 0.09, -1.0 counts as 0 and gives 0.05 and 0.03, and 0.5 gives 0.225
            // and 0.06.
            float given;
            float storedContrast;
            float storedLuminance;
            float smoothing;
        } cases[] = {{2.0f, 0.40f, 0.09f, 1.0f}, {-1.0f, 0.05f, 0.03f, 0.0f}, {0.5f, 0.225f, 0.06f, 0.5f}};
        // Loaded once, before the loop, so the setters below have to reach the slot without
        // another load.
        ASSERT_TRUE(effect->load());
        for (const auto& entry : cases)
        {
            effect->setMinContrast(entry.given);
            effect->setMinLuminance(entry.given);
            effect->setSmoothingStrength(entry.given);
            EXPECT_NEAR(effect->getMinContrast(), (entry.storedContrast - 0.05f) / 0.35f, 1e-6) << entry.given;
            // Dividing by 0.06 enlarges a rounding error about 17 times, against about 3 times for
            // 0.35, so this tolerance is wider.
            EXPECT_NEAR(effect->getMinLuminance(), (entry.storedLuminance - 0.03f) / 0.06f, 1e-5) << entry.given;
            EXPECT_EQ(effect->getSmoothingStrength(), entry.smoothing) << entry.given;
            const qvMaths::Vector written = thresholds(*effect);
            EXPECT_NEAR(written.x, entry.storedContrast, 1e-6) << entry.given;
            EXPECT_NEAR(written.y, entry.storedLuminance, 1e-6) << entry.given;
            EXPECT_EQ(written.z, entry.smoothing) << entry.given;
            EXPECT_EQ(written.w, 1.0f) << entry.given;
        }
        // The last case gave 0.5, which lies inside the range and so survives the round trip:
        // (0.225 - 0.05) / 0.35 = 0.5.
        EXPECT_NEAR(effect->getMinContrast(), 0.5f, 1e-6);
    }

    TEST_F(FxaaEffectTest, EachSetterRewritesTheLoadedThresholdsAndTheSourceRebindsTextureAndSize)
    {
        FxaaEffect* effect = fxaa("live");
        qvGraphics::Texture* first = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve("first");
        effect->setSourceTexture(first);
        // Not loaded: the settings wait.
        effect->setMinContrast(1.0f);
        ASSERT_TRUE(effect->load());
        const qvGraphics::Shader* shader = effect->getShader();
        ASSERT_EQ(shader->getConstantBuffer(0, 0)->getPassMemorySlotCount(), 2u);
        // The contrast of 1.0 set before the load arrives as 0.05 + 0.35 = 0.40; the other
        // components are the defaults.
        EXPECT_EQ(thresholds(*effect), qvMaths::Vector(0.40f, 0.0625f, 0.75f, 1.0f));
        EXPECT_EQ(slot(*effect, 1)->getType(), qvGraphics::ShaderPassMemorySlot::TEXTURE_SIZE);
        EXPECT_EQ(slot(*effect, 1)->getData(), first);
        EXPECT_EQ(shader->getTexture(0, 0), first);

        // A setter rewrites the whole vector, so the values set earlier must come through
        // unchanged. A luminance of 0 is stored as the lower limit 0.03.
        effect->setMinLuminance(0.0f);
        EXPECT_EQ(thresholds(*effect), qvMaths::Vector(0.40f, 0.03f, 0.75f, 1.0f));
        effect->setSmoothingStrength(0.25f);
        EXPECT_EQ(thresholds(*effect), qvMaths::Vector(0.40f, 0.03f, 0.25f, 1.0f));

        qvGraphics::Texture* second = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve("second");
        effect->setSourceTexture(second);
        // The shader pointer was taken before the change, so the same shader is rebound in place,
        // with no load in between.
        EXPECT_EQ(shader->getTexture(0, 0), second);
        EXPECT_EQ(slot(*effect, 1)->getType(), qvGraphics::ShaderPassMemorySlot::TEXTURE_SIZE);
        EXPECT_EQ(slot(*effect, 1)->getData(), second);
        // Still two slots: a new source takes over the size slot and must not append a third one.
        EXPECT_EQ(shader->getConstantBuffer(0, 0)->getPassMemorySlotCount(), 2u);

        auto* own = static_cast<qvTestSupport::NullSampler*>(
            qvGraphics::SamplerManager::getInstanceRef().get(FxaaEffect::OWN_SAMPLER));
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(shader->getSampler(0, 0), own);
        EXPECT_EQ(own->filter, qvGraphics::FILTER_MIN_MAG_LINEAR_MIP_POINT);
        EXPECT_EQ(own->address[0], qvGraphics::TEXTURE_ADDRESS_CLAMP);
        EXPECT_EQ(own->address[1], qvGraphics::TEXTURE_ADDRESS_CLAMP);
        // Equal LOD limits of 0 keep sampling on the top mip level.
        EXPECT_EQ(own->minLod, 0.0f);
        EXPECT_EQ(own->maxLod, 0.0f);
        EXPECT_FALSE(own->getHidden());
        EXPECT_FALSE(own->isUnloaded());
        // A second FXAA effect shares it.
        FxaaEffect* other = fxaa("other");
        ASSERT_TRUE(other->load());
        EXPECT_EQ(other->getShader()->getSampler(0, 0), own);
    }

    TEST_F(FxaaEffectTest, EveryPresetCompilesWithItsQualityDefineAndOutOfRangeValuesAreTheLast)
    {
        // Indexed by the enum value, not by the preset number: 0 to 5 are presets 10 to 15, 6 to
        // 15 are 20 to 29, and 16 is 39.
        const char* const expected[] = {"10", "11", "12", "13", "14", "15", "20", "21", "22",
                                        "23", "24", "25", "26", "27", "28", "29", "39"};
        for (uint32_t value = 0; value <= 17; ++value)
            for (bool green : {false, true})
            {
                FxaaEffect* effect = fxaa("preset" + std::to_string(value) + (green ? "g" : ""));
                // Round 17 covers the values past the enum: it sets 40 and expects entry 16, which
                // is preset 39.
                const uint32_t presetValue = value == 17 ? 40 : value;
                effect->setPreset(static_cast<qvCalverin::FXAA_PRESET>(presetValue));
                effect->setLuminanceAsGreenChannelOnly(green);
                ASSERT_TRUE(effect->load()) << presetValue;
                // The quality define comes first in the list and the green-luma define, which has
                // no value, follows it.
                DefineList defines = {{"QUALITY_PRESET", expected[value == 17 ? 16 : value]}};
                if (green)
                    defines.emplace_back("LUMA_FROM_G_CHANNEL_ONLY", "");
                EXPECT_EQ(definesOf(nullProgram(effect->getProgram())->compiled.getDefineMacrosPixel()), defines)
                    << presetValue;
                EXPECT_TRUE(nullProgram(effect->getProgram())->getActivateCrossCompilerDefines());
            }
        // 40 is compiled as 39: the two share one program.
        EXPECT_EQ(fxaa("preset17")->getProgram(), fxaa("preset16")->getProgram());
        EXPECT_EQ(fxaa("preset17g")->getProgram(), fxaa("preset16g")->getProgram());
    }

    // Every compiled variant has an id of its own, and a large preset value cannot reach the green-luma bit.
    TEST_F(FxaaEffectTest, PresetAndGreenLumaGiveDistinctPrograms)
    {
        // Ids that collide would shrink the set of names, and a shared program would shrink the
        // set of pointers. The effects stay in the manager and keep their programs, so a freed
        // address cannot turn up twice.
        std::set<std::string> names;
        std::set<qvGraphics::Program*> programs;
        for (uint32_t value = 0; value <= 16; ++value)
            for (bool green : {false, true})
            {
                FxaaEffect* effect = fxaa("id" + std::to_string(value) + (green ? "g" : ""));
                effect->setPreset(static_cast<qvCalverin::FXAA_PRESET>(value));
                effect->setLuminanceAsGreenChannelOnly(green);
                ASSERT_TRUE(effect->load());
                names.insert(qvTestSupport::textOf(effect->getProgram()->getResourceName()));
                programs.insert(effect->getProgram());
            }
        // 17 presets, each with and without green luma, make 34.
        EXPECT_EQ(names.size(), 34u);
        EXPECT_EQ(programs.size(), 34u);
        // Preset 12 has the enum value 2, and without the green bit the id is that value alone.
        EXPECT_EQ(names.count("QUENVAR_FXAA_PROGRAM_2"), 1u);
        for (uint32_t large : {32u, 48u, 1000u})
        {
            FxaaEffect* effect = fxaa("large" + std::to_string(large));
            effect->setPreset(static_cast<qvCalverin::FXAA_PRESET>(large));
            ASSERT_TRUE(effect->load());
            // A value such as 32 is reduced to 16 before the id is formed, so it lands on the
            // plain program of preset 39 and not on a green-luma one.
            EXPECT_EQ(effect->getProgram(), fxaa("id16")->getProgram()) << large;
            EXPECT_NE(effect->getProgram(), fxaa("id16g")->getProgram()) << large;
        }
    }

    TEST_F(FxaaEffectTest, APresetChangeOnALoadedEffectWaitsForTheNextLoad)
    {
        FxaaEffect* effect = fxaa("waiting");
        ASSERT_TRUE(effect->load());
        // Only good for comparison until the second load, which frees this program.
        qvGraphics::Program* loaded = effect->getProgram();
        effect->setPreset(qvCalverin::FXAA_PRESET_39);
        effect->setLuminanceAsGreenChannelOnly(true);
        EXPECT_EQ(effect->getProgram(), loaded);
        EXPECT_EQ(effect->getShader()->getProgram(), loaded);
        // The getter reports the requested preset at once, even though the old program is still
        // bound.
        EXPECT_EQ(effect->getPreset(), qvCalverin::FXAA_PRESET_39);
        ASSERT_TRUE(effect->load());
        // By name: the new program may take the freed one's address.
        EXPECT_EQ(qvTestSupport::textOf(effect->getProgram()->getResourceName()),
                  "QUENVAR_FXAA_PROGRAM_" +
                      std::to_string(16 + qvCalverin::FxaaProgramIdGenerator::GREEN_LUMA_BIT));
        // The old program had this one holder: it is gone.
        EXPECT_EQ(qvGraphics::ProgramManager::getInstanceRef().get("QUENVAR_FXAA_PROGRAM_2"), nullptr);
    }
}

namespace qvCalverinTests
{
    TEST_F(FxaaEffectTest, DestroyingTheEffectManagerLeavesNoFxaaProgram)
    {
        ASSERT_TRUE(fxaa("a")->load());
        FxaaEffect* green = fxaa("b");
        green->setLuminanceAsGreenChannelOnly(true);
        ASSERT_TRUE(green->load());
        // Copied into a string because the program, and its name with it, goes away when the
        // manager is killed.
        const std::string greenName = qvTestSupport::textOf(green->getProgram()->getResourceName());
        qvCalverin::EffectManager::kill();
        EXPECT_EQ(qvGraphics::ProgramManager::getInstanceRef().get("QUENVAR_FXAA_PROGRAM_2"), nullptr);
        EXPECT_EQ(qvGraphics::ProgramManager::getInstanceRef().get(greenName.c_str()), nullptr);
        // The tracker must go as well. It is asked for in a way that returns null when there is
        // none.
        EXPECT_EQ(qvCalverin::FxaaProgramTracker::getInstanceIfExisting(), nullptr);
    }
}
