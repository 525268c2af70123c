#pragma once

#include <qvEditor/core/Message.h>
#include <qvEditor/panels/UiDataTracker.h>
#include <qvEditor/panels/UiListener.h>
#include <qvEditor/resourcePanels/KindMessages.h>
#include <qvEditor/resourcePanels/ResourceKindTable.h>

#include <QuenvarGraphics/declarations/ContentLoadResult.h>
#include <QuenvarGraphics/resources/Buffer.h>
#include <QuenvarGraphics/resources/BufferManager.h>
#include <QuenvarMemory/String.h>

#include <array>
#include <cstdint>

namespace qvEditor
{
    // The UI thread's copy of one engine buffer's shape.
    struct BufferUiData
    {
        qvMemory::String name;
        uint32_t elementByteSize = 0;
        uint32_t elementCount = 0;

        // Graphics thread.
        void fillFromEngine(qvGraphics::Buffer* buffer);
    };

    struct BufferKind : ResourceKindConstants<RESOURCE_KIND_BUFFER>
    {
        using Description = BufferUiData;
        using Object = qvGraphics::Buffer;
        using CreateMessage = CreateKindMessage<BufferKind>;
        using EraseMessage = EraseKindMessage<BufferKind>;
        using RenameMessage = RenameKindMessage<BufferKind>;
        using LoadMessage = LoadKindDeclMessage<BufferKind>;
        using SaveMessage = SaveKindDeclMessage<BufferKind>;

        // The shader panel binds buffers to UAV slots by name and to texture slots through the shared
        // texture-and-buffer chooser, where the prefix tells buffers from textures.
        static constexpr std::array<ChooserItems<BufferUiData>, 2> CHOOSERS{
            {{"UAV_POP_UP_LISTLISTBOX"}, {"TEXTURE_BUFFER_POP_UP_LISTLISTBOX", "B. "}}};

        // Graphics thread.
        static qvGraphics::BufferManager* manager();
        static qvGraphics::ContentLoadResult<qvGraphics::Buffer> loadDeclaration(const qvMemory::StringView& path);
        // An editor buffer may be bound to a texture slot or a UAV slot; it stays unloaded, without a size,
        // until it is given one.
        static void prepareCreated(qvGraphics::Buffer* buffer);
    };

    using BufferUiDataTracker = UiDataTracker<BufferKind>;
    using BufferUiListener = UiListener<BufferKind>;
    using CreateBufferMessage = BufferKind::CreateMessage;
    using EraseBufferMessage = BufferKind::EraseMessage;
    using RenameBufferMessage = BufferKind::RenameMessage;
    using LoadBufferDeclMessage = BufferKind::LoadMessage;
    using SaveBufferDeclMessage = BufferKind::SaveMessage;

    // Gives a buffer a new shape: the request unloads it, sets the count, then the size, and loads it again;
    // the reply carries the shape the buffer holds afterwards, so the panels never show one it lacks.
    class UpdateBufferMessage : public Message
    {
    public:
        UpdateBufferMessage(uint32_t elementCount, uint32_t elementByteSize, const qvMemory::StringView& name)
        : m_elementCount(elementCount)
        , m_elementByteSize(elementByteSize)
        , m_name(name)
        {
        }

        // A name no longer tracked (erased meanwhile) changes nothing.
        void executeForUi() override;
        // A name the manager lacks (erased meanwhile) is dropped without a reply: creating it here would leave
        // a buffer no panel lists.
        void executeForEngine() override;

        uint32_t getElementCount() const { return m_elementCount; }
        uint32_t getElementByteSize() const { return m_elementByteSize; }
        qvMemory::StringView getName() const { return m_name; }

    private:
        uint32_t m_elementCount;
        uint32_t m_elementByteSize;
        qvMemory::String m_name;
    };
}
