/*
 * Makes, views and gives up the Direct3D 12 resource behind a buffer. load picks the heap from the
 * usage, asks the memory manager for a block, creates the resource placed there or committed,
 * makes its views and sends up the CPU data if there is any. unload hands what the buffer owns to
 * the resource engine as queued requests and only forgets what it borrowed, so _borrowed and
 * _placed must stay with the resource they describe. Settings and prepared uses take effect at the
 * next load, and changing a prepared use on a loaded buffer forces one. Mapping and copies are
 * passed on to Dx12BufferMapper and Dx12BufferCopier.
 */
#include <QuenvarGraphics/dx12/Dx12Buffer.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx12/Dx12BufferCopier.h>
#include <QuenvarGraphics/dx12/Dx12BufferMapper.h>
#include <QuenvarGraphics/dx12/Dx12CpuDescriptorHeaps.h>
#include <QuenvarGraphics/dx12/Dx12DeviceState.h>
#include <QuenvarGraphics/dx12/Dx12RaytracingDevice.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngine.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngineRequests.h>
#include <QuenvarGraphics/dx12/portable/Dx12BufferSettingsHelper.h>
#include <QuenvarGraphics/dx12/portable/Dx12Descriptions.h>
#include <QuenvarGraphics/resources/ResourceSettingsChecker.h>

