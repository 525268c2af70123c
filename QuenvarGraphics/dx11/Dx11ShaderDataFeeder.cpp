/*
 * Manages the pool of dynamic vertex buffers that a shader's instances are written into. Between
 * bakes, refreshLayout brings the layout and the buffers up to date. A bake then runs from
 * beginWriting, through the feeds that advance the write position, to finishWriting, and
 * _nextBuffer steps along the pool whenever a buffer fills up. The current index, the mapped
 * pointer and the instance count together describe the write position, so they have to change
 * together.
 */
#include <QuenvarGraphics/dx11/Dx11ShaderDataFeeder.h>

#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/dx11/Dx11BindingRecorder.h>
#include <QuenvarGraphics/dx11/Dx11Buffer.h>
#include <QuenvarGraphics/dx11/Dx11LayoutManager.h>
#include <QuenvarGraphics/dx11/Dx11Log.h>
#include <QuenvarGraphics/dx11/Dx11Shader.h>

namespace qvGraphics
{
    namespace dx11
    {
        // The shader is kept by reference and must outlive the feeder.
        Dx11ShaderDataFeeder::Dx11ShaderDataFeeder(Dx11Shader& shader) : _shader(shader) {}

        // Defined here, where Dx11Buffer is a complete type: the header only declares it, and
        // destroying the owned buffers needs its definition.
        Dx11ShaderDataFeeder::~Dx11ShaderDataFeeder() { releaseBuffers(); }

        Dx11Buffer* Dx11ShaderDataFeeder::getCurrentBuffer() const
        {
            return _currentIndex < _buffers.size() ? _buffers[_currentIndex].get() : nullptr;
        }

        void Dx11ShaderDataFeeder::refreshLayout()
        {
            const bool slotsChanged = _shader.getDirtyInstanceData();
            // An empty list is left out, or a shader without instance bytes would rebuild at every
            // call. With room for 256, a maximum raised to 1000 rebuilds; one lowered to 100 keeps
            // the buffers, and _instanceLimit stops at 100.
            const bool buffersTooSmall = !_buffers.empty() && _bufferCapacity < _shader.getMaxInstancePerBuffer();
            if (!slotsChanged && !buffersTooSmall)
                return;
            releaseBuffers();
            if (slotsChanged)
            {
                _layout = buildInstanceLayout(_shader);
                // The program's input layouts read the old instance elements.
                if (const Program* program = _shader.getProgram())
                    Dx11LayoutManager::getInstanceRef().eraseProgramLayouts(program->getId());
            }
            // The list is empty here, so this first buffer also takes over the shader's present
            // maximum as the new capacity.
            addBuffer();
            _shader.setDirtyInstanceData(false);
        }

        void Dx11ShaderDataFeeder::addBuffer()
        {
            // Only the first buffer sets the capacity. Later ones reuse it even if the maximum has
            // changed since, which lets one limit hold for the whole list.
            if (_buffers.empty())
                _bufferCapacity = _shader.getMaxInstancePerBuffer();
            if (_layout.stride == 0 || _bufferCapacity == 0)
                return;
            auto buffer = std::make_unique<Dx11Buffer>();
            buffer->setResourceName("qv_InstanceBuffer");
            buffer->setUsage(USAGE_DYNAMIC);
            buffer->setBindFlags(BIND_VERTEX_BUFFER);
            buffer->setCpuAccessFlags(CPU_ACCESS_WRITE);
            buffer->setMiscFlags(RESOURCE_MISC_NONE);
            buffer->setElementByteSize(_layout.stride);
            buffer->setElementCount(_bufferCapacity);
            // A failed buffer stays in the list: its maps fail, and nothing is written while there is no data.
            if (!buffer->load())
                logDx11("Instance Buffer creation failed...", "Dx11ShaderDataFeeder");
            _buffers.push_back(std::move(buffer));
        }

        void Dx11ShaderDataFeeder::releaseBuffers()
        {
            for (const std::unique_ptr<Dx11Buffer>& buffer : _buffers)
                buffer->unload();
            _buffers.clear();
            _mappedData = nullptr;
            _currentIndex = 0;
            _instanceCount = 0;
        }

        void Dx11ShaderDataFeeder::_mapCurrent()
        {
            Dx11Buffer* buffer = getCurrentBuffer();
            _mappedData = buffer != nullptr ? buffer->map(MapRequestDescriptor(MAP_WRITE_DISCARD, 0))._data : nullptr;
        }

        void Dx11ShaderDataFeeder::_unmapCurrent()
        {
            Dx11Buffer* buffer = getCurrentBuffer();
            // A non-null pointer is the sign that the buffer is mapped. Feeding moves it forward,
            // so it marks the next write and not the buffer's start.
            if (buffer != nullptr && _mappedData != nullptr)
                buffer->unmap(UnmapRequestDescriptor());
            _mappedData = nullptr;
        }

        void Dx11ShaderDataFeeder::beginWriting()
        {
            _resolveWriters();
            if (!_buffers.empty())
                _mapCurrent();
        }

        void Dx11ShaderDataFeeder::_resolveWriters()
        {
            _writers.clear();
            unsigned int offset = 0;
            for (unsigned int i = 0; i < _layout.elements.size(); ++i)
            {
                const InstanceElement& element = _layout.elements[i];
                // A slot changed since the layout was built waits for the next preparation: its bytes may no
                // longer fit the room the layout gave it.
                ShaderInstanceMemorySlot* slot = _shader.getInstanceMemorySlotReadOnly(i);
                if (element.kind != NO_INPUT_ELEMENT && slot != nullptr && slot->getDataSize() == element.byteSize &&
                    slot->getType() != ShaderInstanceMemorySlot::UNKNOWN)
                {
                    ShaderInstanceCustomSlot* hook = slot->getType() == ShaderInstanceMemorySlot::CUSTOM ? slot->getCustomSlot() : nullptr;
                    _writers.push_back({slot, hook, offset});
                }
                // Skipped elements still take up their bytes, so the later ones stay where the
                // input layout reads them: with sizes 64, 16 and 4, the third is written at 80
                // even when the second has no writer.
                offset += element.byteSize;
            }
        }

        void Dx11ShaderDataFeeder::finishWriting()
        {
            _unmapCurrent();
            _currentIndex = 0;
            _instanceCount = 0;
        }

        void Dx11ShaderDataFeeder::_nextBuffer(Dx11BindingRecorder& recorder)
        {
            if (!_buffers.empty())
            {
                // Must come before the index moves, because unmapping acts on the current buffer.
                _unmapCurrent();
                ++_currentIndex;
                if (_currentIndex >= _buffers.size())
                    addBuffer();
                _mapCurrent();
                recorder.recordInstanceBuffer(getCurrentBuffer(), _layout.stride, 0);
            }
            _instanceCount = 0;
        }
    }
}
