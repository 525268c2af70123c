/*
 * Loads pbs materials against a null graphics back end and checks the shader program that comes
 * out: its defines, id, name and lifetime. Settings go in through the material's setters, load()
 * turns them into define lists and an id, and PbsProgramTracker counts the materials that hold a
 * program. The tests then read the result back from the null program, the shader's slots and the
 * journal of back-end calls. The id can be equal for different settings, so several tests provoke
 * such collisions and expect separate programs. Program and shader are read after load(), because
 * that call sets them up.
 */
#include "CalverinTestSupport.h"

#include <QuenvarCalverin/PbsProgramId.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/TextureManager.h>

#include <testSupport/nullGraphics/NullRenderer.h>
#include <testSupport/nullGraphics/NullShader.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <unordered_map>

namespace qvCalverinTests
{
    using qvCalverin::PbsMaterial;

    namespace
    {
        // Input names expected at the head of the vertex define list while a material keeps its
        // default attribute names. The lists are compared in order, so these five pairs must stay
        // in this order. A custom position name replaces the value of the first pair, which the
        // attribute name test reads at index 0.
        const DefineList SEMANTICS = {{"POSITION_SEMANTIC", "POSITION"},
                                      {"TEXCOORD_SEMANTIC", "TEXCOORD"},
                                      {"NORMAL_SEMANTIC", "NORMAL"},
                                      {"TANGENT_SEMANTIC", "TANGENT"},
                                      {"BINORMAL_SEMANTIC", "BINORMAL"}};

        // Joins two define lists and keeps their order, left before right. The left list is taken
        // by value, so the append works on a copy and SEMANTICS stays unchanged from one
        // expectation to the next.
        DefineList operator+(DefineList left, const DefineList& right)
        {
            left.insert(left.end(), right.begin(), right.end());
            return left;
        }

        // Reads one vector from the constant buffer at (1, 0), where the material values sit. A
        // missing buffer, a missing slot or a slot of another type yields (-9, -9, -9, -9), a
        // value none of the expected defaults has, so the comparison fails with a readable value
        // instead of following a null pointer. The shader itself must not be null; callers assert
        // that first.
        qvMaths::Vector slotVector(const qvGraphics::Shader* shader, unsigned int slot)
        {
            const qvGraphics::ConstantBuffer* buffer = shader->getConstantBuffer(1, 0);
            const qvGraphics::ShaderPassMemorySlot* memory =
                buffer != nullptr ? buffer->getPassMemorySlotReadOnly(slot) : nullptr;
            return memory != nullptr && memory->getType() == qvGraphics::ShaderPassMemorySlot::VECTOR
                       ? *memory->getDataAsVector()
                       : qvMaths::Vector(-9, -9, -9, -9);
        }

        // Dereferences the program without a check, so the material must hold one, as it does
        // after a load() and before its unload().
        std::string programName(const PbsMaterial* material)
        {
            return qvTestSupport::textOf(material->getProgram()->getResourceName());
        }
    }

    // Adds access to the define lists of both stages. They are read from the null program's
    // compiled record, so they show what reached the back end and not what the material meant to
    // send. The material needs a program before either helper is called.
    class PbsProgramTest : public CalverinTest
    {
    protected:
        DefineList vertexDefines(PbsMaterial* material)
        {
            return definesOf(nullProgram(material->getProgram())->compiled.getDefineMacrosVertex());
        }
        DefineList pixelDefines(PbsMaterial* material)
        {
            return definesOf(nullProgram(material->getProgram())->compiled.getDefineMacrosPixel());
        }
    };

