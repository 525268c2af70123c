/*
 * Checks when the editor counts the project as changed, when it asks before losing changes, and
 * which messages settle it again. The fixture catches the question's pop-up and presses the button
 * that answer names, so leaving or starting anew runs through to its result within the call.
 * Settling travels through the MessageOrchestrator: a message is posted to the engine and takes
 * effect on the UI side later, so the tests post, change and run the two queues in a deliberate
 * order. Files are written in a temporary folder that is the current folder for the length of a
 * test.
 */
#include "EditorLayoutTestSupport.h"

#include <qvEditor/core/EngineHandler.h>
#include <qvEditor/graph/GraphElementUiDataTracker.h>
#include <qvEditor/panels/UiDataTracker.h>
#include <qvEditor/project/NewProjectMessage.h>
#include <qvEditor/project/UnsavedChanges.h>
#include <qvEditor/window/ComponentClose.h>
#include <qvEditor/window/EditorWindowNames.h>
#include <qvEditor/window/ProjectInterfaceCallbacks.h>

#include <QuenvarResources/ResourceManager.h>

#include <testSupport/ProcessTemporaryFolder.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>

using qvEditor::ProjectInterfaceCallbacks;
using qvEditor::UnsavedChanges;
using qvTestSupport::UiJournal;

namespace
{
    struct NoteUiData
    {
        qvMemory::String name;
    };

    // The least a kind supplies here to get a UiDataTracker of its own: the description type and
    // the names of its chooser lists. It lets the tests raise a tracker's notices without a real
    // resource.
    struct NoteKind
    {
        using Description = NoteUiData;
        static constexpr std::array<const char*, 1> CHOOSERS{"NOTE_POP_UP_LIST"};
    };

    using NoteTracker = qvEditor::UiDataTracker<NoteKind>;

    std::unique_ptr<NoteUiData> note(const char* name)
    {
        auto made = std::make_unique<NoteUiData>();
        made->name = name;
        return made;
    }

    // The question's answer is given as a user gives it: by pressing one of its buttons.
    class UnsavedChangesQuestion : public qvEditorTests::EditorLayoutTest
    {
    protected:
        void SetUp() override
        {
            EditorLayoutTest::SetUp();
            main = components()->createOrRetrieve(qvEditor::MAIN_WINDOW_NAME, qvWinUi::WINDOW);
            main->load();
            // Remembered before the switch so that TearDown can go back. The current folder must
            // be the temporary one because the tests look for "qvEditor_cfg.json" by a relative
            // path.
            previousFolder = std::filesystem::current_path();
            folder = qvTestSupport::processTemporaryFolder("qvEditorUnsaved");
            std::filesystem::create_directories(folder);
            std::filesystem::current_path(folder);
            // The handler records each custom pop-up and answers it on the spot, so a test sets
            // answer before the call that may ask.
            qvEditor::EditorPopups::setHandlers({}, [this](const qvWinUi::NotificationPositionDescriptor&,
                                                           const qvWinUi::PopupCustomDescriptor& popup) {
                shown.push_back(popup.component);
                popup.component->loadWithChildren();
                if (answer.empty())
                    return;
                // A button's name is the window's name followed by the suffix in answer, such as
                // "_DISCARD". The cast gives null both for an unknown name and for a component
                // that is not a button.
                auto* button = dynamic_cast<qvWinUi::Button*>(
                    component(std::string(qvEditor::UNSAVED_CHANGES_WINDOW_NAME) + answer));
                ASSERT_NE(button, nullptr) << answer;
                EXPECT_EQ(button->getParentComponent(), popup.component);
                button->getButtonClickCallback()(button);
            });
        }

        void TearDown() override
        {
            // The process has to leave the folder before it is removed, since some platforms
            // refuse to delete a current folder. The error code keeps a failed removal from
            // throwing.
            std::filesystem::current_path(previousFolder);
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
            // The singletons the tests touched go before the base fixture is torn down, so that
            // the next test starts with fresh ones.
            NoteTracker::kill();
            qvEditor::GraphElementUiDataTracker::kill();
            qvEditor::EngineHandler::kill();
            qvResources::ResourceManager::kill();
            EditorLayoutTest::TearDown();
        }

        // Tells whether an action has posted work to the engine, without running that work.
        size_t pendingEngine() { return qvEditor::MessageOrchestrator::getInstance()->getPendingEngineCount(); }

        qvWinUi::Component* main = nullptr;
        std::vector<qvWinUi::Component*> shown;
        // The suffix of the button pressed; empty: the pop-up is closed without an answer.
        std::string answer;
        std::filesystem::path previousFolder;
        std::filesystem::path folder;
    };

