#pragma once

#include <qvEditor/tests/EditorTestSupport.h>

#include <qvEditor/core/EngineHandler.h>
#include <qvEditor/panels/Interface.h>
#include <qvEditor/panels/InterfaceCreators.h>
#include <qvEditor/startup/StartupPopupLists.h>

#include <QuenvarResources/ResourceManager.h>
#include <QuenvarWinUi/Controls.h>
#include <testSupport/TemporaryWorkingFolder.h>
#include <testSupport/nullGraphics/NullGraphicsFixture.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace qvEditorTests
{
    // The resource panels as the program has them: the renderer on the null back-end, the editor's UI on
    // the recording back-end with the start-up's pop-up choosers, the thread loggers attached, the yes/no
    // pop-ups answered by the test and a working folder of the test's own. The graphics thread's turn is
    // run on the test's thread.
    class ResourcePanelTest : public qvTestSupport::NullGraphicsFixture, protected EditorSides
    {
    protected:
        void SetUp() override
        {
            NullGraphicsFixture::SetUp();
            ASSERT_TRUE(start());
            qvWinUi::MainSystem::setBackEndFactory(uiBackEnd());
            qvEditor::MessageOrchestrator::getInstance()->setUiWakeUp([] {});
            ui = qvWinUi::MainSystem::getInstance();
            ASSERT_TRUE(ui->initialize());
            qvEditor::EditorLogger::getInstance()->attachLoggers();
            qvEditor::createResourcePopupLists();
            folder = std::make_unique<qvTestSupport::TemporaryWorkingFolder>("qvEditorResourcePanels");
            qvEditor::EditorPopups::setHandlers(
                [this](const qvWinUi::NotificationPositionDescriptor& position, const qvWinUi::PopupYesNoDescriptor& popup) {
                    questions.push_back(text(popup.text));
                    positions.push_back(position);
                    if (answerYes && popup.onYes)
                        popup.onYes();
                },
                {});
        }

        void TearDown() override
        {
            panels.clear();
            for (int kind = 1; kind < qvEditor::INTERFACE_CONTAINER_TYPE_COUNT; ++kind)
                qvEditor::InterfaceCreators::registerCreator(qvEditor::INTERFACE_CONTAINER_TYPE(kind), {});
            folder.reset();
            qvEditor::EngineHandler::kill();
            qvEditor::EditorPopups::setHandlers({}, {});
            qvEditor::MessageOrchestrator::kill();
            qvEditor::EditorLogger::kill();
            qvWinUi::MainSystem::kill();
            qvWinUi::LogManager::kill();
            NullGraphicsFixture::TearDown();
        }

        // The editor's UI back-end; a test that needs more of the platform (menus that keep their entries)
        // gives its own.
        virtual qvWinUi::MainSystem::BackEndFactory uiBackEnd() { return &qvTestSupport::RecordingWindowingSystem::create; }

        static size_t pendingRequests() { return qvEditor::MessageOrchestrator::getInstance()->getPendingEngineCount(); }

        // A panel of the kind as a view container makes it; kept until the test ends or closes it.
        qvEditor::Interface* open(qvEditor::INTERFACE_CONTAINER_TYPE type)
        {
            panels.emplace_back(qvEditor::InterfaceCreators::create(type));
            return panels.back().get();
        }

        void close(qvEditor::Interface* panel)
        {
            for (auto it = panels.begin(); it != panels.end(); ++it)
                if (it->get() == panel)
                {
                    panels.erase(it);
                    return;
                }
        }

        template <class T>
        T* as(const std::string& name) const
        {
            return static_cast<T*>(component(name));
        }

        static void click(qvWinUi::Component* button)
        {
            ASSERT_NE(button, nullptr);
            qvWinUi::ClickEventData event;
            event.button = 1;
            event.pressed = true;
            button->getClickCallback()(button, event);
        }

        static void key(qvWinUi::Component* component, uint32_t code)
        {
            qvWinUi::KeyEventData event;
            event.keyCode = code;
            event.pressed = true;
            component->getKeyCallback()(component, event);
        }

        // As the user's click in a list: the selection changes, then the callback runs.
        static void select(qvWinUi::Component* list, const std::string& label)
        {
            auto* box = static_cast<qvWinUi::ListBox*>(list);
            ASSERT_TRUE(box->setSelected(qvMemory::StringView(label.data(), label.size()))) << label;
            box->getSelectionCallback()(box);
        }

        // As the user's tick.
        static void tick(qvWinUi::Component* check, bool checked)
        {
            auto* box = static_cast<qvWinUi::CheckBox*>(check);
            box->setChecked(checked);
            box->getCheckCallback()(box);
        }

        // As the user's choice in a combo box.
        static void choose(qvWinUi::Component* combo, const std::string& label)
        {
            auto* box = static_cast<qvWinUi::ComboBox*>(combo);
            qvWinUi::ComboBox::Entry* entry = box->getEntryPerLabel(qvMemory::StringView(label.data(), label.size()));
            ASSERT_NE(entry, nullptr) << label;
            box->setSelectedEntry(entry);
            box->getSelectionCallback()(box);
        }

        static std::string shownEntry(qvWinUi::Component* combo)
        {
            qvWinUi::ComboBox::Entry* entry = static_cast<qvWinUi::ComboBox*>(combo)->getCurrentSelection();
            return entry != nullptr ? text(entry->getLabel()) : std::string();
        }

        // A fixture of the tests' data folder copied into the working folder; its absolute path.
        std::string fixture(const std::string& name) const
        {
            std::ifstream source(std::string(QV_TEST_SOURCE_DIR) + "/data/" + name, std::ios::binary);
            std::stringstream content;
            content << source.rdbuf();
            folder->write(name, content.str());
            return absolute(name);
        }

        static std::string absolute(const std::string& relative)
        {
            return text(qvResources::ResourceManager::getInstance()->getWorkingPathAbsolute()) + relative;
        }

        qvWinUi::MainSystem* ui = nullptr;
        std::unique_ptr<qvTestSupport::TemporaryWorkingFolder> folder;
        std::vector<std::unique_ptr<qvEditor::Interface>> panels;
        bool answerYes = true;
        std::vector<std::string> questions;
        std::vector<qvWinUi::NotificationPositionDescriptor> positions;
    };
}