    TEST_F(PbsProgramTest, DefaultSettingsHaveNoTextureAndTheNineMaterialSlotsInOrder)
    {
        PbsMaterial* material = createPbs("plain");
        ASSERT_TRUE(material->load());
        // With no normal map and no texture the vertex stage needs neither NORMAL_MAP_TEXTURE nor
        // USE_UV; the lists are compared whole, so an extra define fails the test as well as a
        // missing one.
        EXPECT_EQ(vertexDefines(material), (SEMANTICS + DefineList{{"RECONSTRUCT_BINORMALS", ""}}));
        EXPECT_EQ(pixelDefines(material), (DefineList{{"SPECULAR_METALNESS_ROUGHNESS", ""}}));
        EXPECT_TRUE(nullProgram(material->getProgram())->getActivateCrossCompilerDefines());

        const qvGraphics::Shader* shader = material->getShader();
        ASSERT_NE(shader, nullptr);
        EXPECT_TRUE(shader->getHidden());
        EXPECT_EQ(shader->getProgram(), material->getProgram());
        EXPECT_EQ(shader->getConstantBuffer(0, 0)->getPassMemorySlotCount(), 3u);
        EXPECT_EQ(shader->getConstantBuffer(0, 0)->getPassMemorySlotReadOnly(2)->getType(),
                  qvGraphics::ShaderPassMemorySlot::CAMERA_POSITION);
        ASSERT_EQ(shader->getConstantBuffer(1, 0)->getPassMemorySlotCount(), 9u);
        // Default values in slot order. Slot 2 is the albedo colour, slot 5 the environment colour
        // and slot 8 the alpha factor, as the recorded slot numbers further down confirm. A new
        // material value inserted in the middle shifts the later entries and those numbers with
        // them.
        const qvMaths::Vector expected[9] = {{1, -1, 1, 1},         {0, 0, 0, 0},    {0, 0, 0, 0},
                                             {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 0},    {0, 0, 0, 0},
                                             {0.5f, 0, 0, 1},       {0.5f, 0, 0, 1}, {1, 0, 0, 1}};
        for (unsigned int slot = 0; slot < 9; ++slot)
        {
            const qvMaths::Vector value = slotVector(shader, slot);
            // Comparing the printed forms puts both vectors into the failure message.
            EXPECT_EQ(value.toString(), expected[slot].toString()) << "slot " << slot;
        }
        EXPECT_EQ(shader->getInstanceMemorySlotCount(), 2u);
        EXPECT_EQ(shader->getInstanceMemorySlotReadOnly(1)->getSemanticName(), "WORLD_MATRIX_INVERSE_TRANSPOSE");
        EXPECT_TRUE(shader->getTextureBindings().empty());
        const qvCalverin::PbsMaterialInfo& loaded = material->getLoadedSettings();
        // The loaded settings remember where each value landed, so that it can be found again in
        // the buffer. A kind that got no slot keeps -1, as the albedo texture does here.
        EXPECT_EQ(loaded._albedoColorSlot, 2);
        EXPECT_EQ(loaded._environmentColorSlot, 5);
        EXPECT_EQ(loaded._alphaSlot, 8);
        EXPECT_EQ(loaded._albedoTextureSlot, -1);
    }

    // Albedo, metalness and roughness point at one texture object. It is bound once and sampled
    // once as TEXTURE_0, and the three kinds then pick their channels from the same texture0Data:
    // rgb, g and b. A second TEXTURE_n define or a second binding would mean the sharing was lost.
    TEST_F(PbsProgramTest, KindsSharingATextureSampleItOnce)
    {
        PbsMaterial* material = createPbs("packed");
        qvGraphics::Texture* shared = texture("orm");
        shareOneTexture(*material, shared);
        ASSERT_TRUE(material->load());
        EXPECT_EQ(pixelDefines(material), (DefineList{{"TEXTURE_0", ""},
                                                      {"ALBEDO_TEXTURE", "texture0Data"},
                                                      {"ALBEDO_CHANNELS", "rgb"},
                                                      {"METALNESS_TEXTURE", "texture0Data"},
                                                      {"METALNESS_CHANNEL", "g"},
                                                      {"ROUGHNESS_GLOSSINESS_TEXTURE", "texture0Data"},
                                                      {"ROUGHNESS_GLOSSINESS_CHANNEL", "b"},
                                                      {"USE_UV", ""},
                                                      {"SPECULAR_METALNESS_ROUGHNESS", ""}}));
        EXPECT_EQ(vertexDefines(material), (SEMANTICS + DefineList{{"USE_UV", ""}, {"RECONSTRUCT_BINORMALS", ""}}));
        const qvGraphics::Shader* shader = material->getShader();
        ASSERT_EQ(shader->getTextureBindings().size(), 1u);
        EXPECT_EQ(shader->getTexture(0, 0), shared);
        EXPECT_EQ(shader->getSampler(0, 0),
                  qvGraphics::SamplerManager::getInstanceRef().get("QUENVAR_DEFAULT_SAMPLER"));
        // Light direction, light colour, specular, emissive, environment colour and alpha stay.
        EXPECT_EQ(shader->getConstantBuffer(1, 0)->getPassMemorySlotCount(), 6u);
        // Kinds that share a texture also share its slot number, here 0, while the unused specular
        // kind stays at -1.
        EXPECT_EQ(material->getLoadedSettings()._metalnessTextureSlot, 0);
        EXPECT_EQ(material->getLoadedSettings()._roughnessGlossinessTextureSlot, 0);
        EXPECT_EQ(material->getLoadedSettings()._specularTextureSlot, -1);
    }

