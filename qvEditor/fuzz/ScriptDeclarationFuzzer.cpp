// libFuzzer entry of the script panel's declaration loading: the input is written as a ".qvsc" file and
// loaded through the engine side of the load message (each declared script compiled), then the replies and
// log lines are drained on the UI side into the script tracker. The scripts and the tracker are dropped now
// and then so that the names of earlier inputs do not pile up.
#include "EditorFuzzSupport.h"

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/scripts/ScriptKind.h>

#include <QuenvarScripts/ScriptManager.h>

#include <testSupport/FuzzScratchFolder.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace
{
    constexpr unsigned int RESET_EVERY = 512;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static qvTestSupport::FuzzScratchFolder folder("qv-editor-script-fuzz");
    static unsigned int runs = 0;
    if (runs++ % RESET_EVERY == 0)
    {
        qvEditor::ScriptUiDataTracker::kill();
        qvScripts::ScriptManager::kill();
    }

    const std::string working = qvEditorFuzz::freshWorkingFolder(folder);
    folder.write("fuzz.qvsc", reinterpret_cast<const char*>(data), size);

    const std::string path = working + "fuzz.qvsc";
    auto request = std::make_unique<qvEditor::LoadScriptDeclMessage>(qvMemory::StringView(path.data(), path.size()));
    request->executeForEngine();
    qvEditor::MessageOrchestrator::getInstance()->executeUiMessages();
    return 0;
}
