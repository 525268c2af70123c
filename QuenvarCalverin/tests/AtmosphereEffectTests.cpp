/*
 * The tests load atmosphere effects on a null graphics back-end and read back what reached it:
 * defines, constant slots, bindings, table textures and logged lines. The fixture installs an
 * allocator whose programs, shaders and textures consult one shared record of failures, so that a
 * test can break a single step of a load by name. That record outlives a test and is cleared
 * before the next. Managers find objects by name, so tests give each effect its own name and look
 * up programs, shaders and tables by the names derived from it.
 */
#include "CalverinTestSupport.h"

#include <QuenvarCalverin/AtmosphereEffect.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/PostProcessPass.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/CameraManager.h>

#include <testSupport/nullGraphics/NullTexture.h>

#include <gtest/gtest.h>

#include <string>

namespace qvCalverinTests
{
    using qvCalverin::AtmosphereEffect;
    using Slot = qvGraphics::ShaderPassMemorySlot;

    // A null back-end whose programs fail when their pixel text holds a marker, and whose shaders and
    // textures fail to load when their names end in a suffix: one step of the load fails, the others work.
    struct SelectiveFailures
    {
        // Searched for anywhere in the pixel text, so it hits every program that contains it,
        // whichever effect asks for it. Empty means that no program fails.
        std::string programMarker;
        // Matched at the end of the name only: "step2" fails QUENVAR_EFFECT_step2 but not
        // QUENVAR_EFFECT_step2_LUT.
        std::string shaderSuffix;
        // "step4_SUN_LUT" fails one table of one effect and leaves its _MULTI_LUT table alone.
        std::string textureSuffix;

        static bool endsWith(const std::string& text, const std::string& suffix)
        {
            // Any text ends in an empty suffix, so without the first test a cleared record would
            // fail everything. The length test must come before the subtraction, which would wrap
            // round for a text shorter than the suffix.
            return !suffix.empty() && text.size() >= suffix.size() &&
                   text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
        }
    };

    // The objects read the record when they compile or load, not when they are created, so
    // changing it also affects objects that already exist.
    SelectiveFailures& failures()
    {
        static SelectiveFailures instance;
        return instance;
    }

    class MarkerFailingProgram : public qvTestSupport::NullProgram
    {
    public:
        bool compileSources(const qvGraphics::ProgramSourcesHolder& sources) override
        {
            const std::string& marker = failures().programMarker;
            // Finding an empty string succeeds at position 0, so the marker has to be checked for
            // emptiness first.
            if (!marker.empty() && qvTestSupport::textOf(sources.getPixelMemory()).find(marker) != std::string::npos)
                return false;
            return NullProgram::compileSources(sources);
        }
    };

    class SuffixFailingShader : public qvTestSupport::NullShader
    {
    protected:
        bool backEndLoad() override
        {
            // Gives the verdict by name alone and does not call the base class, unlike the texture
            // below.
            return !SelectiveFailures::endsWith(qvTestSupport::textOf(getResourceName()), failures().shaderSuffix);
        }
    };

    class SuffixFailingTexture : public qvTestSupport::NullTexture
    {
    protected:
        bool backEndLoad() override
        {
            // The name is tested first, so a texture meant to fail never reaches the base load.
            return !SelectiveFailures::endsWith(qvTestSupport::textOf(getResourceName()), failures().textureSuffix) &&
                   NullTexture::backEndLoad();
        }
    };

    // Installed for all tests of the fixture, not just those about failures: with an empty record
    // the three classes let everything through.
    struct SelectiveAllocator : qvTestSupport::NullDataAllocator
    {
        qvGraphics::Program* createProgram() override { return new MarkerFailingProgram(); }
        qvGraphics::Shader* createShader() override { return new SuffixFailingShader(); }
        qvGraphics::Texture* createTexture() override { return new SuffixFailingTexture(); }
    };

    class AtmosphereEffectTest : public CalverinTest
    {
    protected:
        void prepareBackEnd() override
        {
            // The record is a static and keeps what the previous test left in it. The last test
            // ends with a texture suffix still set, which would otherwise carry over into
            // whichever test runs next.
            failures() = SelectiveFailures();
            allocatorFactory = [] { return new SelectiveAllocator(); };
        }

        static AtmosphereEffect* atmosphere(const char* name)
        {
            // The downcast is unchecked and rests on the type asked for in the same call. Asking
            // again for a name returns the existing effect with its settings, so a test that needs
            // defaults must use a new name.
            return static_cast<AtmosphereEffect*>(
                qvCalverin::EffectManager::getInstanceRef().createOrRetrieve(name, qvCalverin::ATMOSPHERE));
        }

        static qvGraphics::Texture* texture(const char* name)
        {
            return qvGraphics::TextureManager::getInstanceRef().createOrRetrieve(name);
        }

        static qvGraphics::Camera* camera(const char* name)
        {
            return qvGraphics::CameraManager::getInstanceRef().createOrRetrieve(name);
        }

        // Reads the defines from the compiled program, so the effect must have been loaded; the
        // same holds for lutDefines, whose shader is null before the first load.
        static DefineList mainDefines(const AtmosphereEffect& effect)
        {
            return definesOf(nullProgram(effect.getProgram())->compiled.getDefineMacrosPixel());
        }

        static DefineList lutDefines(const AtmosphereEffect& effect)
        {
            return definesOf(nullProgram(effect.getLutShader()->getProgram())->compiled.getDefineMacrosPixel());
        }

        static const qvGraphics::ConstantBuffer* buffer(const qvGraphics::Shader* shader, unsigned int slot)
        {
            // Null when the shader has no buffer in that slot, which one test uses to show that
            // the main shader lacks the mode buffer.
            return shader->getConstantBuffer(slot, 0);
        }

