/*
 * Sends material requests through the editor's messages and checks what they leave behind on both
 * sides. A request changes the engine's material, and its reply, where there is one, updates the
 * material's record in the tracker, which in turn tells its listeners; the chooser's list and the
 * log are compared as well. The parameter test runs a table of cases, each on a newly made
 * material, and tells reloads by a marked alpha value and replies by a counting listener. The
 * remaining tests cover a material's life from creation to erasure, the maps derived from an
 * environment texture, and requests that are refused.
 */
#include "MaterialTestSupport.h"

#include <qvEditor/log/EditorLogger.h>

#include <functional>

using qvEditorTests::history;
using qvEditorTests::text;

namespace
{
    using MaterialMessages = qvEditorTests::MaterialDataTest;
    using qvCalverin::PbsMaterial;
    using qvEditor::ChangePbsMaterialParameterMessage;
    using qvEditor::MaterialUiData;

    // What the panels hear of the material tracker.
    class MaterialNoticeCounter : public qvEditor::MaterialUiListener
    {
    public:
        void onAdded(MaterialUiData*) override { ++added; }
        void onErased(MaterialUiData*) override {}
        void onRenamed(const qvMemory::StringView&, MaterialUiData*) override {}
        // One reply to a parameter request gives one call, so the count tells whether an answer
        // came.
        void onUpdated(MaterialUiData*) override { ++updated; }
        void onCleared() override {}

        int added = 0;
        int updated = 0;
    };

    // A material of a type the editor does not describe.
    class UnknownKindMaterial : public qvCalverin::Material
    {
    public:
        explicit UnknownKindMaterial(const char* name) { setName(name); }
        // This type is what makes the describer give up; the rest of the class just satisfies the
        // base.
        qvCalverin::MATERIAL_TYPE getType() const override { return qvCalverin::UNKNOWN; }
        bool load() override { return true; }
        void unload() override {}
    };

    // Loads set this value of the current settings into the loaded ones: it tells whether a request reloaded.
    constexpr float RELOAD_SENTINEL = 0.25f;

    // Works if the alpha was set to the sentinel after the last load and before the request. A
    // reload copies the current 0.25 into the loaded settings; without one they keep their earlier
    // alpha. The value is copied and not computed, so an exact comparison is right.
    bool reloadedSinceSentinel(const PbsMaterial& material) { return material.getLoadedSettings()._alpha == RELOAD_SENTINEL; }