    TEST_F(UnsavedChangesQuestion, EveryTrackerNoticeOfTheUsersWorkCountsAsAChange)
    {
        // The rows run in order and build on each other: "kept" is updated, renamed to "renamed"
        // and erased under that name, and element 41 is made before it is erased.
        const struct
        {
            const char* name;
            std::function<void()> change;
        } changes[] = {
            {"resource made", [] { NoteTracker::getInstance()->add(note("a")); }},
            {"resource updated", [] { NoteTracker::getInstance()->notifyUpdated("kept"); }},
            {"resource renamed", [] { NoteTracker::getInstance()->rename("kept", "renamed"); }},
            {"resource erased", [] { NoteTracker::getInstance()->erase("renamed"); }},
            {"graph element made",
             [] {
                 auto element = std::make_unique<qvEditor::GraphElementUiData>();
                 element->id = 41;
                 qvEditor::GraphElementUiDataTracker::getInstance()->add(std::move(element));
             }},
            {"graph element erased", [] { qvEditor::GraphElementUiDataTracker::getInstance()->erase(41); }},
        };
        // Added ahead of the loop so that the update and the rename find it. The change this
        // causes is cleared by the markSettled at the start of each round, which makes every row
        // set the flag by itself.
        NoteTracker::getInstance()->add(note("kept"));
        for (const auto& change : changes)
        {
            UnsavedChanges::markSettled();
            change.change();
            EXPECT_TRUE(UnsavedChanges::has()) << change.name;
        }
        // Notices of nothing the tracker holds are no change.
        UnsavedChanges::markSettled();
        // The tracker holds no "missing" and the graph tracker no element 99, so these calls must
        // leave the flag clear.
        NoteTracker::getInstance()->notifyUpdated("missing");
        NoteTracker::getInstance()->erase("missing");
        qvEditor::GraphElementUiDataTracker::getInstance()->erase(99);
        EXPECT_FALSE(UnsavedChanges::has());
    }

