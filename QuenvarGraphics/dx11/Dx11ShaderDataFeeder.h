#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderCustomSlots.h>
#include <QuenvarGraphics/resources/ShaderInstanceMemorySlot.h>
#include <QuenvarGraphics/dx11/portable/Dx11InstanceLayout.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace qvGraphics
{
    class Entity;

    namespace dx11
    {
        class Dx11Buffer;
        class Dx11BindingRecorder;
        class Dx11Shader;

        // Writes a shader's per-instance values into dynamic vertex buffers of max-instances-per-buffer
        // instances each, refilled with write-discard maps bake after bake. Buffers are only added while the
        // instance layout stays; they are rebuilt when the instance slots change or hold fewer instances than
        // the shader's maximum.
        class QV_GRAPHICS_API Dx11ShaderDataFeeder
        {
        public:
            explicit Dx11ShaderDataFeeder(Dx11Shader& shader);
            ~Dx11ShaderDataFeeder();
            Dx11ShaderDataFeeder(const Dx11ShaderDataFeeder&) = delete;
            Dx11ShaderDataFeeder& operator=(const Dx11ShaderDataFeeder&) = delete;

            // Rebuilds the layout and the buffers after a change of the instance slots, and the buffers alone
            // when the maximum grew past what they hold.
            void refreshLayout();
            // Appends one buffer for the current layout; none while an instance has no bytes.
            void addBuffer();
            void releaseBuffers();

            // Opens the current buffer for the bake's writes, and resolves the slots that write each instance.
            void beginWriting();
            // Writes the entity's instance at the next position. When the current buffer is full it moves on to
            // the next one (made when missing) and records it for the following draws. True while the current
            // buffer has room after this instance.
            bool feedInstance(Entity* entity, Dx11BindingRecorder& recorder)
            {
                OneEntity once{entity};
                feedInstances(once, recorder);
                return !isFull();
            }
            // Writes the instances of the entities the source gives, as many as the current buffer still takes
            // (moving on to the next buffer first when it already is full, as one feed does). source(entity)
            // sets the next entity and returns true, or returns false at the end of what it has to give; it is
            // called with at least one entity to give, and not again once it has returned false or the buffer
            // is full. It is copied and assigned back, so that it holds its position by value, not through a
            // reference. Returns how many were written: the caller draws them when the buffer is full, and feeds
            // the rest of its run into the next one.
            // Inline: it runs for every instance drawn. The source is read as the instances are written, so
            // that a run of records is walked once.
            template <class Source>
            unsigned int feedInstances(Source& source, Dx11BindingRecorder& recorder)
            {
                const unsigned int limit = _instanceLimit();
                if (_instanceCount >= limit)
                    _nextBuffer(recorder);
                const unsigned int room = limit > _instanceCount ? limit - _instanceCount : 1u;
                const unsigned int fed = _writeInstances(room, source);
                _instanceCount += fed;
                return fed;
            }
            // The current buffer takes no more instance: the next feed moves on to a fresh one.
            bool isFull() const { return _instanceCount >= _instanceLimit(); }
            // The bake is over: the current buffer is closed and the next bake starts from the first one.
            void finishWriting();

            const std::vector<InstanceElement>& getInstanceElements() const { return _layout.elements; }
            unsigned int getStride() const { return _layout.stride; }
            // Null when the shader has no instance data.
            Dx11Buffer* getCurrentBuffer() const;
            unsigned int getBufferCount() const { return static_cast<unsigned int>(_buffers.size()); }
            Dx11Buffer* getBuffer(unsigned int index) const { return _buffers[index].get(); }
            unsigned int getCurrentIndex() const { return _currentIndex; }
            unsigned int getInstanceCount() const { return _instanceCount; }
            // Where in its buffer the next instance goes: 0 when the current buffer is full, as the next one
            // starts at its first element.
            unsigned int getNextInstanceIndex() const { return _instanceCount < _instanceLimit() ? _instanceCount : 0; }

        private:
            // Instances the current buffer takes: the shader's maximum, or fewer when it changed mid-bake.
            unsigned int _instanceLimit() const
            {
                const unsigned int maximum = _shader.getMaxInstancePerBuffer();
                return _buffers.empty() ? maximum : std::min(maximum, _bufferCapacity);
            }
            // Closes the full buffer and opens the next one, made when missing, for the following draws.
            void _nextBuffer(Dx11BindingRecorder& recorder);
            void _mapCurrent();
            void _unmapCurrent();
            void _resolveWriters();
            // Writes up to `room` instances of the source's entities from the mapped position on, and returns how
            // many it took; without a mapped buffer they only count. The writers, the stride and the position stay
            // in registers across the slots' calls, which cannot change them: they are resolved once per bake.
            template <class Source>
            unsigned int _writeInstances(unsigned int room, Source& source)
            {
                unsigned char* const data = _mappedData;
                Entity* entity = nullptr;
                unsigned int count = 0;
                if (data == nullptr)
                {
                    while (count < room && source(entity))
                        ++count;
                    return count;
                }
                const unsigned int stride = _layout.stride;
                if (_writers.size() == 1 && _writers.front().hook != nullptr)
                    count = _writeThroughHook(_writers.front().hook, data + _writers.front().offset, stride, room, source);
                else
                {
                    const Writer* const first = _writers.data();
                    const Writer* const last = first + _writers.size();
                    unsigned char* out = data;
                    for (; count < room && source(entity); ++count, out += stride)
                    {
                        for (const Writer* writer = first; writer != last; ++writer)
                        {
                            if (writer->hook != nullptr)
                                writer->hook->fillDataBuffer(entity, out + writer->offset);
                            else
                                writer->slot->fillDataBuffer(entity, out + writer->offset);
                        }
                    }
                }
                _mappedData = data + size_t(count) * stride;
                return count;
            }

            // One user value per instance, the usual case: nothing but its call per instance. Out of line and on a
            // copy of the source, so that the source's position, the write position and the stride stay in the
            // registers that the hook's calls keep, instead of going to the stack and back around every call.
            template <class Source>
            __attribute__((noinline)) static unsigned int _writeThroughHook(ShaderInstanceCustomSlot* hook, unsigned char* out,
                                                                            unsigned int stride, unsigned int room, Source& source)
            {
                Source cursor = source;
                Entity* entity = nullptr;
                unsigned int count = 0;
                for (; count < room && cursor(entity); ++count, out += stride)
                    hook->fillDataBuffer(entity, out);
                source = cursor;
                return count;
            }

            // The source of a single feed: its one entity, once.
            struct OneEntity
            {
                Entity* entity;
                bool given = false;
                bool operator()(Entity*& next)
                {
                    next = entity;
                    return !std::exchange(given, true);
                }
            };

            // One slot's part of an instance: a user hook is called directly, the world matrices through their slot.
            struct Writer
            {
                ShaderInstanceMemorySlot* slot;
                ShaderInstanceCustomSlot* hook;
                unsigned int offset;
            };

            // Reached through its base only, which holds all the feeder reads.
            Shader& _shader;
            InstanceLayout _layout;
            // The slots that write at this bake, resolved when writing begins.
            std::vector<Writer> _writers;
            std::vector<std::unique_ptr<Dx11Buffer>> _buffers;
            // Elements of every buffer in the list, fixed when they are made.
            unsigned int _bufferCapacity = 0;
            unsigned char* _mappedData = nullptr;
            unsigned int _currentIndex = 0;
            unsigned int _instanceCount = 0;
        };
    }
}