    TEST_F(MaterialMessages, CreationGivesTheDefaultsAndRenameAndEraseFollowTheChooser)
    {
        createMaterial("mat");
        EXPECT_EQ(history().back(), "[Editor] Material created : mat.");
        MaterialUiData* made = materialRecord("mat");
        ASSERT_NE(made, nullptr);
        // A filled PBS record has type 1; a record that could not be filled stays at 0, as the
        // refusal test shows.
        EXPECT_EQ(made->type, 1);
        expectVector(made->pbs.albedoColor, 0.5f, 0.5f, 0.5f, 0.f, "albedo");
        expectVector(made->pbs.lightColor, 0.5f, 0.5f, 0.5f, 0.f, "light colour");
        expectVector(made->pbs.lightDirection, 0.f, -1.f, 1.f, 0.f, "light direction");
        for (const qvMemory::String* name :
             {&made->pbs.albedoTextureName, &made->pbs.specularTextureName, &made->pbs.emissiveTextureName,
              &made->pbs.metalnessTextureName, &made->pbs.roughnessGlossinessTextureName, &made->pbs.normalMapTextureName,
              &made->pbs.environmentTextureName, &made->pbs.irradianceTextureName})
            EXPECT_TRUE(name->empty());
        // The single-channel maps, metalness and roughness, start at 3, which is
        // ONE_CHANNEL_PACK_A; the others start at 0. The cases that send "the same channels"
        // depend on these defaults.
        EXPECT_EQ((std::vector<int>{made->pbs.albedoChannels, made->pbs.specularChannels, made->pbs.emissiveChannels,
                                    made->pbs.metalnessChannel, made->pbs.roughnessGlossinessChannel,
                                    made->pbs.normalMapChannels, made->pbs.environmentChannels}),
                  (std::vector<int>{0, 0, 0, 3, 3, 0, 0}));
        ASSERT_NE(pbs("mat"), nullptr);
        EXPECT_NE(pbs("mat")->getShader(), nullptr);
        auto* chooser = as<qvWinUi::ListBox>("MATERIAL_POP_UP_LISTLISTBOX");
        ASSERT_NE(chooser->getItemFromLabel("mat"), nullptr);
        // The list item points straight at the tracker's record, so the record must keep its
        // address for as long as the item is listed.
        EXPECT_EQ(chooser->getItemFromLabel("mat")->getAttachedData(), made);

        // A second creation of the name neither resets the material nor answers.
        pbs("mat")->setAlbedoColor(qvMaths::Vector(1.f, 0.f, 0.f, 0.f));
        // The colour was changed directly on the engine's material, so a reset by the second
        // creation would show as grey 0.5. The line count is taken before the request to prove
        // that it logs nothing.
        const size_t lines = history().size();
        createMaterial("mat");
        expectVector(pbs("mat")->getAlbedoColor(), 1.f, 0.f, 0.f, 0.f, "albedo kept");
        EXPECT_EQ(history().size(), lines);
        EXPECT_EQ(qvEditor::MaterialUiDataTracker::getInstance()->getCount(), 1u);

        postMaterialRequest(new qvEditor::RenameMaterialMessage("mat", "mat2"));
        EXPECT_EQ(materialRecord("mat"), nullptr);
        // Renaming changes the record in place: the same pointer is found under the new name, and
        // pointers held elsewhere, such as the chooser's, stay good.
        ASSERT_EQ(materialRecord("mat2"), made);
        EXPECT_EQ(text(made->name), "mat2");
        EXPECT_EQ(chooser->getItemFromLabel("mat"), nullptr);
        ASSERT_NE(chooser->getItemFromLabel("mat2"), nullptr);
        EXPECT_NE(pbs("mat2"), nullptr);

        // Onto a held name: the library refuses, nothing comes back, both keep their names.
        createMaterial("other");
        // Both names are held at this point. A refused rename must leave the records and the
        // engine's materials alike untouched, hence the checks on both sides.
        postMaterialRequest(new qvEditor::RenameMaterialMessage("mat2", "other"));
        EXPECT_EQ(materialRecord("mat2"), made);
        EXPECT_EQ(text(materialRecord("other")->name), "other");
        EXPECT_NE(pbs("mat2"), nullptr);
        // Two different materials must still exist; a rename that merged them would give the same
        // pointer for both names.
        EXPECT_NE(pbs("other"), pbs("mat2"));

        // The tracker no longer holds the record after this, so "made" is not read any more.
        postMaterialRequest(new qvEditor::EraseMaterialMessage("mat2"));
        EXPECT_EQ(materialRecord("mat2"), nullptr);
        EXPECT_EQ(pbs("mat2"), nullptr);
        EXPECT_EQ(chooser->getItemFromLabel("mat2"), nullptr);
        EXPECT_NE(chooser->getItemFromLabel("other"), nullptr);
    }

    // One row of the parameter test: a state to start from, a request to send, and what should
    // follow from it.
    struct ParameterCase
    {
        // Shown in the trace when a check fails. The leading number is the id of the parameter.
        const char* what;
        // The material's state before the request.
        std::function<void(PbsMaterial&, qvGraphics::Texture* tex)> before;
        // A maker instead of a finished message: each message is created when its case runs and is
        // handed straight to postMaterialRequest.
        std::function<ChangePbsMaterialParameterMessage*()> request;
        // Whether the request has to load the material again, read from the sentinel and not from
        // a call count.
        bool reloads;
        // Whether a reply updates the record. It is false for the channel requests, so their
        // checks look at the engine's material alone.
        bool replies;
        std::function<void(const PbsMaterial&, const MaterialUiData&, qvGraphics::Texture* tex)> check;
    };