        static qvMaths::Vector vectorAt(const qvGraphics::Shader* shader, unsigned int bufferSlot, unsigned int slot)
        {
            const Slot* value = buffer(shader, bufferSlot)->getPassMemorySlotReadOnly(slot);
            // EXPECT rather than ASSERT, since the fatal macros only compile in functions that
            // return void.
            EXPECT_NE(value, nullptr) << bufferSlot << ", " << slot;
            EXPECT_EQ(value->getType(), Slot::VECTOR) << bufferSlot << ", " << slot;
            return *value->getDataAsVector();
        }

        // Compares with a tolerance because the shading coefficients are scaled by a thousandth on
        // their way and pick up rounding. The smallest non-zero component checked is 0.000085,
        // well above the 1e-6 allowed.
        static void expectVector(const qvMaths::Vector& actual, const qvMaths::Vector& expected,
                                 const std::string& what)
        {
            EXPECT_NEAR(actual.x, expected.x, 1e-6f) << what;
            EXPECT_NEAR(actual.y, expected.y, 1e-6f) << what;
            EXPECT_NEAR(actual.z, expected.z, 1e-6f) << what;
            EXPECT_NEAR(actual.w, expected.w, 1e-6f) << what;
        }

        bool logged(const std::string& line) const
        {
            // The whole message must match, not a part of it, so changing the wording of a logged
            // line breaks the tests that look for it.
            for (const auto& entry : calverinLog.entries)
                if (entry.message == line && entry.source == "AtmosphereEffect")
                    return true;
            return false;
        }
    };

    TEST_F(AtmosphereEffectTest, ANewEffectReportsTheDefaultsAndEachSetterWritesItsOwnField)
    {
        AtmosphereEffect* effect = atmosphere("defaults");
        // The defaults fit together: extinction is scattering plus absorption, for Mie 3.996 + 4.4
        // = 8.396. Rayleigh absorbs nothing and ozone scatters nothing, so their extinction equals
        // the one remaining part. A changed default should keep that sum.
        const struct
        {
            const char* name;
            qvMaths::Vector actual;
            qvMaths::Vector expected;
        } vectors[] = {
            {"sun", effect->getSunPosition(), {0, 1, 0, 1}},
            {"albedo", effect->getPlanetAlbedo(), {0.1f, 0.1f, 0.1f, 1}},
            {"rayleigh scattering", effect->getRayleighScattering(), {5.802f, 13.558f, 33.1f, 1}},
            {"rayleigh extinction", effect->getRayleighExtinction(), {5.802f, 13.558f, 33.1f, 1}},
            {"rayleigh absorption", effect->getRayleighAbsorb(), {0, 0, 0, 1}},
            {"mie scattering", effect->getMieScattering(), {3.996f, 3.996f, 3.996f, 1}},
            {"mie extinction", effect->getMieExtinction(), {8.396f, 8.396f, 8.396f, 1}},
            {"mie absorption", effect->getMieAbsorb(), {4.4f, 4.4f, 4.4f, 1}},
            {"ozone scattering", effect->getOzoneScattering(), {0, 0, 0, 1}},
            {"ozone extinction", effect->getOzoneExtinction(), {0.65f, 1.881f, 0.085f, 1}},
            {"ozone absorption", effect->getOzoneAbsorb(), {0.65f, 1.881f, 0.085f, 1}},
        };
        for (const auto& entry : vectors)
            expectVector(entry.actual, entry.expected, entry.name);
        // Compared exactly, since a default that is merely stored and returned goes through no
        // arithmetic.
        const struct
        {
            const char* name;
            float actual;
            float expected;
        } floats[] = {
            {"mie g", effect->getMieG(), 0.8f},
            {"rayleigh height", effect->getRayleighHeightDensityFactor(), 1.0f},
            {"mie height", effect->getMieHeightDensityFactor(), 1.0f},
            {"ozone height", effect->getOzoneHeighthDensityFactor(), 1.0f},
            {"illuminance", effect->getSunIlluminanceFactor(), 5.0f},
            {"angular radius", effect->getSunAngularRadius(), 0.545f},
            {"bias", effect->getShadowDepthBias(), -1.0f},
        };
        for (const auto& entry : floats)
            EXPECT_EQ(entry.actual, entry.expected) << entry.name;
        const struct
        {
            const char* name;
            uint32_t actual;
            uint32_t expected;
        } counts[] = {
            {"sun samples", effect->getSunLutSampleCount(), 40},
            {"sphere samples", effect->getMultiScatteringLutSphereSampleCount(), 8},
            {"march samples", effect->getMultiScatteringLutMarchSampleCount(), 20},
            {"ray-march samples", effect->getRaymarchSampleCount(), 32},
            {"sun width", effect->getSunTransmittanceLutWidth(), 256},
            {"sun height", effect->getSunTransmittanceLutHeight(), 64},
            {"multi width", effect->getMultiScatteringLutWidth(), 64},
            {"multi height", effect->getMultiScatteringLutHeight(), 64},
            {"method", effect->getShadowSamplingMethod(), qvCalverin::SHADOW_MAP_PCF_9_TAP},
        };
        for (const auto& entry : counts)
            EXPECT_EQ(entry.actual, entry.expected) << entry.name;
        EXPECT_FALSE(effect->getShadowDebug());
        EXPECT_FALSE(effect->getUseHalfFloatForLuts());
        EXPECT_EQ(effect->getSourceColorTexture(), nullptr);
        EXPECT_EQ(effect->getSourceDepthTexture(), nullptr);
        // The tables come with the first load.
        EXPECT_EQ(effect->getSunTransmittanceLut(), nullptr);
        EXPECT_EQ(effect->getMultiScatteringLut(), nullptr);
        EXPECT_EQ(effect->getLutShader(), nullptr);

        // The new count must show up in its own getter, leave the neighbouring sun sample count at
        // 40, and reach the program as "64u" at the load that follows.
        effect->setRaymarchSampleCount(64);
        EXPECT_EQ(effect->getRaymarchSampleCount(), 64u);
        EXPECT_EQ(effect->getSunLutSampleCount(), 40u);
        ASSERT_TRUE(effect->load());
        EXPECT_EQ(mainDefines(*effect), (DefineList{{"RAYMARCH_STEPS", "64u"}}));
        // The distance factor has no getter: its constant says it.
        EXPECT_EQ(vectorAt(effect->getShader(), 2, 0).w, 1.0f);
    }

