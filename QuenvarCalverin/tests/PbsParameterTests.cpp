/*
 * Checks how the parameters of PbsMaterial travel: from a setter to the constant buffer or texture
 * slots of a loaded shader, and to and from the exported tree. A load decides which slots the
 * shader has and records them in a PbsMaterialInfo; later setters write into these slots only, and
 * other changes wait for the next load. The live tests therefore load first, change a value, then
 * read the shader back. The export tests write a material as JSON, import it into another and
 * compare, and cover missing, unknown or mistyped members. Channel pack names, which the textures'
 * members use, are tested separately.
 */
#include "CalverinTestSupport.h"

#include <QuenvarCalverin/ChannelPacks.h>
#include <QuenvarExport/JsonExporter.h>
#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace qvCalverinTests
{
    using qvCalverin::PbsMaterial;
    using qvCalverin::PbsMaterialInfo;

    namespace
    {
        // Reads from the material's constant buffer (1, 0). The material must have been loaded, as
        // the shader and the buffer are used without a check.
        const qvGraphics::ShaderPassMemorySlot* materialSlot(const PbsMaterial& material, int32_t slot)
        {
            return material.getShader()->getConstantBuffer(1, 0)->getPassMemorySlotReadOnly(
                static_cast<unsigned int>(slot));
        }

        // Gives "none" for a slot that does not exist or holds no vector, so a missing slot can be
        // compared like any other text. The characters belong to a temporary string, which lives
        // until the returned std::string has been built from them.
        std::string slotText(const PbsMaterial& material, int32_t slot)
        {
            const qvGraphics::ShaderPassMemorySlot* memory = materialSlot(material, slot);
            return memory != nullptr && memory->getDataAsVector() != nullptr
                       ? memory->getDataAsVector()->toString().getData()
                       : "none";
        }

        // Four different components, so that a swapped or partly written vector is noticed.
        const qvMaths::Vector NEW_VALUE(0.25f, 0.5f, 0.75f, 1.0f);

        // One row of the live updates: what the material has at its load, the setter, and the slot it writes
        // when the shader has one for it.
        struct LiveValueCase
        {
            const char* what;
            // Runs before the load and so decides which slots the shader gets.
            std::function<void(PbsMaterial&)> beforeLoad;
            // Runs after the load; this is the change whose effect is examined.
            std::function<void(PbsMaterial&)> set;
            // A pointer to member, because the slot's number is known only once the material is
            // loaded and may differ from case to case.
            int32_t PbsMaterialInfo::*slot;
            // False means that the slot must read the same after the setter as before it.
            bool changes;
            // Compared only when changes is true.
            const char* expected;
        };

        void setColor(PbsMaterial& m, void (PbsMaterial::*setter)(const qvMaths::Vector&)) { (m.*setter)(NEW_VALUE); }

        // Builds 24 rows: four for each of three colours, three for each of three factors, and
        // three for the environment. They combine a value alone, a texture alone and a texture
        // mixed with the value.
        std::vector<LiveValueCase> liveValueCases()
        {
            using M = PbsMaterial;
            const auto nothing = [](M&) {};
            const char* vector = "0.250000, 0.500000, 0.750000, 1.000000";
            // A factor takes x of its slot; the rest reads 0, 0, 1.
            const char* factor = "0.250000, 0.000000, 0.000000, 1.000000";
            std::vector<LiveValueCase> cases;
            // The three colours have setters of the same signatures, so one table of member
            // pointers serves them all. The environment's texture setter takes one more argument
            // and is handled below.
            const struct
            {
                const char* kind;
                void (M::*setColor)(const qvMaths::Vector&);
                void (M::*setTexture)(qvGraphics::Texture*, qvCalverin::THREE_CHANNEL_PACK);
                void (M::*setMix)(bool);
                int32_t PbsMaterialInfo::*slot;
            } colors[] = {{"albedo", &M::setAlbedoColor, &M::setAlbedoTexture, &M::setMixAlbedoColorAndTexture,
                           &PbsMaterialInfo::_albedoColorSlot},
                          {"specular", &M::setSpecularColor, &M::setSpecularTexture, &M::setMixSpecularColorAndTexture,
                           &PbsMaterialInfo::_specularColorSlot},
                          {"emissive", &M::setEmissiveColor, &M::setEmissiveTexture, &M::setMixEmissiveColorAndTexture,
                           &PbsMaterialInfo::_emissiveColorSlot}};
            for (const auto& c : colors)
            {
                // The table entry is captured by value. The function is stored in the returned
                // rows and outlives both the loop and the table, so a reference would dangle.
                auto set = [c](M& m) { setColor(m, c.setColor); };
                auto textured = [c](M& m) { (m.*c.setTexture)(texture("t"), qvCalverin::THREE_CHANNEL_PACK_RGB); };
                // With no texture the shader needs the colour, so it has a slot and the change
                // arrives at once.
                cases.push_back({c.kind, nothing, set, c.slot, true, vector});
                // A texture without mixing replaces the colour: no slot is made for it and the
                // setter may only store the value.
                cases.push_back({c.kind, textured, set, c.slot, false, vector});
                // Mixing needs both texture and colour. As the flag is set before the load, the
                // colour has its slot again.
                cases.push_back({c.kind,
                                 [c, textured](M& m) {
                                     textured(m);
                                     (m.*c.setMix)(true);
                                 },
                                 set, c.slot, true, vector});
                // A mix flag set after the load has no slot behind it yet.
                cases.push_back({c.kind, textured,
                                 [c, set](M& m) {
                                     (m.*c.setMix)(true);
                                     set(m);
                                 },
                                 c.slot, false, vector});
            }
            const struct
            {
                const char* kind;
                void (M::*setFactor)(float);
                void (M::*setTexture)(qvGraphics::Texture*, qvCalverin::ONE_CHANNEL_PACK);
                void (M::*setMix)(bool);
                int32_t PbsMaterialInfo::*slot;
                // Whether a factor mixed with a texture reaches the loaded shader at once. It does
                // for metalness and roughness; alpha expects no live change even with the flag set
                // before the load.
                bool mixedChanges;
            } factors[] = {{"metalness", &M::setMetalness, &M::setMetalnessTexture, &M::setMixMetalnessFactorAndTexture,
                            &PbsMaterialInfo::_metalnessSlot, true},
                           {"roughness", &M::setRoughnessGlossiness, &M::setRoughnessGlossinessTexture,
                            &M::setMixRoughnessGlossinessFactorAndTexture, &PbsMaterialInfo::_roughnessGlossinessSlot,
                            true},
                           {"alpha", &M::setAlpha, &M::setAlphaTexture, &M::setMixAlphaFactorAndTexture,
                            &PbsMaterialInfo::_alphaSlot, false}};
            for (const auto& f : factors)
            {
                // Captured by value for the same reason as the colours' setters above. The 0.25
                // matches the x of the expected factor text.
                auto set = [f](M& m) { (m.*f.setFactor)(0.25f); };
                auto textured = [f](M& m) { (m.*f.setTexture)(texture("t"), qvCalverin::ONE_CHANNEL_PACK_R); };
                cases.push_back({f.kind, nothing, set, f.slot, true, factor});
                cases.push_back({f.kind, textured, set, f.slot, false, factor});
                // The one row whose outcome depends on the kind of factor, hence the value from
                // the table instead of a constant.
                cases.push_back({f.kind,
                                 [f, textured](M& m) {
                                     textured(m);
                                     (m.*f.setMix)(true);
                                 },
                                 set, f.slot, f.mixedChanges, factor});
            }
            // Captures nothing, so it can be copied into the mixed row below without any question
            // of lifetime.
            auto environment = [](M& m) {
                m.setEnvironmentTexture(texture("env"), qvCalverin::THREE_CHANNEL_PACK_RGB, false);
            };
            auto setEnvironment = [](M& m) { m.setEnvironmentColor(NEW_VALUE); };
            // The same three situations as for the factors: colour alone, texture alone, both
            // mixed.
            cases.push_back(
                {"environment", nothing, setEnvironment, &PbsMaterialInfo::_environmentColorSlot, true, vector});
            cases.push_back(
                {"environment", environment, setEnvironment, &PbsMaterialInfo::_environmentColorSlot, false, vector});
            cases.push_back({"environment",
                             [environment](M& m) {
                                 environment(m);
                                 m.setMixEnvironmentColorAndTexture(true);
                             },
                             setEnvironment, &PbsMaterialInfo::_environmentColorSlot, true, vector});
            return cases;
        }
    }

    class PbsParameterTest : public CalverinTest
    {
    };

    TEST_F(PbsParameterTest, LiveValuesReachTheLoadedShaderOnlyWhereItHasTheirSlot)
    {
        int index = 0;
        for (const LiveValueCase& entry : liveValueCases())
        {
            const std::string label = std::string(entry.what) + " case " + std::to_string(index);
            // A new name for each row gives a fresh material, so no texture or flag is carried
            // over from an earlier row.
            PbsMaterial* material = createPbs(("m" + std::to_string(index++)).c_str());
            entry.beforeLoad(*material);
            ASSERT_TRUE(material->load()) << label;
            // Taken from the settings of this load, before the setter runs. The row with a late
            // mix flag needs this, as the flag alone must not make a slot appear.
            const int32_t slot = material->getLoadedSettings().*entry.slot;
            // Kept for the rows without a live change, where the text after the setter has to
            // equal this one.
            const std::string before = slotText(*material, slot);
            entry.set(*material);
            // The expected text is either the row's new value or the earlier content. For a factor
            // that writes, this is 0.25 in x.
            EXPECT_EQ(slotText(*material, slot), entry.changes ? std::string(entry.expected) : before) << label;
            // The light's slots never move.
            EXPECT_EQ(slotText(*material, 0), "1.000000, -1.000000, 1.000000, 1.000000") << label;
            // The next load takes the value wherever the shader has a slot for it.
            ASSERT_TRUE(material->load()) << label;
            // The load just before ran on a material that was still loaded, so this also shows
            // that loading again after a live change works.
            material->unload();
        }
    }

    // Slot 0 holds the light's direction and slot 1 its colour. Before the first load there is no
    // shader at all; after an unload the shader object remains but its constant buffer is gone,
    // and a setter has to cope with both.
    TEST_F(PbsParameterTest, TheLightChangesLiveAndAnUnloadedMaterialOnlyStores)
    {
        PbsMaterial* material = createPbs("light");
        // Set before the load, so it can only be stored; the load has to bring it into slot 1.
        material->setLightColor(NEW_VALUE);
        EXPECT_EQ(material->getShader(), nullptr);
        ASSERT_TRUE(material->load());
        EXPECT_EQ(slotText(*material, 1), "0.250000, 0.500000, 0.750000, 1.000000");
        // The two setters are called together and both slots are read afterwards, which shows that
        // neither overwrites the other's slot.
        material->setLightDirection(qvMaths::Vector(0, 0, -1, 0));
        material->setLightColor(qvMaths::Vector(2, 2, 2, 1));
        EXPECT_EQ(slotText(*material, 0), "0.000000, 0.000000, -1.000000, 0.000000");
        EXPECT_EQ(slotText(*material, 1), "2.000000, 2.000000, 2.000000, 1.000000");
        material->unload();
        // There is no buffer to write to any more. The value must still be kept, so that a later
        // load can use it.
        material->setLightColor(qvMaths::Vector(3, 3, 3, 1));
        EXPECT_EQ(material->getLightColor().toString(), qvMaths::Vector(3, 3, 3, 1).toString());
        EXPECT_EQ(material->getShader()->getConstantBuffer(1, 0), nullptr);
    }

    // Textures used by several kinds share one binding. A live change replaces the texture in that
    // binding for all of them, and only a new load sorts the kinds into bindings again.
    TEST_F(PbsParameterTest, ATextureOfAPackedKindRebindsItsSlotOnlyWhenItHadOne)
    {
        PbsMaterial* material = createPbs("packed");
        qvGraphics::Texture* shared = texture("orm");
        // Albedo, roughness and metalness sample this one texture, so the load makes a single
        // binding for them.
        shareOneTexture(*material, shared);
        ASSERT_TRUE(material->load());
        material->setAlbedoTexture(texture("other"), qvCalverin::THREE_CHANNEL_PACK_RGB);
        EXPECT_EQ(material->getShader()->getTexture(0, 0), texture("other"))
            << "metalness and roughness sample it too until the next load";
        // The loaded shader has no binding for specular, so the setter stores the texture and the
        // number of bindings stays at one.
        material->setSpecularTexture(texture("specular"), qvCalverin::THREE_CHANNEL_PACK_RGB);
        EXPECT_EQ(material->getShader()->getTextureBindings().size(), 1u) << "specular had no texture at the load";
        EXPECT_EQ(material->getSpecularTexture(), texture("specular"));
        // Now three textures are in use: albedo has "other", specular its own, and roughness and
        // metalness still have the shared one. They get slots 0, 1 and 2 in packing order.
        ASSERT_TRUE(material->load());
        EXPECT_EQ(material->getShader()->getTexture(0, 0), texture("other"));
        // Packing order: albedo, specular, emissive, roughness, metalness...
        EXPECT_EQ(material->getShader()->getTexture(1, 0), texture("specular"));
        EXPECT_EQ(material->getShader()->getTexture(2, 0), shared);
    }

    // Environment, irradiance and shadow maps have slot numbers that do not depend on the other
    // textures. Whether such a slot is in use is decided by the load, as it is for the packed
    // textures.
    TEST_F(PbsParameterTest, MapsRebindTheirFixedSlotsOnlyWhenTheLoadHadThem)
    {
        PbsMaterial* material = createPbs("maps");
        ASSERT_TRUE(material->load());
        // All three are set on a material loaded without maps, so not one of them may create a
        // binding in its shader.
        material->setEnvironmentTexture(texture("env"), qvCalverin::THREE_CHANNEL_PACK_RGB, true);
        material->setIrradianceTexture(texture("irr"), qvCalverin::THREE_CHANNEL_PACK_RGB);
        material->setShadowMapTexture(texture("shadow"), nullptr, qvCalverin::ShadowMapParameters());
        EXPECT_TRUE(material->getShader()->getTextureBindings().empty());

        ASSERT_TRUE(material->load());
        // Read after the second load, which is the one that gave the shadow map its slots.
        const PbsMaterialInfo& loaded = material->getLoadedSettings();
        qvGraphics::Camera* light = qvGraphics::CameraManager::getInstanceRef().createOrRetrieve("light");
        // The cube flag changes from true to false here, and the texture is still expected in its
        // slot right away.
        material->setEnvironmentTexture(texture("env2"), qvCalverin::THREE_CHANNEL_PACK_RGB, false);
        material->setIrradianceTexture(texture("irr2"), qvCalverin::THREE_CHANNEL_PACK_RGB);
        // The camera was null at the load and is supplied only now, so the matrix slots have to
        // follow a live change as well as the texture slot.
        material->setShadowMapTexture(texture("shadow2"), light, qvCalverin::ShadowMapParameters());
        EXPECT_EQ(material->getShader()->getTexture(8, 0), texture("shadow2"));
        EXPECT_EQ(material->getShader()->getTexture(9, 0), texture("env2"));
        EXPECT_EQ(material->getShader()->getTexture(10, 0), texture("irr2"));
        // This slot refers to the shadow texture itself and not to a stored size, so it has to be
        // pointed at the new texture.
        EXPECT_EQ(materialSlot(*material, loaded._shadowMapSizeSlot)->getData(), texture("shadow2"));
        EXPECT_EQ(materialSlot(*material, loaded._shadowMapViewSlot)->getType(),
                  qvGraphics::ShaderPassMemorySlot::VIEW_MATRIX);
        // View and projection slots both refer to the light's camera and are told apart by their
        // type.
        EXPECT_EQ(materialSlot(*material, loaded._shadowMapViewSlot)->getData(), light);
        EXPECT_EQ(materialSlot(*material, loaded._shadowMapProjectionSlot)->getData(), light);
        EXPECT_FALSE(material->getEnvironmentTexture() == nullptr);
    }

    // Uses no fixture, as the conversions need neither graphics nor materials.
    TEST(ChannelPacks, NamesAndTheirFallbacks)
    {
        using qvCalverin::OneChannelPackUtils;
        using qvCalverin::ThreeChannelPackUtils;
        // Names that are unknown, empty or in capitals fall back to 0, which is rgb. The lookup
        // does not lower the case itself.
        const struct
        {
            const char* text;
            int three;
        } threeCases[] = {{"rgb", 0}, {"rbg", 1}, {"bga", 16}, {"abr", 23}, {"RGB", 0}, {"xyz", 0}, {"", 0}};
        for (const auto& entry : threeCases)
            EXPECT_EQ(ThreeChannelPackUtils::stringLowerToEnum(entry.text), entry.three) << entry.text;
        // The fallback is 3 here, which is a and not the first channel, unlike for three channels.
        const struct
        {
            const char* text;
            int one;
        } oneCases[] = {{"r", 0}, {"g", 1}, {"b", 2}, {"a", 3}, {"q", 3}, {"R", 3}};
        for (const auto& entry : oneCases)
            EXPECT_EQ(OneChannelPackUtils::stringLowerToEnum(entry.text), entry.one) << entry.text;
        // There are 24 ordered picks of three channels out of four (4 × 3 × 2). A name the parser
        // did not know would come back as 0 and fail for every value but 0.
        for (int value = 0; value < 24; ++value)
            EXPECT_EQ(ThreeChannelPackUtils::stringLowerToEnum(
                          ThreeChannelPackUtils::enumToStringLower(static_cast<qvCalverin::THREE_CHANNEL_PACK>(value))),
                      value);
        // 24 and 4 are the first values past the ends of the two enums; they must give a text
        // instead of reading outside a table.
        EXPECT_EQ(ThreeChannelPackUtils::enumToStringLower(static_cast<qvCalverin::THREE_CHANNEL_PACK>(24)), "unknown");
        EXPECT_EQ(OneChannelPackUtils::enumToStringLower(static_cast<qvCalverin::ONE_CHANNEL_PACK>(4)), "unknown");
        EXPECT_EQ(OneChannelPackUtils::enumToStringLower(qvCalverin::ONE_CHANNEL_PACK_A), "a");
    }

    namespace
    {
        // Keeps the order of the node, so a comparison with a list checks order as well as
        // content.
        std::vector<std::string> memberKeys(const qvExport::Node& node)
        {
            std::vector<std::string> keys;
            for (unsigned int index = 0; index < node.getMemberCount(); ++index)
                keys.push_back(qvTestSupport::textOf(node.getMemberKey(index)));
            return keys;
        }
    }

    // A default material writes its colours and factors but no texture, mix flag, attribute name
    // or shadow setting. A new member that is written even at its default value makes this list
    // fail.
    TEST_F(PbsParameterTest, TheDefaultExportHoldsExactlyItsMembers)
    {
        PbsMaterial* material = createPbs("default");
        qvExport::Node node;
        material->exportClassToTree(&node);
        EXPECT_EQ(memberKeys(node),
                  (std::vector<std::string>{"name", "type", "lightDirection", "lightColor", "albedoColor",
                                            "specularColor", "emissiveColor", "environmentColor", "metalnessValue",
                                            "roughnessGlossinessValue", "alphaValue"}));
        EXPECT_EQ(node.getMemberValue(qvMemory::StringView("type"))->getValueAsString(), "PBS");
        EXPECT_EQ(node.getMemberValue(qvMemory::StringView("lightDirection"))->getValueAsString(),
                  "1.000000, -1.000000, 1.000000, 1.000000");
        EXPECT_EQ(node.getMemberValue(qvMemory::StringView("specularColor"))->getValueAsString(),
                  "0.500000, 0.500000, 0.500000, 1.000000");
        EXPECT_FLOAT_EQ(node.getMemberValue(qvMemory::StringView("metalnessValue"))->getValueAsFloat(), 0.5f);
        EXPECT_FLOAT_EQ(node.getMemberValue(qvMemory::StringView("alphaValue"))->getValueAsFloat(), 1.0f);
    }

    // Import looks textures up by name and creates those it does not find, without loading them. A
    // member that is absent leaves the material's present value alone.
    TEST_F(PbsParameterTest, ImportingAnUnknownTextureCreatesItAndAMissingMemberKeepsTheTexture)
    {
        PbsMaterial* material = createPbs("imported");
        // The tree has both a texture and a colour for albedo. The texture wins, so none of the
        // nines may appear in the colour.
        qvExport::ExporterLoadResult tree = qvExport::JsonExporter::importIntoTree(
            R"({"albedoTexture": {"name": "brandNew", "packing": "bgr"}, "albedoColor": "9 9 9 9"})");
        ASSERT_FALSE(tree.failed);
        material->importClassFromTree(tree.root.get());
        qvGraphics::Texture* created = qvGraphics::TextureManager::getInstanceRef().get("brandNew");
        ASSERT_NE(created, nullptr);
        // Only the name is known at this point, so loading is left to whoever uses the texture.
        EXPECT_TRUE(created->isUnloaded());
        EXPECT_EQ(material->getAlbedoTexture(), created);
        EXPECT_EQ(material->getAlbedoTextureChannels(), qvCalverin::THREE_CHANNEL_PACK_BGR);
        EXPECT_EQ(material->getAlbedoColor().toString(), qvMaths::Vector().toString())
            << "no colour read beside a texture";
        // The tree has no name member, so the material keeps the name it was created with.
        EXPECT_EQ(material->getName(), "imported");

        // The second tree mentions no albedo, so the texture from the first import has to stay.
        // The metalness of 2 is taken as it is and not limited to 1, while the number given for
        // the light colour results in a default vector.
        qvExport::ExporterLoadResult other =
            qvExport::JsonExporter::importIntoTree(R"({"metalnessValue": 2, "lightColor": 5})");
        ASSERT_FALSE(other.failed);
        material->importClassFromTree(other.root.get());
        EXPECT_EQ(material->getAlbedoTexture(), created);
        EXPECT_FLOAT_EQ(material->getMetalness(), 2.0f);
        EXPECT_EQ(material->getLightColor().toString(), qvMaths::Vector().toString())
            << "a number is not a vector text";
    }

    // The channel packs differ from one texture to the next, so a pack written to or read from the
    // wrong member is noticed.
    TEST_F(PbsParameterTest, ATexturedMaterialRoundTrips)
    {
        PbsMaterial* source = createPbs("source");
        source->setAlbedoTexture(texture("albedo"), qvCalverin::THREE_CHANNEL_PACK_GBR);
        source->setRoughnessGlossinessTexture(texture("rough"), qvCalverin::ONE_CHANNEL_PACK_A);
        source->setNormalMapTexture(texture("normals"), qvCalverin::THREE_CHANNEL_PACK_RBG);
        source->setIrradianceTexture(texture("irradiance"), qvCalverin::THREE_CHANNEL_PACK_RGB);
        source->setEnvironmentTexture(texture("environment"), qvCalverin::THREE_CHANNEL_PACK_BGR, false);
        // The environment's flag is switched off while the irradiance's is left alone; the checks
        // below expect false and true, so the two cannot have been mixed up.
        source->setEnvironmentTextureIsCubeByDefault(false);
        source->setLightColor(qvMaths::Vector(1, 0.5f, 0.25f, 1));
        source->setSpecularColor(qvMaths::Vector(0.1f, 0.2f, 0.3f, 1));
        source->setMetalness(0.75f);
        // Goes through the JSON text and not just the tree, so the writing and parsing of numbers
        // and packs are included.
        const qvMemory::String text = qvExport::JsonExporter::exportObjectIntoString(source);

        PbsMaterial* copy = createPbs("copy");
        qvExport::ExporterLoadResult tree = qvExport::JsonExporter::importIntoTree(text);
        ASSERT_FALSE(tree.failed);
        copy->importClassFromTree(tree.root.get());
        EXPECT_EQ(copy->getName(), "source") << "the name member is taken as it is";
        // Textures are written by name, and the import has to find the very object that is already
        // registered.
        EXPECT_EQ(copy->getAlbedoTexture(), texture("albedo"));
        EXPECT_EQ(copy->getAlbedoTextureChannels(), qvCalverin::THREE_CHANNEL_PACK_GBR);
        EXPECT_EQ(copy->getRoughnessGlossinessTexture(), texture("rough"));
        EXPECT_EQ(copy->getRoughnessGlossinessTextureChannels(), qvCalverin::ONE_CHANNEL_PACK_A);
        EXPECT_EQ(copy->getNormalMapTexture(), texture("normals"));
        EXPECT_EQ(copy->getNormalMapTextureChannels(), qvCalverin::THREE_CHANNEL_PACK_RBG);
        EXPECT_EQ(copy->getIrradianceTexture(), texture("irradiance"));
        EXPECT_EQ(copy->getEnvironmentTexture(), texture("environment"));
        EXPECT_EQ(copy->getEnvironmentTextureChannels(), qvCalverin::THREE_CHANNEL_PACK_BGR);
        EXPECT_FALSE(copy->getEnvironmentTextureIsCubeByDefault());
        EXPECT_TRUE(copy->getIrradianceTextureIsCubeByDefault());
        // Compared as text, which is also how vectors are stored in the file.
        EXPECT_EQ(copy->getLightColor().toString(), source->getLightColor().toString());
        EXPECT_EQ(copy->getSpecularColor().toString(), source->getSpecularColor().toString());
        EXPECT_FLOAT_EQ(copy->getMetalness(), 0.75f);
    }
}

