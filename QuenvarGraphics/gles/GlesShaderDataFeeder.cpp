/*
 * Collects per-instance shader data in CPU blocks and copies each block to its paired GL buffer.
 * prepareInstanceBuffers() sizes the blocks before an execution's first instance, feedInstance()
 * fills them and queues a binding when it moves on, and flush() uploads the last block and
 * rewinds. Block and buffer at the same index belong together, and the current index and instance
 * count say where the next instance goes.
 */
#include <QuenvarGraphics/gles/GlesShaderDataFeeder.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/gles/GlFunctions.h>
#include <QuenvarGraphics/gles/GlesBuffer.h>
#include <QuenvarGraphics/gles/GlesMatrixLayout.h>
#include <QuenvarGraphics/gles/GlesMemorySlots.h>
#include <QuenvarGraphics/gles/GlesShader.h>

namespace qvGraphics::gles
{
    GlesShaderDataFeeder::GlesShaderDataFeeder(GlesShader& owner) : _owner(owner) {}

    // Defined here because destroying the buffer pointers needs the complete GlesBuffer type,
    // which the header only declares.
    GlesShaderDataFeeder::~GlesShaderDataFeeder() = default;

    unsigned int GlesShaderDataFeeder::getInstancesPerBuffer() const
    {
        const unsigned int maximum = _owner.getMaxInstancePerBuffer();
        return maximum > 0 ? maximum : 1;
    }

    void GlesShaderDataFeeder::_releaseBuffers()
    {
        _instanceBuffers.clear();
        _cpuBlocks.clear();
    }

    void GlesShaderDataFeeder::prepareInstanceBuffers()
    {
        const unsigned int stride = _owner.getInstanceDataSize();
        // The maximum per buffer and a custom slot's size can change without the shader flagging it; blocks
        // sized for less would be written past their end.
        if (!_owner.getDirtyInstanceData() && stride == _instanceStride && getInstancesPerBuffer() == _blockInstances)
            return;
        // The write position is not reset here; it relies on flush() having rewound the feeder
        // after the previous execution.
        _releaseBuffers();
        _instanceStride = stride;
        _blockInstances = getInstancesPerBuffer();
        if (_instanceStride > 0)
            _addInstanceBuffer();
        _owner.setDirtyInstanceData(false);
    }

    bool GlesShaderDataFeeder::_addInstanceBuffer()
    {
        if (_instanceStride == 0)
            return false;
        // The trailing parentheses zero the block, and the cast makes the product use size_t
        // instead of unsigned int.
        _cpuBlocks.emplace_back(new unsigned char[size_t(_instanceStride) * _blockInstances]());
        auto buffer = std::make_unique<GlesBuffer>();
        buffer->setResourceName("QV_GLES_INSTANCE_BUFFER");
        buffer->setElementByteSize(_instanceStride);
        buffer->setElementCount(_blockInstances);
        GlesBuffer& added = *buffer;
        // Stored before loading, so that block and buffer indexes stay paired even if load()
        // fails.
        _instanceBuffers.push_back(std::move(buffer));
        if (added.load())
            return true;
        LogManager::getInstanceRef().log("Instance Buffer creation failed...", "GlesShaderDataFeeder");
        return false;
    }

    void GlesShaderDataFeeder::_uploadCurrentBlock()
    {
        GlesBuffer* buffer = getCurrentInstanceBuffer();
        if (buffer == nullptr || buffer->getGlName() == 0)
            return;
        GlFunctions& f = gl();
        f.glBindBuffer(GL_ARRAY_BUFFER, buffer->getGlName());
        // Sizes the GL store to the instances written: with a stride of 64 and 3 instances, 192
        // bytes however large the block.
        f.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size_t(_instanceStride) * _instanceCount),
                       _cpuBlocks[_currentBufferIndex].get(), GL_STREAM_DRAW);
        f.glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    void GlesShaderDataFeeder::_writeInstance(Entity* entity, unsigned char* destination)
    {
        _owner.fillInstanceDataBuffer(entity, destination);
        for (unsigned int i = 0; i < _owner.getInstanceMemorySlotCount(); ++i)
        {
            const ShaderInstanceMemorySlot* slot = _owner.getInstanceMemorySlotReadOnly(i);
            if (holdsMatrix(slot->getType()))
                transposeMatrixInPlace(destination);
            // Slots are taken to lie back to back in slot order, so each size leads to the next
            // slot.
            destination += slot->getDataSize();
        }
    }

    bool GlesShaderDataFeeder::feedInstance(Entity* entity, GlesCommandList& commands)
    {
        if (_instanceStride == 0 || _cpuBlocks.empty())
            return true;
        const unsigned int perBuffer = _blockInstances;
        // A block that is both full and closed still advances by only one buffer. The old block is
        // uploaded before the index moves, because the upload uses the current index.
        if (_instanceCount >= perBuffer || _currentBufferClosed)
        {
            _currentBufferClosed = false;
            _uploadCurrentBlock();
            ++_currentBufferIndex;
            const bool available = _currentBufferIndex < _instanceBuffers.size() || _addInstanceBuffer();
            if (available)
                commands.push_back(std::make_unique<GlesInstanceBufferCommand>(getCurrentInstanceBuffer()));
            _instanceCount = 0;
        }
        _writeInstance(entity, _cpuBlocks[_currentBufferIndex].get() + size_t(_instanceCount) * _instanceStride);
        ++_instanceCount;
        // False right after the last slot was written, which tells the command builder to emit its
        // draw now.
        return _instanceCount < perBuffer;
    }

    void GlesShaderDataFeeder::markCurrentBufferFull()
    {
        // Only the instances written are uploaded, not the rest of the block.
        _currentBufferClosed = _instanceCount > 0;
    }

    void GlesShaderDataFeeder::flush()
    {
        // Blocks before this one were uploaded when feedInstance() left them.
        if (_instanceCount != 0)
            _uploadCurrentBlock();
        _currentBufferIndex = 0;
        _instanceCount = 0;
        _currentBufferClosed = false;
    }
}