    TEST_F(AtmosphereEffectTest, TheDefinesFollowTheSourcesTheShadowSourceAndItsOptions)
    {
        AtmosphereEffect* plain = atmosphere("plain");
        ASSERT_TRUE(plain->load());
        // Only the step count is defined: an effect without sources or shadow names none of the
        // options, and its three table sample counts go to the other program alone.
        EXPECT_EQ(mainDefines(*plain), (DefineList{{"RAYMARCH_STEPS", "32u"}}));
        EXPECT_EQ(lutDefines(*plain), (DefineList{{"SUN_TRANSMITTANCE_SAMPLE_COUNT", "40u"},
                                                  {"MULTI_SCATTERING_SPHERE_SAMPLE_COUNT", "8u"},
                                                  {"MULTI_SCATTERING_MARCH_SAMPLE_COUNT", "20u"}}));

        qvGraphics::Texture* shadow = texture("shadowMap");
        qvGraphics::Camera* light = camera("light");
        // Methods 1, 2 and 3 select 4, 9 and 16 taps; 0 and the unlisted 7 both fall back to
        // PCF_NONE. A negative bias means unset and gives no define, so the shadow text keeps its
        // own 0.0001, while 0.0 is a real bias and is written out. Biases are printed with six
        // decimals, so 0.0005 becomes 0.000500.
        const struct
        {
            uint32_t method;
            float bias;
            bool debug;
            DefineList expected;
        } cases[] = {
            {1, -1.0f, false, {{"QV_SHADOW_MAP_METHOD_PCF_4_TAP", ""}}},
            {2, 0.0f, false, {{"QV_SHADOW_MAP_METHOD_PCF_9_TAP", ""}, {"QV_SHADOW_MAP_METHOD_BIAS", "0.000000"}}},
            {3,
             0.0005f,
             true,
             {{"QV_SHADOW_MAP_METHOD_PCF_16_TAP", ""},
              {"QV_SHADOW_MAP_METHOD_BIAS", "0.000500"},
              {"QV_SHADOW_MAP_METHOD_DEBUG_OOB", ""}}},
            {7, -1.0f, true, {{"QV_SHADOW_MAP_METHOD_PCF_NONE", ""}, {"QV_SHADOW_MAP_METHOD_DEBUG_OOB", ""}}},
            {0, -1.0f, false, {{"QV_SHADOW_MAP_METHOD_PCF_NONE", ""}}},
        };
        int index = 0;
        for (const auto& entry : cases)
        {
            // A new effect per row, so that no setting of an earlier row carries over into the
            // defines compared.
            AtmosphereEffect* effect = atmosphere(("shadowed" + std::to_string(index++)).c_str());
            effect->setShadowSource(shadow, light);
            effect->setShadowSamplingMethod(static_cast<qvCalverin::SHADOW_MAP_PCF>(entry.method));
            effect->setShadowDepthBias(entry.bias);
            effect->setShadowDebug(entry.debug);
            ASSERT_TRUE(effect->load()) << entry.method;
            // The two defines that every shadowed row has in common; the row adds just its kernel,
            // bias and debug entries.
            DefineList expected = {{"RAYMARCH_STEPS", "32u"}, {"USE_VISIBILITY_SHADOWS", ""}};
            expected.insert(expected.end(), entry.expected.begin(), entry.expected.end());
            EXPECT_EQ(mainDefines(*effect), expected) << entry.method;
            EXPECT_EQ(effect->getShader()->getTexture(4, 0), shadow) << entry.method;
            // The three slots of a plain effect plus the light's view matrix, its projection
            // matrix and the size of the map.
            EXPECT_EQ(buffer(effect->getShader(), 1)->getPassMemorySlotCount(), 6u) << entry.method;
        }

        // A map without its camera is no shadow source at all.
        AtmosphereEffect* halfShadowed = atmosphere("halfShadowed");
        halfShadowed->setShadowSource(shadow, nullptr);
        halfShadowed->setSourceColorTexture(texture("colour"));
        halfShadowed->setSourceDepthTexture(texture("depth"));
        ASSERT_TRUE(halfShadowed->load());
        EXPECT_EQ(mainDefines(*halfShadowed),
                  (DefineList{{"RAYMARCH_STEPS", "32u"}, {"USE_SOURCE_COLOR", ""}, {"USE_SOURCE_DEPTH", ""}}));
        // The map was given, yet neither it nor its sampler is bound, because the camera that
        // would project into it is missing.
        EXPECT_EQ(halfShadowed->getShader()->getTexture(4, 0), nullptr);
        EXPECT_EQ(halfShadowed->getShader()->getSampler(4, 0), nullptr);
        EXPECT_EQ(buffer(halfShadowed->getShader(), 1)->getPassMemorySlotCount(), 3u);
    }