    // Turns on many features at once and compares both define lists whole, so the order of the
    // defines is tested as well as their presence. The material is loaded again for each sampling
    // method, which also shows that a reload builds its lists afresh and carries no filter define
    // over from the method before.
    TEST_F(PbsProgramTest, EveryFeatureAddsItsDefinesInTableOrder)
    {
        PbsMaterial* material = createPbs("full");
        qvGraphics::Texture* environment = texture("environment");
        material->setAlbedoTexture(texture("albedo"), qvCalverin::THREE_CHANNEL_PACK_BGR);
        material->setNormalMapTexture(texture("normals"), qvCalverin::THREE_CHANNEL_PACK_RGB);
        material->setEnvironmentTexture(environment, qvCalverin::THREE_CHANNEL_PACK_RGB, true);
        // Decides between USE_2D_MAP and ENV_CUBE_MAP while the environment texture has not been
        // loaded as a cube map. The end of the test loads it as one, and the texture's real kind
        // then wins over this setting.
        material->setEnvironmentTextureIsCubeByDefault(false);
        material->setIrradianceTexture(texture("irradiance"), qvCalverin::THREE_CHANNEL_PACK_GBR);
        material->setPbsModel(qvCalverin::SPECULAR_GLOSSINESS);
        // The mix flags reach the define list on their own account: specular, emissive, metalness,
        // roughness and alpha have no texture here, yet their MIX defines are expected too.
        material->setMixAlbedoColorAndTexture(true);
        material->setMixSpecularColorAndTexture(true);
        material->setMixEmissiveColorAndTexture(true);
        material->setMixMetalnessFactorAndTexture(true);
        material->setMixRoughnessGlossinessFactorAndTexture(true);
        material->setMixEnvironmentColorAndTexture(true);
        material->setMixAlphaFactorAndTexture(true);
        // Indexed by sampling method. The null entries at 0 and 4 stand for methods that add no
        // filter define: 1 to 3 pick 4, 9 or 16 taps, and 4 lies past the last known method and
        // must be accepted quietly.
        const char* const methods[] = {nullptr, "QV_SHADOW_MAP_METHOD_PCF_4_TAP", "QV_SHADOW_MAP_METHOD_PCF_9_TAP",
                                       "QV_SHADOW_MAP_METHOD_PCF_16_TAP", nullptr};
        for (int method = 0; method <= 4; ++method)
        {
            qvCalverin::ShadowMapParameters parameters;
            parameters._samplingMethod = method;
            // Appears in the defines as text with six decimals, so 0.0005 becomes "0.000500".
            parameters._depthBias = 0.0005f;
            parameters._debugOutOfBounds = true;
            material->setShadowMapTexture(texture("shadow"), nullptr, parameters);
            ASSERT_TRUE(material->load());
            DefineList filter;
            if (methods[method] != nullptr)
                filter.push_back({methods[method], ""});
            // The same list is expected on each pass, since the sampling method concerns the pixel
            // stage alone.
            EXPECT_EQ(vertexDefines(material), (SEMANTICS + DefineList{{"NORMAL_MAP_TEXTURE", ""},
                                                                       {"SHADOW_TEXTURE", ""},
                                                                       {"USE_UV", ""},
                                                                       {"RECONSTRUCT_BINORMALS", ""}}));
            // Albedo and normal map get the numbered textures 0 and 1, while shadow, environment
            // and irradiance are announced by slot, at 8, 9 and 10. The bindings checked after the
            // loop must agree with these numbers, or the program would sample the wrong texture.
            EXPECT_EQ(pixelDefines(material), (DefineList{{"TEXTURE_0", ""},
                                                          {"TEXTURE_1", ""},
                                                          {"ALBEDO_TEXTURE", "texture0Data"},
                                                          {"ALBEDO_CHANNELS", "bgr"},
                                                          {"NORMAL_MAP_TEXTURE", "texture1Data"},
                                                          {"NORMAL_MAP_CHANNELS", "rgb"},
                                                          {"SHADOW_TEXTURE", ""},
                                                          {"SHADOW_TEXTURE_SLOT", "8"},
                                                          {"USE_UV", ""},
                                                          {"ENV_TEXTURE", ""},
                                                          {"ENV_CHANNELS", "rgb"},
                                                          {"ENV_TEX_SLOT", "9"},
                                                          {"ENV_PREFILTERED", ""},
                                                          {"IRRADIANCE_TEXTURE", ""},
                                                          {"IRRADIANCE_CHANNELS", "gbr"},
                                                          {"IRRADIANCE_TEX_SLOT", "10"},
                                                          {"IRRADIANCE_CUBE_MAP", ""},
                                                          {"USE_2D_MAP", ""},
                                                          {"SPECULAR_GLOSSINESS", ""}} +
                                               filter +
                                               DefineList{{"QV_SHADOW_MAP_METHOD_BIAS", "0.000500"},
                                                          {"QV_SHADOW_MAP_METHOD_DEBUG_OOB", ""},
                                                          {"MIX_ALBEDO_COLOR_TEXTURE", ""},
                                                          {"MIX_SPECULAR_COLOR_TEXTURE", ""},
                                                          {"MIX_EMISSIVE_COLOR_TEXTURE", ""},
                                                          {"MIX_METALNESS_FACTOR_TEXTURE", ""},
                                                          {"MIX_ROUGHNESS_GLOSSINESS_FACTOR_TEXTURE", ""},
                                                          {"MIX_ENVIRONMENT_COLOR_TEXTURE", ""},
                                                          {"MIX_ALPHA_FACTOR_TEXTURE", ""}}))
                << "sampling method " << method;
        }
        const qvGraphics::Shader* shader = material->getShader();
        // Relies on texture() handing back the same object for the same name, as does the shared
        // texture case further down.
        EXPECT_EQ(shader->getTexture(8, 0), texture("shadow"));
        EXPECT_EQ(shader->getTexture(9, 0), environment);
        EXPECT_EQ(shader->getTexture(10, 0), texture("irradiance"));

        // Once loaded as a cube map, the environment map is one at the next load.
        environment->prepareAsCubemap();
        ASSERT_TRUE(environment->load());
        ASSERT_TRUE(material->load());
        // Kept in a variable because pixelDefines returns a new list on each call, and the
        // iterators given to std::find and to the comparison must come from one container.
        const DefineList pixel = pixelDefines(material);
        EXPECT_NE(std::find(pixel.begin(), pixel.end(), std::make_pair(std::string("ENV_CUBE_MAP"), std::string())),
                  pixel.end());
        EXPECT_EQ(std::find(pixel.begin(), pixel.end(), std::make_pair(std::string("USE_2D_MAP"), std::string())),
                  pixel.end());
    }

