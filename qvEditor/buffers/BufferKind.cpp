/*
 * Carries buffer data between the engine and the UI's copy of it. UpdateBufferMessage travels both
 * ways: the engine handler applies the requested shape, then posts a second message of the same
 * class whose values are read back from the buffer, and the UI handler stores those in the tracked
 * description and notifies the listeners. Both handlers look the buffer up by name, since it can
 * disappear while a message is on its way.
 */
#include <qvEditor/buffers/BufferKind.h>

#include <qvEditor/core/LogMessage.h>
#include <qvEditor/core/MessageOrchestrator.h>

#include <QuenvarGraphics/declarations/ContentLoader.h>

namespace qvEditor
{
    void BufferUiData::fillFromEngine(qvGraphics::Buffer* buffer)
    {
        name = buffer->getResourceName();
        elementByteSize = buffer->getElementByteSize();
        elementCount = buffer->getElementCount();
    }

    qvGraphics::BufferManager* BufferKind::manager() { return qvGraphics::BufferManager::getInstance(); }

    qvGraphics::ContentLoadResult<qvGraphics::Buffer> BufferKind::loadDeclaration(const qvMemory::StringView& path)
    {
        return qvGraphics::ContentLoader::loadBufferDeclaration(path, true);
    }

    void BufferKind::prepareCreated(qvGraphics::Buffer* buffer)
    {
        buffer->prepareForShaderResourceUsage(true);
        buffer->prepareForComputeResourceUsage(true);
    }

    void UpdateBufferMessage::executeForUi()
    {
        BufferUiDataTracker* tracker = BufferUiDataTracker::getInstance();
        BufferUiData* description = tracker->find(m_name);
        if (description == nullptr)
            return;
        // Both fields are stored before the notification, so a listener never sees a new count
        // beside an old size.
        description->elementCount = m_elementCount;
        description->elementByteSize = m_elementByteSize;
        tracker->notifyUpdated(m_name);
    }

    void UpdateBufferMessage::executeForEngine()
    {
        qvGraphics::Buffer* buffer = BufferKind::manager()->get(m_name);
        if (buffer == nullptr)
            return;
        buffer->unload();
        buffer->setElementCount(m_elementCount);
        buffer->setElementByteSize(m_elementByteSize);
        // A failed load is logged but does not stop the reply, so the UI still learns what shape
        // the buffer now reports.
        if (!buffer->load())
            postLogLine(qvMemory::String("Could not load buffer '") + m_name + "' with its new size.");
        // The values come from the buffer and not from the members, so the reply reports what the
        // buffer holds, not what was asked for.
        MessageOrchestrator::getInstance()->postToUi(
            new UpdateBufferMessage(buffer->getElementCount(), buffer->getElementByteSize(), m_name));
    }
}
