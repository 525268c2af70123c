#pragma once

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/panels/EditorPopups.h>
#include <qvEditor/project/UnsavedChanges.h>

#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/LogManager.h>
#include <QuenvarWinUi/MainSystem.h>
#include <testSupport/RecordingUiBackEnd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qvEditorTests
{
    inline std::string text(const qvMemory::StringView& view) { return std::string(view.getData(), view.getSize()); }

    // The history of the editor log as plain strings.
    inline std::vector<std::string> history()
    {
        std::vector<std::string> lines;
        for (const qvMemory::String& line : qvEditor::EditorLogger::getInstance()->getHistory())
            lines.push_back(text(line));
        return lines;
    }

    // A message that writes what happens to it into a journal the test owns. Only the draining thread
    // touches the journal; the poster only builds the message.
    class JournalMessage : public qvEditor::Message
    {
    public:
        JournalMessage(std::vector<std::string>& journal, std::string label, std::function<void()> onRun = {})
            : m_journal(journal), m_label(std::move(label)), m_onRun(std::move(onRun))
        {
        }
        ~JournalMessage() override { m_journal.push_back("delete " + m_label); }
        void executeForUi() override { run("ui "); }
        void executeForEngine() override { run("engine "); }

    private:
        void run(const char* side)
        {
            m_journal.push_back(side + m_label);
            if (m_onRun)
                m_onRun();
        }

        std::vector<std::string>& m_journal;
        std::string m_label;
        std::function<void()> m_onRun;
    };

    // What the fixtures of the editor's two threads share: the drain of the messages posted to both, and the
    // process-wide UI system's components looked up by name.
    class EditorSides
    {
    protected:
        // A graphics-thread turn's drain, then the UI's.
        static void runBothSides()
        {
            qvEditor::MessageOrchestrator::getInstance()->executeEngineMessages();
            qvEditor::MessageOrchestrator::getInstance()->executeUiMessages();
        }

        static qvWinUi::ComponentManager* components() { return qvWinUi::MainSystem::getInstance()->getComponentManager(); }
        static qvWinUi::Component* component(const std::string& name)
        {
            return components()->get(qvMemory::StringView(name.data(), name.size()));
        }

        // The list box's item labels, first to last.
        static std::vector<std::string> labels(qvWinUi::Component* list)
        {
            std::vector<std::string> found;
            auto* box = static_cast<qvWinUi::ListBox*>(list);
            for (uint32_t i = 0; i < box->getItemCount(); ++i)
                found.push_back(text(box->getItemFromIndex(i)->getLabel()));
            return found;
        }
    };

    // The editor's process-wide objects reset around each test: the orchestrator (its UI wake-up a
    // counter), the editor log and the pop-up road.
    class EditorTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            qvEditor::MessageOrchestrator::getInstance()->setUiWakeUp([this] { ++wakeUps; });
            // A test starts as the editor does, with nothing of the user's to lose.
            qvEditor::UnsavedChanges::markSettled();
        }

        void TearDown() override
        {
            qvEditor::EditorPopups::setHandlers({}, {});
            qvEditor::EditorLogger::kill();
            qvEditor::MessageOrchestrator::kill();
        }

        int wakeUps = 0;
    };

    // The process-wide UI system on the recording back-end, for the panels.
    class EditorUiTest : public EditorTest, protected EditorSides
    {
    protected:
        void SetUp() override
        {
            EditorTest::SetUp();
            qvTestSupport::UiJournal::instance().reset();
            previousFactory = qvWinUi::MainSystem::getBackEndFactory();
            qvWinUi::MainSystem::setBackEndFactory(backEnd());
            system = qvWinUi::MainSystem::getInstance();
            ASSERT_TRUE(system->initialize());
        }

        void TearDown() override
        {
            EditorTest::TearDown();
            qvWinUi::MainSystem::kill();
            qvWinUi::LogManager::kill();
            qvWinUi::MainSystem::setBackEndFactory(previousFactory);
        }

        // A test that needs more of the back-end gives its own.
        virtual qvWinUi::MainSystem::BackEndFactory backEnd() { return &qvTestSupport::RecordingWindowingSystem::create; }

        qvWinUi::MainSystem* system = nullptr;
        qvWinUi::MainSystem::BackEndFactory previousFactory = nullptr;
    };
}
