#pragma once

#include <qvEditor/tests/EditorTestSupport.h>

#include <qvEditor/core/EngineHandler.h>
#include <qvEditor/panels/PopupList.h>
#include <qvEditor/scripts/ScriptKind.h>

#include <QuenvarCalverin/ScriptsEngine.h>
#include <QuenvarScripts/ScriptManager.h>
#include <QuenvarWinUi/Controls.h>
#include <testSupport/TemporaryWorkingFolder.h>
#include <testSupport/nullGraphics/NullGraphicsFixture.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace qvEditorTests
{
    // The editor's script side as the program has it: the renderer on the null back-end with the engine's
    // script environment, the editor's UI system on the recording back-end with the script chooser and
    // the rendering-script label, the thread loggers attached and a working folder of the test's own. The
    // graphics thread's turn is run on the test's thread.
    class ScriptEditorTest : public qvTestSupport::NullGraphicsFixture, protected EditorSides
    {
    protected:
        void SetUp() override
        {
            NullGraphicsFixture::SetUp();
            ASSERT_TRUE(start());
            ASSERT_TRUE(qvCalverin::ScriptsEngine::initialize());
            qvEditor::MessageOrchestrator::getInstance()->setUiWakeUp([] {});
            ui = qvWinUi::MainSystem::getInstance();
            ASSERT_TRUE(ui->initialize());
            qvEditor::EditorLogger::getInstance()->attachLoggers();
            chooser = qvEditor::PopupListCreator::create("SCRIPT_POP_UP_LIST");
            components()->createOrRetrieve("RENDERING_SCRIPT_LABEL", qvWinUi::STATIC);
            folder = std::make_unique<qvTestSupport::TemporaryWorkingFolder>("qvEditorScripts");
        }

        void TearDown() override
        {
            folder.reset();
            qvEditor::ScriptUiDataTracker::kill();
            qvEditor::EngineHandler::kill();
            qvEditor::EditorPopups::setHandlers({}, {});
            qvEditor::MessageOrchestrator::kill();
            qvEditor::EditorLogger::kill();
            qvCalverin::ScriptsEngine::shutdown();
            qvWinUi::MainSystem::kill();
            qvWinUi::LogManager::kill();
            NullGraphicsFixture::TearDown();
        }

        qvEditor::ScriptUiDataTracker* tracker() { return qvEditor::ScriptUiDataTracker::getInstance(); }
        qvScripts::ScriptManager* scripts() { return qvScripts::ScriptManager::getInstance(); }

        void createScript(const char* name, const char* sources = nullptr)
        {
            qvEditor::CreateScriptMessage::request(std::make_unique<qvEditor::CreateScriptMessage>(name));
            runBothSides();
            if (sources != nullptr)
            {
                scripts()->get(name)->setSources(sources);
                tracker()->find(name)->sources = sources;
            }
        }

        // A declaration fixture of the tests' data folder, copied into the working folder; its absolute path.
        qvMemory::String fixture(const std::string& name) const
        {
            std::ifstream source(std::string(QV_TEST_SOURCE_DIR) + "/data/" + name, std::ios::binary);
            std::stringstream content;
            content << source.rdbuf();
            folder->write(name, content.str());
            return absolute(name);
        }

        qvMemory::String absolute(const std::string& relative) const
        {
            return qvMemory::String(qvResources::ResourceManager::getInstance()->getWorkingPathAbsolute()) +
                   relative.c_str();
        }

        qvWinUi::MainSystem* ui = nullptr;
        qvEditor::PopupListManipulator* chooser = nullptr;
        std::unique_ptr<qvTestSupport::TemporaryWorkingFolder> folder;
    };
}