    // Pins the id of the default settings bit by bit and shows that the depth bias acts on the
    // upper bits alone. The bias is a float with no field of its own in the low part, so it can
    // change the id only through the hash.
    TEST_F(PbsProgramTest, TheDefaultIdAndWhatTheDepthBiasChanges)
    {
        const qvCalverin::PbsMaterialInfo defaults;
        const uint64_t id = qvCalverin::PbsProgramIdGenerator()(defaults);
        // Masks bits 0 to 38, the fields with fixed places. The 64 - 39 = 25 bits above them hold
        // the hash.
        constexpr uint64_t lowBits = (1ull << 39) - 1;
        // Bits 13 to 15 and 28 to 30 are zero here, so the default albedo and normal map packs
        // have code 0; the layout test at the end builds on that when it XORs against the default
        // id.
        EXPECT_EQ(id & lowBits, (1ull << 12) | (1ull << 31) | (1ull << 33) | (1ull << 35) | (1ull << 37));
        PbsMaterial* material = createPbs("ided");
        ASSERT_TRUE(material->load());
        // The first program for an id is named by the prefix and the id in decimal. A suffix is
        // added when another program with the same id already has that name.
        EXPECT_EQ(programName(material), "QUENVAR_PBS_PROGRAM_" + std::to_string(id));

        qvCalverin::PbsMaterialInfo biased = defaults;
        biased._shadowMapParameters._depthBias = 0.25f;
        const uint64_t biasedId = qvCalverin::PbsProgramIdGenerator()(biased);
        EXPECT_EQ(biasedId & lowBits, id & lowBits);
        EXPECT_NE(biasedId, id);
        // -0.0f and 0.0f compare equal but differ in their sign bit, so hashing the raw bytes
        // would give equal settings two ids and compile the program twice.
        qvCalverin::PbsMaterialInfo negativeZero = defaults;
        qvCalverin::PbsMaterialInfo zero = defaults;
        negativeZero._shadowMapParameters._depthBias = -0.0f;
        zero._shadowMapParameters._depthBias = 0.0f;
        EXPECT_EQ(qvCalverin::PbsProgramIdGenerator()(negativeZero), qvCalverin::PbsProgramIdGenerator()(zero));
    }

