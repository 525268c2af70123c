#include <qvEditor/viewport/EngineWindowTakeScreenMessage.h>

#include <qvEditor/viewport/ContextFrameReadBack.h>
#include <qvEditor/window/EditorWindowNames.h>

#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarImages/jpeg/JpgEncoder.h>
#include <QuenvarResources/ResourceManager.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>

#include <cstring>
#include <fstream>
#include <string>

namespace qvEditor
{
    namespace
    {
        constexpr const char* JPEG_EXTENSION = ".jpg";

        qvWinUi::FileExplorer* saveExplorer()
        {
            qvWinUi::MainSystem* ui = qvWinUi::MainSystem::getInstanceIfExisting();
            if (ui == nullptr || ui->getComponentManager() == nullptr)
                return nullptr;
            qvWinUi::ComponentManager* components = ui->getComponentManager();
            const bool firstUse = components->get(EngineWindowTakeScreenMessage::SAVE_EXPLORER) == nullptr;
            auto* explorer = static_cast<qvWinUi::FileExplorer*>(
                components->createOrRetrieve(EngineWindowTakeScreenMessage::SAVE_EXPLORER, qvWinUi::FILE_EXPLORER));
            if (explorer != nullptr && firstUse)
            {
                explorer->addFilter("Images", "jpg");
                explorer->setFollowSelfDir(true);
                if (qvResources::ResourceManager* resources = qvResources::ResourceManager::getInstanceIfExisting())
                    explorer->setCurrentDir(resources->getWorkingPathAbsolute());
                // Owned by the main window, the dialog is modal to it: a dialog without an owner goes behind the
                // editor at the next click there, where no one sees it, while the editor waits on it and its
                // views stop drawing; and a second press would stack a second dialog.
                if (qvWinUi::Component* main = components->get(MAIN_WINDOW_NAME))
                    explorer->setParentComponent(main, true);
                explorer->load();
            }
            return explorer;
        }
    }

    std::unique_ptr<EngineWindowTakeScreenMessage> EngineWindowTakeScreenMessage::answer()
    {
        qvGraphics::RenderContextManager* contexts = qvGraphics::RenderContextManager::getInstanceIfExisting();
        qvGraphics::RenderContext* context = contexts != nullptr ? contexts->getRenderContextOf(m_window) : nullptr;
        // A view closed, or never set up, has nothing to capture.
        if (context == nullptr || context->getBackBuffer() == nullptr)
            return nullptr;
        const qvImages::Image image = drawAndReadBackBuffer(context);
        // Nothing drawn: the editor is quitting.
        if (image.getDataByteSize() == 0)
            return nullptr;
        qvImages::JpgCompressionSettings settings;
        settings.subsampling = 0;
        settings.quality = JPEG_QUALITY;
        return std::make_unique<EngineWindowTakeScreenMessage>(nullptr, qvImages::JpgEncoder::encode(image, settings));
    }

    qvMemory::String EngineWindowTakeScreenMessage::withJpegExtension(const qvMemory::StringView& path)
    {
        const size_t length = std::strlen(JPEG_EXTENSION);
        const bool hasExtension = path.getSize() >= length &&
                                  std::memcmp(path.getData() + path.getSize() - length, JPEG_EXTENSION, length) == 0;
        return hasExtension ? qvMemory::String(path) : qvMemory::String(path) + JPEG_EXTENSION;
    }

    void EngineWindowTakeScreenMessage::onReply()
    {
        qvWinUi::FileExplorer* explorer = saveExplorer();
        if (explorer == nullptr)
            return;
        const qvMemory::String chosen = explorer->showDialog(true);
        if (chosen.empty())
            return;
        const qvMemory::String path = withJpegExtension(chosen);
        std::ofstream file(std::string(path.getData(), path.getSize()), std::ios::binary | std::ios::trunc);
        // A file that cannot be written is skipped, as a cancelled dialog.
        if (file)
            file.write(reinterpret_cast<const char*>(m_bytes.getData()), std::streamsize(m_bytes.getSize()));
    }
}
