// libFuzzer entry of the render-info files: the input is written as a ".qvri" file and loaded into one entity
// through the engine side of the load message, its replies and announcements drained into the trackers,
// then the entity's render info is saved again. Each run ends with the entity emptied and every mesh and
// shader the input named erased, so that the names of earlier inputs do not pile up.
#include "EditorFuzzSupport.h"

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/graph/EntityMessages.h>
#include <qvEditor/graph/GraphElementUiDataTracker.h>
#include <qvEditor/graph/GraphManager.h>
#include <qvEditor/graph/NodeMessages.h>
#include <qvEditor/graph/RenderInfoFileMessages.h>
#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/meshes/MeshKind.h>
#include <qvEditor/shaders/ShaderKind.h>

#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>

#include <testSupport/FuzzScratchFolder.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
    // The entity's element id, made once with its node.
    int32_t renderInfoEntityId = 0;

    void makeFuzzedEntity()
    {
        auto* orchestrator = qvEditor::MessageOrchestrator::getInstance();
        orchestrator->postToEngine(new qvEditor::CreateNodeMessage(0, qvMemory::StringView()));
        qvEditorFuzz::runBothSides(1);
        const uint32_t nodeId = qvEditor::GraphManager::NODE_ID_BASE + 1;
        orchestrator->postToEngine(new qvEditor::CreateEntityMessage(int32_t(nodeId)));
        qvEditorFuzz::runBothSides(1);
        renderInfoEntityId = 1;
        if (qvEditor::GraphManager::getInstance()->getEntity(uint32_t(renderInfoEntityId)) == nullptr)
            std::abort();
    }

    template <class Manager>
    std::vector<std::string> resourceNames(Manager* manager)
    {
        std::vector<std::string> names;
        for (unsigned int index = 0; auto* resource = manager->getByIndex(index); ++index)
            names.emplace_back(resource->getResourceName().getData(), resource->getResourceName().getSize());
        return names;
    }

    template <class Manager>
    void eraseAddedResources(Manager* manager, const std::vector<std::string>& kept)
    {
        for (const std::string& name : resourceNames(manager))
            if (std::find(kept.begin(), kept.end(), name) == kept.end())
                manager->erase(qvMemory::StringView(name.data(), name.size()));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static qvTestSupport::FuzzScratchFolder folder("qv-editor-render-info-fuzz");
    qvEditorFuzz::startEditorOnce(&makeFuzzedEntity);
    const int32_t entityId = renderInfoEntityId;
    // What the renderer made before the first input stays.
    static const std::vector<std::string> keptMeshes = resourceNames(qvGraphics::MeshManager::getInstance());
    static const std::vector<std::string> keptShaders = resourceNames(qvGraphics::ShaderManager::getInstance());
    const std::string working = qvEditorFuzz::freshWorkingFolder(folder);

    folder.write("fuzz.qvri", reinterpret_cast<const char*>(data), size);
    const std::string loaded = working + "fuzz.qvri";
    const std::string saved = working + "saved.qvri";
    auto* orchestrator = qvEditor::MessageOrchestrator::getInstance();
    orchestrator->postToEngine(
        new qvEditor::LoadRenderInfoDeclMessage(qvMemory::StringView(loaded.data(), loaded.size()), entityId));
    qvEditorFuzz::runBothSides(1);
    orchestrator->postToEngine(
        new qvEditor::SaveRenderInfoMessage(entityId, qvMemory::StringView(saved.data(), saved.size())));
    qvEditorFuzz::runBothSides(1);

    qvEditor::GraphManager::getInstance()->getEntity(uint32_t(entityId))->setRenderInfo(qvGraphics::EntityRenderInfo());
    eraseAddedResources(qvGraphics::MeshManager::getInstance(), keptMeshes);
    eraseAddedResources(qvGraphics::ShaderManager::getInstance(), keptShaders);
    qvEditor::MeshUiDataTracker::getInstance()->clear();
    qvEditor::ShaderUiDataTracker::getInstance()->clear();
    // The editor log keeps every line: drop it now and then.
    qvEditor::EditorLogger::kill();
    return 0;
}