    // The rows pin down when a reload is due. A colour or value reloads if it takes a texture
    // away, a texture name if the slot was empty, and a channel number if it differs from the
    // current one. A reply comes in either case, except for channels.
    TEST_F(MaterialMessages, EachParameterSetsTheMaterialReloadsOnItsRuleAndAnswersButForChannels)
    {
        using qvCalverin::ONE_CHANNEL_PACK_G;
        using qvCalverin::THREE_CHANNEL_PACK_RGB;
        // These helpers return the makers used in the table. They capture by value because the
        // returned lambda outlives the helper's call and its arguments.
        const auto color = [](int id) { return [id] { return new ChangePbsMaterialParameterMessage("mat", id, qvMaths::Vector(0.1f, 0.2f, 0.3f, 0.f)); }; };
        // Captures the bare pointer, so the name must outlive the table; string literals do.
        const auto named = [](int id, const char* name) { return [id, name] { return new ChangePbsMaterialParameterMessage("mat", id, qvMemory::StringView(name)); }; };
        const auto value = [](int id, float v) { return [id, v] { return new ChangePbsMaterialParameterMessage("mat", id, v); }; };
        // The value constructor takes a float, so channel numbers have a maker of their own that
        // keeps them apart from values.
        const auto channels = [](int id, int c) { return [id, c] { return ChangePbsMaterialParameterMessage::channels("mat", id, c); }; };
        const auto nothing = [](PbsMaterial&, qvGraphics::Texture*) {};
        // Ids run in groups of colour or value, texture name, channels: 0, 1, 2 for the albedo, 9,
        // 10, 11 for the metalness. The normal map has no colour, just 18 and 19.
        const ParameterCase cases[] = {
            {"0 on a textured albedo", [](PbsMaterial& m, qvGraphics::Texture* t) { m.setAlbedoTexture(t, THREE_CHANNEL_PACK_RGB); },
             color(0), true, true,
             [](const PbsMaterial& m, const MaterialUiData& d, qvGraphics::Texture*) {
                 expectVector(m.getAlbedoColor(), 0.1f, 0.2f, 0.3f, 0.f, "albedo");
                 // A colour takes the place of the texture. The slot goes from used to empty, and
                 // that is why this row expects a reload while row 3, with no texture to remove,
                 // does not.
                 EXPECT_EQ(m.getAlbedoTexture(), nullptr);
                 expectVector(d.pbs.albedoColor, 0.1f, 0.2f, 0.3f, 0.f, "shown albedo");
                 EXPECT_TRUE(d.pbs.albedoTextureName.empty());
             }},
            {"1 on an empty slot", nothing, named(1, "tex"), true, true,
             [](const PbsMaterial& m, const MaterialUiData& d, qvGraphics::Texture* t) {
                 EXPECT_EQ(m.getAlbedoTexture(), t);
                 EXPECT_EQ(text(d.pbs.albedoTextureName), "tex");
             }},
            {"1 on a textured slot", [](PbsMaterial& m, qvGraphics::Texture* t) { m.setAlbedoTexture(t, THREE_CHANNEL_PACK_RGB); },
             named(1, "tex"), false, true, [](const PbsMaterial& m, const MaterialUiData&, qvGraphics::Texture* t) { EXPECT_EQ(m.getAlbedoTexture(), t); }},
            {"2 other channels", nothing, channels(2, 14), true, false,
             [](const PbsMaterial& m, const MaterialUiData&, qvGraphics::Texture*) { EXPECT_EQ(m.getAlbedoTextureChannels(), 14u); }},
            {"2 the same channels", nothing, channels(2, 0), false, false,
             [](const PbsMaterial& m, const MaterialUiData&, qvGraphics::Texture*) { EXPECT_EQ(m.getAlbedoTextureChannels(), 0u); }},
            {"3 without texture", nothing, color(3), false, true,
             [](const PbsMaterial& m, const MaterialUiData& d, qvGraphics::Texture*) {
                 expectVector(m.getSpecularColor(), 0.1f, 0.2f, 0.3f, 0.f, "specular");
                 expectVector(d.pbs.specularColor, 0.1f, 0.2f, 0.3f, 0.f, "shown specular");
             }},
            {"4 a name no texture holds", nothing, named(4, "nothing"), true, true,
             [](const PbsMaterial& m, const MaterialUiData& d, qvGraphics::Texture*) {
                 // An unknown name leaves the slot empty, but the material is still reloaded and
                 // the record shows the name that was asked for. Record and engine differ here.
                 EXPECT_EQ(m.getSpecularTexture(), nullptr);
                 EXPECT_EQ(text(d.pbs.specularTextureName), "nothing");
             }},
            {"5", nothing, channels(5, 13), true, false,
             [](const PbsMaterial& m, const MaterialUiData&, qvGraphics::Texture*) { EXPECT_EQ(m.getSpecularTextureChannels(), 13u); }},
            {"6 on a textured emissive", [](PbsMaterial& m, qvGraphics::Texture* t) { m.setEmissiveTexture(t, THREE_CHANNEL_PACK_RGB); },
             color(6), true, true,
             [](const PbsMaterial& m, const MaterialUiData& d, qvGraphics::Texture*) {
                 expectVector(m.getEmissiveColor(), 0.1f, 0.2f, 0.3f, 0.f, "emissive");
                 EXPECT_EQ(m.getEmissiveTexture(), nullptr);
                 expectVector(d.pbs.emissiveColor, 0.1f, 0.2f, 0.3f, 0.f, "shown emissive");
             }},
            {"7", nothing, named(7, "tex"), true, true,
             [](const PbsMaterial& m, const MaterialUiData& d, qvGraphics::Texture* t) {
                 EXPECT_EQ(m.getEmissiveTexture(), t);
                 EXPECT_EQ(text(d.pbs.emissiveTextureName), "tex");
             }},
            {"8", nothing, channels(8, 4), true, false,
             [](const PbsMaterial& m, const MaterialUiData&, qvGraphics::Texture*) { EXPECT_EQ(m.getEmissiveTextureChannels(), 4u); }},
            {"9 on a textured metalness", [](PbsMaterial& m, qvGraphics::Texture* t) { m.setMetalnessTexture(t, ONE_CHANNEL_PACK_G); },
             value(9, 0.7f), true, true,
             [](const PbsMaterial& m, const MaterialUiData& d, qvGraphics::Texture*) {
                 EXPECT_FLOAT_EQ(m.getMetalness(), 0.7f);
                 EXPECT_EQ(m.getMetalnessTexture(), nullptr);
                 // Removing the texture leaves its channel alone: it stays at G, as set before the
                 // request, and does not fall back to the default.
                 EXPECT_EQ(m.getMetalnessTextureChannels(), ONE_CHANNEL_PACK_G);
                 EXPECT_FLOAT_EQ(d.pbs.metalness, 0.7f);
                 EXPECT_TRUE(d.pbs.metalnessTextureName.empty());
             }},
            {"10", nothing, named(10, "tex"), true, true,
             [](const PbsMaterial& m, const MaterialUiData& d, qvGraphics::Texture* t) {
                 EXPECT_EQ(m.getMetalnessTexture(), t);
                 EXPECT_EQ(text(d.pbs.metalnessTextureName), "tex");
             }},
            {"11", nothing, channels(11, 1), true, false,
             [](const PbsMaterial& m, const MaterialUiData&, qvGraphics::Texture*) { EXPECT_EQ(m.getMetalnessTextureChannels(), 1u); }},
            {"12 without texture", nothing, value(12, 0.2f), false, true,
             [](const PbsMaterial& m, const MaterialUiData& d, qvGraphics::Texture*) {
                 EXPECT_FLOAT_EQ(m.getRoughnessGlossiness(), 0.2f);
                 EXPECT_FLOAT_EQ(d.pbs.roughnessGlossiness, 0.2f);
             }},
            {"13 keeps its own channel", [](PbsMaterial& m, qvGraphics::Texture* t) { m.setMetalnessTexture(t, ONE_CHANNEL_PACK_G); },
             named(13, "tex"), true, true,
             [](const PbsMaterial& m, const MaterialUiData& d, qvGraphics::Texture* t) {
                 EXPECT_EQ(m.getRoughnessGlossinessTexture(), t);
                 // The metalness map was set to read G from the same texture. The roughness must
                 // keep its default A, so that one texture can serve both with a channel each.
                 EXPECT_EQ(m.getRoughnessGlossinessTextureChannels(), qvCalverin::ONE_CHANNEL_PACK_A);
                 EXPECT_EQ(text(d.pbs.roughnessGlossinessTextureName), "tex");
             }},
            {"14 the same channel", nothing, channels(14, 3), false, false,
             [](const PbsMaterial& m, const MaterialUiData&, qvGraphics::Texture*) {
                 // 3 is the channel the material starts with, so there is nothing to reload.
                 EXPECT_EQ(m.getRoughnessGlossinessTextureChannels(), qvCalverin::ONE_CHANNEL_PACK_A);
             }},
            {"15 removes both maps",
             [](PbsMaterial& m, qvGraphics::Texture* t) {
                 // Both maps are set because the environment colour has to clear both. With the
                 // first alone, a leftover irradiance map would go unnoticed.
                 m.setEnvironmentTexture(t, THREE_CHANNEL_PACK_RGB, true);
                 m.setIrradianceTexture(t, THREE_CHANNEL_PACK_RGB);
             },
             color(15), true, true,
             [](const PbsMaterial& m, const MaterialUiData& d, qvGraphics::Texture*) {
                 expectVector(m.getEnvironmentColor(), 0.1f, 0.2f, 0.3f, 0.f, "environment");
                 EXPECT_EQ(m.getEnvironmentTexture(), nullptr);
                 EXPECT_EQ(m.getIrradianceTexture(), nullptr);
                 expectVector(d.pbs.environmentColor, 0.1f, 0.2f, 0.3f, 0.f, "shown environment");
                 EXPECT_TRUE(d.pbs.environmentTextureName.empty());
             }},
            {"17 moves the irradiance's channels too",
             [](PbsMaterial& m, qvGraphics::Texture* t) {
                 m.setEnvironmentTexture(t, THREE_CHANNEL_PACK_RGB, true);
                 m.setIrradianceTexture(t, THREE_CHANNEL_PACK_RGB);
             },
             channels(17, 4), true, false,
             [](const PbsMaterial& m, const MaterialUiData&, qvGraphics::Texture* t) {
                 EXPECT_EQ(m.getEnvironmentTextureChannels(), 4u);
                 // One request moves the channels of both maps. The textures themselves must stay
                 // in place, as the next two checks confirm.
                 EXPECT_EQ(m.getIrradianceTextureChannels(), 4u);
                 EXPECT_EQ(m.getEnvironmentTexture(), t);
                 EXPECT_EQ(m.getIrradianceTexture(), t);
             }},
            {"18 beside an emissive texture", [](PbsMaterial& m, qvGraphics::Texture* t) { m.setEmissiveTexture(t, THREE_CHANNEL_PACK_RGB); },
             named(18, "tex"), true, true,
             [](const PbsMaterial& m, const MaterialUiData& d, qvGraphics::Texture* t) {
                 // The emissive slot is already taken by the same texture; the normal map must
                 // still reach its own slot and reload.
                 EXPECT_EQ(m.getNormalMapTexture(), t);
                 EXPECT_EQ(text(d.pbs.normalMapTextureName), "tex");
             }},
            {"19", nothing, channels(19, 10), true, false,
             [](const PbsMaterial& m, const MaterialUiData&, qvGraphics::Texture*) { EXPECT_EQ(m.getNormalMapTextureChannels(), 10u); }},
        };
        MaterialNoticeCounter notices;
        // The tracker is a singleton that outlives this test while the counter is a local, so it
        // has to be taken off again at the end.
        qvEditor::MaterialUiDataTracker::getInstance()->addListener(&notices);
        // Loaded once and shared by the rows; erasing a row's material must leave it usable for
        // the next.
        qvGraphics::Texture* tex = loadedTexture("tex");
        for (const ParameterCase& test : cases)
        {
            SCOPED_TRACE(test.what);
            createMaterial("mat");
            PbsMaterial* material = pbs("mat");
            ASSERT_NE(material, nullptr);
            // The order matters from here to the request: first the starting state, set directly
            // on the material, then the sentinel, then the counter. A sentinel set earlier could
            // be carried into the loaded settings by a load that belongs to the preparation.
            test.before(*material, tex);
            material->setAlpha(RELOAD_SENTINEL);
            // Drops what creation and earlier rows have counted, so that the number below belongs
            // to this request.
            notices.updated = 0;
            postMaterialRequest(test.request());
            EXPECT_EQ(reloadedSinceSentinel(*material), test.reloads);
            // Exactly one notice per reply: a doubled update fails just as a missing one does.
            EXPECT_EQ(notices.updated, test.replies ? 1 : 0);
            test.check(*material, *materialRecord("mat"), tex);
            // Creating a name that is already held does not reset the material, so without this
            // the next row would start with the leftovers of this one.
            postMaterialRequest(new qvEditor::EraseMaterialMessage("mat"));
        }
        qvEditor::MaterialUiDataTracker::getInstance()->removeListener(&notices);
    }