    // Follows one shared program through its whole life: compiled at the first load, kept while
    // either material holds it, and gone from the program manager once the second one unloads.
    TEST_F(PbsProgramTest, EqualSettingsShareOneProgramCompiledOnce)
    {
        PbsMaterial* first = createPbs("first");
        PbsMaterial* second = createPbs("second");
        ASSERT_TRUE(first->load());
        ASSERT_TRUE(second->load());
        ASSERT_EQ(first->getProgram(), second->getProgram());
        const std::string name = programName(first);
        EXPECT_EQ(journalCount("compile PROGRAM " + name), 1u);
        // Sharing stops at the program. Each material has a shader of its own, since the constant
        // buffers and texture bindings in it belong to that material.
        EXPECT_NE(first->getShader(), second->getShader());

        // Reloading while the other holds it keeps the program, compiled.
        ASSERT_TRUE(first->load());
        EXPECT_EQ(first->getProgram(), second->getProgram());
        EXPECT_EQ(journalCount("compile PROGRAM " + name), 1u);

        // The first unload must leave the program in place, because the second material still
        // holds it; the manager is asked by name since the material may no longer be the one to
        // ask.
        first->unload();
        EXPECT_NE(qvGraphics::ProgramManager::getInstanceRef().get(name.c_str()), nullptr);
        second->unload();
        EXPECT_EQ(qvGraphics::ProgramManager::getInstanceRef().get(name.c_str()), nullptr);
        EXPECT_TRUE(first->getShader()->isUnloaded());
        EXPECT_EQ(first->getShader()->getConstantBuffer(1, 0), nullptr) << "the shader is reset";
    }

    // Counterpart of the reload in the test before: with no other holder the count falls to zero
    // during the reload, so the program is dropped and compiled a second time. The holder count of
    // 1 afterwards shows that the old hold was given back and not added to, and the unchanged name
    // shows that it was free again.
    TEST_F(PbsProgramTest, AReloadByTheOnlyHolderCompilesAgain)
    {
        PbsMaterial* material = createPbs("alone");
        ASSERT_TRUE(material->load());
        const std::string name = programName(material);
        ASSERT_TRUE(material->load());
        EXPECT_EQ(journalCount("compile PROGRAM " + name), 2u);
        EXPECT_EQ(qvCalverin::PbsProgramTracker::getInstanceRef().getHolderCount(material->getLoadedSettings()), 1);
        EXPECT_EQ(programName(material), name);
    }

    // Two materials with a shadow map ask for the comparison sampler, and the journal must show a
    // single load of it. Both then use the one instance from the sampler manager.
    TEST_F(PbsProgramTest, TheShadowComparisonSamplerIsMadeOnceWithItsFourSettings)
    {
        for (const char* name : {"lit", "shaded"})
        {
            PbsMaterial* material = createPbs(name);
            material->setShadowMapTexture(texture("shadow"), nullptr, qvCalverin::ShadowMapParameters());
            ASSERT_TRUE(material->load());
        }
        EXPECT_EQ(journalCount("load SAMPLER QUENVAR_DEFAULT_SAMPLER_COMPARISON_SHADOWS"), 1u);
        auto* sampler = static_cast<qvTestSupport::NullSampler*>(
            qvGraphics::SamplerManager::getInstanceRef().get("QUENVAR_DEFAULT_SAMPLER_COMPARISON_SHADOWS"));
        ASSERT_NE(sampler, nullptr);
        EXPECT_TRUE(sampler->getHidden());
        EXPECT_EQ(sampler->filter, qvGraphics::FILTER_COMPARISON_MIN_MAG_MIP_LINEAR);
        // Border addressing with a border of 1 and a less-or-equal comparison belong together:
        // outside the shadow map a depth such as 0.7 is compared with 1.0 and passes, so the point
        // counts as lit. Changing one of these settings alone would put shadows beyond the map's
        // edge.
        EXPECT_EQ(sampler->address[0], qvGraphics::TEXTURE_ADDRESS_BORDER);
        EXPECT_EQ(sampler->address[1], qvGraphics::TEXTURE_ADDRESS_BORDER);
        EXPECT_EQ(sampler->comparison, qvGraphics::COMPARISON_LESS_EQUAL);
        for (float channel : sampler->border)
            EXPECT_EQ(channel, 1.0f);
        // Slot 8 is the one SHADOW_TEXTURE_SLOT announces to the pixel stage, so sampler and
        // texture have to sit there together.
        EXPECT_EQ(static_cast<PbsMaterial*>(qvCalverin::MaterialManager::getInstanceRef().get("lit"))
                      ->getShader()
                      ->getSampler(8, 0),
                  sampler);
    }

