/*
 * Moves texture descriptions from the renderer to the UI. On the graphics side, fillFromEngine
 * copies a texture's state into a TextureUiData and describe adds the editor's follow flag, which
 * lives in TextureEngineDataTracker. The update and create messages carry such a description
 * across, and their UI halves hand it to TextureUiDataTracker. TextureKind supplies the steps
 * particular to textures for the shared resource messages.
 */
#include <qvEditor/textures/TextureKind.h>

#include <qvEditor/textures/TextureEngineDataTracker.h>

#include <QuenvarGraphics/declarations/ContentLoader.h>
#include <QuenvarGraphics/resources/TextureUtils.h>

namespace qvEditor
{
    // Name, type and render flag are taken from every texture. For a type other than 2-D, cube map
    // or 3-D the function stops there, and the other fields keep the values they had.
    void TextureUiData::fillFromEngine(qvGraphics::Texture* texture)
    {
        name = texture->getResourceName();
        type = texture->getTexType();
        renderFlag = texture->getRenderFlag();
        const bool flat = type == qvGraphics::TEX_2D || type == qvGraphics::TEX_CUBEMAP;
        if (!flat && type != qvGraphics::TEX_3D)
            return;
        fromFile = texture->isFromFile();
        resourcePath = texture->getResourcePath();
        gammaCorrected = texture->isGammaCorrected();
        width = texture->getWidth();
        height = texture->getHeight();
        depthOrArraySize = texture->getDepthOrArraySize();
        mips = texture->getMips();
        format = texture->getTextureFormat();
        usage = uint32_t(texture->getTextureUsage());
        bindFlags = uint32_t(texture->getBindFlags());
        miscFlags = uint32_t(texture->getMiscFlags());
        cpuAccessFlags = uint32_t(texture->getCpuAccessFlags());
        // Sample settings are read for 2-D textures and cube maps; for a 3-D texture they are left
        // alone.
        if (flat)
        {
            sampleCount = texture->getSampleCount();
            sampleQuality = texture->getSampleQuality();
        }
        // A texture that reports 0 asks for a full chain, so the real count is computed: 9 for a
        // flat 256x256 one. This must follow the size reads above.
        if (mips == 0)
            mips = uint32_t(qvGraphics::TextureUtils::getNeededMipsForSize(int(width), int(height),
                                                                             int(depthOrArraySize), flat));
    }

    qvGraphics::TextureManager* TextureKind::manager() { return qvGraphics::TextureManager::getInstance(); }

    qvGraphics::ContentLoadResult<qvGraphics::Texture> TextureKind::loadDeclaration(const qvMemory::StringView& path)
    {
        return qvGraphics::ContentLoader::loadTextureDeclaration(path, true);
    }

    void TextureKind::prepareCreated(qvGraphics::Texture* texture)
    {
        texture->load();
        // A texture a script erased leaves its entry behind; a new one at the same address starts afresh.
        TextureEngineDataTracker* tracker = TextureEngineDataTracker::getInstance();
        // Makes sure an entry exists, so that the result of find can be dereferenced; the
        // assignment then clears a value left in an older entry.
        tracker->insert(texture, false);
        *tracker->find(texture) = false;
    }

    void TextureKind::forgetErased(qvGraphics::Texture* texture)
    {
        // Drops the follow flag's entry along with the texture, as the tracker is keyed by the
        // texture's address.
        if (texture != nullptr)
            TextureEngineDataTracker::getInstance()->notifyErased(texture);
    }

    void UpdateTextureMessage::executeForUi()
    {
        if (m_data == nullptr)
            return;
        TextureUiDataTracker* tracker = TextureUiDataTracker::getInstance();
        // Copied before the description is moved from, since the log line and the notification
        // still need the name afterwards.
        const qvMemory::String name(m_data->name);
        TextureUiData* held = tracker->find(name);
        if (held == nullptr)
        {
            KindMessageSupport::log(qvMemory::String("Texture non existant : ") + name + ". Cannot update it for UI.");
            return;
        }
        *held = std::move(*m_data);
        KindMessageSupport::log(qvMemory::String("Texture updated : ") + name + ".");
        // The panels and the target choosers follow the fresh description.
        tracker->notifyUpdated(name);
    }

    void CreateTextureScriptMessage::executeForUi()
    {
        if (m_data == nullptr)
            return;
        TextureUiDataTracker* tracker = TextureUiDataTracker::getInstance();
        const qvMemory::String name(m_data->name);
        // A name already held keeps its description; the new one is discarded with the message.
        if (tracker->find(name) != nullptr)
        {
            KindMessageSupport::log(qvMemory::String("Texture already existent : ") + name + ".");
            return;
        }
        // Ownership passes to the tracker here, so m_data is empty from now on and the log line
        // uses the copied name.
        tracker->add(std::move(m_data));
        KindMessageSupport::log(qvMemory::String("Texture created : ") + name + ".");
    }

    namespace TextureMessageSupport
    {
        std::unique_ptr<TextureUiData> describe(qvGraphics::Texture* texture)
        {
            std::unique_ptr<TextureUiData> data = KindMessageSupport::describe<TextureKind>(texture);
            // fillFromEngine does not set this flag, so without this line a following texture
            // would be described as having a fixed size.
            data->followsBackBufferSize = TextureEngineDataTracker::getInstance()->followsBackBufferSize(texture);
            return data;
        }
    }
}
