#include <QuenvarGraphics/dx12/Dx12Shader.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx12/Dx12ConstantBuffer.h>
#include <QuenvarGraphics/dx12/Dx12UploadBufferPool.h>
#include <QuenvarGraphics/dx12/portable/Dx12MemorySlots.h>

#include <string>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            constexpr uint32_t instancePageSize = static_cast<uint32_t>(Dx12InstanceBufferPoolInternals::PAGE_SIZE);
        }

        Dx12Shader::Dx12Shader() : _chunk(std::make_unique<Dx12InstanceBufferChunk>()) {}

        Dx12Shader::~Dx12Shader() = default;

        ConstantBuffer* Dx12Shader::_createConstantBuffer() { return new Dx12ConstantBuffer(getResourceName()); }

        ShaderInstanceMemorySlot* Dx12Shader::_createInstanceMemorySlot() { return new Dx12ShaderInstanceMemorySlot(); }

        void Dx12Shader::setProgram(Program* program)
        {
            Program* previous = getProgram();
            Shader::setProgram(program);
            for (Dx12ShaderChangeListener* listener : shaderListeners)
                listener->shaderProgramChanged(previous, program);
        }

        ShaderInstanceMemorySlot* Dx12Shader::addInstanceMemorySlot()
        {
            _layoutDirty = true;
            return Shader::addInstanceMemorySlot();
        }

        ShaderInstanceMemorySlot* Dx12Shader::getInstanceMemorySlot(unsigned int index)
        {
            _layoutDirty = true;
            return Shader::getInstanceMemorySlot(index);
        }

        void Dx12Shader::changeInstanceMemorySlotOrder(unsigned int a, unsigned int b)
        {
            _layoutDirty = true;
            Shader::changeInstanceMemorySlotOrder(a, b);
        }

        void Dx12Shader::deleteInstanceMemorySlot(unsigned int index)
        {
            _layoutDirty = true;
            Shader::deleteInstanceMemorySlot(index);
        }

        const Dx12InstanceLayout& Dx12Shader::getInstanceLayout()
        {
            if (_layoutDirty)
            {
                _instanceLayout = buildInstanceLayout(*this);
                _layoutDirty = false;
            }
            return _instanceLayout;
        }

        void Dx12Shader::writeConstantBuffers()
        {
            for (unsigned int i = 0; const ShaderBoundResourceDesc<ConstantBuffer>* binding = getConstantBufferPerIndex(i); ++i)
                if (binding->_resource != nullptr)
                    static_cast<Dx12ConstantBuffer*>(binding->_resource)->prepareAndWrite();
        }

        uint32_t Dx12Shader::getInstancesPerChunk() const
        {
            if (_instanceStride == 0)
                return 0;
            const uint32_t fitting = instancePageSize / _instanceStride;
            return getMaxInstancePerBuffer() < fitting ? getMaxInstancePerBuffer() : fitting;
        }

        void Dx12Shader::beginInstances()
        {
            if (getDirtyInstanceData())
            {
                const uint32_t stride = getInstanceDataSize();
                // A shader whose slots hold no bytes stays dirty until they do.
                if (stride != 0)
                {
                    _instanceStride = stride;
                    setDirtyInstanceData(false);
                }
            }
            _startChunk();
        }

        void Dx12Shader::_startChunk()
        {
            ++_chunkGeneration;
            _instancesInChunk = 0;
            const uint32_t instances = getInstancesPerChunk();
            _chunk->stride = _instanceStride;
            _chunk->size = _instanceStride * instances;
            Dx12InstanceBufferAllocation allocation;
            if (_chunk->size != 0)
                allocation = Dx12InstanceBufferPool::getInstanceRef().getCurrentPager()->allocate(_chunk->size);
            _chunk->cpuAddress = allocation.cpuAddress;
            _chunk->gpuAddress = allocation.gpuAddress;
            _chunk->view = D3D12_VERTEX_BUFFER_VIEW{allocation.gpuAddress, allocation.cpuAddress != nullptr ? _chunk->size : 0,
                                                    _chunk->stride};
            _writeCursor = static_cast<char*>(allocation.cpuAddress);
        }

        Dx12InstanceWrite Dx12Shader::writeInstance(Entity* entity)
        {
            Dx12InstanceWrite write;
            if (_instancesInChunk >= getInstancesPerChunk() && _instancesInChunk > 0)
            {
                _startChunk();
                write.startedChunk = true;
            }
            write.chunkGeneration = _chunkGeneration;
            if (_writeCursor == nullptr)
            {
                const std::string message = "Shader '" + std::string(getResourceName().getData(), getResourceName().getSize()) +
                                            "' has no instance memory for this draw; the draw is skipped.";
                LogManager::getInstanceRef().log(qvMemory::StringView(message.data(), message.size()), "Dx12Shader");
                return write;
            }
            fillInstanceDataBuffer(entity, _writeCursor);
            _writeCursor += _instanceStride;
            ++_instancesInChunk;
            write.view = &_chunk->view;
            return write;
        }
    }
}
