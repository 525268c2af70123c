// The File menu's project commands and the program's project argument: the scene dialog's choice made
// relative to the working folder, ".qvs" appended by its first occurrence, the log lines and the posts.

#include "ProjectTestSupport.h"

#include <qvEditor/project/ProjectPaths.h>
#include <qvEditor/window/ProjectInterfaceCallbacks.h>

using namespace qvEditorTests;
using qvTestSupport::UiJournal;

namespace
{
    class ProjectCommands : public ProjectTest
    {
    protected:
        void SetUp() override
        {
            ProjectTest::SetUp();
            components()->createOrRetrieve("EDITOR_SAVE_SCENE_EXPLO", qvWinUi::FILE_EXPLORER);
            UiJournal::instance().fileDialogAnswers.clear();
            // What the fixture made stands for what start-up makes: none of it is the user's work.
            qvEditor::UnsavedChanges::markSettled();
        }

        static void answer(const std::string& path) { UiJournal::instance().fileDialogAnswers.push_back(path); }
    };

    TEST_F(ProjectCommands, SaveAppendsTheExtensionUnlessItsFirstOccurrenceEndsThePath)
    {
        std::filesystem::create_directories(std::filesystem::u8path(absolute("a.qvs.d")));
        const struct
        {
            const char* chosen;
            const char* saved;
        } cases[] = {{"scene", "scene.qvs"}, {"scene.qvs", "scene.qvs"}, {"a.qvs.d/s.qvs", "a.qvs.d/s.qvs.qvs"}};
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.chosen);
            answer(absolute(c.chosen));
            qvEditor::ProjectInterfaceCallbacks::onSaveScene();
            EXPECT_EQ(newLines(), std::vector<std::string>{std::string("[Editor] Saving scene file : ") + c.saved});
            settle();
            EXPECT_TRUE(exists(c.saved));
            EXPECT_TRUE(exists(text(qvEditor::ProjectPaths::editorSpecsFile(c.saved))));
        }
        EXPECT_EQ(UiJournal::instance().count("save dialog EDITOR_SAVE_SCENE_EXPLO"), 3u);
    }

    TEST_F(ProjectCommands, LoadAppendsTheChosenProjectAndNewClears)
    {
        copyFixtureProject();
        answer(absolute("fixture.qvs"));
        qvEditor::ProjectInterfaceCallbacks::onLoadScene();
        EXPECT_EQ(newLines(), std::vector<std::string>{"[Editor] Appending scene file : fixture.qvs"});
        settle();
        EXPECT_EQ(viewCompositor(0), "fixtureCompositor");
        // Loaded into an editor with nothing unsaved: nothing to lose, so "New" asks nothing.
        EXPECT_FALSE(qvEditor::UnsavedChanges::has());

        qvEditor::ProjectInterfaceCallbacks::onNewScene();
        settle();
        EXPECT_EQ(viewCompositor(0), qvEditor::BASIC_COMPOSITOR_NAME);
        EXPECT_EQ(trackedTotal(), 0u);
    }

    TEST_F(ProjectCommands, ACancelledDialogDoesNothing)
    {
        qvEditor::ProjectInterfaceCallbacks::onLoadScene();
        qvEditor::ProjectInterfaceCallbacks::onSaveScene();
        EXPECT_TRUE(newLines().empty());
        EXPECT_EQ(pendingRequests(), 0u);
    }

    // Relative to the folder the program started from, or absolute; posted as the menu's "Load" posts it.
    TEST_F(ProjectCommands, TheProjectArgumentIsLoadedAsLoadLoadsIt)
    {
        copyFixtureProject();
        qvResources::ResourceManager::getInstance()->setLaunchedPath(
            qvMemory::StringView(absolute("").data(), absolute("").size()));
        EXPECT_EQ(text(qvEditor::projectArgumentPath("fixture.qvs")), "fixture.qvs");
        EXPECT_EQ(text(qvEditor::projectArgumentPath(absolute("sub/fixture.qvs"))), "sub/fixture.qvs");
        qvEditor::ProjectInterfaceCallbacks::loadProject(qvEditor::projectArgumentPath("fixture.qvs"));
        EXPECT_EQ(newLines(), std::vector<std::string>{"[Editor] Appending scene file : fixture.qvs"});
        settle();
        EXPECT_EQ(viewCompositor(0), "fixtureCompositor");
    }
}
