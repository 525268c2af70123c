// libFuzzer entry of the mesh declarations' editor members: the input is written as a ".qvme" file and
// loaded through the mesh kind's load message, then every mesh it made is saved again through the save
// message, both queues drained each time. Each run starts from empty trackers and manager, so that the
// names of earlier inputs do not pile up.
#include "EditorFuzzSupport.h"

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/meshes/MeshDeclarationMessages.h>
#include <qvEditor/meshes/MeshEngineDataTracker.h>
#include <qvEditor/meshes/MeshKind.h>
#include <qvEditor/startup/StartupPopupLists.h>

#include <QuenvarGraphics/resources/MeshManager.h>

#include <testSupport/FuzzScratchFolder.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
    std::vector<std::string> meshNames()
    {
        std::vector<std::string> names;
        auto* manager = qvGraphics::MeshManager::getInstance();
        for (unsigned int index = 0; auto* mesh = manager->getByIndex(index); ++index)
            names.emplace_back(mesh->getResourceName().getData(), mesh->getResourceName().getSize());
        return names;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static qvTestSupport::FuzzScratchFolder folder("qv-editor-mesh-decl-fuzz");
    qvEditorFuzz::startEditorOnce([] { qvEditor::createResourcePopupLists(); });
    // What the renderer made before the first input (its post-processing quad) stays.
    static const std::vector<std::string> kept = meshNames();
    const std::string working = qvEditorFuzz::freshWorkingFolder(folder);

    folder.write("fuzz.qvme", reinterpret_cast<const char*>(data), size);
    const std::string path = working + "fuzz.qvme";
    auto* orchestrator = qvEditor::MessageOrchestrator::getInstance();
    orchestrator->postToEngine(new qvEditor::LoadMeshDeclMessage(qvMemory::StringView(path.data(), path.size())));
    qvEditorFuzz::runBothSides(1);
    const std::vector<std::string> made = meshNames();
    for (size_t index = 0; index < made.size(); ++index)
        if (std::find(kept.begin(), kept.end(), made[index]) == kept.end())
        {
            const std::string saved = working + "saved" + std::to_string(index) + ".qvme";
            orchestrator->postToEngine(new qvEditor::SaveMeshDeclMessage(
                qvMemory::StringView(made[index].data(), made[index].size()),
                qvMemory::StringView(saved.data(), saved.size())));
        }
    qvEditorFuzz::runBothSides(1);

    qvEditor::MeshUiDataTracker::getInstance()->clear();
    qvEditor::MeshEngineDataTracker::getInstance()->clear();
    for (const std::string& name : made)
        if (std::find(kept.begin(), kept.end(), name) == kept.end())
            qvGraphics::MeshManager::getInstance()->erase(qvMemory::StringView(name.data(), name.size()));
    // The editor log keeps every line: drop it now and then.
    qvEditor::EditorLogger::kill();
    return 0;
}