    TEST_F(UnsavedChangesQuestion, LeavingWithChangesAsksAndOnlyDiscardEndsTheEditor)
    {
        UnsavedChanges::markChanged();
        // Cancelling and closing the pop-up without an answer must come to the same: no quit, no
        // configuration file and no shutdown of the windowing.
        for (const char* given : {"_CANCEL", ""})
        {
            answer = given;
            ProjectInterfaceCallbacks::onLeave();
            EXPECT_FALSE(qvEditor::EngineHandler::getInstance()->isQuitRequested()) << given;
            EXPECT_FALSE(std::filesystem::exists("qvEditor_cfg.json")) << given;
            EXPECT_EQ(UiJournal::instance().count("windowing prepareForShutdown"), 0u) << given;
        }
        // Fatal on failure, because shown[0] is read next. Two entries mean that each of the two
        // attempts asked again.
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0], component(qvEditor::UNSAVED_CHANGES_WINDOW_NAME));
        EXPECT_TRUE(UnsavedChanges::has());
        for (const char* suffix : {"_SAVE", "_DISCARD", "_CANCEL"})
            EXPECT_NE(component(std::string(qvEditor::UNSAVED_CHANGES_WINDOW_NAME) + suffix), nullptr) << suffix;

        // The main window's close button goes the same way.
        answer = "_DISCARD";
        // False comes back even though the user chose to discard: the close leads to the quit
        // request, the configuration file and the shutdown checked below.
        EXPECT_FALSE(qvEditor::onComponentClose(main));
        EXPECT_EQ(shown.size(), 3u);
        EXPECT_TRUE(qvEditor::EngineHandler::getInstance()->isQuitRequested());
        EXPECT_TRUE(std::filesystem::exists("qvEditor_cfg.json"));
        EXPECT_EQ(UiJournal::instance().count("windowing prepareForShutdown"), 1u);
    }

    TEST_F(UnsavedChangesQuestion, WithoutChangesLeaveAndNewAskNothing)
    {
        ProjectInterfaceCallbacks::onNewScene();
        // The one pending message is the work of "New", posted at once because there was nothing
        // to ask about.
        EXPECT_EQ(pendingEngine(), 1u);
        ProjectInterfaceCallbacks::onLeave();
        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(UiJournal::instance().count("windowing prepareForShutdown"), 1u);
    }

    TEST_F(UnsavedChangesQuestion, NewWithChangesEmptiesTheSceneOnlyOnDiscardAndIsThenSettled)
    {
        UnsavedChanges::markChanged();
        answer = "_CANCEL";
        ProjectInterfaceCallbacks::onNewScene();
        EXPECT_EQ(shown.size(), 1u);
        // A cancelled "New" must not have posted anything; the same call after "_DISCARD" posts
        // one message.
        EXPECT_EQ(pendingEngine(), 0u);

        answer = "_DISCARD";
        ProjectInterfaceCallbacks::onNewScene();
        EXPECT_EQ(shown.size(), 2u);
        EXPECT_EQ(pendingEngine(), 1u);
        // The UI side of "New", which the engine side posts once it emptied the engine.
        qvEditor::NewProjectMessage().executeForUi();
        // Discarding alone does not clear the flag in this test. It is checked after the message's
        // UI side has run, the step that settles the emptied project.
        EXPECT_FALSE(UnsavedChanges::has());
    }

    TEST_F(UnsavedChangesQuestion, ALoadSettlesOnlyWhatWasSettledBeforeIt)
    {
        // The state before the load decides the outcome: the change marked during the load is
        // dropped in the first case, while in the second the project was already unsaved and has
        // to stay so.
        const struct
        {
            bool changedBefore;
            bool changedAfter;
        } cases[] = {{false, false}, {true, true}};
        for (const auto& entry : cases)
        {
            // Posted before the change below but run after it, in runBothSides. With false the
            // flag goes from set to clear; with true it stays set.
            qvEditor::MessageOrchestrator::getInstance()->postToEngine(
                new qvEditor::SettleChangesMessage(entry.changedBefore));
            // The load's announcements reach the UI before the settling does.
            UnsavedChanges::markChanged();
            runBothSides();
            EXPECT_EQ(UnsavedChanges::has(), entry.changedAfter) << entry.changedBefore;
        }
    }

    // A load's announcement: a change, and a request for more whose reply is a change too.
    struct Announcement : qvEditor::Message
    {
        // The second change needs another trip through the engine and back. A settling that
        // cleared the flag right after the first one would find it set again by the late reply.
        void executeForUi() override
        {
            UnsavedChanges::markChanged();
            qvEditor::MessageOrchestrator::getInstance()->postToEngine(
                new qvEditor::AfterEngineTurnMessage([] { UnsavedChanges::markChanged(); }));
        }
    };

    TEST_F(UnsavedChangesQuestion, AChangeTheUserMakesWhileALoadSettlesStaysUnsaved)
    {
        qvEditor::MessageOrchestrator* orchestrator = qvEditor::MessageOrchestrator::getInstance();
        // The two rounds differ in the user's change alone: without it the load's own changes are
        // settled, with it the flag has to stay set.
        for (bool userChanges : {false, true})
        {
            UnsavedChanges::markSettled();
            orchestrator->postToUi(new Announcement());
            orchestrator->postToEngine(new qvEditor::SettleChangesMessage());
            // Runs the engine side alone. The announcement is still waiting in the UI queue, so a
            // request the user posts now stands in the engine queue ahead of the one the
            // announcement will post.
            orchestrator->executeEngineMessages();
            // The user's request goes out before the settling has seen the announcement's: the settling
            // then waits on both.
            if (userChanges)
                orchestrator->postToEngine(new qvEditor::AfterEngineTurnMessage([] { UnsavedChanges::markChanged(); }));
            // Several turns are needed because the announcement's request is posted in the first
            // of them and its reply comes later. The empty engine queue afterwards shows that the
            // settling has stopped waiting.
            for (int i = 0; i < 3; ++i)
                runBothSides();
            EXPECT_EQ(pendingEngine(), 0u);
            EXPECT_EQ(UnsavedChanges::has(), userChanges) << userChanges;
        }
    }

    TEST_F(UnsavedChangesQuestion, ASaveSettlesOnlyWhenItWroteTheProjectFile)
    {
        // Set to the same folder as the current one, so a bare project name means the same file to
        // the editor and to the streams here.
        qvResources::ResourceManager::getInstance()->setWorkingPathAbsolute(folder.generic_string().c_str());
        std::ofstream("kept.qvs") << "{}";
        // The file's existence is not enough: "kept.qvs" is there in the second row but was not
        // written, so the change remains. A new file and an overwritten one both settle it.
        const struct
        {
            const char* project;
            bool write;
            bool changedAfter;
        } cases[] = {
            {"missing.qvs", false, true},
            {"kept.qvs", false, true},
            {"made.qvs", true, false},
            {"kept.qvs", true, false},
        };
        for (const auto& entry : cases)
        {
            UnsavedChanges::markChanged();
            // Made before the file is written and run afterwards, so that a file written in
            // between can be told from one that was merely there.
            qvEditor::MessageOrchestrator::getInstance()->postToEngine(
                new qvEditor::SettleAfterSaveMessage(entry.project));
            if (entry.write)
            {
                // Newer than what was there, whatever the file system's clock step.
                std::ofstream(entry.project) << "{\"saved\":1}";
                std::filesystem::last_write_time(entry.project, std::filesystem::file_time_type::clock::now() +
                                                                    std::chrono::seconds(5));
            }
            runBothSides();
            EXPECT_EQ(UnsavedChanges::has(), entry.changedAfter) << entry.project << " " << entry.write;
        }
    }

    TEST_F(UnsavedChangesQuestion, AStepAfterTheEngineTurnRunsOnTheUiOnlyOnceTheEngineRanWhatCameBefore)
    {
        std::vector<std::string> order;
        qvEditor::MessageOrchestrator* orchestrator = qvEditor::MessageOrchestrator::getInstance();
        orchestrator->postToEngine(new qvEditor::AfterEngineTurnMessage([&] { order.push_back("step"); }));
        // Running the UI queue alone must not run the step, as its message is still waiting for
        // the engine. After both sides have run, the step has run exactly once.
        orchestrator->executeUiMessages();
        EXPECT_TRUE(order.empty());
        runBothSides();
        EXPECT_EQ(order, std::vector<std::string>{"step"});
    }
}
