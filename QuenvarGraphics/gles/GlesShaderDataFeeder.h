#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/gles/GlesCommands.h>

#include <memory>
#include <vector>

namespace qvGraphics
{
    class Entity;
}
namespace qvGraphics::gles
{
    class GlesBuffer;
    class GlesShader;

    // Packs a shader's per-instance data into CPU blocks, one per GL instance buffer of a full buffer's
    // size, while a render queue bakes its commands; each block is uploaded once, when it is full or last.
    // Buffers are reused from the first one at every execution.
    class QV_GRAPHICS_API GlesShaderDataFeeder
    {
    public:
        explicit GlesShaderDataFeeder(GlesShader& owner);
        ~GlesShaderDataFeeder();
        GlesShaderDataFeeder(const GlesShaderDataFeeder&) = delete;
        GlesShaderDataFeeder& operator=(const GlesShaderDataFeeder&) = delete;

        // Rebuilds the blocks and buffers when the shader's instance layout changed.
        void prepareInstanceBuffers();
        // Writes one instance, opening the next buffer (and its command) when the current one is full.
        // Returns false when the current block became full.
        bool feedInstance(Entity* entity, GlesCommandList& commands);
        // So that the next instance opens a new buffer: every draw reads its instances from a buffer's start.
        void markCurrentBufferFull();
        // Uploads the last block and rewinds to the first buffer.
        void flush();

        unsigned int getInstanceBufferCount() const { return static_cast<unsigned int>(_instanceBuffers.size()); }
        GlesBuffer* getInstanceBuffer(unsigned int index) const
        {
            return index < _instanceBuffers.size() ? _instanceBuffers[index].get() : nullptr;
        }
        GlesBuffer* getCurrentInstanceBuffer() const { return getInstanceBuffer(_currentBufferIndex); }
        unsigned int getCurrentBufferIndex() const { return _currentBufferIndex; }
        unsigned int getInstanceCount() const { return _instanceCount; }
        unsigned int getInstanceStride() const { return _instanceStride; }
        // The shader's maximum instances per buffer; below 1 counts as 1.
        unsigned int getInstancesPerBuffer() const;

    private:
        bool _addInstanceBuffer();
        void _uploadCurrentBlock();
        void _releaseBuffers();
        void _writeInstance(Entity* entity, unsigned char* destination);

        std::vector<std::unique_ptr<GlesBuffer>> _instanceBuffers;
        std::vector<std::unique_ptr<unsigned char[]>> _cpuBlocks;
        GlesShader& _owner;
        unsigned int _currentBufferIndex = 0;
        unsigned int _instanceCount = 0;
        unsigned int _instanceStride = 0;
        // Closed by a draw: the next instance opens the next buffer, though this one has room left.
        bool _currentBufferClosed = false;
        // What the blocks were sized for, so that a change the shader did not flag still resizes them.
        unsigned int _blockInstances = 0;
    };
}