    namespace
    {
        // Two records that the id cannot tell apart but whose defines differ.
        struct SeparateCase
        {
            // Added to the failure messages, as the cases run in one loop and would otherwise look
            // alike.
            const char* what;
            // Plain function pointers, so the lambdas below must not capture anything.
            void (*first)(PbsMaterial&);
            void (*second)(PbsMaterial&);
        };

        // Each pair is built so that both records give the same id. A change to the id layout can
        // make a pair stop colliding, which the test reports; the pair then needs new settings.
        const SeparateCase SEPARATE_CASES[] = {
            {"packs the id encodes as 0",
             [](PbsMaterial& m) { m.setAlbedoTexture(texture("a"), qvCalverin::THREE_CHANNEL_PACK_RGB); },
             [](PbsMaterial& m) { m.setAlbedoTexture(texture("a"), qvCalverin::THREE_CHANNEL_PACK_RBG); }},
            {"workflow against the occlusion channel's upper bit",
             [](PbsMaterial& m) {
                 // The channel enters the id even though the texture is null. The workflow and the
                 // upper bit of the occlusion code share a bit, which the first record sets
                 // through the workflow and the second through the channel; the defines still
                 // differ, by SPECULAR_GLOSSINESS against SPECULAR_METALNESS_ROUGHNESS.
                 m.setOcclusionTexture(nullptr, qvCalverin::ONE_CHANNEL_PACK_A);
                 m.setPbsModel(qvCalverin::SPECULAR_GLOSSINESS);
             },
             [](PbsMaterial& m) {
                 m.setOcclusionTexture(nullptr, qvCalverin::ONE_CHANNEL_PACK_G);
                 m.setPbsModel(qvCalverin::METALNESS_ROUGHNESS);
             }},
            {"shadow method 1 against the debug flag",
             [](PbsMaterial& m) {
                 qvCalverin::ShadowMapParameters parameters;
                 // Method 1 and the debug flag of the other record end up as the same id, but one
                 // adds the 4 tap define and the other QV_SHADOW_MAP_METHOD_DEBUG_OOB.
                 parameters._samplingMethod = 1;
                 m.setShadowMapTexture(texture("s"), nullptr, parameters);
             },
             [](PbsMaterial& m) {
                 qvCalverin::ShadowMapParameters parameters;
                 parameters._samplingMethod = 0;
                 parameters._debugOutOfBounds = true;
                 m.setShadowMapTexture(texture("s"), nullptr, parameters);
             }},
            {"one texture for two kinds against two textures",
             [](PbsMaterial& m) {
                 // The id does not tell which kinds share a texture. With one texture both kinds
                 // read texture0Data; with two, TEXTURE_1 is added and metalness reads from there.
                 m.setAlbedoTexture(texture("a"), qvCalverin::THREE_CHANNEL_PACK_RGB);
                 m.setMetalnessTexture(texture("a"), qvCalverin::ONE_CHANNEL_PACK_R);
             },
             [](PbsMaterial& m) {
                 m.setAlbedoTexture(texture("a"), qvCalverin::THREE_CHANNEL_PACK_RGB);
                 m.setMetalnessTexture(texture("b"), qvCalverin::ONE_CHANNEL_PACK_R);
             }},
        };
    }