    TEST_F(MaterialMessages, AnEnvironmentTextureGivesHiddenPrefilteredAndIrradianceMaps)
    {
        createMaterial("mat");
        // The source has to be loaded, since the two maps are made from it; the refusal test
        // covers a source that is not.
        qvGraphics::Texture* env = loadedTexture("env");
        postMaterialRequest(new ChangePbsMaterialParameterMessage("mat", qvEditor::ENVIRONMENT_TEXTURE, qvMemory::StringView("env")));
        qvGraphics::TextureManager* textures = qvGraphics::TextureManager::getInstance();
        // The maps are found by the source's name plus a suffix: "env" gives "env_PREFILTERED" and
        // "env_IRRADIANCE".
        qvGraphics::Texture* prefiltered = textures->get("env_PREFILTERED");
        qvGraphics::Texture* irradiance = textures->get("env_IRRADIANCE");
        ASSERT_NE(prefiltered, nullptr);
        ASSERT_NE(irradiance, nullptr);
        EXPECT_TRUE(prefiltered->getHidden());
        EXPECT_TRUE(irradiance->getHidden());
        EXPECT_EQ(prefiltered->getTexType(), qvGraphics::TEX_CUBEMAP);
        EXPECT_EQ(prefiltered->getWidth(), 256u);
        EXPECT_FALSE(irradiance->isUnloaded());
        // The material reads the derived maps and not "env" itself, whereas the record keeps the
        // name that was chosen.
        EXPECT_EQ(pbs("mat")->getEnvironmentTexture(), prefiltered);
        EXPECT_EQ(pbs("mat")->getIrradianceTexture(), irradiance);
        EXPECT_EQ(text(materialRecord("mat")->pbs.environmentTextureName), "env");
        // The engine's own description names the maps the material reads.
        MaterialUiData fresh;
        // Fills a separate record from the material's own textures. It gets the derived names, so
        // refilling the tracker's record this way would replace "env" with "env_PREFILTERED" in
        // what is shown.
        fresh.fillFromEngine(pbs("mat"));
        EXPECT_EQ(text(fresh.pbs.environmentTextureName), "env_PREFILTERED");
        EXPECT_EQ(text(fresh.pbs.irradianceTextureName), "env_IRRADIANCE");
        EXPECT_NE(env, nullptr);
    }

