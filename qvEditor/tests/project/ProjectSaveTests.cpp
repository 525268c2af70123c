// Saving a project on the null back-end: the stage-source export with its refusals, the save hook's edits of
// the declarations, the editor-specs file, and a save, "New" and load that give the same editor back.

#include "ProjectTestSupport.h"

#include <qvEditor/project/EditorSaveResourceDeclAugmentCallback.h>
#include <qvEditor/project/ProjectPaths.h>

#include <QuenvarCalverin/PbsMaterial.h>
#include <QuenvarExport/JsonExporter.h>
#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarScripts/ScriptManager.h>

using namespace qvEditorTests;

namespace
{
    // The text mixes a CRLF with a lone LF on purpose of comparison: readFile opens in binary
    // mode, so any newline translation during the export would make the written file differ from
    // this string.
    const std::string PIXEL_SOURCE = "float4 main() : SV_Target\r\n{ return 1; }\n";
    const std::string VERTEX_SOURCE = "float4 main(float4 p : POSITION) : SV_Position { return p; }";

    // The helpers are static: they reach programs through the process-wide manager and files
    // through paths below the working folder, so they depend on SetUp having run but keep no state
    // of their own.
    class ProjectSave : public ProjectTest
    {
    protected:
        // The renderer takes sources only as a whole pipeline: a pixel-only program is one whose vertex
        // stage was emptied afterwards, as an edit of its text does.
        static qvGraphics::Program* programFromMemory(const char* name, const std::string& pixel, bool keepVertex = false)
        {
            // A name that is already registered gives the existing program. The round-trip test
            // relies on this: it creates "pixelOnly" by message first and then fills in its
            // sources here.
            qvGraphics::Program* program = qvGraphics::ProgramManager::getInstance()->createOrRetrieve(name);
            qvGraphics::ProgramSourcesHolder sources;
            sources.setVertexMemory(VERTEX_SOURCE.c_str());
            sources.setPixelMemory(qvMemory::StringView(pixel.data(), pixel.size()));
            program->setFromMemory(sources);
            // An EXPECT, not an ASSERT, because the ASSERT macros return without a value and
            // cannot be used in a function that returns one.
            EXPECT_TRUE(program->isFromMemory()) << name;
            // Emptying the text after setFromMemory leaves the program a program from memory, with
            // only the pixel text to export. Callers that load the project again pass keepVertex,
            // so that both stages are there to build from.
            if (!keepVertex)
                program->getMemory()->setVertexMemory("");
            return program;
        }