namespace qvCalverinTests
{
    using qvCalverin::PbsMaterial;

    // Every setting the material holds beyond its colours and textures survives its file: set apart from
    // its default, exported, read into another material.
    TEST_F(PbsParameterTest, EverySettingSurvivesTheFile)
    {
        PbsMaterial* source = createPbs("everything");
        // Registered under a name, because the file can refer to a camera only by that; the import
        // is expected to find this same object again.
        qvGraphics::Camera* camera = qvGraphics::CameraManager::getInstanceRef().createOrRetrieve("sun");
        qvCalverin::ShadowMapParameters shadow;
        // The default is 2, as the last check of this test shows, so 3 can only come from the
        // file. The 0.125 is exact in binary and loses nothing as text.
        shadow._samplingMethod = 3;
        shadow._depthBias = 0.125f;
        shadow._debugOutOfBounds = true;
        source->setOcclusionTexture(texture("occlusion"), qvCalverin::ONE_CHANNEL_PACK_B);
        source->setShadowMapTexture(texture("shadow"), camera, shadow);
        source->setEnvironmentTexture(texture("environment"), qvCalverin::THREE_CHANNEL_PACK_RGB, true);
        // The other model than the default METALNESS_ROUGHNESS. A setting left at its default
        // would pass even if it were never written.
        source->setPbsModel(qvCalverin::SPECULAR_GLOSSINESS);
        source->setPositionAttributeName("P");
        source->setTexCoordAttributeName("UV");
        source->setNormalAttributeName("N");
        source->setTangentAttributeName("T");
        source->setBinormalAttributeName("B");
        source->setReconstructBinormals(false);
        // Turns on the mix flags of all seven kinds that are checked one by one below.
        mixEveryKind(*source);
        const qvMemory::String text = qvExport::JsonExporter::exportObjectIntoString(source);

        PbsMaterial* copy = createPbs("copy");
        qvExport::ExporterLoadResult tree = qvExport::JsonExporter::importIntoTree(text);
        ASSERT_FALSE(tree.failed);
        copy->importClassFromTree(tree.root.get());
        EXPECT_EQ(copy->getOcclusionTexture(), texture("occlusion"));
        EXPECT_EQ(copy->getOcclusionTextureChannels(), qvCalverin::ONE_CHANNEL_PACK_B);
        EXPECT_EQ(copy->getShadowMapTexture(), texture("shadow"));
        EXPECT_EQ(copy->getShadowMapCamera(), camera);
        EXPECT_EQ(copy->getShadowMapParameters()._samplingMethod, 3);
        EXPECT_FLOAT_EQ(copy->getShadowMapParameters()._depthBias, 0.125f);
        EXPECT_TRUE(copy->getShadowMapParameters()._debugOutOfBounds);
        EXPECT_EQ(copy->getPbsModel(), qvCalverin::SPECULAR_GLOSSINESS);
        EXPECT_EQ(copy->getPositionAttributeName(), "P");
        EXPECT_EQ(copy->getTexCoordAttributeName(), "UV");
        EXPECT_EQ(copy->getNormalAttributeName(), "N");
        EXPECT_EQ(copy->getTangentAttributeName(), "T");
        EXPECT_EQ(copy->getBinormalAttributeName(), "B");
        EXPECT_FALSE(copy->getReconstructBinormals());
        EXPECT_TRUE(copy->getMixAlbedoColorAndTexture());
        EXPECT_TRUE(copy->getMixSpecularColorAndTexture());
        EXPECT_TRUE(copy->getMixEmissiveColorAndTexture());
        EXPECT_TRUE(copy->getMixMetalnessFactorAndTexture());
        EXPECT_TRUE(copy->getMixRoughnessGlossinessFactorAndTexture());
        EXPECT_TRUE(copy->getMixEnvironmentColorAndTexture());
        EXPECT_TRUE(copy->getMixAlphaFactorAndTexture());
        EXPECT_EQ(copy->getEnvironmentTexture(), texture("environment"));
        // Exporting the copy again also catches members without a check of their own. The texts
        // can be equal because the import takes over the name too.
        EXPECT_EQ(qvExport::JsonExporter::exportObjectIntoString(copy), text) << "the copy writes the same file";

        PbsMaterial* plain = createPbs("plain");
        // A file with only a name and a type: each setting it lacks must keep the default of a new
        // material, so that short files stay readable.
        qvExport::ExporterLoadResult old = qvExport::JsonExporter::importIntoTree(R"({"name": "plain", "type": "PBS"})");
        ASSERT_FALSE(old.failed);
        plain->importClassFromTree(old.root.get());
        EXPECT_EQ(plain->getOcclusionTexture(), nullptr);
        EXPECT_EQ(plain->getShadowMapTexture(), nullptr);
        EXPECT_EQ(plain->getPbsModel(), qvCalverin::METALNESS_ROUGHNESS);
        EXPECT_TRUE(plain->getReconstructBinormals());
        EXPECT_EQ(plain->getPositionAttributeName(), "POSITION");
        EXPECT_EQ(plain->getShadowMapParameters()._samplingMethod, 2);
    }
}