    // Effects of equal settings hold one program of each family; the source colour alone tells main programs
    // apart and leaves the table program shared.
    TEST_F(AtmosphereEffectTest, EqualSettingsShareBothProgramsUntilTheLastOneUnloads)
    {
        AtmosphereEffect* first = atmosphere("first");
        AtmosphereEffect* second = atmosphere("second");
        ASSERT_TRUE(first->load());
        ASSERT_TRUE(second->load());
        qvGraphics::Program* main = first->getProgram();
        qvGraphics::Program* lut = first->getLutShader()->getProgram();
        EXPECT_EQ(second->getProgram(), main);
        EXPECT_EQ(second->getLutShader()->getProgram(), lut);
        EXPECT_NE(main, lut);
        // Copied as strings because the programs may be gone by the time the names are looked up
        // again at the end.
        const std::string mainName = qvTestSupport::textOf(main->getResourceName());
        const std::string lutName = qvTestSupport::textOf(lut->getResourceName());
        // rfind with position 0 can only match at the start, so a result of 0 means that the name
        // begins with the prefix.
        EXPECT_EQ(mainName.rfind("QUENVAR_ATMOSPHERE_PROGRAM_", 0), 0u);
        EXPECT_EQ(lutName.rfind("QUENVAR_ATMOSPHERE_LUT_PROGRAM_", 0), 0u);
        // Two effects were loaded but the journal shows one compilation: the second load took the
        // existing program instead of compiling it again.
        EXPECT_EQ(journalCount("compile PROGRAM " + mainName), 1u);
        EXPECT_EQ(journalCount("compile PROGRAM " + lutName), 1u);

        AtmosphereEffect* coloured = atmosphere("coloured");
        coloured->setSourceColorTexture(texture("colour"));
        ASSERT_TRUE(coloured->load());
        EXPECT_NE(coloured->getProgram(), main);
        EXPECT_EQ(coloured->getLutShader()->getProgram(), lut);
        // Has to happen before the checks below: this effect also holds the table program, which
        // would otherwise survive the unloading of the other two.
        coloured->unload();

        qvGraphics::ProgramManager& programs = qvGraphics::ProgramManager::getInstanceRef();
        first->unload();
        // Fatal on purpose: if the program were gone already, the next line would call into a
        // destroyed object.
        ASSERT_EQ(programs.get(mainName.c_str()), main);
        EXPECT_FALSE(main->isUnloaded());
        EXPECT_EQ(programs.get(lutName.c_str()), lut);
        // The last holder lets go, and both programs disappear from the manager without an
        // explicit erase.
        second->unload();
        EXPECT_EQ(programs.get(mainName.c_str()), nullptr);
        EXPECT_EQ(programs.get(lutName.c_str()), nullptr);
    }

    // The ids follow their formulas: FNV-1a 64 and the combination step, written out here once more.
    TEST_F(AtmosphereEffectTest, TheProgramIdsAreTheDocumentedHashesOfTheirSettings)
    {
        // Takes the value's bytes from the lowest up, and as many as the setting's type has: 4 for
        // counts and floats, 8 for the flags. The width matters, since every extra zero byte still
        // multiplies the hash.
        const auto fnv = [](uint64_t value, unsigned int bytes) {
            uint64_t hash = 0xcbf29ce484222325ull;
            for (unsigned int byte = 0; byte < bytes; ++byte)
            {
                hash ^= (value >> (8 * byte)) & 0xff;
                hash *= 0x100000001b3ull;
            }
            return hash;
        };
        // The order of the calls is part of the id, because the seed is shifted and the added hash
        // is not. From a seed of 0 the result is simply h + 0x9e3779b9.
        const auto combine = [](uint64_t s, uint64_t h) { return s ^ (h + 0x9e3779b9ull + (s << 6) + (s >> 2)); };
        qvCalverin::AtmosphereEffectInfo info;
        EXPECT_EQ(qvCalverin::AtmosphereProgramIdGenerator()(info), combine(0, fnv(32, 4)));
        // The default sun and march counts, 40 and 20, go in as plain numbers; only the sphere
        // count of 8 is hashed first. Changing which of them is hashed would change every id.
        EXPECT_EQ(qvCalverin::AtmosphereLutProgramIdGenerator()(info), combine(combine(40, 20), fnv(8, 4)));

        // With shadows: depth 1, shadows 2, method 2 gives bit 3, debug bit 5; the bias 0.0 hashed as its bits,
        // and -0.0 alike.
        qvGraphics::Texture* shadow = texture("shadowMap");
        info._sourceDepthTexture = texture("depth");
        info._shadowTexture = shadow;
        info._shadowCamera = camera("light");
        info._shadowDebug = true;
        // The bits of -0.0f differ from those of 0.0f, although the two compare equal. The
        // expected hash uses 0, so the generator has to treat them as one value and give both the
        // same program.
        info._shadowDepthBias = -0.0f;
        // Adds up to 43. The method is the default 9-tap one, whose value 2 sets bit 3.
        const uint64_t flags = 1 | 2 | 8 | 32;
        // With options set the seed is the hash of the flags, then the bias and the step count are
        // combined in. Without options, as checked first, the seed is plain 0 and no bias takes
        // part.
        EXPECT_EQ(qvCalverin::AtmosphereProgramIdGenerator()(info),
                  combine(combine(fnv(flags, 8), fnv(0, 4)), fnv(32, 4)));
        // The source colour keeps programs apart whatever else is set.
        qvCalverin::AtmosphereEffectInfo coloured = info;
        coloured._sourceColorTexture = texture("colour");
        EXPECT_NE(qvCalverin::AtmosphereProgramIdGenerator()(coloured),
                  qvCalverin::AtmosphereProgramIdGenerator()(info));
        // Checked again without a shadow map, so that the difference is shown to come from the
        // colour texture and not from the shadow settings.
        info._shadowTexture = nullptr;
        coloured._shadowTexture = nullptr;
        EXPECT_NE(qvCalverin::AtmosphereProgramIdGenerator()(coloured),
                  qvCalverin::AtmosphereProgramIdGenerator()(info));
    }

