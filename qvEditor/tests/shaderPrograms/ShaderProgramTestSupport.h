/*
 * Gives shader-program tests a fixture with one open panel and helpers that act on it as a user
 * would. Controls are found by names built from a panel number and a suffix, which is why the
 * instance counter restarts for each test. Helpers that create or select go through the controls
 * and run both sides of the editor, while record() and program() look at the two results: the
 * description held for the interface and the program held by the manager.
 */
#pragma once

#include <qvEditor/tests/resourcePanels/ResourcePanelTestSupport.h>

#include <qvEditor/shaderPrograms/ShaderProgramInterface.h>
#include <qvEditor/shaderPrograms/ShaderProgramMessages.h>

#include <QuenvarGraphics/resources/ProgramManager.h>
#include <testSupport/nullGraphics/NullProgram.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qvEditorTests
{
    // Shader-program panels over the resource panel fixture, numbered from 0 in each test, with one panel
    // open. Programs compile on the null back-end: a line starting with "#error" fails its stage.
    class ShaderProgramPanelTest : public ResourcePanelTest
    {
    protected:
        void SetUp() override
        {
            // The order matters: the base prepares the editor, the counter restarts so that the
            // panel opened here is number 0, and the creator is registered before a panel of its
            // type is asked for. A failed ASSERT here keeps the test body from running.
            ResourcePanelTest::SetUp();
            qvEditor::ShaderProgramInterfaceCreator::resetInstanceCounter();
            qvEditor::ShaderProgramInterface::registerCreator();
            ASSERT_NE(open(qvEditor::INTERFACE_CONTAINER_TYPE_SHADER_PROGRAM), nullptr);
        }

        void TearDown() override
        {
            // Panels go first, while the tracker they show data from still exists; the base comes
            // last, mirroring SetUp.
            panels.clear();
            qvEditor::ShaderProgramUiDataTracker::kill();
            ResourcePanelTest::TearDown();
        }

        // "EDITOR_SHADER_PROG_<panel><suffix>"
        qvWinUi::Component* part(const std::string& suffix, int panel = 0) const
        {
            // For example, part("_LIST") looks for "EDITOR_SHADER_PROG_0_LIST".
            return component("EDITOR_SHADER_PROG_" + std::to_string(panel) + suffix);
        }
        qvWinUi::Component* creation(const std::string& prefix) const
        {
            return component(prefix + "SHADER_PROGRAM_CREATION");
        }
        qvEditor::ShaderProgramUiDataTracker* tracker() { return qvEditor::ShaderProgramUiDataTracker::getInstance(); }
        qvEditor::ShaderProgramUiData* record(const std::string& name)
        {
            return tracker()->find(qvMemory::StringView(name.data(), name.size()));
        }
        static qvTestSupport::NullProgram* program(const std::string& name)
        {
            // The cast is unchecked and holds because programs are made by the null back-end. A
            // null result stays null.
            return static_cast<qvTestSupport::NullProgram*>(
                qvGraphics::ProgramManager::getInstance()->get(qvMemory::StringView(name.data(), name.size())));
        }

        // Through the creation window, as a user creates it, with both sides run.
        void createProgram(const std::string& name)
        {
            creation("EDITOR_VALIDATION_NAME_EDIT_")->setLabel(qvMemory::StringView(name.data(), name.size()));
            click(creation("EDITOR_VALIDATION_CREATE_"));
            runBothSides();
        }

        void createAndSelect(const std::string& name, int panel = 0)
        {
            createProgram(name);
            // Selecting by name needs the list entry, which is there only once the creation has
            // run.
            select(part("_LIST", panel), name);
        }

        static void type(qvWinUi::Component* edit, const std::string& typed)
        {
            // Replaces the whole text, so typing "" empties the stage.
            edit->setLabel(qvMemory::StringView(typed.data(), typed.size()));
        }
        std::string shown(const std::string& suffix, int panel = 0) const
        {
            // The cast is unchecked: the suffix must name a multi-line edit, such as "_LOG_EDIT"
            // or "_SOURCES_EDIT".
            return text(static_cast<qvWinUi::MultiLineEdit*>(part(suffix, panel))->getText());
        }

        // As the user's click on a tab: asked before, switched, told after.
        void switchTab(int stage, int panel = 0)
        {
            auto* tabs = static_cast<qvWinUi::TabWindow*>(part("_STAGES_TABS", panel));
            qvWinUi::TabWindow::Tab* tab = tabs->getTabByIndex(uint32_t(stage));
            ASSERT_NE(tab, nullptr);
            // The callback may refuse the switch; then the active tab stays and the second call is
            // not made.
            if (tabs->getTabSwitchCallback()(tabs, tab, true))
            {
                tabs->setActiveTab(tab);
                tabs->getTabSwitchCallback()(tabs, tab, false);
            }
        }

        static void answerDialog(const std::string& path)
        {
            qvTestSupport::UiJournal::instance().fileDialogAnswers.push_back(path);
        }

        std::string readFile(const std::string& relative) const
        {
            // Opened as binary so that "\r\n" reaches the comparison unchanged. A missing file
            // reads as "", just like an empty one, so absence has to be checked with exists().
            std::ifstream file(absolute(relative), std::ios::binary);
            std::stringstream content;
            content << file.rdbuf();
            return content.str();
        }
        bool exists(const std::string& relative) const
        {
            // True for a folder as well as for a file.
            return std::filesystem::exists(std::filesystem::u8path(absolute(relative)));
        }
    };
}
