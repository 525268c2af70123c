// libFuzzer entry of the editor's configuration file: the input is written as "qvEditor_cfg.json" and read
// through the editor's load on the recording UI back-end, which builds the main window's state, the tabs and
// their containers (log views) from it; the sanitizers report what goes wrong. The containers and tabs of
// an input are destroyed after it, and the UI system restarts now and then so that nothing piles up.
#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/log/LogInterface.h>
#include <qvEditor/window/EditorConfig.h>
#include <qvEditor/window/EditorWindowNames.h>

#include <QuenvarResources/ResourceManager.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/LogManager.h>
#include <QuenvarWinUi/MainSystem.h>

#include <qvEditor/tests/LiveContainers.h>
#include <testSupport/FuzzScratchFolder.h>
#include <testSupport/RecordingUiBackEnd.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
    constexpr unsigned int RESTART_EVERY = 256;

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static qvTestSupport::FuzzScratchFolder folder("qv-editor-config-fuzz");
    static unsigned int runs = 0;
    if (runs++ % RESTART_EVERY == 0)
    {
        qvWinUi::MainSystem::kill();
        qvWinUi::LogManager::kill();
        qvTestSupport::UiJournal::instance().reset();
        qvWinUi::MainSystem::setBackEndFactory(&qvTestSupport::RecordingWindowingSystem::create);
        qvWinUi::MainSystem::getInstance()->initialize();
        qvEditor::LogInterface::registerCreator();
    }
    qvTestSupport::UiJournal::instance().reset();

    folder.clear();
    folder.write(qvEditor::CONFIG_FILE_NAME, reinterpret_cast<const char*>(data), size);
    const std::string path = folder.path() + qvEditor::CONFIG_FILE_NAME;
    qvEditor::EditorConfig::load(qvMemory::StringView(path.data(), path.size()));

    qvWinUi::ComponentManager* components = qvWinUi::MainSystem::getInstance()->getComponentManager();
    qvEditorTests::destroyLiveContainers(components);
    components->erase(qvEditor::TAB_WINDOW_NAME);
    qvEditor::EditorLogger::kill();
    qvResources::ResourceManager::kill();
    return 0;
}
