/*
 * Supplies CPU-written, GPU-read memory for per-frame data, with one pool for constants and one
 * for instances built from the same templates. A page creates its buffer through a replaceable
 * maker, keeps it mapped, and turns an offset into a matching pair of CPU and GPU addresses. The
 * pool rotates pagers over such pages: nextFrame parks the current one under a fence value and
 * takes another. Its caller must pass frame values that do not decrease, as the parked queue is
 * only examined from its front.
 */
#include <QuenvarGraphics/dx12/Dx12UploadBufferPool.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx12/Dx12DeviceState.h>
#include <QuenvarGraphics/dx12/portable/Dx12Descriptions.h>

#include <string>

QV_DEFINE_SINGLETON(qvGraphics::dx12::Dx12ConstantBufferPool);
QV_DEFINE_SINGLETON(qvGraphics::dx12::Dx12InstanceBufferPool);

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // A function-local static is built on first use, so a page made during static
            // initialisation still finds a valid, empty maker.
            Dx12UploadResourceMaker& currentMaker()
            {
                static Dx12UploadResourceMaker maker;
                return maker;
            }

            HRESULT makeOnDevice(uint64_t size, ComPtr<ID3D12Resource>& resource)
            {
                ID3D12Device* device = currentDx12Device();
                // Without a device the failure code travels up to the page, which logs it and
                // stays unusable.
                if (device == nullptr)
                    return E_POINTER;
                D3D12_HEAP_PROPERTIES heap = {};
                heap.Type = D3D12_HEAP_TYPE_UPLOAD;
                heap.CPUPageProperty = D3D12_CPU_PAGE_PROPERTY_UNKNOWN;
                heap.MemoryPoolPreference = D3D12_MEMORY_POOL_UNKNOWN;
                heap.CreationNodeMask = 1;
                heap.VisibleNodeMask = 1;
                const D3D12_RESOURCE_DESC description = bufferDescriptionOf(size);
                // D3D12 requires buffers on an upload heap to start in the generic read state and
                // to stay in it.
                return device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &description, D3D12_RESOURCE_STATE_GENERIC_READ, nullptr,
                                                       IID_PPV_ARGS(resource.ReleaseAndGetAddressOf()));
            }

            template <class Kind>
            void logPageFailure(const char* what, uint64_t size)
            {
                const std::string message = std::string(Kind::word) + " " + what + " failure for MemorySpace of size " + std::to_string(size) +
                                            ". Memory space will be unusable.";
                LogManager::getInstanceRef().log(qvMemory::StringView(message.data(), message.size()), Kind::spaceName);
            }
        }

        void setDx12UploadResourceMaker(Dx12UploadResourceMaker maker) { currentMaker() = std::move(maker); }

        HRESULT makeDx12UploadResource(uint64_t size, ComPtr<ID3D12Resource>& resource)
        {
            // An empty std::function tests as false, which selects the device path.
            return currentMaker() ? currentMaker()(size, resource) : makeOnDevice(size, resource);
        }

        template <class Kind>
        Dx12UploadMemorySpace<Kind>::Dx12UploadMemorySpace(uint64_t size)
        {
            // A maker that reports success but leaves no resource counts as a failure too.
            if (FAILED(makeDx12UploadResource(size, _resource)) || !_resource)
            {
                // Drops anything a failing maker may have left behind, so the destructor finds
                // nothing to unmap.
                _resource.Reset();
                logPageFailure<Kind>("creation", size);
                return;
            }
            _gpuAddress = _resource->GetGPUVirtualAddress();
            void* mapped = nullptr;
            if (FAILED(_resource->Map(0, nullptr, &mapped)) || mapped == nullptr)
            {
                logPageFailure<Kind>("map", size);
                // The buffer and its GPU address are kept here, but the CPU address stays null,
                // and that alone makes getOffsetPtr refuse.
                return;
            }
            _cpuAddress = static_cast<char*>(mapped);
        }

        template <class Kind>
        Dx12UploadMemorySpace<Kind>::~Dx12UploadMemorySpace()
        {
            // A page whose map failed still has a resource, so the CPU address decides whether
            // there is a mapping to undo.
            if (_resource && _cpuAddress != nullptr)
            {
                const D3D12_RANGE nothingWritten = {0, 0};
                _resource->Unmap(0, &nothingWritten);
            }
            _resource.Reset();
            _cpuAddress = nullptr;
            _gpuAddress = 0;
        }

        template <class Kind>
        Dx12UploadAllocation<Kind> Dx12UploadMemorySpace<Kind>::getOffsetPtr(size_t offset) const
        {
            if (_cpuAddress == nullptr || _gpuAddress == 0)
                return {};
            // The same offset is added to both addresses, so offset 256 names byte 256 of the page
            // on either side. It is not compared with the page size; the caller must keep it
            // inside.
            return {_cpuAddress + offset, _gpuAddress + offset};
        }

        template <class Kind>
        Dx12UploadAllocation<Kind> Dx12UploadMemorySpace<Kind>::getBasePtr() const
        {
            return getOffsetPtr(0);
        }

        template <class Kind>
        ID3D12Resource* Dx12UploadMemorySpace<Kind>::getResource() const
        {
            return _resource.Get();
        }

        template <class Kind>
        Dx12UploadPager<Kind>* Dx12UploadBufferPool<Kind>::getCurrentPager() const
        {
            return _current;
        }

        template <class Kind>
        size_t Dx12UploadBufferPool<Kind>::getPendingCount() const
        {
            return _pending.size();
        }

        template <class Kind>
        size_t Dx12UploadBufferPool<Kind>::getPagerCount() const
        {
            return _pagers.getObjectCount();
        }

        template <class Kind>
        bool Dx12UploadBufferPool<Kind>::isFree(Dx12UploadPager<Kind>* pager) const
        {
            return !_pagers.isInUse(pager);
        }

        // The initialisers rely on the order of the members in the class: the pager pool takes the
        // addresses of the maker and destroyer, and the first current pager comes out of that
        // pool.
        template <class Kind>
        Dx12UploadBufferPool<Kind>::Dx12UploadBufferPool() : _pagers(&_maker, &_destroyer), _current(_pagers.acquire())
        {
        }

        template <class Kind>
        Dx12UploadBufferPool<Kind>::~Dx12UploadBufferPool()
        {
            // Drops the raw pointers only; no pager is released or deleted by this.
            _pending.clear();
        }

        template <class Kind>
        void Dx12UploadBufferPool<Kind>::nextFrame(uint64_t completed, uint64_t frameValue)
        {
            // Stops at the first tag still in flight. With tags 5, 6 and 7 parked and 6 completed,
            // the first two are released and 7 stays.
            while (!_pending.empty() && _pending.front().second <= completed)
            {
                _pagers.release(_pending.front().first);
                _pending.pop_front();
            }
            _pending.emplace_back(_current, frameValue);
            // Taken after the releases above, so a pager freed in this very call can be used again
            // instead of a new one being made.
            _current = _pagers.acquire();
            // A reused pager still stands where its last frame left off, so it is rewound before
            // anyone allocates from it.
            _current->reset();
        }

        template <class Kind>
        void Dx12UploadBufferPool<Kind>::flushPendingReleases()
        {
            // The current pager is not in this queue and stays in use, so the pool can go on
            // serving allocations afterwards.
            for (const auto& parked : _pending)
                _pagers.release(parked.first);
            _pending.clear();
        }

        // The member definitions are visible in this source only, so a further kind needs its own
        // instantiations here, along with the extern declarations in the header.
        template class Dx12UploadMemorySpace<Dx12ConstantBufferKind>;
        template class Dx12UploadMemorySpace<Dx12InstanceBufferKind>;
        template class Dx12UploadBufferPool<Dx12ConstantBufferKind>;
        template class Dx12UploadBufferPool<Dx12InstanceBufferKind>;
    }
}