    // Keeps both materials of a pair loaded at once, since a collision matters while the first
    // program is still held. Were the id taken as the whole identity, the second material would
    // get the first one's program, compiled with the wrong defines.
    TEST_F(PbsProgramTest, SettingsTheIdCannotTellApartGetProgramsOfTheirOwn)
    {
        int index = 0;
        for (const SeparateCase& entry : SEPARATE_CASES)
        {
            PbsMaterial* first = createPbs(("first" + std::to_string(index)).c_str());
            PbsMaterial* second = createPbs(("second" + std::to_string(index)).c_str());
            ++index;
            entry.first(*first);
            entry.second(*second);
            ASSERT_TRUE(first->load()) << entry.what;
            ASSERT_TRUE(second->load()) << entry.what;
            // Checks the premise first: if the ids differed, the separate programs below would
            // prove nothing about collisions.
            EXPECT_EQ(qvCalverin::PbsProgramIdGenerator()(first->getLoadedSettings()),
                      qvCalverin::PbsProgramIdGenerator()(second->getLoadedSettings()))
                << entry.what << ": the case must collide in the id";
            EXPECT_NE(first->getProgram(), second->getProgram()) << entry.what;
            // Pixel and vertex lists are joined so that a difference in either stage is enough.
            EXPECT_NE(pixelDefines(first) + vertexDefines(first), pixelDefines(second) + vertexDefines(second))
                << entry.what;
            // The second program with the same id takes the first one's name with "_1" added,
            // which keeps the names distinct in the program manager.
            EXPECT_EQ(programName(second), programName(first) + "_1") << entry.what;
            first->unload();
            second->unload();
        }
    }

    TEST_F(PbsProgramTest, AttributeNamesWhoseHashesCollideGetProgramsOfTheirOwn)
    {
        // 25 hash bits: a few thousand names give a collision (birthday bound).
        std::unordered_map<uint64_t, std::string> seen;
        std::string names[2];
        qvCalverin::PbsMaterialInfo info;
        // With 25 bits there are 2^25 = 33,554,432 hash values, so a first collision is expected
        // after roughly 7,000 names if the hash spreads well. The limit of 200,000 ends the search
        // if it does not, and the assertion below then fails.
        for (unsigned int n = 0; names[0].empty() && n < 200000; ++n)
        {
            const std::string name = "P" + std::to_string(n);
            // The hash is taken within the same pass, while name is still alive, so the result is
            // right even if the field holds no more than the pointer.
            info._positionAttributeName = name.c_str();
            auto inserted = seen.emplace(qvCalverin::PbsProgramIdGenerator::hashPart(info), name);
            // emplace refuses a key that is already present and returns the existing entry, which
            // supplies the earlier name of the colliding pair.
            if (!inserted.second)
            {
                names[0] = inserted.first->second;
                names[1] = name;
            }
        }
        ASSERT_FALSE(names[0].empty());
        PbsMaterial* first = createPbs("first");
        PbsMaterial* second = createPbs("second");
        first->setPositionAttributeName(names[0].c_str());
        second->setPositionAttributeName(names[1].c_str());
        ASSERT_TRUE(first->load());
        ASSERT_TRUE(second->load());
        EXPECT_NE(first->getProgram(), second->getProgram());
        // Index 0 is POSITION_SEMANTIC. Each program must carry its own material's name, which
        // shows that neither was given the other's defines.
        EXPECT_EQ(vertexDefines(first)[0].second, names[0]);
        EXPECT_EQ(vertexDefines(second)[0].second, names[1]);
    }

    // Index modulo 10 spreads 1000 materials over ten position names, 100 to each. The tracker
    // must therefore count ten programs while they are loaded and none after the last unload,
    // which also shows that no hold is lost or counted twice on the way.
    TEST_F(PbsProgramTest, AThousandMaterialsOfTenSettingsCompileTenPrograms)
    {
        std::vector<PbsMaterial*> materials;
        std::set<std::string> names;
        for (int index = 0; index < 1000; ++index)
        {
            PbsMaterial* material = createPbs(("m" + std::to_string(index)).c_str());
            material->setPositionAttributeName(("POSITION" + std::to_string(index % 10)).c_str());
            ASSERT_TRUE(material->load());
            materials.push_back(material);
            names.insert(programName(material));
        }
        size_t compilations = 0;
        // rfind with start position 0 tests for a prefix, so programs with a suffixed name are
        // counted as well and a needless split would raise the total above 10.
        for (const std::string& call : qvTestSupport::NullGraphicsJournal::instance().calls)
            compilations += call.rfind("compile PROGRAM QUENVAR_PBS_PROGRAM_", 0) == 0 ? 1 : 0;
        EXPECT_EQ(compilations, 10u);
        EXPECT_EQ(qvCalverin::PbsProgramTracker::getInstanceRef().getProgramCount(), 10u);
        for (PbsMaterial* material : materials)
            material->unload();
        EXPECT_EQ(qvCalverin::PbsProgramTracker::getInstanceRef().getProgramCount(), 0u);
        EXPECT_EQ(names.size(), 10u);
        for (const std::string& name : names)
            EXPECT_EQ(qvGraphics::ProgramManager::getInstanceRef().get(name.c_str()), nullptr) << name;
    }

