/*
 * Checks how JSON declarations become materials and how materials are written back. Text or a file
 * is parsed, each entry creates or updates a material in the manager, and the result carries the
 * objects, the error texts and a status: 0 when all went well, 1 when some entries failed, 2 when
 * nothing could be made. Errors about entries are returned in the result, while parse and file
 * problems also reach the log. The flag passed with a declaration decides whether its materials
 * are loaded as well.
 */
#include "CalverinTestSupport.h"

#include <QuenvarCalverin/ContentLoader.h>
#include <QuenvarExport/JsonExporter.h>
#include <QuenvarGraphics/resources/TextureManager.h>

#include <testSupport/TemporaryWorkingFolder.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qvCalverinTests
{
    namespace
    {
        using qvCalverin::ContentLoader;
        using qvCalverin::Material;
        using qvCalverin::MaterialManager;

        // Copies the errors out in order, so that one comparison covers their number, order and
        // wording.
        std::vector<std::string> errorsOf(const qvCalverin::ContentLoadResult<Material>& result)
        {
            std::vector<std::string> texts;
            for (unsigned int i = 0; i < result._errors.getSize(); ++i)
                texts.push_back(qvTestSupport::textOf(result._errors[i]));
            return texts;
        }

        // The exported JSON serves as a fingerprint: two materials with equal text agree in every
        // exported member.
        std::string exportOf(Material* material)
        {
            return qvTestSupport::textOf(qvExport::JsonExporter::exportObjectIntoString(material));
        }

        class ContentLoaderTest : public CalverinTest
        {
        protected:
            // Relative names such as "saved.json" resolve against this folder. gtest builds a new
            // fixture for each test, so each has a folder object of its own.
            qvTestSupport::TemporaryWorkingFolder folder{"qv-calverin-content"};
        };

        TEST_F(ContentLoaderTest, AnArrayEntryWithoutTypeFailsAloneAndTheOthersLoad)
        {
            const auto result = ContentLoader::processMaterialSources(
                R"([{"name": "first", "type": "PBS"}, {"name": "second"}, {"name": "third", "type": "PBS"}])", false);
            // Status 1 marks a partial success: two of the three entries became materials.
            EXPECT_EQ(result._status, 1);
            ASSERT_EQ(result._objects.getSize(), 2u);
            EXPECT_EQ(result._objects[0], MaterialManager::getInstanceRef().get("first"));
            // Failed entries leave no gap: "third" is at index 1, though it was entry 2 of the
            // array. Callers cannot match objects to entries by index.
            EXPECT_EQ(result._objects[1], MaterialManager::getInstanceRef().get("third"));
            EXPECT_EQ(errorsOf(result),
                      std::vector<std::string>{"Material Declaration entry incomplete. There is no type field."});
            EXPECT_EQ(MaterialManager::getInstanceRef().get("second"), nullptr);
        }

        // Each single entry that cannot become a material: status 2, exactly its one text, nothing created.
        TEST_F(ContentLoaderTest, EachFailingSingleEntryGivesItsOneTextAndCreatesNothing)
        {
            // Type names are case-sensitive, so "pbs" is unknown, and a name or type that is not a
            // string counts as missing. A bare number or string is valid JSON but no declaration.
            const struct
            {
                const char* text;
                const char* error;
            } cases[] = {
                {R"({"name": "lower", "type": "pbs"})",
                 "Material Declaration entry incomplete. Type field does not map to a known type."},
                {R"({"type": "PBS"})", "Material Declaration entry incomplete. There is no name field."},
                {R"({"name": 4, "type": "PBS"})", "Material Declaration entry incomplete. There is no name field."},
                {R"({"name": "typed", "type": 1})", "Material Declaration entry incomplete. There is no type field."},
                {"5", "Material Declaration import error. This is not an object nor an array."},
                {R"("text")", "Material Declaration import error. This is not an object nor an array."},
            };
            for (const auto& entry : cases)
            {
                // Adds the entry's text to a failure message, which would otherwise not tell which
                // case of the loop failed.
                SCOPED_TRACE(entry.text);
                const auto result = ContentLoader::processMaterialSources(entry.text, true);
                EXPECT_EQ(result._status, 2);
                EXPECT_EQ(errorsOf(result), std::vector<std::string>{entry.error});
                EXPECT_EQ(result._objects.getSize(), 0u);
                // The cases share one manager, so a material left behind by an earlier case would
                // show here too.
                EXPECT_EQ(MaterialManager::getInstanceRef().getCount(), 0u);
            }
            // The same kind of value inside an array is an entry error, unlike the bare 5 above,
            // which fails as a whole document.
            EXPECT_EQ(errorsOf(ContentLoader::processMaterialSources("[4]", false)),
                      std::vector<std::string>{"Material Declaration entry not an object."});
        }

        TEST_F(ContentLoaderTest, AnExistingMaterialIsUpdatedInPlaceAndReloadedWhenAsked)
        {
            qvCalverin::PbsMaterial* material = createPbs("kept");
            // No declaration below mentions this value, so finding 0.25 again shows that an update
            // changes just the members it names.
            material->setRoughnessGlossiness(0.25f);
            // Loaded up front, so that the journal starts at 1 and any further load is a reload.
            ASSERT_TRUE(material->load());
            const std::string shaderLoad = "load SHADER QUENVAR_MATERIAL_kept";
            ASSERT_EQ(journalCount(shaderLoad), 1u);

            // With the flag false the value changes but the shader is not loaded again: the count
            // stays at 1.
            auto result = ContentLoader::processMaterialSources(R"({"name": "kept", "type": "PBS", "metalnessValue": 0.75})", false);
            ASSERT_EQ(result._objects.getSize(), 1u);
            EXPECT_EQ(result._objects[0], material);
            EXPECT_FLOAT_EQ(material->getMetalness(), 0.75f);
            EXPECT_FLOAT_EQ(material->getRoughnessGlossiness(), 0.25f);
            EXPECT_EQ(journalCount(shaderLoad), 1u);

            // With the flag true the same material is loaded once more, taking the count to 2, and
            // no second material appears under the name.
            result = ContentLoader::processMaterialSources(R"({"name": "kept", "type": "PBS", "metalnessValue": 0.5})", true);
            EXPECT_EQ(result._status, 0);
            EXPECT_EQ(MaterialManager::getInstanceRef().getCount(), 1u);
            EXPECT_FLOAT_EQ(material->getMetalness(), 0.5f);
            EXPECT_EQ(journalCount(shaderLoad), 2u);
        }

        TEST_F(ContentLoaderTest, AnEmptyTextLogsTheSixParseLinesAndFails)
        {
            const auto result = ContentLoader::processMaterialSources("", true);
            EXPECT_EQ(result._status, 2);
            EXPECT_EQ(errorsOf(result), std::vector<std::string>{"Material Declaration import error. Parsing error."});
            // Fatal on purpose: the lines below index the entries up to 5.
            ASSERT_EQ(calverinLog.entries.size(), 6u);
            const char* source = "ContentLoader::inputDataSources";
            // Separators are empty messages from "-". Entry 4's text is taken from the log itself,
            // so its comparison checks the source alone and the test does not depend on that
            // wording.
            const std::vector<std::pair<std::string, std::string>> expected = {
                {"", "-"}, {"Object Declaration parse error :", source}, {"Empty tree sources", source},
                {"", "-"}, {calverinLog.entries[4].message, source}, {"", "-"}};
            for (size_t i = 0; i < expected.size(); ++i)
            {
                EXPECT_EQ(calverinLog.entries[i].message, expected[i].first) << i;
                EXPECT_EQ(calverinLog.entries[i].source, expected[i].second) << i;
            }
        }

        TEST_F(ContentLoaderTest, AMissingDeclarationFileIsLoggedAndFailsToParse)
        {
            const auto result = ContentLoader::loadMaterialDeclaration("absent.json", true);
            EXPECT_EQ(result._status, 2);
            EXPECT_EQ(errorsOf(result), std::vector<std::string>{"Material Declaration import error. Parsing error."});
            // Three lines come from this source; the separators are logged under "-" and are not
            // counted here.
            EXPECT_EQ(calverinLog.messagesFrom("ContentLoader::inputDataSources").size(), 3u);
            // The file that gave no text is named.
            EXPECT_EQ(calverinLog.messagesFrom("ContentLoader::inputDataSources").front(), "Object Declaration parse error : absent.json");

            // A missing file gives a null root with failed still false, so a caller has to test
            // the root as well as the flag.
            const qvExport::ExporterLoadResult tree = ContentLoader::inputData("absent.json");
            EXPECT_EQ(tree.root.get(), nullptr);
            EXPECT_FALSE(tree.failed);
            // The log names the absolute path, which depends on the temporary folder and so has to
            // be computed here.
            const std::string absolute =
                qvTestSupport::textOf(qvResources::ResourceManager::getInstanceRef().getAbsoluteFromWorkingDir("absent.json"));
            EXPECT_EQ(calverinLog.messagesFrom("ContentLoader::inputData"),
                      std::vector<std::string>{"Can't find Object Declaration file " + absolute});
        }

        TEST_F(ContentLoaderTest, ASavedDeclarationLoadsBackEveryExportedMember)
        {
            qvCalverin::PbsMaterial* material = createPbs("saved");
            // One texture fills two slots with different channel packs, so each slot's channel
            // choice has to survive the round trip separately.
            qvGraphics::Texture* albedo = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve("albedoMap");
            material->setAlbedoTexture(albedo, qvCalverin::THREE_CHANNEL_PACK_BGR);
            material->setRoughnessGlossinessTexture(albedo, qvCalverin::ONE_CHANNEL_PACK_A);
            material->setLightDirection(qvMaths::Vector(0.0f, -1.0f, 0.5f, 0.0f));
            material->setLightColor(qvMaths::Vector(2.0f, 1.5f, 1.0f, 1.0f));
            material->setEmissiveColor(qvMaths::Vector(0.1f, 0.2f, 0.3f, 1.0f));
            material->setMetalness(0.625f);
            material->setAlpha(0.5f);
            material->setPbsModel(qvCalverin::SPECULAR_GLOSSINESS);
            // Taken before the erase below, after which the material pointer must no longer be
            // used.
            const std::string saved = exportOf(material);

            ASSERT_TRUE(ContentLoader::saveObjectDeclaration(material, "saved.json"));
            // Without this the load would update the existing material in place, and a member
            // missing from the file would keep its old value and go unnoticed.
            MaterialManager::getInstanceRef().erase("saved");
            const auto result = ContentLoader::loadMaterialDeclaration("saved.json", false);
            ASSERT_EQ(result._status, 0);
            ASSERT_EQ(result._objects.getSize(), 1u);
            // Checked on the object as well as in the text: the saved reference has to lead back
            // to a texture.
            EXPECT_NE(static_cast<qvCalverin::PbsMaterial*>(result._objects[0])->getAlbedoTexture(), nullptr);
            EXPECT_EQ(exportOf(result._objects[0]), saved);
        }

        TEST_F(ContentLoaderTest, TheDeclarationFixturesLoadTheirWellFormedEntries)
        {
            // Moves the working path from the temporary folder to the fixtures. QV_TEST_SOURCE_DIR
            // must be a string literal from the build, since it is joined to the next literal at
            // compile time.
            qvResources::ResourceManager::getInstanceRef().setWorkingPathAbsolute(QV_TEST_SOURCE_DIR "/fixtures/declarations/");
            const auto many = ContentLoader::loadMaterialDeclaration("threeMaterials.material.json", true);
            // Status 1 with two objects: at least one entry of the file is refused, and the others
            // still load.
            EXPECT_EQ(many._status, 1);
            ASSERT_EQ(many._objects.getSize(), 2u);
            EXPECT_EQ(qvTestSupport::textOf(many._objects[1]->getName()), "mapped");
            EXPECT_EQ(journalCount("load SHADER QUENVAR_MATERIAL_mapped"), 1u);
            const auto single = ContentLoader::loadMaterialDeclaration("single.material.json", false);
            EXPECT_EQ(single._status, 0);
            ASSERT_EQ(single._objects.getSize(), 1u);
            // The flag was false, so the material exists with its values but has no shader yet.
            EXPECT_EQ(single._objects[0]->getShader(), nullptr);
        }

        TEST_F(ContentLoaderTest, WritingIntoAMissingFolderIsLoggedAndFails)
        {
            // Missing parent folders are not created; the call fails and logs the path just as it
            // was given.
            EXPECT_FALSE(ContentLoader::outputData("{}", "missing/folder/out.json"));
            EXPECT_EQ(calverinLog.messagesFrom("ContentLoader"),
                      std::vector<std::string>{"Error when trying to open file saving : missing/folder/out.json"});
            // A null tree or object is refused with false rather than written as an empty file.
            EXPECT_FALSE(ContentLoader::saveTreeDeclaration(nullptr, "out.json"));
            EXPECT_FALSE(ContentLoader::saveObjectDeclaration(nullptr, "out.json"));
        }
    }
}
