// libFuzzer entry of the resource panels' declaration loading: the input is written as a declaration file
// of every kind built so far and loaded through the kind's load message with a panel of the kind open;
// both queues are drained, then every listed entry is selected so that the panel's refresh shows it (the
// compositor panel's lists below the compositor too, level by level). Each
// run starts from an empty tracker and manager, so that the names of earlier inputs do not pile up.
#include "EditorFuzzSupport.h"

#include <qvEditor/compositors/CompositorInterface.h>
#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/panels/Interface.h>
#include <qvEditor/panels/InterfaceCreators.h>
#include <qvEditor/states/BlendStateInterface.h>
#include <qvEditor/shaderPrograms/ShaderProgramInterface.h>
#include <qvEditor/buffers/BufferInterface.h>
#include <qvEditor/cameras/CameraInterface.h>
#include <qvEditor/states/DepthStencilStateInterface.h>
#include <qvEditor/states/RasterStateInterface.h>
#include <qvEditor/states/SamplerInterface.h>
#include <qvEditor/shaders/ShaderKind.h>
#include <qvEditor/textures/TextureInterface.h>
#include <qvEditor/shaders/ShaderInterface.h>
#include <qvEditor/startup/StartupPopupLists.h>

#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>

#include <testSupport/FuzzScratchFolder.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // One kind of the table: its panel opened once, its file loaded and shown for every input. A kind whose
    // panel is not there yet registers none, and only its loading and tracker are exercised.
    struct FuzzedKind
    {
        qvEditor::INTERFACE_CONTAINER_TYPE type;
        void (*registerPanel)();
        const char* extension;
        void (*load)(const std::string& path);
        void (*reset)();
        // The panel's lists below "_LIST", each selected entry by entry under every entry of the one above.
        std::vector<const char*> lowerLists = {};
    };

    template <class Kind>
    void loadWith(const std::string& path)
    {
        qvEditor::MessageOrchestrator::getInstance()->postToEngine(
            new typename Kind::LoadMessage(qvMemory::StringView(path.data(), path.size())));
    }

    qvMemory::StringView nameOf(qvGraphics::Resource* resource) { return resource->getResourceName(); }
    qvMemory::StringView nameOf(qvGraphics::Camera* camera) { return camera->getName(); }
    qvMemory::StringView nameOf(qvGraphics::Compositor* compositor) { return compositor->getResourceName(); }

    // The names are taken first: erasing changes the manager's order. What the renderer made before the
    // first input (its default camera) stays.
    template <class Kind>
    void resetKind()
    {
        qvEditor::UiDataTracker<Kind>::getInstance()->clear();
        auto* manager = Kind::manager();
        std::vector<std::string> names;
        for (unsigned int index = 0; auto* object = manager->getByIndex(index); ++index)
            names.emplace_back(nameOf(object).getData(), nameOf(object).getSize());
        static const std::vector<std::string> kept = names;
        for (const std::string& name : names)
            if (std::find(kept.begin(), kept.end(), name) == kept.end())
                manager->erase(qvMemory::StringView(name.data(), name.size()));
    }

    const FuzzedKind KINDS[] = {
        {qvEditor::INTERFACE_CONTAINER_TYPE_BLEND_STATE, &qvEditor::BlendStateInterface::registerCreator, ".qvbs",
         &loadWith<qvEditor::BlendStateKind>, &resetKind<qvEditor::BlendStateKind>},
        {qvEditor::INTERFACE_CONTAINER_TYPE_SHADER_PROGRAM, &qvEditor::ShaderProgramInterface::registerCreator, ".qvpr",
         &loadWith<qvEditor::ShaderProgramKind>, &resetKind<qvEditor::ShaderProgramKind>},
        {qvEditor::INTERFACE_CONTAINER_TYPE_BUFFER, &qvEditor::BufferInterface::registerCreator, ".qvbu",
         &loadWith<qvEditor::BufferKind>, &resetKind<qvEditor::BufferKind>},
        {qvEditor::INTERFACE_CONTAINER_TYPE_CAMERA, &qvEditor::CameraInterface::registerCreator, ".qvca",
         &loadWith<qvEditor::CameraKind>, &resetKind<qvEditor::CameraKind>},
        {qvEditor::INTERFACE_CONTAINER_TYPE_DEPTH_STENCIL, &qvEditor::DepthStencilStateInterface::registerCreator, ".qvds",
         &loadWith<qvEditor::DepthStencilStateKind>, &resetKind<qvEditor::DepthStencilStateKind>},
        {qvEditor::INTERFACE_CONTAINER_TYPE_RASTER_STATE, &qvEditor::RasterStateInterface::registerCreator, ".qvrs",
         &loadWith<qvEditor::RasterStateKind>, &resetKind<qvEditor::RasterStateKind>},
        {qvEditor::INTERFACE_CONTAINER_TYPE_SAMPLER, &qvEditor::SamplerInterface::registerCreator, ".qvsa",
         &loadWith<qvEditor::SamplerKind>, &resetKind<qvEditor::SamplerKind>},
        {qvEditor::INTERFACE_CONTAINER_TYPE_TEXTURE, &qvEditor::TextureInterface::registerCreator, ".qvte",
         &loadWith<qvEditor::TextureKind>, &resetKind<qvEditor::TextureKind>},
        {qvEditor::INTERFACE_CONTAINER_TYPE_SHADER, &qvEditor::ShaderInterface::registerCreator, ".qvsh", &loadWith<qvEditor::ShaderKind>,
         &resetKind<qvEditor::ShaderKind>},
        {qvEditor::INTERFACE_CONTAINER_TYPE_COMPOSITOR, &qvEditor::CompositorInterface::registerCreator, ".qvco",
         &loadWith<qvEditor::CompositorKind>, &resetKind<qvEditor::CompositorKind>,
         {"_NODE_LIST", "_NODE_OP_LIST", "_OP_PASS_LIST"}},
    };

    std::vector<std::unique_ptr<qvEditor::Interface>>& openPanels()
    {
        static std::vector<std::unique_ptr<qvEditor::Interface>> panels;
        return panels;
    }

    void openEveryPanel()
    {
        qvEditor::createResourcePopupLists();
        for (const FuzzedKind& kind : KINDS)
        {
            if (kind.registerPanel == nullptr)
            {
                openPanels().emplace_back();
                continue;
            }
            kind.registerPanel();
            openPanels().emplace_back(qvEditor::InterfaceCreators::create(kind.type));
            if (openPanels().back() == nullptr)
                std::abort();
        }
    }

    void selectEveryEntryFrom(const std::string& root, const std::vector<const char*>& lists, size_t level)
    {
        const std::string list = root + (level == 0 ? "_LIST" : lists[level - 1]);
        auto* box = static_cast<qvWinUi::ListBox*>(
            qvWinUi::MainSystem::getInstance()->getComponentManager()->get(qvMemory::StringView(list.data(), list.size())));
        if (box == nullptr)
            return;
        for (uint32_t index = 0; index < box->getItemCount(); ++index)
        {
            box->setSelectedIndex(index);
            box->getSelectionCallback()(box);
            if (level < lists.size())
                selectEveryEntryFrom(root, lists, level + 1);
        }
    }

    void selectEveryEntry(qvEditor::Interface* panel, const FuzzedKind& kind)
    {
        const std::string root(panel->getRoot()->getComponentName().getData(),
                               panel->getRoot()->getComponentName().getSize());
        selectEveryEntryFrom(root, kind.lowerLists, 0);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static qvTestSupport::FuzzScratchFolder folder("qv-editor-panel-fuzz");
    qvEditorFuzz::startEditorOnce(&openEveryPanel);
    const std::string working = qvEditorFuzz::freshWorkingFolder(folder);

    for (size_t index = 0; index < std::size(KINDS); ++index)
    {
        const FuzzedKind& kind = KINDS[index];
        kind.reset();
        const std::string name = std::string("fuzz") + kind.extension;
        folder.write(name.c_str(), reinterpret_cast<const char*>(data), size);
        kind.load(working + name);
        qvEditorFuzz::runBothSides(1);
        if (openPanels()[index] != nullptr)
            selectEveryEntry(openPanels()[index].get(), kind);
    }
    // The editor log keeps every line: drop it now and then.
    qvEditor::EditorLogger::kill();
    return 0;
}