    TEST_F(AtmosphereEffectTest, TheConstantBuffersCarryTheCameraTheSunAndTheMediumInShadingUnits)
    {
        AtmosphereEffect* effect = atmosphere("constants");
        // The values differ from the defaults and from one another, so that a factor written into
        // the wrong slot shows up. Scattering is changed while extinction keeps its default, which
        // tells those two slots apart as well.
        effect->setRayleighScattering(qvMaths::Vector(1.0f, 2.0f, 3.0f));
        effect->setRayleighHeightDensityFactor(0.5f);
        effect->setMieG(0.7f);
        effect->setDistanceFactor(4.0f);
        effect->setSunIlluminanceFactor(6.0f);
        effect->setSunAngularRadius(1.5f);
        effect->setOzoneHeightDensityFactor(2.0f);
        effect->setMieHeightDensityFactor(3.0f);
        ASSERT_TRUE(effect->load());
        // Both shaders must carry the same camera, sun and medium, since the tables are computed
        // for the very sky that reads them.
        for (const qvGraphics::Shader* shader : {effect->getShader(), effect->getLutShader()})
        {
            const std::string which = shader == effect->getShader() ? "main" : "lut";
            // Fatal, as the checks that follow read through this pointer.
            ASSERT_NE(buffer(shader, 0), nullptr) << which;
            ASSERT_EQ(buffer(shader, 0)->getPassMemorySlotCount(), 2u) << which;
            EXPECT_EQ(buffer(shader, 0)->getPassMemorySlotReadOnly(0)->getType(), Slot::CAM_CORNERS_WORLD) << which;
            EXPECT_EQ(buffer(shader, 0)->getPassMemorySlotReadOnly(1)->getType(), Slot::CAM_CORNERS_VIEW) << which;
            ASSERT_EQ(buffer(shader, 1)->getPassMemorySlotCount(), 3u) << which;
            EXPECT_EQ(buffer(shader, 1)->getPassMemorySlotReadOnly(0)->getType(), Slot::PROJECTION_PARAMETERS) << which;
            EXPECT_EQ(buffer(shader, 1)->getPassMemorySlotReadOnly(1)->getType(), Slot::CAMERA_POSITION) << which;
            expectVector(vectorAt(shader, 1, 2), {0, 1, 0, 1}, which + " sun");
            ASSERT_EQ(buffer(shader, 2)->getPassMemorySlotCount(), 11u) << which;
            // Coefficients arrive divided by 1000, so 5.802 becomes 0.005802; the albedo is not
            // scaled. The fourth component often carries a separate factor: 4.0 in slot 0 is the
            // distance, 0.5, 3.0 and 2.0 in slots 1, 4 and 7 are the height factors, and 0.7 in
            // slot 6 is the Mie g. Elsewhere 0.001 is the vector's own w of 1, scaled along with
            // it. Slot 10 holds the illuminance and the angular radius.
            const qvMaths::Vector medium[11] = {
                {0.1f, 0.1f, 0.1f, 4.0f},
                {0.001f, 0.002f, 0.003f, 0.5f},
                {0.005802f, 0.013558f, 0.0331f, 0.001f},
                {0.0f, 0.0f, 0.0f, 0.001f},
                {0.003996f, 0.003996f, 0.003996f, 3.0f},
                {0.008396f, 0.008396f, 0.008396f, 0.001f},
                {0.0044f, 0.0044f, 0.0044f, 0.7f},
                {0.0f, 0.0f, 0.0f, 2.0f},
                {0.00065f, 0.001881f, 0.000085f, 0.001f},
                {0.00065f, 0.001881f, 0.000085f, 0.001f},
                {6.0f, 1.5f, 0.0f, 1.0f},
            };
            for (unsigned int slot = 0; slot < 11; ++slot)
                expectVector(vectorAt(shader, 2, slot), medium[slot], which + " medium " + std::to_string(slot));
        }
        ASSERT_NE(buffer(effect->getLutShader(), 3), nullptr);
        // The mode is back at zero once the load has rendered the tables, so a finished effect
        // keeps no trace of the generation step.
        expectVector(vectorAt(effect->getLutShader(), 3, 0), {0, 0, 0, 0}, "mode between generations");
        // The mode belongs to table generation alone, so the main shader gets no fourth buffer.
        EXPECT_EQ(buffer(effect->getShader(), 3), nullptr);

        // A coefficient reaches the sky at once, and neither the tables' shader nor the tables themselves.
        const size_t tableLoads = journalCount("load TEXTURE constants_SUN_LUT");
        effect->setRayleighScattering(qvMaths::Vector(7.0f, 8.0f, 9.0f));
        // The new colour must not disturb the height factor: 0.5 is still in w, although the whole
        // slot is rewritten.
        expectVector(vectorAt(effect->getShader(), 2, 1), {0.007f, 0.008f, 0.009f, 0.5f}, "main after the change");
        expectVector(vectorAt(effect->getLutShader(), 2, 1), {0.001f, 0.002f, 0.003f, 0.5f}, "lut after the change");
        EXPECT_EQ(journalCount("load TEXTURE constants_SUN_LUT"), tableLoads);
        // The sun too; a refresh brings the tables' shader up to date.
        effect->setSunPosition(qvMaths::Vector(1.0f, 0.0f, 0.0f));
        expectVector(vectorAt(effect->getShader(), 1, 2), {1, 0, 0, 1}, "sun after the change");
        // Setters leave the tables stale until this call, so several coefficients can be changed
        // for the price of one regeneration.
        ASSERT_TRUE(effect->refreshLuts());
        expectVector(vectorAt(effect->getLutShader(), 2, 1), {0.007f, 0.008f, 0.009f, 0.5f}, "lut after a refresh");
    }

