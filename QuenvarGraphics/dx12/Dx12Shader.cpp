/*
 * Prepares what a shader needs for each use on D3D12: constant memory, descriptor tables and
 * instance memory. prepareForDraw() starts an instance chunk and rebuilds the tables,
 * bindGraphicsRoot() puts the result on a command list, and the instance writers append to the
 * chunk until it is full. Tables are first planned as lists of entries, then filled by copying
 * descriptors from the resources' own heaps over the program's defaults. The heaps come from pools
 * chosen by type and visibility, and are given back when the next use replaces them.
 */
#include <QuenvarGraphics/dx12/Dx12Shader.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx12/Dx12Buffer.h>
#include <QuenvarGraphics/dx12/Dx12ConstantBuffer.h>
#include <QuenvarGraphics/dx12/Dx12CpuDescriptorHeaps.h>
#include <QuenvarGraphics/dx12/Dx12DescriptorHeapPool.h>
#include <QuenvarGraphics/dx12/Dx12DeviceState.h>
#include <QuenvarGraphics/dx12/Dx12HitShaderChangeListener.h>
#include <QuenvarGraphics/dx12/Dx12Program.h>
#include <QuenvarGraphics/dx12/Dx12RootSignatureManager.h>
#include <QuenvarGraphics/dx12/Dx12Sampler.h>
#include <QuenvarGraphics/dx12/Dx12Texture.h>
#include <QuenvarGraphics/dx12/Dx12UploadBufferPool.h>
#include <QuenvarGraphics/dx12/portable/Dx12MemorySlots.h>
#include <QuenvarGraphics/dx12/portable/Dx12ValueCalls.h>