    TEST_F(MaterialMessages, RefusedRequestsLogAndChangeNothing)
    {
        createMaterial("mat");
        MaterialNoticeCounter notices;
        // Added after the creation, so that its notices are not counted. The count is not reset in
        // this test and has to be 0 at the end.
        qvEditor::MaterialUiDataTracker::getInstance()->addListener(&notices);

        // 20 is no known parameter id, so the request is logged and dropped without a reply.
        postMaterialRequest(new ChangePbsMaterialParameterMessage("mat", 20, qvMaths::Vector(1.f, 1.f, 1.f, 1.f)));
        EXPECT_EQ(history().back(),
                  "[ChangePbsMaterialParameterMessage] Requesting an update of an unknown PBS parameter. Aborting.");

        // The environment maps need a loaded source: none is made, the material keeps its maps.
        qvGraphics::TextureManager::getInstance()->createOrRetrieve("unloaded");
        for (const char* source : {"nosuch", "unloaded"})
        {
            SCOPED_TRACE(source);
            postMaterialRequest(new ChangePbsMaterialParameterMessage("mat", qvEditor::ENVIRONMENT_TEXTURE, qvMemory::StringView(source)));
            // Looks just for the quoted source name, for example 'unloaded', and prints the whole
            // line on failure, so the rest of the wording may change.
            EXPECT_NE(history().back().find(std::string("'") + source + "'"), std::string::npos) << history().back();
            EXPECT_EQ(qvGraphics::TextureManager::getInstance()->get(qvMemory::String(source) + "_PREFILTERED"), nullptr);
            EXPECT_EQ(qvGraphics::TextureManager::getInstance()->get(qvMemory::String(source) + "_IRRADIANCE"), nullptr);
            EXPECT_EQ(pbs("mat")->getEnvironmentTexture(), nullptr);
            // The record stays empty too. This differs from a plain texture slot, where an unknown
            // name is still shown.
            EXPECT_TRUE(materialRecord("mat")->pbs.environmentTextureName.empty());
        }
        // A material that is gone: nothing.
        postMaterialRequest(new ChangePbsMaterialParameterMessage("gone", qvEditor::ALBEDO_COLOR, qvMaths::Vector(1.f, 1.f, 1.f, 0.f)));
        // Covers the requests above together: the unknown id, the two bad sources and the material
        // that is gone.
        EXPECT_EQ(notices.updated, 0);

        UnknownKindMaterial odd("odd");
        MaterialUiData description;
        // Called directly, without a request, on a material that no manager knows. The run of both
        // sides that follows brings the log line into the history.
        description.fillFromEngine(&odd);
        runBothSides();
        EXPECT_EQ(history().back(), "[MaterialUiData] Filling material describer from unknown material type, aborting. [odd]");
        // Type and name are still untouched: the describer gives up before it writes either of
        // them.
        EXPECT_EQ(description.type, 0);
        EXPECT_TRUE(description.name.empty());
        qvEditor::MaterialUiDataTracker::getInstance()->removeListener(&notices);
    }
}