    TEST_F(AtmosphereEffectTest, TheShaderBindsItsTexturesWithTheirSamplersAndRebindsThoseItReads)
    {
        qvGraphics::Texture* colour = texture("colour");
        qvGraphics::Texture* depth = texture("depth");
        qvGraphics::Texture* shadow = texture("shadowMap");
        qvGraphics::Camera* light = camera("light");
        AtmosphereEffect* effect = atmosphere("bound");
        effect->setSourceColorTexture(colour);
        effect->setSourceDepthTexture(depth);
        effect->setShadowSource(shadow, light);
        ASSERT_TRUE(effect->load());
        qvGraphics::Shader* shader = effect->getShader();
        qvGraphics::SamplerManager& samplers = qvGraphics::SamplerManager::getInstanceRef();
        // Looked up after the load, and shared: slots 0, 2 and 3 and the table shader are all
        // expected to use this one sampler.
        qvGraphics::Sampler* tables = samplers.get(AtmosphereEffect::LUT_SAMPLER);
        ASSERT_NE(tables, nullptr);
        // The slot numbers are a contract with the shader text. Colour and tables are filtered
        // alike, while depth and the shadow map each have a sampler of their own.
        const struct
        {
            unsigned int slot;
            qvGraphics::Texture* texture;
            qvGraphics::Sampler* sampler;
        } bindings[] = {
            {0, colour, tables},
            {1, depth, samplers.get(AtmosphereEffect::DEPTH_SAMPLER)},
            {2, effect->getSunTransmittanceLut(), tables},
            {3, effect->getMultiScatteringLut(), tables},
            {4, shadow, samplers.get(AtmosphereEffect::SHADOW_SAMPLER)},
        };
        for (const auto& binding : bindings)
        {
            ASSERT_NE(binding.texture, nullptr) << binding.slot;
            ASSERT_NE(binding.sampler, nullptr) << binding.slot;
            EXPECT_EQ(shader->getTexture(binding.slot, 0), binding.texture) << binding.slot;
            EXPECT_EQ(shader->getSampler(binding.slot, 0), binding.sampler) << binding.slot;
        }
        EXPECT_EQ(effect->getLutShader()->getSampler(0, 0), tables);
        // The table shader reads the sun table while it computes the multiple scattering one, so
        // that table must be made first.
        EXPECT_EQ(effect->getLutShader()->getTexture(0, 0), effect->getSunTransmittanceLut());
        const auto& lut = static_cast<const qvTestSupport::NullSampler&>(*tables);
        EXPECT_EQ(lut.filter, qvGraphics::FILTER_MIN_MAG_MIP_LINEAR);
        EXPECT_EQ(lut.address[0], qvGraphics::TEXTURE_ADDRESS_CLAMP);
        EXPECT_EQ(lut.address[1], qvGraphics::TEXTURE_ADDRESS_CLAMP);
        const auto& comparison =
            static_cast<const qvTestSupport::NullSampler&>(*samplers.get(AtmosphereEffect::SHADOW_SAMPLER));
        // A comparison filter, as qvShadowMap asks for a comparison sampler. Its taps can reach
        // past the edge of the map, where the border colour answers instead of a texel.
        EXPECT_EQ(comparison.filter, qvGraphics::FILTER_COMPARISON_MIN_MAG_MIP_LINEAR);
        EXPECT_EQ(comparison.address[0], qvGraphics::TEXTURE_ADDRESS_BORDER);
        EXPECT_EQ(comparison.address[1], qvGraphics::TEXTURE_ADDRESS_BORDER);
        EXPECT_EQ(comparison.comparison, qvGraphics::COMPARISON_LESS_EQUAL);
        // The sum stands for four channels of 1. With LESS_EQUAL a border depth of 1 passes for
        // any reference up to 1, so taps outside the map count as lit.
        EXPECT_EQ(comparison.border[0] + comparison.border[1] + comparison.border[2] + comparison.border[3], 4.0f);

        // Read textures are rebound at once.
        qvGraphics::Texture* otherColour = texture("otherColour");
        effect->setSourceColorTexture(otherColour);
        // Read through the shader pointer taken before the change: the texture is swapped on the
        // existing shader, without another load.
        EXPECT_EQ(shader->getTexture(0, 0), otherColour);
        effect->setSourceDepthTexture(nullptr);
        EXPECT_EQ(shader->getTexture(1, 0), nullptr);

        // No more shadow source: slot 4 unbound, the light's slots left as they were.
        const qvGraphics::ConstantBuffer* pixel = buffer(shader, 1);
        effect->setShadowSource(nullptr, nullptr);
        EXPECT_EQ(shader->getTexture(4, 0), nullptr);
        // The count stays at 6, as the program was compiled with shadows and still declares the
        // light's values.
        ASSERT_EQ(pixel->getPassMemorySlotCount(), 6u);
        EXPECT_EQ(pixel->getPassMemorySlotReadOnly(3)->getType(), Slot::VIEW_MATRIX);
        // Still the old light: removing the source does not clear these slots, so the camera and
        // the map must stay alive for as long as the shader can be drawn with them.
        EXPECT_EQ(pixel->getPassMemorySlotReadOnly(3)->getData(), light);
        EXPECT_EQ(pixel->getPassMemorySlotReadOnly(4)->getType(), Slot::PROJECTION_MATRIX);
        EXPECT_EQ(pixel->getPassMemorySlotReadOnly(5)->getType(), Slot::TEXTURE_SIZE);
        EXPECT_EQ(pixel->getPassMemorySlotReadOnly(5)->getData(), shadow);

        // Loaded without a colour texture or shadow source, those set later only wait for the next load.
        AtmosphereEffect* bare = atmosphere("bare");
        ASSERT_TRUE(bare->load());
        bare->setSourceColorTexture(colour);
        bare->setShadowSource(shadow, light);
        // The loaded program was compiled without the colour and shadow defines and reads neither
        // slot, so nothing is bound.
        EXPECT_EQ(bare->getShader()->getTexture(0, 0), nullptr);
        EXPECT_EQ(bare->getShader()->getTexture(4, 0), nullptr);
        // Loading again without an unload is allowed, and picks up the settings made in between.
        ASSERT_TRUE(bare->load());
        EXPECT_EQ(bare->getShader()->getTexture(0, 0), colour);
    }

