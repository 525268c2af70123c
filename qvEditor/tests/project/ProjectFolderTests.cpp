// A project saved into a folder of the user's choice, one that does not exist yet, loads whole from another
// working folder; a project that did not load whole is saved over only when the user agrees.

#include "ProjectTestSupport.h"

#include <QuenvarCalverin/MaterialManager.h>
#include <QuenvarExport/JsonExporter.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarResources/ResourceManager.h>

using namespace qvEditorTests;

namespace
{
    using ProjectFolders = ProjectTest;

    // The material's exported JSON, so that two loads can be compared by content when the objects
    // themselves differ. An unknown name gives "missing", which a caller must rule out before
    // comparing.
    std::string materialExport(const char* name)
    {
        qvCalverin::Material* material = qvCalverin::MaterialManager::getInstance()->get(name);
        return material != nullptr ? text(qvExport::JsonExporter::exportObjectIntoString(material)) : "missing";
    }

    // Looks for a part of a line, so a test need not know the whole wording. An empty log gives
    // false.
    bool logged(const std::vector<std::string>& lines, const std::string& part)
    {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    TEST_F(ProjectFolders, ASaveIntoANewFolderLoadsWholeFromAnotherWorkingFolder)
    {
        // The project starts in "source/" and is saved to "chosen/new/", so file references that
        // were right beside the original have to be right beside the copy as well.
        copyFixtureProject("source/");
        loadProject("source/fixture.qvs");
        ASSERT_NE(qvGraphics::MeshManager::getInstance()->get("fixtureSquare"), nullptr);
        const size_t before = trackedTotal();
        const std::string material = materialExport("fixtureMaterial");
        // Without this, a material absent both before and after would compare equal as "missing".
        ASSERT_NE(material, "missing");
        newLines();
        // Saving writes the view's compositor into the set as the default one. The pointer is kept
        // to show that the editor's own default is the same object once the save is done.
        qvGraphics::Compositor* editorsDefault = compositors()->getDefaultCompositor();
        saveProject("chosen/new/fixture.qvs");
        // The set names what the view shows, for a program that reads only the set; the editor keeps its own.
        EXPECT_NE(readFile("chosen/new/fixture.qvs").find("\"defaultCompositor\": \"fixtureCompositor\""), std::string::npos)
            << readFile("chosen/new/fixture.qvs");
        EXPECT_EQ(compositors()->getDefaultCompositor(), editorsDefault);
        // The check itself consumes the new lines, so a failure prints the history instead.
        EXPECT_FALSE(logged(newLines(), "Could not save")) << testing::PrintToString(history());
        EXPECT_TRUE(exists("chosen/new/fixture.qvs"));
        EXPECT_TRUE(exists("chosen/new/fixture_materials.qvm"));
        EXPECT_TRUE(exists("chosen/new/fixture_editorSpecs.qved"));
        // No reference in the set climbs out of its folder, so the saved folder does not lean on
        // "source/".
        EXPECT_EQ(readFile("chosen/new/fixture.qvs").find(".."), std::string::npos) << readFile("chosen/new/fixture.qvs");

        // Empties the editor first, so that whatever is found after the second load came from the
        // saved files and is no leftover of the first.
        newProject();
        ASSERT_EQ(trackedTotal(), 0u);
        std::filesystem::create_directories(std::filesystem::u8path(absolute("another/place")));
        const std::string elsewhere = absolute("another/place") + "/";
        // From here relative project paths start at "another/place", hence the two steps up in the
        // path loaded next.
        qvResources::ResourceManager::getInstance()->setWorkingPathAbsolute(
            qvMemory::StringView(elsewhere.data(), elsewhere.size()));
        loadProject("../../chosen/new/fixture.qvs");
        const std::vector<std::string> lines = newLines();
        EXPECT_FALSE(logged(lines, "did not load whole")) << testing::PrintToString(lines);
        EXPECT_EQ(trackedTotal(), before);
        EXPECT_EQ(materialExport("fixtureMaterial"), material);
        qvGraphics::Mesh* square = qvGraphics::MeshManager::getInstance()->get("fixtureSquare");
        ASSERT_NE(square, nullptr);
        // A mesh whose load failed is still listed, so finding it by name is not enough: it must
        // also hold vertices.
        EXPECT_FALSE(square->isUnloaded());
        EXPECT_NE(square->getVertexCount(), 0u);
        EXPECT_EQ(viewCompositor(0), "fixtureCompositor");
    }

    TEST_F(ProjectFolders, APartlyLoadedProjectIsSavedOverOnlyWithTheUsersConsent)
    {
        copyFixtureProject();
        // The set still names the meshes file, so the load goes on without it and the project
        // counts as partly loaded.
        std::filesystem::remove(std::filesystem::u8path(absolute("fixture_meshes.json")));
        const std::string original = readFile("fixture.qvs");
        loadProject("fixture.qvs");
        EXPECT_TRUE(logged(newLines(), "Project 'fixture.qvs' did not load whole: 'fixture_meshes.json' could not be read."));

        answerYes = false;
        saveProject("fixture.qvs");
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0], "Project 'fixture.qvs' did not load whole: saving over it replaces what was not "
                                "loaded. Save over it anyway ?");
        EXPECT_EQ(readFile("fixture.qvs"), original) << "nothing is written over it";
        // A full save writes this file, as the agreed one below shows. Its absence means that the
        // refusal stopped the companion files too, not just the set.
        EXPECT_FALSE(exists("fixture_textures.qvte"));

        // Elsewhere it saves without a question.
        saveProject("copy/fixture.qvs");
        EXPECT_EQ(questions.size(), 1u);
        EXPECT_TRUE(exists("copy/fixture.qvs"));

        answerYes = true;
        saveProject("fixture.qvs");
        // The earlier refusal settled nothing: the same save asks a second time, and this time the
        // answer lets it write.
        ASSERT_EQ(questions.size(), 2u);
        EXPECT_NE(readFile("fixture.qvs"), original);
        EXPECT_TRUE(exists("fixture_textures.qvte"));
        // Agreed once, it counts as whole from then on.
        saveProject("fixture.qvs");
        EXPECT_EQ(questions.size(), 2u);
    }
}
