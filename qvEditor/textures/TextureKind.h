#pragma once

#include <qvEditor/core/Message.h>
#include <qvEditor/panels/UiDataTracker.h>
#include <qvEditor/panels/UiListener.h>
#include <qvEditor/resourcePanels/KindMessages.h>
#include <qvEditor/resourcePanels/ResourceKindTable.h>

#include <QuenvarGraphics/declarations/ContentLoadResult.h>
#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarMemory/String.h>

#include <array>
#include <cstdint>
#include <memory>

namespace qvEditor
{
    // The UI thread's copy of one renderer texture.
    struct TextureUiData
    {
        qvMemory::String name;
        qvGraphics::TEX_TYPE type = qvGraphics::TEX_TYPE(0);
        qvGraphics::TEX_RENDER_FLAG renderFlag = qvGraphics::TEX_RENDER_FLAG(0);
        uint32_t width = 0;
        uint32_t height = 0;
        // The array size for 2-D textures and cube maps.
        uint32_t depthOrArraySize = 0;
        // The count a full chain needs when the texture asks for one (reports 0).
        uint32_t mips = 0;
        qvGraphics::FORMAT format = qvGraphics::FORMAT(0);
        uint32_t usage = 0;
        uint32_t bindFlags = 0;
        uint32_t miscFlags = 0;
        uint32_t cpuAccessFlags = 0;
        uint32_t sampleCount = 0;
        uint32_t sampleQuality = 0;
        bool gammaCorrected = false;
        qvMemory::String resourcePath;
        bool fromFile = false;
        // Not the texture's own: the editor's setting, kept by the messages and project loading.
        bool followsBackBufferSize = false;

        // Graphics thread.
        void fillFromEngine(qvGraphics::Texture* texture);
    };

    // The chooser rows: the two target choosers list a texture only while its render flag is theirs, so a
    // flag change moves it between them.
    namespace TextureChoosers
    {
        inline bool isRenderTarget(const TextureUiData& data) { return data.renderFlag == qvGraphics::RENDER_TARGET; }
        inline bool isDepthTarget(const TextureUiData& data) { return data.renderFlag == qvGraphics::DEPTH_RENDER_TARGET; }
    }

    struct TextureKind : ResourceKindConstants<RESOURCE_KIND_TEXTURE>
    {
        using Description = TextureUiData;
        using Object = qvGraphics::Texture;
        using CreateMessage = CreateKindMessage<TextureKind>;
        using EraseMessage = EraseKindMessage<TextureKind>;
        using RenameMessage = RenameKindMessage<TextureKind>;
        using LoadMessage = LoadKindDeclMessage<TextureKind>;

        // The shader panel's texture-and-buffer chooser tells textures from buffers by the prefix.
        static constexpr std::array<ChooserItems<TextureUiData>, 4> CHOOSERS{
            {{"TEXTURE_POP_UP_LISTLISTBOX"},
             {"TEXTURE_BUFFER_POP_UP_LISTLISTBOX", "T. "},
             {"RENDER_TARGET_POP_UP_LISTLISTBOX", "", &TextureChoosers::isRenderTarget},
             {"DEPTH_TARGET_POP_UP_LISTLISTBOX", "", &TextureChoosers::isDepthTarget}}};

        // Graphics thread.
        static qvGraphics::TextureManager* manager();
        static qvGraphics::ContentLoadResult<qvGraphics::Texture> loadDeclaration(const qvMemory::StringView& path);
        // A created texture is loaded as it is and gets an engine entry that does not follow the back buffer.
        static void prepareCreated(qvGraphics::Texture* texture);
        static void forgetErased(qvGraphics::Texture* texture);
    };

    using TextureUiDataTracker = UiDataTracker<TextureKind>;
    using TextureUiListener = UiListener<TextureKind>;
    using CreateTextureMessage = TextureKind::CreateMessage;
    using EraseTextureMessage = TextureKind::EraseMessage;
    using RenameTextureMessage = TextureKind::RenameMessage;
    using LoadTextureDeclMessage = TextureKind::LoadMessage;

    // A fresh description of a texture a script or a source load changed. UI side only: a held name takes
    // it and the listeners follow; an unknown one is reported.
    class UpdateTextureMessage : public Message
    {
    public:
        explicit UpdateTextureMessage(std::unique_ptr<TextureUiData> data) : m_data(std::move(data)) {}

        void executeForUi() override;

        const TextureUiData* getData() const { return m_data.get(); }

    private:
        std::unique_ptr<TextureUiData> m_data;
    };

    // A texture a script made. UI side only: added unless held, which is reported.
    class CreateTextureScriptMessage : public Message
    {
    public:
        explicit CreateTextureScriptMessage(std::unique_ptr<TextureUiData> data) : m_data(std::move(data)) {}

        void executeForUi() override;

    private:
        std::unique_ptr<TextureUiData> m_data;
    };

    namespace TextureMessageSupport
    {
        // Graphics thread: the texture's description with the editor's follow flag.
        std::unique_ptr<TextureUiData> describe(qvGraphics::Texture* texture);
    }
}