        // Lists one level only, files and folders alike, as bare names. A folder that does not
        // exist gives an empty list, so a comparison fails with a readable difference instead of
        // an exception.
        static std::vector<std::string> filesIn(const std::string& relative)
        {
            std::vector<std::string> names;
            // The overload that takes an error code yields the end iterator when the folder cannot
            // be opened, where the other overload would throw.
            std::error_code ignored;
            for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(absolute(relative)), ignored))
                names.push_back(entry.path().filename().u8string());
            // The order of directory_iterator is unspecified, so the names are sorted before tests
            // compare them with a fixed list.
            std::sort(names.begin(), names.end());
            return names;
        }

        static qvExport::ExporterLoadResult parsed(const std::string& relative)
        {
            // The view handed to the import points into this string, so it has to be a named local
            // that outlives the call.
            const std::string content = readFile(relative);
            return qvExport::JsonExporter::importIntoTree(qvMemory::StringView(content.data(), content.size()));
        }
    };

    TEST_F(ProjectSave, APixelOnlyProgramFromMemoryIsExportedAndNamesItsFolder)
    {
        qvGraphics::Program* pixelOnly = programFromMemory("pixelOnly", PIXEL_SOURCE);
        qvGraphics::Program* empty = programFromMemory("empty", PIXEL_SOURCE);
        // With the vertex text already emptied by the helper, this leaves both stages empty. Such
        // a program has nothing to export and must get neither a folder nor a resource path.
        empty->getMemory()->setPixelMemory("");
        saveProject("saved/p.qvs");
        // The comparison is with the whole list, so it also shows that no folder was made for
        // "empty".
        EXPECT_EQ(filesIn("saved/programs"), std::vector<std::string>{"pixelOnly"});
        EXPECT_EQ(filesIn("saved/programs/pixelOnly"), std::vector<std::string>{"pixelShader.hlsl"});
        EXPECT_EQ(readFile("saved/programs/pixelOnly/pixelShader.hlsl"), PIXEL_SOURCE);
        // The path kept on the program starts at the working folder and ends with a slash. The
        // declaration checked below starts at the project's folder instead, so the same folder
        // appears there without "saved/".
        EXPECT_EQ(text(pixelOnly->getResourcePath()), "saved/programs/pixelOnly/");
        EXPECT_TRUE(empty->getResourcePath().empty());
        // The declaration names the folder, from the project's own folder.
        EXPECT_NE(readFile("saved/p_programs.qvpr").find("\"programs/pixelOnly/\""), std::string::npos)
            << readFile("saved/p_programs.qvpr");

        // A second save rewrites the file.
        pixelOnly->getMemory()->setPixelMemory("second");
        // The program already has a resource path from the first save, yet its text in memory is
        // still what has to be written.
        saveProject("saved/p.qvs");
        EXPECT_EQ(readFile("saved/programs/pixelOnly/pixelShader.hlsl"), "second");
    }

    // Nothing is written outside "programs/", and a backslash path exports beside its project.
    TEST_F(ProjectSave, NamesThatCannotBeFoldersAreNotExportedAndBackslashesSeparate)
    {
        // Separators, a drive colon, "." and ".." would all lead out of a plain subfolder of
        // "programs/", and Windows does not allow "?" in a file name. "x..y" is refused too,
        // although its dots are not a whole path part.
        for (const char* name : {"a/b", "a\\b", "c:d", "..", "x..y", "q?", "."})
        {
            SCOPED_TRACE(name);
            EXPECT_FALSE(qvEditor::ProjectPaths::isProgramFolderName(name));
            qvGraphics::Program* refused = programFromMemory(name, PIXEL_SOURCE);
            // The result is dropped: the call only moves the mark, so that the lines read after
            // the save belong to this name alone.
            newLines();
            saveProject("p.qvs");
            // An empty path shows that the refusal also leaves the program itself unchanged, not
            // just the disk.
            EXPECT_TRUE(refused->getResourcePath().empty());
            const std::vector<std::string> lines = newLines();
            EXPECT_NE(std::find(lines.begin(), lines.end(),
                                std::string("[Editor] The sources of program '") + name +
                                    "' are not exported: its name cannot be a folder name."),
                      lines.end())
                << testing::PrintToString(lines);
            // Without this the refused program would still be registered when the next name is
            // saved. The pointer is not used after this point.
            qvGraphics::ProgramManager::getInstance()->erase(name);
        }
        // Every refused save went to the working folder's root, so "programs" would be there. It
        // must be absent altogether, not merely empty.
        EXPECT_FALSE(exists("programs"));
        EXPECT_FALSE(exists("b"));
        // A space and a single dot inside a name are allowed, which sets the limit of the refusals
        // above.
        EXPECT_TRUE(qvEditor::ProjectPaths::isProgramFolderName("my program.v2"));

        programFromMemory("ok", PIXEL_SOURCE);
        // The folder part has to be found at the backslash: the export goes to "sub/programs/ok/",
        // and the stored path comes back with forward slashes.
        saveProject("sub\\p.qvs");
        EXPECT_EQ(readFile("sub/programs/ok/pixelShader.hlsl"), PIXEL_SOURCE);
        EXPECT_EQ(text(qvGraphics::ProgramManager::getInstance()->get("ok")->getResourcePath()), "sub/programs/ok/");
    }

    TEST_F(ProjectSave, AFileThatCannotBeWrittenIsReportedAndTheSaveGoesOn)
    {
        programFromMemory("pixelOnly", PIXEL_SOURCE);
        // A folder placed exactly where the save wants to write a file makes opening that file
        // fail, with no need to change permissions. The same is done for the specs file on the
        // next line, so one save meets two separate failures.
        std::filesystem::create_directories(std::filesystem::u8path(absolute("programs/pixelOnly/pixelShader.hlsl")));
        std::filesystem::create_directories(std::filesystem::u8path(absolute("p_editorSpecs.qved")));
        newLines();
        saveProject("p.qvs");
        const std::vector<std::string> lines = newLines();
        // Each failure has its own line and the summary comes in addition. Only their presence is
        // checked, not their order. The elements are all made std::string because the loop deduces
        // the list's type and needs a single one.
        for (const std::string& expected :
             {std::string("[Editor] Could not create pixel source file while trying to export sources for pixelOnly."),
              "[Editor] Error while exporting editor specific data. File " + absolute("p_editorSpecs.qved") +
                  " could not be opened.",
              std::string("[Editor] Could not save project 'p.qvs' whole: the lines above name the files that could not be written.")})
            EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected << "\n"
                                                                                   << testing::PrintToString(lines);
        // The project file itself is still written, so a failed side file does not stop the rest.
        EXPECT_TRUE(exists("p.qvs"));
    }

    TEST_F(ProjectSave, TheSpecsFileIsAnEmptyObjectWithoutViewOrScript)
    {
        // SetUp has added a view to this tracker, which would otherwise be a candidate for the
        // "compositors" member. No project is loaded here, so no rendering script has been chosen
        // either.
        qvEditor::EngineWindowEngineDataTracker::kill();
        // Called directly instead of through saveProject, so only the specs file is written and no
        // message turns run without the view's engine record.
        qvEditor::ProjectSaveInternals::saveEditorSpecs("p.qvs");
        const qvExport::ExporterLoadResult read = parsed("p_editorSpecs.qved");
        ASSERT_FALSE(read.failed);
        // Together with the check above, this tells an object without members from a file that is
        // missing or cannot be parsed.
        EXPECT_EQ(read.root->getMemberCount(), 0u) << readFile("p_editorSpecs.qved");
        EXPECT_EQ(readFile("p_editorSpecs.qved").find("compositors"), std::string::npos);
    }

    // The declaration names the source texture; a material on an ordinary texture is written as it is.
    TEST_F(ProjectSave, TheMaterialHookNamesTheSourceOfAGeneratedEnvironmentOnly)
    {
        // The cast relies on the PBS argument, which makes this the PBS kind of material. A null
        // result stays null through static_cast, so the check below still works.
        auto* material = static_cast<qvCalverin::PbsMaterial*>(
            qvCalverin::MaterialManager::getInstance()->createOrRetrieve("m", qvCalverin::PBS));
        ASSERT_NE(material, nullptr);
        // This texture is called "env", which no case below expects: the names checked come from
        // the tree given to the hook, not from the material's texture.
        material->setEnvironmentTexture(qvGraphics::TextureManager::getInstance()->createOrRetrieve("env"),
                                        qvCalverin::THREE_CHANNEL_PACK_RGB, false);
        const struct
        {
            const char* written;
            const char* saved;
            // The 12 characters of "_PREFILTERED" are cut from the end of a name, and exactly then
            // the irradiance texture is dropped: "sky_PREFILTERED" becomes "sky". The bare suffix
            // becomes an empty name, and "FILTERED", shorter than the suffix, stays as it is.
            bool irradianceKept;
        } cases[] = {{"sky_PREFILTERED", "sky", false}, {"sky", "sky", true}, {"_PREFILTERED", "", false},
                     {"FILTERED", "FILTERED", true}};
        qvEditor::EditorSaveResourceDeclAugmentCallback hook;
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.written);
            // The hook edits the tree in place, so each case needs a fresh one.
            qvExport::Node node;
            node.addMember("environmentTexture")->addMember("name")->setAsString(c.written);
            node.addMember("irradianceTexture")->addMember("name")->setAsString("irr");
            hook.onMaterial(material, &node);
            EXPECT_EQ(text(node.getMemberValue("environmentTexture.name")->getValueAsString()), c.saved);
            // getMemberValue gives null for a member that is gone, so one comparison covers both
            // the kept and the dropped case.
            EXPECT_EQ(node.getMemberValue("irradianceTexture") != nullptr, c.irradianceKept);
        }
    }

    TEST_F(ProjectSave, TheHooksWriteTheEditorsMembersIntoTheSavedDeclarations)
    {
        copyFixtureProject();
        loadProject("fixture.qvs");
        qvGraphics::Mesh* mesh = qvGraphics::MeshManager::getInstance()->get("fixtureSquare");
        ASSERT_NE(mesh, nullptr);
        // The options go straight into the engine-side record, without any panel, since that is
        // where the save has to find them.
        qvEditor::MeshEngineData* record = qvEditor::MeshEngineDataTracker::getInstance()->obtain(mesh);
        record->objOptions = std::make_unique<qvGraphics::ObjDecodeOptions>();
        record->objOptions->_invertUvY = true;
        // Saving under another name gives the written files the "hooks_" prefix, so what is read
        // below cannot be the copied fixture files.
        saveProject("hooks.qvs");

        const std::string meshes = readFile("hooks_meshes.qvme");
        EXPECT_NE(meshes.find("\"objDecodeOptions\""), std::string::npos) << meshes;
        EXPECT_NE(meshes.find("\"_invertUvY\": true"), std::string::npos) << meshes;
        // Declarations that keep files of their own are referenced, not written again: the hooks are
        // seen on their exported trees.
        qvEditor::EditorSaveResourceDeclAugmentCallback hook;
        qvGraphics::Shader* shader = qvGraphics::ShaderManager::getInstance()->get("fixtureShader");
        ASSERT_NE(shader, nullptr);
        qvExport::Node shaderTree;
        shader->exportClassToTree(&shaderTree);
        // The raw export must contain the member first. Otherwise the later check that it is gone
        // would pass even if the hook did nothing.
        ASSERT_NE(shaderTree.getMemberValue("constantBuffers[0].slots[0].typename"), nullptr);
        hook.onShader(shader, &shaderTree);
        // The slot is looked up after the hook has run, because the hook may change the tree
        // beneath it.
        qvExport::Node* slot = shaderTree.getMemberValue("constantBuffers[0].slots[0]");
        ASSERT_NE(slot, nullptr);
        // The exported type name has to be replaced, not accompanied, by the three members checked
        // next.
        EXPECT_EQ(slot->getMemberValue("typename"), nullptr);
        EXPECT_EQ(text(slot->getMemberValue("slotType")->getValueAsString()), "ShaderPassMemorySlot");
        EXPECT_EQ(text(slot->getMemberValue("dataType")->getValueAsString()), "textureSize");
        EXPECT_EQ(text(slot->getMemberValue("texName")->getValueAsString()), "fixtureTarget");
        for (const char* name : {"fixtureTarget", "fixtureEnvironment"})
        {
            SCOPED_TRACE(name);
            qvGraphics::Texture* texture = qvGraphics::TextureManager::getInstance()->get(name);
            qvExport::Node textureTree;
            texture->exportClassToTree(&textureTree);
            hook.onTexture(texture, &textureTree);
            qvExport::Node* follows = textureTree.getMemberValue("EDITOR_backBufferSize", qvExport::NODE_VALUE_TYPE_BOOL);
            // Comparing two truth values checks both directions: "fixtureTarget" must have the
            // member and "fixtureEnvironment" must not.
            EXPECT_EQ(follows != nullptr, std::string(name) == "fixtureTarget");
            if (follows != nullptr)
            {
                EXPECT_TRUE(follows->getValueAsBool());
            }
        }
        // Unlike the shader and texture trees, the materials are read from the saved file, so this
        // also shows that the save itself calls the hook.
        const std::string materials = readFile("hooks_materials.qvm");
        EXPECT_NE(materials.find("\"fixtureEnvironment\""), std::string::npos) << materials;
        EXPECT_EQ(materials.find("_PREFILTERED"), std::string::npos) << materials;
        EXPECT_EQ(materials.find("irradianceTexture"), std::string::npos) << materials;

        const qvExport::ExporterLoadResult specs = parsed("hooks_editorSpecs.qved");
        ASSERT_FALSE(specs.failed) << readFile("hooks_editorSpecs.qved");
        // The key under "compositors" is the view's name, here the one view SetUp adds.
        EXPECT_EQ(text(specs.root->getMemberValue("compositors.ENGINE_WINDOW_0")->getValueAsString()), "fixtureCompositor");
        EXPECT_EQ(text(specs.root->getMemberValue("renderingScript")->getValueAsString()), "fixtureScript");
    }

    // Save, "New" and load give back the same objects in every tracker, the view's compositor and the script.
    TEST_F(ProjectSave, ASavedProjectComesBackAfterNew)
    {
        copyFixtureProject();
        loadProject("fixture.qvs");
        // A mesh's editor settings go out with the save and come back with the load, so a project saved
        // again keeps them.
        qvGraphics::Mesh* square = qvGraphics::MeshManager::getInstance()->get("fixtureSquare");
        ASSERT_NE(square, nullptr);
        qvEditor::MeshEngineData* settings = qvEditor::MeshEngineDataTracker::getInstance()->obtain(square);
        settings->objOptions = std::make_unique<qvGraphics::ObjDecodeOptions>();
        settings->objOptions->_invertUvY = true;
        // Creating the program by message takes it through the editor's own path, so its tracker
        // knows it and it counts in the total taken below.
        post(new qvEditor::CreateShaderProgramMessage(qvMemory::StringView("pixelOnly")));
        programFromMemory("pixelOnly", PIXEL_SOURCE, true);
        const std::vector<std::string> textures = {"fixtureEnvironment", "fixtureTarget", "fixtureNotTarget"};
        // namesIn keeps the order of the candidates, so equality means that all three were found.
        ASSERT_EQ(namesIn(qvEditor::TextureUiDataTracker::getInstance(), textures), textures);
        const size_t before = trackedTotal();
        // Two saves in a row: the second starts with the resource paths the first one set, and its
        // files must still load.
        saveProject("round/r.qvs");
        saveProject("round/r.qvs");
        newProject();
        // Nothing may be left here, or the finds below could succeed on objects that never went
        // through the files.
        ASSERT_EQ(trackedTotal(), 0u);

        loadProject("round/r.qvs");
        EXPECT_EQ(namesIn(qvEditor::TextureUiDataTracker::getInstance(), textures), textures);
        EXPECT_NE(qvEditor::MaterialUiDataTracker::getInstance()->find("fixtureMaterial"), nullptr);
        EXPECT_NE(qvEditor::ShaderUiDataTracker::getInstance()->find("fixtureShader"), nullptr);
        EXPECT_NE(qvEditor::MeshUiDataTracker::getInstance()->find("fixtureSquare"), nullptr);
        EXPECT_NE(qvEditor::CompositorUiDataTracker::getInstance()->find("fixtureCompositor"), nullptr);
        EXPECT_NE(qvEditor::RenderQueueUiDataTracker::getInstance()->find("fixtureQueue"), nullptr);
        EXPECT_NE(qvEditor::ScriptUiDataTracker::getInstance()->find("fixtureScript"), nullptr);
        EXPECT_NE(qvEditor::ShaderProgramUiDataTracker::getInstance()->find("pixelOnly"), nullptr);
        // The finds above would miss duplicates and extra objects; the equal total rules them out.
        EXPECT_EQ(trackedTotal(), before);
        // Mesh and record are looked up afresh, since square and settings point to objects from
        // before "New".
        const qvEditor::MeshEngineData* reloaded =
            qvEditor::MeshEngineDataTracker::getInstance()->find(qvGraphics::MeshManager::getInstance()->get("fixtureSquare"));
        ASSERT_NE(reloaded, nullptr);
        ASSERT_NE(reloaded->objOptions, nullptr);
        EXPECT_TRUE(reloaded->objOptions->_invertUvY);
        EXPECT_EQ(viewCompositor(0), "fixtureCompositor");
        EXPECT_EQ(qvEditor::EngineHandler::getInstance()->getRenderingScript(),
                  qvScripts::ScriptManager::getInstance()->get("fixtureScript"));
        qvGraphics::Program* program = qvGraphics::ProgramManager::getInstance()->get("pixelOnly");
        ASSERT_NE(program, nullptr);
        // The declaration holds the path from the project's folder; after loading it must again
        // start at the working folder.
        EXPECT_EQ(text(program->getResourcePath()), "round/programs/pixelOnly/");
    }
}