    // A map set after a load whose map had no camera: bound, and the three-slot buffer is not grown.
    TEST_F(AtmosphereEffectTest, AShadowSourceCompletedAfterTheLoadWritesOnlyTheSlotsTheBufferHas)
    {
        qvGraphics::Texture* shadow = texture("shadowMap");
        AtmosphereEffect* effect = atmosphere("late");
        effect->setShadowSource(shadow, nullptr);
        ASSERT_TRUE(effect->load());
        // Unlike the effect without any map at its load, this one already had the map set, so
        // completing the source binds it at once. The program itself is still the one without
        // shadows.
        effect->setShadowSource(shadow, camera("light"));
        EXPECT_EQ(effect->getShader()->getTexture(4, 0), shadow);
        EXPECT_EQ(buffer(effect->getShader(), 1)->getPassMemorySlotCount(), 3u);
        // The next load makes the shadowed shader.
        ASSERT_TRUE(effect->load());
        EXPECT_EQ(buffer(effect->getShader(), 1)->getPassMemorySlotCount(), 6u);
    }

    TEST_F(AtmosphereEffectTest, TheTablesAreHiddenTexturesOfTheEffectsOwnRemadeOnlyWhenTheirSizeOrFormatChanges)
    {
        AtmosphereEffect* effect = atmosphere("sky");
        ASSERT_TRUE(effect->load());
        qvGraphics::Texture* sun = effect->getSunTransmittanceLut();
        qvGraphics::Texture* multi = effect->getMultiScatteringLut();
        ASSERT_NE(sun, nullptr);
        ASSERT_NE(multi, nullptr);
        // The names are built from the effect's name, which keeps the tables of different effects
        // apart in the shared texture manager.
        EXPECT_EQ(qvGraphics::TextureManager::getInstanceRef().get("sky_SUN_LUT"), sun);
        EXPECT_EQ(qvGraphics::TextureManager::getInstanceRef().get("sky_MULTI_LUT"), multi);
        EXPECT_TRUE(sun->getHidden());
        EXPECT_TRUE(multi->getHidden());
        EXPECT_EQ(sun->getWidth(), 256u);
        EXPECT_EQ(sun->getHeight(), 64u);
        EXPECT_EQ(multi->getWidth(), 64u);
        EXPECT_EQ(sun->getTextureFormat(), qvGraphics::R32G32B32A32_FLOAT);
        // One mip level and no gamma correction, since the texels hold computed quantities that
        // the shader must read back unchanged.
        EXPECT_EQ(sun->getMips(), 1u);
        EXPECT_FALSE(sun->isGammaCorrected());
        EXPECT_EQ(sun->getRenderFlag(), qvGraphics::RENDER_TARGET);

        // The generator draws the tables' shader into the last table it made.
        qvGraphics::Compositor* generator =
            qvGraphics::CompositorManager::getInstanceRef().get(AtmosphereEffect::LUT_GENERATOR);
        ASSERT_NE(generator, nullptr);
        qvGraphics::TargetOperations* operations = generator->getNode(0)->getOperations(0);
        // The compositor draws one table after the other with the same target slot. It still
        // points at the multiple scattering table, which is therefore the later of the two.
        EXPECT_EQ(operations->getColorTargetDescriptor(0)->texture, multi);
        EXPECT_EQ(static_cast<qvGraphics::PostProcessPass*>(operations->getPass(0))->getShader(),
                  effect->getLutShader());

        // Serves as the base for both tables: the second comparison below also says that they have
        // been loaded equally often.
        const size_t loads = journalCount("load TEXTURE sky_SUN_LUT");
        // Draws the tables again into the textures they already have: neither size nor format
        // changed, so nothing is reloaded.
        ASSERT_TRUE(effect->refreshLuts());
        EXPECT_EQ(journalCount("load TEXTURE sky_SUN_LUT"), loads);
        EXPECT_EQ(journalCount("load TEXTURE sky_MULTI_LUT"), loads);

        // The width concerns the sun table alone, the format both. Two changes still cost the sun
        // table one reload, because nothing happens before the refresh.
        effect->setSunTransmittanceLutWidth(128);
        effect->setUseHalfFloatForLuts(true);
        ASSERT_TRUE(effect->refreshLuts());
        EXPECT_EQ(journalCount("load TEXTURE sky_SUN_LUT"), loads + 1);
        // The pointer from the first load is still good: the texture is reloaded in place, not
        // replaced by a new object.
        EXPECT_EQ(sun->getWidth(), 128u);
        EXPECT_EQ(sun->getTextureFormat(), qvGraphics::R16G16B16A16_FLOAT);
        EXPECT_EQ(multi->getTextureFormat(), qvGraphics::R16G16B16A16_FLOAT);

        // Another effect renders tables of its own.
        AtmosphereEffect* other = atmosphere("other");
        ASSERT_TRUE(other->load());
        EXPECT_NE(other->getSunTransmittanceLut(), sun);
        // The other effect loaded with the default width of 256; this table keeps its 128, so the
        // two do not share a texture.
        EXPECT_EQ(sun->getWidth(), 128u);
    }