#include <algorithm>
#include <string>
#include <utility>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            void logDx12Buffer(const std::string& message)
            {
                LogManager::getInstanceRef().log(qvMemory::StringView(message.data(), message.size()), "Dx12Buffer");
            }

            std::string nameOf(const Resource& resource)
            {
                const qvMemory::StringView name = resource.getResourceName();
                return std::string(name.getData(), name.getSize());
            }

            // The memory manager's heap kinds, as the heap-return request names them.
            int heapKindOf(D3D12_HEAP_TYPE type)
            {
                // Anything but upload and readback is 0, the same default that placeFor and
                // givePlaceBack fall into; the three must stay in step or a block goes back to the
                // wrong heaps.
                return type == D3D12_HEAP_TYPE_UPLOAD ? 1 : type == D3D12_HEAP_TYPE_READBACK ? 2 : 0;
            }

            // The result may carry no heap, which load takes as the sign to create a committed
            // resource instead.
            Dx12MemoryAllocation placeFor(D3D12_HEAP_TYPE type, DX12_ALLOCATION_TYPE kind, uint64_t size, uint64_t alignment)
            {
                Dx12MemoryManager& memory = Dx12MemoryManager::getInstanceRef();
                switch (type)
                {
                case D3D12_HEAP_TYPE_UPLOAD:
                    return memory.allocateUploadHeapMemory(kind, size, alignment);
                case D3D12_HEAP_TYPE_READBACK:
                    return memory.allocateReadbackHeapMemory(kind, size, alignment);
                default:
                    return memory.allocateDefaultHeapMemory(kind, size, alignment);
                }
            }

            // Returns the block at once, which only suits a block the GPU has never used, as after
            // a failed creation. The block of a loaded buffer goes back through a queued
            // Dx12ReturnHeapRequest. The type must be the one the block was placed with.
            void givePlaceBack(D3D12_HEAP_TYPE type, const Dx12MemoryAllocation& place)
            {
                Dx12MemoryManager& memory = Dx12MemoryManager::getInstanceRef();
                switch (type)
                {
                case D3D12_HEAP_TYPE_UPLOAD:
                    memory.releaseUploadHeapMemory(place.type, place.index);
                    break;
                case D3D12_HEAP_TYPE_READBACK:
                    memory.releaseReadbackHeapMemory(place.type, place.index);
                    break;
                default:
                    memory.releaseDefaultHeapMemory(place.type, place.index);
                    break;
                }
            }
        }

        // Starts as a default-heap buffer with a placeholder width, which load replaces by element
        // size times element count unless setWidthFromElements turned that off or the buffer is in
        // texture mode.
        Dx12Buffer::Dx12Buffer()
        {
            _resourceType = BUFFER;
            _description = bufferDescriptionOf(1);
            _heapProperties = {};
            _heapProperties.Type = D3D12_HEAP_TYPE_DEFAULT;
            // Direct3D 12 wants both of these unknown for the default, upload and readback heap
            // types, so load can change the type alone.
            _heapProperties.CPUPageProperty = D3D12_CPU_PAGE_PROPERTY_UNKNOWN;
            _heapProperties.MemoryPoolPreference = D3D12_MEMORY_POOL_UNKNOWN;
            _heapProperties.CreationNodeMask = 1;
            _heapProperties.VisibleNodeMask = 1;
        }

        // The engine is asked to forget this buffer only while requests or handles still hold it,
        // so they are not left with a dangling pointer. unload comes first and hands over the
        // resource, the views and the block, which the queued requests carry by themselves.
        Dx12Buffer::~Dx12Buffer()
        {
            unload();
            if (_engineReferences != 0)
                if (Dx12ResourceEngine* engine = Dx12ResourceEngine::getInstanceIfExisting())
                    engine->forgetBuffer(this);
        }

        // A source of another class gives only what the base copies. The heap type is not taken,
        // since load derives it from the usage; prepared uses, clear value and texture mode also
        // stay as they are here. Nothing is reloaded, so a loaded buffer keeps its resource until
        // its next load.
        void Dx12Buffer::copyParams(const Buffer& other)
        {
            Buffer::copyParams(other);
            if (const auto* buffer = dynamic_cast<const Dx12Buffer*>(&other))
            {
                _description = buffer->_description;
                _bindFlags = buffer->_bindFlags;
                _cpuAccessFlags = buffer->_cpuAccessFlags;
                _usage = buffer->_usage;
                _miscFlags = buffer->_miscFlags;
                _widthFromElements = buffer->_widthFromElements;
            }
        }

        // Starts from nothing: the old resource is given up first, so a load that returns false
        // leaves the buffer unloaded rather than with its former content. The steps depend on each
        // other: sizes, then the settings check, the heap and state, the memory, the resource, the
        // views and last the CPU data.
        bool Dx12Buffer::load()
        {
            unload();
            if (_widthFromElements && !_textureMode)
                _description.Width = std::max<uint64_t>(1, static_cast<uint64_t>(_elementByteSize) * _elementCount);
            // Direct3D 12 refuses a zero size. A buffer of 0 elements gets a width of 1, while 100
            // elements of 12 bytes get 1200.
            _description.Width = std::max<uint64_t>(1, _description.Width);
            _description.Height = std::max<::UINT>(1, _description.Height);
            _description.DepthOrArraySize = std::max<::UINT16>(1, _description.DepthOrArraySize);

            // The prepared uses take part in the check as the bindings they stand for.
            uint32_t bindings = _bindFlags;
            if (_outputStreamUse)
                bindings |= BIND_STREAM_OUTPUT;
            if (_computeUse)
                bindings |= BIND_UNORDERED_ACCESS;
            const std::string name = nameOf(*this);
            // Checked before any memory is taken, so a refusal has nothing to give back.
            if (!ResourceSettingsChecker::checkCreationSettings(getUsage(), static_cast<BUFFER_BIND_FLAG>(bindings),
                                                                getCpuAccessFlags(), _cpuData,
                                                                qvMemory::StringView(name.data(), name.size())))
                return false;

            // Dynamic buffers and staging buffers the CPU does not read go to the upload heap,
            // staging buffers it reads go to the readback heap, and the rest stay in the default
            // heap. A staging buffer with both read and write access is therefore a readback one.
            D3D12_HEAP_TYPE heapType = D3D12_HEAP_TYPE_DEFAULT;
            uint32_t initialState = _usageState;
            // Tested first so that the usage cannot move a texture's memory out of the default
            // heap; its state stays the one its owner set.
            if (_textureMode)
                heapType = D3D12_HEAP_TYPE_DEFAULT;
            else if (_usage == USAGE_DYNAMIC || (_usage == USAGE_STAGING && (_cpuAccessFlags & CPU_ACCESS_READ) == 0))
            {
                heapType = D3D12_HEAP_TYPE_UPLOAD;
                // Direct3D 12 requires this state for a resource in an upload heap, and the
                // resource may not leave it.
                initialState = D3D12_RESOURCE_STATE_GENERIC_READ;
            }
            else if (_usage == USAGE_STAGING)
            {
                heapType = D3D12_HEAP_TYPE_READBACK;
                // The readback heap has the same kind of rule: its resources are created as copy
                // destinations and stay so.
                initialState = D3D12_RESOURCE_STATE_COPY_DEST;
            }
            // Kept for later as well: the committed creation, copyCpuData and unload read the heap
            // type from here.
            _heapProperties.Type = heapType;
            _usageState = initialState;

            ID3D12Device* device = currentDx12Device();
            if (device == nullptr)
                return false;
            // The unordered-access flag is for the creation only: the description keeps what its owner set.
            const D3D12_RESOURCE_FLAGS kept = _description.Flags;
            // Size and alignment are asked for with this same copy, because the flags can change
            // what the device needs.
            D3D12_RESOURCE_DESC creation = _description;
            if (_computeUse)
                creation.Flags |= D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS;
            else
                creation.Flags &= ~D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS;

            const D3D12_RESOURCE_ALLOCATION_INFO info = allocationInfoOf(device, creation);
            // Target memory wins over texture mode, so a render target that is also in texture
            // mode is placed among the targets.
            const DX12_ALLOCATION_TYPE kind =
                _targetMemory ? ALLOCATION_TARGET : _textureMode ? ALLOCATION_TEXTURE : ALLOCATION_BUFFER;
            _placed = placeFor(heapType, kind, info.SizeInBytes, info.Alignment);
            // Stays null unless an owner gave a value, as Direct3D 12 requires for plain buffers.
            const D3D12_CLEAR_VALUE* clear = _hasClearValue ? &_clearValue : nullptr;
            ComPtr<ID3D12Resource> resource;
            HRESULT result;
            const auto state = static_cast<D3D12_RESOURCE_STATES>(initialState);
            if (_placed.heap != nullptr)
                result = device->CreatePlacedResource(_placed.heap, _placed.offset, &creation, state, clear,
                                                      IID_PPV_ARGS(resource.GetAddressOf()));
            else
                result = device->CreateCommittedResource(&_heapProperties, D3D12_HEAP_FLAG_NONE, &creation, state,
                                                         clear, IID_PPV_ARGS(resource.GetAddressOf()));
            _description.Flags = kept;
            if (FAILED(result) || !resource)
            {
                // The block is nobody's now: it goes back at once rather than staying lost.
                if (_placed.index != 0)
                    givePlaceBack(heapType, _placed);
                // Emptied so that a later unload does not give the same block back a second time.
                _placed = Dx12MemoryAllocation();
                logDx12Buffer("Failed buffer creation : " + name + ". Buffer description : \n\t- Size : " +
                              std::to_string(_description.Width) + "x" + std::to_string(_description.Height) + "x" +
                              std::to_string(_description.DepthOrArraySize) + "\nAborting.");
                _loadState = UNLOADED;
                return false;
            }
            // The reference leaves the smart pointer here; from now on this raw pointer owns it,
            // and unload passes it to a release request.
            _resource = resource.Detach();
            _currentState = initialState;
            _createViews();
            // Comes after the resource and its state are set, because the copy reads both. For a
            // default heap the bytes are taken into a request before the call returns, so the view
            // of the CPU data need not last longer.
            if (_cpuData != nullptr && _uploadCpuDataAtLoad)
            {
                const qvMemory::BufferView<unsigned char> data = _getCpuData();
                Dx12BufferCopier::copyCpuData(*this, data.getData(), data.getSize());
            }
            _loadState = LOADED;
            return true;
        }

        // Keeps its own copy, so the caller's value may go away. Null removes the value. Only the
        // next load uses it.
        void Dx12Buffer::setClearValue(const D3D12_CLEAR_VALUE* value)
        {
            _hasClearValue = value != nullptr;
            _clearValue = value != nullptr ? *value : D3D12_CLEAR_VALUE{};
        }

        // Before a load there is only the requested description. Afterwards the resource knows
        // more: a description with MipLevels 0 asks for a full chain, and its real length is found
        // only in the created resource.
        D3D12_RESOURCE_DESC Dx12Buffer::copyableDescription() const
        {
            if (_resource == nullptr)
                return _description;
            D3D12_RESOURCE_DESC description = descriptionOf(_resource);
            description.Format = _description.Format;
            return description;
        }

        // No reference is added, so the resource's owner must keep it alive while it is borrowed.
        // The flag is set after unload because unload clears it.
        void Dx12Buffer::_borrowResource(ID3D12Resource* resource, uint32_t currentState)
        {
            unload();
            _resource = resource;
            _borrowed = true;
            if (_resource != nullptr)
                _description = descriptionOf(_resource);
            _currentState = currentState;
            _loadState = LOADED;
        }

        // Each view gets a CPU descriptor heap of its own with a single descriptor. A buffer in
        // texture mode, or one prepared for neither shader nor compute use, gets none.
        void Dx12Buffer::_createViews()
        {
            if (_textureMode || (!_shaderUse && !_computeUse))
                return;
            ID3D12Device* device = currentDx12Device();
            if (_shaderUse)
            {
                _srvHeap = createCpuDescriptorHeap(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 1);
                if (_srvHeap == nullptr)
                {
                    logDx12Buffer("Shader resource heap creation failure. Aborting.");
                    return;
                }
                // An acceleration structure is named by its GPU address inside the view, which is
                // why no resource is handed over here as it is for an ordinary buffer.
                if (_accelerationStructureView)
                    dx12RaytracingDevice().createAccelerationStructureView(
                        accelerationStructureViewOf(_resource->GetGPUVirtualAddress()), cpuHeapStart(_srvHeap));
                else
                {
                    const D3D12_SHADER_RESOURCE_VIEW_DESC view =
                        bufferShaderResourceViewOf(_elementCount, _elementByteSize);
                    device->CreateShaderResourceView(_resource, &view, cpuHeapStart(_srvHeap));
                }
            }
            if (_computeUse)
            {
                _uavHeap = createCpuDescriptorHeap(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 1);
                if (_uavHeap == nullptr)
                {
                    logDx12Buffer("UAV heap creation failure. Aborting.");
                    return;
                }
                // Relies on the unordered-access flag that load gave the resource for the same
                // _computeUse. The null argument below means the view has no counter resource.
                const D3D12_UNORDERED_ACCESS_VIEW_DESC view =
                    bufferUnorderedAccessViewOf(_elementCount, _elementByteSize);
                device->CreateUnorderedAccessView(_resource, nullptr, &view, cpuHeapStart(_uavHeap));
            }
        }

        // May be called repeatedly: once the pointers are null, no further release is queued. load
        // calls it before changing the heap type, so _heapProperties still tells where the old
        // block came from.
        void Dx12Buffer::unload()
        {
            // The map ends first, while the resource it may point into is still held.
            Dx12BufferMapper::unmap(*this, UnmapRequestDescriptor());
            // The resource and views belong to another owner, so the pointers are dropped without
            // any release.
            if (_borrowed)
            {
                _borrowed = false;
                _resource = nullptr;
                _srvHeap = nullptr;
                _uavHeap = nullptr;
            }
            else if (_resource != nullptr || _srvHeap != nullptr || _uavHeap != nullptr)
            {
                Dx12ResourceEngine& engine = Dx12ResourceEngine::getInstanceRef();
                // The resource is queued ahead of its block, so that the memory is not offered for
                // reuse before the resource placed in it is released.
                if (_resource != nullptr)
                    engine.queueOnCopy(new Dx12FreeDxResourceRequest(_resource));
                // Index 0 stands for no block, as with a committed resource, which has nothing to
                // return.
                if (_placed.index != 0)
                    engine.queueOnCopy(
                        new Dx12ReturnHeapRequest(_placed.index, heapKindOf(_heapProperties.Type), _placed.type));
                if (_srvHeap != nullptr)
                    engine.queueOnCopy(new Dx12FreeDxResourceRequest(_srvHeap));
                if (_uavHeap != nullptr)
                    engine.queueOnCopy(new Dx12FreeDxResourceRequest(_uavHeap));
                _resource = nullptr;
                _srvHeap = nullptr;
                _uavHeap = nullptr;
            }
            _placed = Dx12MemoryAllocation();
            _loadState = UNLOADED;
        }

        // The other buffer remains the owner: it must stay loaded as long as this one uses the
        // shared resource and views, since its unload queues their release.
        void Dx12Buffer::_adoptResource(Dx12Buffer& other)
        {
            unload();
            _resource = other._resource;
            _srvHeap = other._srvHeap;
            _uavHeap = other._uavHeap;
            _borrowed = true;
            if (_resource != nullptr)
                _description = descriptionOf(_resource);
            _loadState = LOADED;
        }

        // Ownership moves with the resource: _borrowed, _placed and the heap properties change
        // sides too, so whichever buffer unloads it later releases the right things. Load states
        // do not move, so call markLoaded on both buffers afterwards. Engine references stay,
        // because they count holders of the buffer object, not of its resource.
        void Dx12Buffer::swap(Dx12Buffer& other)
        {
            std::swap(_resourceType, other._resourceType);
            std::swap(_resource, other._resource);
            std::swap(_srvHeap, other._srvHeap);
            std::swap(_uavHeap, other._uavHeap);
            std::swap(_description, other._description);
            std::swap(_bindFlags, other._bindFlags);
            std::swap(_cpuAccessFlags, other._cpuAccessFlags);
            std::swap(_usage, other._usage);
            std::swap(_miscFlags, other._miscFlags);
            std::swap(_heapProperties, other._heapProperties);
            std::swap(_currentState, other._currentState);
            std::swap(_usageState, other._usageState);
            std::swap(_hasClearValue, other._hasClearValue);
            std::swap(_clearValue, other._clearValue);
            std::swap(_placed, other._placed);
            std::swap(_map, other._map);
            std::swap(_borrowed, other._borrowed);
            std::swap(_widthFromElements, other._widthFromElements);
            std::swap(_uploadCpuDataAtLoad, other._uploadCpuDataAtLoad);
            std::swap(_textureMode, other._textureMode);
            std::swap(_targetMemory, other._targetMemory);
            std::swap(_accelerationStructureView, other._accelerationStructureView);
        }

        MapResult Dx12Buffer::map(const MapRequestDescriptor& request) { return Dx12BufferMapper::map(*this, request); }

        void Dx12Buffer::unmap(const UnmapRequestDescriptor& request) { Dx12BufferMapper::unmap(*this, request); }

        // A null source fails the cast as well and is refused with the same message.
        void Dx12Buffer::copyFrom(Buffer* source, const ResourceGpuCopyDescriptor& descriptor)
        {
            auto* buffer = dynamic_cast<Dx12Buffer*>(source);
            if (buffer == nullptr)
            {
                logDx12Buffer("GPU copy into buffer '" + nameOf(*this) +
                              "' refused: its source is not a Direct3D 12 buffer.");
                return;
            }
            // The last field tells whether the buffer sits in a readback heap. It matters for the
            // source, since such a resource stays a copy destination and cannot be copied from.
            if (!Dx12BufferSettingsHelper::checkGpuCopy(
                    {nameOf(*this), _description, false},
                    {nameOf(*buffer), buffer->getDescription(), buffer->getHeapProperties().Type == D3D12_HEAP_TYPE_READBACK},
                    descriptor))
                return;
            // The lambda receives the handles under which both buffers are known to the engine. It
            // captures by reference, so it must run before this call returns.
            Dx12BufferMapper::copyNow(*this, *buffer, [&](int destinationHandle, int sourceHandle) {
                Dx12BufferCopier::queueGpuCopy(destinationHandle, sourceHandle, *this, *buffer, descriptor);
            });
        }

        // An unchanged value costs nothing, and on an unloaded buffer the flag simply waits for
        // the next load. A loaded buffer must be made again, because creation flags and views are
        // settled in load. Its content returns only from CPU data that is still held and set to be
        // uploaded at load.
        void Dx12Buffer::_switchUsage(bool& use, bool value, const char* message)
        {
            if (use == value)
                return;
            use = value;
            if (_loadState == UNLOADED)
                return;
            logDx12Buffer(message);
            unload();
            load();
        }

        // Affects only the shader resource view; the resource itself is created the same way with
        // or without it.
        void Dx12Buffer::prepareForShaderResourceUsage(bool value)
        {
            _switchUsage(_shaderUse, value,
                         "Shader resource usage preparation : Buffer is loaded and is not well set. Reloading it, data "
                         "may be lost.");
        }

        // Changes both the creation flag and the unordered access view, so neither could be added
        // to an existing resource alone.
        void Dx12Buffer::prepareForComputeResourceUsage(bool value)
        {
            _switchUsage(_computeUse, value,
                         "Compute resource usage preparation : Buffer is loaded and is not well set. Reloading it, "
                         "data may be lost.");
        }

        // Makes no view: the use only joins the bindings that the settings check in load looks at.
        void Dx12Buffer::prepareForOutputStreamUsage(bool value)
        {
            _switchUsage(_outputStreamUse, value,
                         "Stream Output resource usage preparation : Buffer is loaded and is not well set. Reloading "
                         "it, data may be lost.");
        }
    }
}
