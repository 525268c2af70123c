/*
 * Checks that a project is saved and loaded as a group of files sharing one base name: the
 * resource set, the materials and the scripts. Tests write files by hand or save live objects,
 * then load them and compare the results, often as JSON exports. Between a save and a load,
 * restart replaces the global managers, so what is found afterwards must have come from disk. A
 * recording hook notes the state of each material when it is called, which fixes the order of the
 * loading steps: materials are declared first, their textures and shaders are loaded later.
 */
#include "CalverinTestSupport.h"

#include <QuenvarCalverin/ProjectFiles.h>
#include <QuenvarCalverin/ProjectLoader.h>
#include <QuenvarExport/JsonExporter.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarScripts/ScriptManager.h>

#include <testSupport/TemporaryWorkingFolder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qvCalverinTests
{
    namespace
    {
        using qvCalverin::Material;
        using qvCalverin::MaterialManager;
        using qvCalverin::ProjectLoader;

        std::string exportOf(qvExport::Exportable* object)
        {
            return qvTestSupport::textOf(qvExport::JsonExporter::exportObjectIntoString(object));
        }

        // The entry of another type stands between two PBS ones, so a loader that skips it must
        // still go on: the result holds first at index 0 and third at index 1.
        const char* const THREE_MATERIALS = R"({"materials": [
            {"name": "first", "type": "PBS", "metalnessValue": 0.25},
            {"name": "second", "type": "Other"},
            {"name": "third", "type": "PBS", "albedoTexture": {"name": "albedoMap", "packing": "rgb"}}]})";

        // Records what each call saw: the material's name, whether it was loaded, and the entry's members.
        class RecordingHook : public qvCalverin::ResourceDeclAugmentCallback
        {
        public:
            // Builds one line per call from what is true at that moment, for example "textured
            // unloaded textureUnloaded named kept". The tests compare these lines, so the order
            // and spelling of the parts matter.
            void onMaterial(Material* material, qvExport::Node* entry) override
            {
                std::string line = qvTestSupport::textOf(material->getName());
                line += material->getShader() != nullptr ? " loaded" : " unloaded";
                // The cast is unchecked and relies on the materials of these tests being
                // PbsMaterial objects. A material without an albedo texture adds nothing to the
                // line.
                if (qvGraphics::Texture* texture = static_cast<qvCalverin::PbsMaterial*>(material)->getAlbedoTexture())
                    line += texture->getLoadState() == qvGraphics::LOADED ? " textureLoaded" : " textureUnloaded";
                line += entry->getMemberValue(qvMemory::StringView("name")) != nullptr ? " named" : " unnamed";
                // The member is looked up before it is added, so a saving hook does not report its
                // own data; "kept" shows up only when the saved file is loaded again.
                if (qvExport::Node* own = entry->getMemberValue(qvMemory::StringView("hostData")))
                    line += " " + qvTestSupport::textOf(own->getValueAsString());
                else if (addsData)
                    entry->addMember("hostData")->setAsString("kept");
                calls.push_back(line);
            }

            // Off by default, so a hook used for loading reports what the file holds and leaves
            // the entry as it is.
            bool addsData = false;
            std::vector<std::string> calls;
        };

        class ProjectLoaderTest : public CalverinTest
        {
        protected:
            // Scripts are dropped before the base teardown, the same order that restart uses.
            void TearDown() override
            {
                qvScripts::ScriptManager::kill();
                CalverinTest::TearDown();
            }

            qvCalverin::ProjectLoadResult load(const char* path, qvCalverin::ResourceDeclAugmentCallback* hook = nullptr)
            {
                qvCalverin::ProjectLoadQuery query;
                query._filePath = path;
                query._augmentCallback = hook;
                return ProjectLoader::load(query);
            }

            void save(const char* path, qvCalverin::ResourceDeclAugmentCallback* hook = nullptr)
            {
                qvCalverin::ProjectSaveQuery query;
                query._filePath = path;
                query._augmentCallback = hook;
                ProjectLoader::save(query);
            }

            // A fresh engine over the same folder: nothing of the saved project is left in memory.
            void restart()
            {
                // Materials and their programs go before the graphics system, because they refer
                // to textures and shaders that it owns.
                MaterialManager::kill();
                qvCalverin::PbsProgramTracker::kill();
                qvScripts::ScriptManager::kill();
                qvGraphics::MainSystem::kill();
                // The qualified name calls exactly this SetUp and bypasses any override, so the
                // graphics part is set up again without running the whole fixture setup a second
                // time.
                qvTestSupport::NullGraphicsFixture::SetUp();
                // An ASSERT returns from the function it stands in, which is why restart has to
                // return void.
                ASSERT_TRUE(start());
            }

            // Reads the file below the current working folder in binary mode, so line ends stay as
            // written. A file that cannot be opened gives an empty string, not an error.
            std::string fileText(const std::string& name) const
            {
                const qvMemory::String path = qvResources::ResourceManager::getInstanceRef().getAbsoluteFromWorkingDir(name.c_str());
                std::ifstream file(path.getData(), std::ios::binary);
                std::stringstream text;
                text << file.rdbuf();
                return text.str();
            }

            // Follows from fileText: an empty file counts as absent here.
            bool exists(const std::string& name) const { return !fileText(name).empty(); }

            // A member is built before SetUp and destroyed after TearDown, so the folder is there
            // for the whole test.
            qvTestSupport::TemporaryWorkingFolder folder{"qv-calverin-project"};
        };

        TEST_F(ProjectLoaderTest, ProjectFilesShareTheBaseOfTheLastComponent)
        {
            // Only the last extension of the last component is dropped: "a.b/scene.v2.qvs" keeps
            // ".v2", and the dot in "my.folder/scene" belongs to a folder, so nothing is cut. A
            // backslash separates components as well.
            const struct
            {
                const char* path;
                const char* base;
            } cases[] = {
                {"scene.qvs", "scene"},
                {"scene.json", "scene"},
                {"scene", "scene"},
                {"my.folder/scene", "my.folder/scene"},
                {"my.folder\\scene.qvs", "my.folder\\scene"},
                {"a.b/scene.v2.qvs", "a.b/scene.v2"},
            };
            for (const auto& entry : cases)
            {
                SCOPED_TRACE(entry.path);
                const qvCalverin::ProjectFiles files = qvCalverin::ProjectFiles::of(entry.path);
                EXPECT_EQ(qvTestSupport::textOf(files.resourceSet), std::string(entry.base) + ".qvs");
                EXPECT_EQ(qvTestSupport::textOf(files.materials), std::string(entry.base) + "_materials.qvm");
                EXPECT_EQ(qvTestSupport::textOf(files.scripts), std::string(entry.base) + "_scripts.qvscripts");
            }
        }

        TEST_F(ProjectLoaderTest, AProjectOfOnlyMaterialsLoadsThemAndSkipsOtherTypesSilently)
        {
            // The name is the base "only" plus the materials suffix. No resource set or scripts
            // file is written, and the load must do without them.
            folder.write("only_materials.qvm", THREE_MATERIALS);
            const qvCalverin::ProjectLoadResult result = load("only.qvs");
            ASSERT_EQ(result._materials.getSize(), 2u);
            EXPECT_EQ(qvTestSupport::textOf(result._materials[0]->getName()), "first");
            EXPECT_EQ(qvTestSupport::textOf(result._materials[1]->getName()), "third");
            EXPECT_FLOAT_EQ(static_cast<qvCalverin::PbsMaterial*>(result._materials[0])->getMetalness(), 0.25f);
            EXPECT_NE(result._materials[0]->getShader(), nullptr);
            // Counted rather than just found, since loading the material twice would leave a
            // second entry in the journal.
            EXPECT_EQ(journalCount("load SHADER QUENVAR_MATERIAL_third"), 1u);
            // The entry of the other type is not merely missing from the result; no material of
            // that name was created either.
            EXPECT_EQ(MaterialManager::getInstanceRef().get("second"), nullptr);
            EXPECT_TRUE(calverinLog.entries.empty());

            qvCalverin::ProjectLoadResult& mutableResult = const_cast<qvCalverin::ProjectLoadResult&>(result);
            EXPECT_TRUE(mutableResult._resourceSetResult.getTextures().empty());
            EXPECT_EQ(mutableResult._resourceSetResult.getDefaultCompositor(), nullptr);
            EXPECT_EQ(result._scriptsResult._scripts.getSize(), 0u);
        }

        // The scene the render command draws: its material names the texture the set then loads, and the set
        // gives the compositor to draw.
        TEST_F(ProjectLoaderTest, TheSceneFixtureLoadsAsAProject)
        {
            qvResources::ResourceManager::getInstanceRef().setWorkingPathAbsolute(QV_TEST_SOURCE_DIR "/fixtures/pbsScene/");
            RecordingHook hook;
            qvCalverin::ProjectLoadResult result = load("pbsScene.qvs", &hook);
            ASSERT_EQ(result._materials.getSize(), 1u);
            // At the time of the call the material has no shader, and its texture exists but is
            // not loaded. The checks below find both ready once load has returned.
            EXPECT_EQ(hook.calls, std::vector<std::string>{"pbsSphere unloaded textureUnloaded named"});
            EXPECT_NE(result._materials[0]->getShader(), nullptr);
            ASSERT_NE(result._resourceSetResult.getDefaultCompositor(), nullptr);
            qvGraphics::Texture* checker = qvGraphics::TextureManager::getInstanceRef().get("pbsChecker");
            ASSERT_NE(checker, nullptr);
            // Compares pointers: the resource set must load the texture object the material
            // already refers to, not make a second one of the same name.
            EXPECT_EQ(static_cast<qvCalverin::PbsMaterial*>(result._materials[0])->getAlbedoTexture(), checker);
            EXPECT_EQ(checker->getLoadState(), qvGraphics::LOADED);
            EXPECT_EQ(result._scriptsResult._scripts.getSize(), 0u);
        }

        TEST_F(ProjectLoaderTest, MalformedMaterialsFilesGiveAnEmptyList)
        {
            // In turn: an empty file, a root that is an array, materials as an object, materials
            // as a number, and text that breaks off inside the array.
            const char* files[] = {"", "[1, 2]", R"({"materials": {"name": "x"}})", R"({"materials": 4})", "{\"materials\": ["};
            for (const char* text : files)
            {
                SCOPED_TRACE(text);
                folder.write("bad_materials.qvm", text);
                EXPECT_EQ(load("bad.qvs")._materials.getSize(), 0u);
                // Checked beside the empty result, so that a material created before the parsing
                // failed would be noticed.
                EXPECT_EQ(MaterialManager::getInstanceRef().getCount(), 0u);
            }
            // A file that does not exist ends like a malformed one, with an empty list.
            EXPECT_EQ(load("absent.qvs")._materials.getSize(), 0u);
        }

        TEST_F(ProjectLoaderTest, SavingWithoutMaterialsWritesNoMaterialsMember)
        {
            save("empty.qvs");
            const std::string written = fileText("empty_materials.qvm");
            ASSERT_FALSE(written.empty());
            // The file is written even so, but the member is left out rather than written as an
            // empty array.
            EXPECT_EQ(written.find("materials"), std::string::npos) << written;
            EXPECT_EQ(load("empty.qvs")._materials.getSize(), 0u);
        }

        TEST_F(ProjectLoaderTest, ASavedProjectLoadsBackEqualExports)
        {
            qvCalverin::PbsMaterial* plain = createPbs("plain");
            // 0.125 and the whole numbers of the light color are exact as floats, so rounding in
            // the text cannot explain a difference between the exports.
            plain->setMetalness(0.125f);
            qvCalverin::PbsMaterial* textured = createPbs("textured");
            qvGraphics::Texture* albedo = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve("albedoMap");
            textured->setAlbedoTexture(albedo, qvCalverin::THREE_CHANNEL_PACK_GBR);
            textured->setLightColor(qvMaths::Vector(3.0f, 2.0f, 1.0f, 1.0f));
            qvScripts::Script* script = qvScripts::ScriptManager::getInstanceRef().createOrRetrieve("startScript");
            script->setTargetInterpreter(qvScripts::INTERPRETER::LUA);
            script->setSources("value = 1 + 2");
            // The exports are taken as text before restart, because the objects behind these
            // pointers do not outlive it.
            const std::vector<std::string> materials = {exportOf(plain), exportOf(textured)};
            const std::string scriptExport = exportOf(script);

            // Puts a file into "saved", so the project is saved into a folder that already exists.
            folder.write("saved/readme.txt", "a project folder");
            save("saved/project.qvs");
            restart();
            qvCalverin::ProjectLoadResult result = load("saved/project.qvs");

            std::vector<std::string> loaded;
            for (unsigned int i = 0; i < result._materials.getSize(); ++i)
                loaded.push_back(exportOf(result._materials[i]));
            // Both lists are sorted because the test makes no demand on the order in which
            // materials come back.
            std::sort(loaded.begin(), loaded.end());
            std::vector<std::string> expected = materials;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(loaded, expected);
            ASSERT_EQ(result._scriptsResult._scripts.getSize(), 1u);
            EXPECT_EQ(exportOf(result._scriptsResult._scripts[0]), scriptExport);
            // The texture was never saved by itself; it has to reach the resource set and be
            // listed among the textures loaded from it.
            const std::vector<qvGraphics::Texture*>& textures = result._resourceSetResult.getTextures();
            EXPECT_NE(std::find(textures.begin(), textures.end(),
                                qvGraphics::TextureManager::getInstanceRef().get("albedoMap")),
                      textures.end());
        }

        TEST_F(ProjectLoaderTest, AProjectSavedUnderAnotherExtensionLoadsBackWhole)
        {
            createPbs("other")->setAlpha(0.5f);
            // No material uses this texture, so it can come back only through the resource set
            // file.
            qvGraphics::TextureManager::getInstanceRef().createOrRetrieve("setTexture");
            qvScripts::ScriptManager::getInstanceRef().createOrRetrieve("otherScript");
            save("project.json");
            // The given extension is replaced, not kept: "project.json" has the base "project", so
            // the set goes to "project.qvs". Loading with the same name resolves to the same
            // files.
            EXPECT_TRUE(exists("project.qvs"));
            EXPECT_FALSE(exists("project.json"));

            restart();
            qvCalverin::ProjectLoadResult result = load("project.json");
            EXPECT_EQ(result._materials.getSize(), 1u);
            EXPECT_EQ(result._scriptsResult._scripts.getSize(), 1u);
            EXPECT_NE(qvGraphics::TextureManager::getInstanceRef().get("setTexture"), nullptr);
            EXPECT_FALSE(result._resourceSetResult.getTextures().empty());
        }

        TEST_F(ProjectLoaderTest, HooksSeeMaterialsBeforeTheirLoadAndEntriesAfterTheExport)
        {
            createPbs("hooked");
            createPbs("textured")->setAlbedoTexture(qvGraphics::TextureManager::getInstanceRef().createOrRetrieve("albedoMap"),
                                                   qvCalverin::THREE_CHANNEL_PACK_RGB);
            RecordingHook saving;
            saving.addsData = true;
            save("hooks.qvs", &saving);
            // One call per material. Finding the name in each entry shows that the export had
            // filled it before the hook ran.
            EXPECT_EQ(saving.calls.size(), 2u);
            for (const std::string& call : saving.calls)
                EXPECT_NE(call.find(" named"), std::string::npos) << call;

            restart();
            RecordingHook loading;
            load("hooks.qvs", &loading);
            // The texture exists, unloaded, while the materials load; the resource set loads it afterwards.
            std::sort(loading.calls.begin(), loading.calls.end());
            // "kept" proves that the member added while saving was written to the file and handed
            // to the loading hook.
            EXPECT_EQ(loading.calls, (std::vector<std::string>{"hooked unloaded named kept",
                                                               "textured unloaded textureUnloaded named kept"}));
            EXPECT_EQ(qvGraphics::TextureManager::getInstanceRef().get("albedoMap")->getLoadState(), qvGraphics::LOADED);
        }
    }
}