    TEST_F(AtmosphereEffectTest, RefreshingBeforeAnyLoadTouchesNoShaderAndErasingTheEffectErasesBothShaders)
    {
        AtmosphereEffect* effect = atmosphere("early");
        // Refused with a logged line and no crash: the shader that draws the tables does not exist
        // before the first load.
        EXPECT_FALSE(effect->refreshLuts());
        EXPECT_TRUE(
            logged("The LUTs of the atmosphere effect 'early' cannot be refreshed before it is loaded. Aborting."));
        EXPECT_EQ(effect->getLutShader(), nullptr);
        // Looking it up by name shows that the refused call did not leave a half-made shader
        // behind in the manager.
        EXPECT_EQ(qvGraphics::ShaderManager::getInstanceRef().get("QUENVAR_EFFECT_early_LUT"), nullptr);

        ASSERT_TRUE(effect->load());
        qvGraphics::ShaderManager& shaders = qvGraphics::ShaderManager::getInstanceRef();
        EXPECT_EQ(shaders.get("QUENVAR_EFFECT_early"), effect->getShader());
        EXPECT_EQ(shaders.get("QUENVAR_EFFECT_early_LUT"), effect->getLutShader());
        EXPECT_TRUE(effect->getLutShader()->getHidden());
        EXPECT_TRUE(effect->getShader()->getHidden());
        // From here on the effect pointer is not used; everything is checked through the managers.
        // No unload was called, so erasing must release the programs and shaders itself.
        qvCalverin::EffectManager::getInstanceRef().erase("early");
        EXPECT_EQ(shaders.get("QUENVAR_EFFECT_early"), nullptr);
        EXPECT_EQ(shaders.get("QUENVAR_EFFECT_early_LUT"), nullptr);
        // The tables stay with the texture manager.
        EXPECT_NE(qvGraphics::TextureManager::getInstanceRef().get("early_SUN_LUT"), nullptr);
        // A count of 0 means that no effect holds a program any more; a leftover here would keep
        // the program alive for good.
        EXPECT_EQ(qvCalverin::AtmosphereProgramTracker::getInstanceRef().getProgramCount(), 0u);
        EXPECT_EQ(qvCalverin::AtmosphereLutProgramTracker::getInstanceRef().getProgramCount(), 0u);
    }

    // Each failing step logs its own line; a table that cannot be made leaves the other one rendered.
    TEST_F(AtmosphereEffectTest, EachFailingStepOfTheLoadLogsItsMessage)
    {
        const std::string ending =
            "'. Effect will be unusable as-is, this needs to be addressed within the effect creation.";
        // The rows are tied to their position: row i loads an effect named "step" + i, so the
        // suffixes in rows 2 to 4 must carry that number. Moving a row means renaming its suffix.
        // The first two rows mark a piece of shader text instead and do not depend on the name.
        const struct
        {
            SelectiveFailures failing;
            const char* prefix;
        } cases[] = {
            {{"RAYMARCH_STEPS", "", ""}, "Could not load the atmosphere complex effect program for '"},
            {{"LutConstants", "", ""}, "Could not load the atmosphere LUT complex effect program for '"},
            {{"", "step2", ""}, "Could not load the atmosphere complex effect shader for '"},
            {{"", "step3_LUT", ""}, "Could not load the atmosphere LUT complex effect shader for '"},
            {{"", "", "step4_SUN_LUT"}, "Could not load the atmosphere complex effect LUTs for '"},
        };
        int index = 0;
        for (const auto& entry : cases)
        {
            const std::string name = "step" + std::to_string(index++);
            // Must be set before the load, which is when the objects consult it.
            failures() = entry.failing;
            AtmosphereEffect* effect = atmosphere(name.c_str());
            EXPECT_FALSE(effect->load()) << name;
            // The logged line names the effect between prefix and ending, so the check also proves
            // that the message is about this effect.
            EXPECT_TRUE(logged(entry.prefix + name + ending)) << name;
            // What was acquired goes back at the next load.
            failures() = SelectiveFailures();
            // The same effect loads once the failure is gone, so a failed load leaves nothing that
            // blocks a later one.
            EXPECT_TRUE(effect->load()) << name;
            effect->unload();
        }
        // Each effect was loaded twice, once in vain, but unloaded once. A count of 0 shows that
        // the failed attempts left no extra hold on a program.
        EXPECT_EQ(qvCalverin::AtmosphereProgramTracker::getInstanceRef().getProgramCount(), 0u);
        EXPECT_EQ(qvCalverin::AtmosphereLutProgramTracker::getInstanceRef().getProgramCount(), 0u);

        // Fails the sun table only, to see what becomes of the other one in the same load.
        failures().textureSuffix = "tables_SUN_LUT";
        AtmosphereEffect* effect = atmosphere("tables");
        EXPECT_FALSE(effect->load());
        EXPECT_TRUE(logged("Error while creating an atmosphere LUT texture. Aborting generation."));
        // The failed table still exists as an object that is not loaded, so a table pointer that
        // is not null does not prove a usable table.
        EXPECT_TRUE(effect->getSunTransmittanceLut()->isUnloaded());
        EXPECT_FALSE(effect->getMultiScatteringLut()->isUnloaded());
        qvGraphics::TargetOperations* operations = qvGraphics::CompositorManager::getInstanceRef()
                                                       .get(AtmosphereEffect::LUT_GENERATOR)
                                                       ->getNode(0)
                                                       ->getOperations(0);
        // The generator went on to the second table after the first had failed, which its last
        // target shows.
        EXPECT_EQ(operations->getColorTargetDescriptor(0)->texture, effect->getMultiScatteringLut());
    }
}