    using PbsProgramFailureTest = FailingBackEndTest<true>;
    using PbsShaderFailureTest = FailingBackEndTest<false>;

    // A failed compile still leaves the material holding its program: getProgram() is not null and
    // the tracker counts one. unload() is therefore needed after a failed load() too, and must
    // bring the count back to zero.
    TEST_F(PbsProgramFailureTest, AProgramThatDoesNotCompileIsReportedAndStillReleased)
    {
        PbsMaterial* material = createPbs("broken");
        EXPECT_FALSE(material->load());
        // The whole message list is compared, so a second report, for instance about the shader,
        // would fail the test as well.
        EXPECT_EQ(
            calverinLog.messagesFrom("PbsMaterial"),
            (std::vector<std::string>{
                "Could not load the pbs material program for 'broken'. Material will be unusable as-is, this needs "
                "to be addressed within the material creation."}));
        ASSERT_NE(material->getProgram(), nullptr);
        EXPECT_EQ(qvCalverin::PbsProgramTracker::getInstanceRef().getProgramCount(), 1u);
        material->unload();
        EXPECT_EQ(qvCalverin::PbsProgramTracker::getInstanceRef().getProgramCount(), 0u);
    }

    // Here the program compiles and the shader is what fails, so load() returns false with the
    // shader's message while the program stays loaded.
    TEST_F(PbsShaderFailureTest, AShaderThatDoesNotLoadIsReported)
    {
        PbsMaterial* material = createPbs("unbound");
        EXPECT_FALSE(material->load());
        EXPECT_EQ(
            calverinLog.messagesFrom("PbsMaterial"),
            (std::vector<std::string>{
                "Could not load the pbs material shader for 'unbound'. Material will be unusable as-is, this needs "
                "to be addressed within the material creation."}));
        EXPECT_FALSE(material->getProgram()->isUnloaded()) << "the program itself compiled";
    }
}

namespace qvCalverinTests
{
    // Fixes the numbers that the id stores for channel packs. RGB and ABR both give 0, so the code
    // alone cannot tell such packs apart; SEPARATE_CASES uses that with RGB and RBG.
    TEST(PbsProgramId, ChannelCodesOfTheIdLayout)
    {
        using qvCalverin::PbsProgramIdGenerator;
        const struct
        {
            qvCalverin::THREE_CHANNEL_PACK pack;
            uint64_t code;
        } three[] = {{qvCalverin::THREE_CHANNEL_PACK_BGA, 1}, {qvCalverin::THREE_CHANNEL_PACK_BGR, 2},
                     {qvCalverin::THREE_CHANNEL_PACK_BRA, 3}, {qvCalverin::THREE_CHANNEL_PACK_GBA, 4},
                     {qvCalverin::THREE_CHANNEL_PACK_RBA, 5}, {qvCalverin::THREE_CHANNEL_PACK_RGA, 6},
                     {qvCalverin::THREE_CHANNEL_PACK_RGB, 0}, {qvCalverin::THREE_CHANNEL_PACK_ABR, 0}};
        for (const auto& entry : three)
            EXPECT_EQ(PbsProgramIdGenerator::threeChannelCode(entry.pack), entry.code) << entry.pack;
        // Indexed by the enumerator's numeric value, 0 to 3, so reordering ONE_CHANNEL_PACK
        // changes the ids and fails here.
        const uint64_t one[] = {1, 2, 3, 0};
        for (int pack = 0; pack < 4; ++pack)
            EXPECT_EQ(PbsProgramIdGenerator::oneChannelCode(static_cast<qvCalverin::ONE_CHANNEL_PACK>(pack)), one[pack])
                << pack;

        // The albedo pack's code sits at bits 13 to 15, the normal map's at 28 to 30.
        qvCalverin::PbsMaterialInfo info;
        const uint64_t base = PbsProgramIdGenerator()(info);
        info._albedoTextureChannels = qvCalverin::THREE_CHANNEL_PACK_RGA;
        info._normalMapTextureChannels = qvCalverin::THREE_CHANNEL_PACK_BGA;
        // XOR leaves just the bits that changed. RGA has code 6, which sets bits 14 and 15, and
        // BGA has code 1, which sets bit 28. As nothing else may differ, this also shows that the
        // packs stay out of the hash in the upper bits.
        EXPECT_EQ(PbsProgramIdGenerator()(info) ^ base, (6ull << 13) | (1ull << 28));
    }
}