#include <string>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            constexpr uint32_t instancePageSize = static_cast<uint32_t>(Dx12InstanceBufferPoolInternals::PAGE_SIZE);
            constexpr D3D12_DESCRIPTOR_HEAP_TYPE resourceType = D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV;
            constexpr D3D12_DESCRIPTOR_HEAP_TYPE samplerType = D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER;

            template <class Pool>
            void releaseTo(ID3D12DescriptorHeap* heap)
            {
                // Asks only for a pool that already exists, so a late release does not create one
                // again during shut-down.
                if (Pool* pool = Pool::getInstanceIfExisting())
                    pool->releaseDeferred(heap);
            }

            // A heap goes back to the pool it came from, told by its type and visibility.
            void releaseHeap(ID3D12DescriptorHeap* heap)
            {
                const D3D12_DESCRIPTOR_HEAP_DESC description = descriptionOf(heap);
                const bool visible = (description.Flags & D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE) != 0;
                if (description.Type == samplerType)
                    visible ? releaseTo<Dx12ShaderSamplerHeapPool>(heap) : releaseTo<Dx12SamplerHeapPool>(heap);
                else
                    visible ? releaseTo<Dx12ShaderSrvHeapPool>(heap) : releaseTo<Dx12SrvHeapPool>(heap);
            }

            ID3D12DescriptorHeap* acquireHeap(D3D12_DESCRIPTOR_HEAP_TYPE type, bool visible, uint32_t count)
            {
                if (type == samplerType)
                    return visible ? Dx12ShaderSamplerHeapPool::getInstanceRef().acquire(count)
                                   : Dx12SamplerHeapPool::getInstanceRef().acquire(count);
                return visible ? Dx12ShaderSrvHeapPool::getInstanceRef().acquire(count) : Dx12SrvHeapPool::getInstanceRef().acquire(count);
            }

            // A raytracing dispatch copies each shader's tables out of the heaps of this use; a heap whose
            // acquisition failed leaves its slot out, so the kinds are told by the heaps themselves.
            Dx12ShaderDescriptorHeaps preparedHeapsOf(Shader& shader)
            {
                Dx12ShaderDescriptorHeaps heaps;
                auto* dx12 = dynamic_cast<Dx12Shader*>(&shader);
                if (dx12 == nullptr)
                    return heaps;
                dx12->prepareTables();
                // Filled slots are packed from 0, so each slot below getHeapCount() holds a heap
                // whose description can be read.
                for (unsigned int slot = 0; slot < dx12->getHeapCount(); ++slot)
                {
                    ID3D12DescriptorHeap* heap = dx12->getHeap(slot);
                    (descriptionOf(heap).Type == samplerType ? heaps.samplers : heaps.resources) = heap;
                }
                return heaps;
            }

            // The comma expression stores the function in the lookup during static initialisation
            // and yields true; the variable exists only to carry that assignment.
            [[maybe_unused]] const bool s_heapLookupRegistered = (dx12ShaderHeapLookup() = &preparedHeapsOf, true);

            // The CPU descriptor a planned entry copies; a zero handle when the object has no view (yet), which
            // leaves the default in place.
            D3D12_CPU_DESCRIPTOR_HANDLE sourceOf(const Dx12TableEntry& entry)
            {
                ID3D12DescriptorHeap* heap = nullptr;
                uint32_t index = 0;
                D3D12_DESCRIPTOR_HEAP_TYPE type = resourceType;
                // The source kind is all that tells what entry.object points to. Each case casts
                // it first to the base type the planner stored it as, then down to the Dx12 class,
                // so a new kind must use the same base type on both sides.
                switch (entry.source)
                {
                case TABLE_CONSTANT_BUFFER_VIEW:
                    heap = static_cast<const Dx12ConstantBuffer*>(static_cast<const ConstantBuffer*>(entry.object))->getHeap();
                    break;
                case TABLE_TEXTURE_SRGB_VIEW:
                    // A texture's view heap holds the linear view at index 0 and the sRGB view at
                    // index 1; the rest of the lookup is shared with the linear case.
                    index = 1;
                    [[fallthrough]];
                case TABLE_TEXTURE_LINEAR_VIEW:
                    if (const auto* texture = dynamic_cast<const Dx12Texture*>(static_cast<const ShaderResource*>(entry.object)))
                        heap = texture->getViews().shaderResourceViewHeap;
                    break;
                case TABLE_BUFFER_SHADER_VIEW:
                    if (const auto* buffer = dynamic_cast<const Dx12Buffer*>(static_cast<const ShaderResource*>(entry.object)))
                        heap = buffer->getShaderResourceViewHeap();
                    break;
                case TABLE_BUFFER_UNORDERED_VIEW:
                    if (const auto* buffer = dynamic_cast<const Dx12Buffer*>(static_cast<const Buffer*>(entry.object)))
                        heap = buffer->getUnorderedAccessViewHeap();
                    break;
                case TABLE_SAMPLER_VIEW:
                {
                    const auto* sampler = dynamic_cast<const Dx12Sampler*>(static_cast<const Sampler*>(entry.object));
                    // An unloaded sampler reports the default sampler's record here, or null while
                    // no default has been published.
                    const Dx12SamplerHeapRecord* record = sampler != nullptr ? sampler->getHeapRecord() : nullptr;
                    heap = record != nullptr ? record->heap : nullptr;
                    type = samplerType;
                    break;
                }
                default:
                    break;
                }
                // The type goes along with the index because sampler and resource descriptors can
                // have different sizes on a device.
                return heap != nullptr ? cpuDescriptorAt(heap, type, index) : D3D12_CPU_DESCRIPTOR_HANDLE{};
            }

            // The program's defaults in bulk, then every planned view over its position.
            void fillTable(ID3D12Device* device, ID3D12DescriptorHeap* heap, ID3D12DescriptorHeap* defaults,
                           const std::vector<Dx12TableEntry>& table, D3D12_DESCRIPTOR_HEAP_TYPE type)
            {
                const D3D12_CPU_DESCRIPTOR_HANDLE start = cpuHeapStart(heap);
                // The bulk copy must precede the loop, or it would overwrite the planned views. It
                // reads as many descriptors as the table has entries, so the defaults heap must
                // hold at least that many.
                if (defaults != nullptr)
                    device->CopyDescriptorsSimple(static_cast<UINT>(table.size()), start, cpuHeapStart(defaults), type);
                const SIZE_T step = device->GetDescriptorHandleIncrementSize(type);
                for (size_t index = 0; index < table.size(); ++index)
                {
                    if (table[index].source == TABLE_PROGRAM_DEFAULT)
                        continue;
                    const D3D12_CPU_DESCRIPTOR_HANDLE source = sourceOf(table[index]);
                    if (source.ptr == 0)
                        continue;
                    // Positions in the plan are positions in the heap: with a step of 32 bytes,
                    // entry 3 is written 96 bytes past the start.
                    device->CopyDescriptorsSimple(1, D3D12_CPU_DESCRIPTOR_HANDLE{start.ptr + index * step}, source, type);
                }
            }
        }

        Dx12Shader::Dx12Shader() : _chunk(std::make_unique<Dx12InstanceBufferChunk>()) {}

        Dx12Shader::~Dx12Shader()
        {
            // The pools go together at the renderer's shut-down, destroying every heap they handed out: a
            // shader that outlives them has nothing left to give back.
            if (Dx12ShaderSrvHeapPool::getInstanceIfExisting() != nullptr)
                _releaseHeaps(_heaps, _heapCount);
        }

        ConstantBuffer* Dx12Shader::_createConstantBuffer() { return new Dx12ConstantBuffer(getResourceName()); }

        ShaderInstanceMemorySlot* Dx12Shader::_createInstanceMemorySlot() { return new Dx12ShaderInstanceMemorySlot(); }

        void Dx12Shader::setProgram(Program* program)
        {
            // The old program is read before the base class replaces it. Listeners are told
            // afterwards, so getProgram() already gives them the new one. They must not add or
            // remove listeners from within the call, since that would invalidate this loop over
            // the vector.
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
            // The caller receives a slot it may change, so the layout counts as changed from here
            // on. Fetch the slot again for a later change instead of keeping the pointer across
            // getInstanceLayout().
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
            // Rebuilding on demand makes a series of slot changes cost a single rebuild. The
            // returned reference stays the same object, but its content changes with the next
            // rebuild.
            if (_layoutDirty)
            {
                _instanceLayout = buildInstanceLayout(*this);
                _layoutDirty = false;
            }
            return _instanceLayout;
        }

        template <class Call>
        void Dx12Shader::_forEachConstantBuffer(Call call)
        {
            // The first missing binding ends the loop, while a binding without a resource is
            // merely skipped. The static_cast relies on the bound buffers having been made by
            // _createConstantBuffer().
            for (unsigned int i = 0; const ShaderBoundResourceDesc<ConstantBuffer>* binding = getConstantBufferPerIndex(i); ++i)
                if (binding->_resource != nullptr)
                    call(*static_cast<Dx12ConstantBuffer*>(binding->_resource));
        }

        void Dx12Shader::writeConstantBuffers()
        {
            _forEachConstantBuffer([](Dx12ConstantBuffer& buffer) { buffer.prepareAndWrite(); });
        }

        void Dx12Shader::_releaseHeaps(ID3D12DescriptorHeap* heaps[2], uint32_t& heapCount)
        {
            for (int slot = 0; slot < 2; ++slot)
            {
                // Clearing the slots and the count after the release means that a second call on
                // the same array gives nothing back twice.
                if (heaps[slot] != nullptr)
                    releaseHeap(heaps[slot]);
                heaps[slot] = nullptr;
            }
            heapCount = 0;
        }

        void Dx12Shader::prepareDescriptorTables(ID3D12DescriptorHeap* heaps[2], uint32_t& heapCount)
        {
            // This comes first because the views and the plan below use the memory taken here. It
            // also runs for a shader whose program is not compiled, as it stands before the early
            // return.
            writeConstantBuffers();
            _releaseHeaps(heaps, heapCount);
            // Heaps and plan are dropped before the program is checked, so an early return leaves
            // nothing of the previous use for bindGraphicsRoot() to bind.
            _plan = Dx12DescriptorTablePlan();
            auto* program = dynamic_cast<Dx12Program*>(getProgram());
            ID3D12Device* device = currentDx12Device();
            if (program == nullptr || program->rootSignature == nullptr || device == nullptr)
                return;
            const Dx12RootSignature& root = *program->rootSignature;
            // The tables copy the buffers' views; a root view takes the address alone.
            if (!root.constantBuffersAsRootViews)
                _forEachConstantBuffer([](Dx12ConstantBuffer& buffer) { buffer.writeView(); });
            const Dx12TablePlanProgram facts{&root.cbvIndices,  &root.srvIndices,
                                             &root.uavIndices,  &root.samplerIndices,
                                             &program->signatureMask.srvDimensions, root.constantBuffersAsRootViews};
            // The planner learns about a constant buffer only through this callback: whether its
            // view is current, for a table entry, and its address in this use's memory, for a root
            // view.
            _plan = planDescriptorTables(*this, facts, [](const ConstantBuffer& buffer) {
                const auto& constants = static_cast<const Dx12ConstantBuffer&>(buffer);
                return Dx12ConstantBufferUse{constants.hasCurrentView(), constants.getAllocation().gpuAddress};
            });
            const bool visible = !program->signatureMask.isRaytracing;
            const struct
            {
                const std::vector<Dx12TableEntry>& table;
                D3D12_DESCRIPTOR_HEAP_TYPE type;
                ID3D12DescriptorHeap* defaults;
            } tables[] = {{_plan.resourceTable, resourceType, program->defaultCbvSrvUavHeap.Get()},
                          {_plan.samplerTable, samplerType, program->defaultSamplerHeap.Get()}};
            for (const auto& table : tables)
            {
                // An empty table takes no heap and no slot.
                if (table.table.empty())
                    continue;
                ID3D12DescriptorHeap* heap = acquireHeap(table.type, visible, static_cast<uint32_t>(table.table.size()));
                if (heap == nullptr)
                {
                    const std::string message = "Shader '" + std::string(getResourceName().getData(), getResourceName().getSize()) +
                                                "' got no descriptor heap for its tables; its resources are not bound.";
                    LogManager::getInstanceRef().log(qvMemory::StringView(message.data(), message.size()), "Dx12Shader");
                    continue;
                }
                fillTable(device, heap, table.defaults, table.table, table.type);
                // Slots are filled without gaps, resources before samplers. With both tables
                // present the samplers are in slot 1; for a program that has only samplers they
                // are in slot 0. bindGraphicsRoot() uses the slot as the root parameter index, so
                // the root signature must number its tables in the same way.
                heaps[heapCount++] = heap;
            }
        }

        void Dx12Shader::prepareForDraw()
        {
            beginInstances();
            prepareTables();
        }

        void Dx12Shader::prepareTables() { prepareDescriptorTables(_heaps, _heapCount); }

        void Dx12Shader::bindGraphicsRoot(ID3D12GraphicsCommandList* list) const
        {
            auto* program = dynamic_cast<Dx12Program*>(getProgram());
            if (list == nullptr || program == nullptr || program->rootSignature == nullptr)
                return;
            // The order matters to D3D12: changing the root signature drops the root arguments set
            // before, and the descriptor heaps must be on the list before tables that point into
            // them.
            list->SetGraphicsRootSignature(program->rootSignature->rootSignature.Get());
            if (_heapCount != 0)
            {
                ID3D12DescriptorHeap* heaps[2] = {_heaps[0], _heaps[1]};
                list->SetDescriptorHeaps(_heapCount, heaps);
            }
            // GPU handles exist only for shader-visible heaps, which prepareDescriptorTables()
            // takes for programs that are not raytracing ones, so this binding is for those alone.
            for (uint32_t slot = 0; slot < _heapCount; ++slot)
                list->SetGraphicsRootDescriptorTable(slot, gpuHeapStart(_heaps[slot]));
            // The plan holds addresses from the last prepareDescriptorTables(), so preparing the
            // shader again before binding would bind the newer constants.
            for (const Dx12RootViewBinding& view : _plan.rootViews)
                list->SetGraphicsRootConstantBufferView(view.parameter, view.gpuAddress);
        }

        uint32_t Dx12Shader::getInstancesPerChunk() const
        {
            // Guards the division below while no stride is known.
            if (_instanceStride == 0)
                return 0;
            // If a page held 65536 bytes, a stride of 64 would let 1024 instances fit: a maximum
            // of 500 gives 500, a maximum of 4000 gives 1024. A stride larger than the page gives
            // 0.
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
            // The stride must be settled before this, as it sizes the chunk. A new chunk is taken
            // on every use, even if the previous one still had room.
            _startChunk();
        }

        void Dx12Shader::_startChunk()
        {
            // The count rises even when no memory is obtained, so a caller comparing generations
            // notices every change of chunk.
            ++_chunkGeneration;
            _instancesInChunk = 0;
            const uint32_t instances = getInstancesPerChunk();
            _chunkCapacity = instances;
            _chunk->stride = _instanceStride;
            // The product cannot overflow: the instance count is at most the page size divided by
            // the stride, so the chunk never exceeds one page.
            _chunk->size = _instanceStride * instances;
            Dx12InstanceBufferAllocation allocation;
            if (_chunk->size != 0)
                allocation = Dx12InstanceBufferPool::getInstanceRef().getCurrentPager()->allocate(_chunk->size);
            _chunk->cpuAddress = allocation.cpuAddress;
            _chunk->gpuAddress = allocation.gpuAddress;
            // Without memory the view covers 0 bytes. Otherwise it spans the full capacity,
            // however few instances get written.
            _chunk->view = D3D12_VERTEX_BUFFER_VIEW{allocation.gpuAddress, allocation.cpuAddress != nullptr ? _chunk->size : 0,
                                                    _chunk->stride};
            // A null cursor is how both instance writers recognise a chunk without memory.
            _writeCursor = static_cast<char*>(allocation.cpuAddress);
        }

        ShaderInstanceCustomSlot* Dx12Shader::_soleInstanceHook() const
        {
            // Null is an ordinary answer here: with several slots, or one of another type, the
            // writer falls back to fillInstanceDataBuffer().
            if (getInstanceMemorySlotCount() != 1)
                return nullptr;
            const ShaderInstanceMemorySlot* slot = getInstanceMemorySlotReadOnly(0);
            return slot != nullptr && slot->getType() == ShaderInstanceMemorySlot::CUSTOM ? slot->getCustomSlot() : nullptr;
        }

        Dx12InstanceWrite Dx12Shader::writeInstance(Entity* entity)
        {
            Dx12InstanceWrite write;
            // A full chunk is replaced only when another instance arrives, so an exact fit leaves
            // no empty chunk behind: with a capacity of 4, the fifth call starts the next one. The
            // test for more than 0 instances keeps a chunk of capacity 0 from being restarted on
            // each call.
            if (_instancesInChunk >= _chunkCapacity && _instancesInChunk > 0)
            {
                _startChunk();
                write.startedChunk = true;
            }
            // Read after the possible restart, so it names the chunk this instance belongs to.
            write.chunkGeneration = _chunkGeneration;
            if (_writeCursor == nullptr)
            {
                const std::string message = "Shader '" + std::string(getResourceName().getData(), getResourceName().getSize()) +
                                            "' has no instance memory for this draw; the draw is skipped.";
                LogManager::getInstanceRef().log(qvMemory::StringView(message.data(), message.size()), "Dx12Shader");
                // Nothing is counted on this path, so later calls also end here until
                // beginInstances() obtains memory.
                return write;
            }
            fillInstanceDataBuffer(entity, _writeCursor);
            // The cursor moves by the whole stride whatever was written, which keeps each instance
            // at its index times the stride from the chunk's start.
            _writeCursor += _instanceStride;
            ++_instancesInChunk;
            write.view = &_chunk->view;
            return write;
        }
    }
}
