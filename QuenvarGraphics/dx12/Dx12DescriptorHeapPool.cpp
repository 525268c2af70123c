/*
 * Recycles descriptor heaps by exact descriptor count without handing one out while the GPU may
 * still read it. A request goes to the object pool of its count, which reuses a heap or has the
 * nested allocator create one, and the heap's owning pool is remembered. A deferred release only
 * queues the heap with a fence tag. Processing or flushing the queue then returns it to the
 * remembered owner.
 */
#include <QuenvarGraphics/dx12/Dx12DescriptorHeapPool.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx12/Dx12CommandAllocatorPool.h>
#include <QuenvarGraphics/dx12/Dx12DeviceState.h>

// These five match the QV_EXTERN_SINGLETON lines of the header and the instantiations at the end;
// another type and flag pair needs an entry in all three places.
QV_DEFINE_SINGLETON(qvGraphics::dx12::Dx12RtvHeapPool);
QV_DEFINE_SINGLETON(qvGraphics::dx12::Dx12SrvHeapPool);
QV_DEFINE_SINGLETON(qvGraphics::dx12::Dx12ShaderSrvHeapPool);
QV_DEFINE_SINGLETON(qvGraphics::dx12::Dx12SamplerHeapPool);
QV_DEFINE_SINGLETON(qvGraphics::dx12::Dx12ShaderSamplerHeapPool);

namespace qvGraphics
{
    namespace dx12
    {
        template <D3D12_DESCRIPTOR_HEAP_TYPE Type, D3D12_DESCRIPTOR_HEAP_FLAGS Flags>
        ID3D12DescriptorHeap* Dx12DescriptorHeapPoolInternals<Type, Flags>::Allocator::create()
        {
            // Looked up at every creation rather than stored, so a pool can be constructed before
            // the device exists.
            ID3D12Device* device = currentDx12Device();
            if (device == nullptr)
                return nullptr;
            D3D12_DESCRIPTOR_HEAP_DESC description = {};
            description.Type = Type;
            description.NumDescriptors = _count;
            description.Flags = Flags;
            description.NodeMask = 0;
            ComPtr<ID3D12DescriptorHeap> heap;
            if (FAILED(device->CreateDescriptorHeap(&description, IID_PPV_ARGS(heap.GetAddressOf()))))
                return nullptr;
            // Hands the reference to the object pool; destroy() is its counterpart and releases
            // it.
            return heap.Detach();
        }

        template <D3D12_DESCRIPTOR_HEAP_TYPE Type, D3D12_DESCRIPTOR_HEAP_FLAGS Flags>
        void Dx12DescriptorHeapPoolInternals<Type, Flags>::Deallocator::destroy(ID3D12DescriptorHeap* heap)
        {
            if (heap != nullptr)
                heap->Release();
        }

        template <D3D12_DESCRIPTOR_HEAP_TYPE Type, D3D12_DESCRIPTOR_HEAP_FLAGS Flags>
        Dx12DescriptorHeapPool<Type, Flags>::Dx12DescriptorHeapPool() = default;

        template <D3D12_DESCRIPTOR_HEAP_TYPE Type, D3D12_DESCRIPTOR_HEAP_FLAGS Flags>
        Dx12DescriptorHeapPool<Type, Flags>::~Dx12DescriptorHeapPool()
        {
            // The owner entries point into the pools held by _byCount, so they go before those
            // pools do.
            _owners.clear();
            _byCount.clear();
        }

        template <D3D12_DESCRIPTOR_HEAP_TYPE Type, D3D12_DESCRIPTOR_HEAP_FLAGS Flags>
        ID3D12DescriptorHeap* Dx12DescriptorHeapPool<Type, Flags>::acquire(uint32_t count)
        {
            // The first request for a count inserts an empty entry, filled just below. The
            // CountPool lives behind a pointer because its pool keeps the addresses of its sibling
            // maker and destroyer, so it must not move.
            std::unique_ptr<CountPool>& entry = _byCount[count];
            if (!entry)
                entry.reset(new CountPool(count));
            ID3D12DescriptorHeap* heap = entry->pool.acquire();
            // A reused heap writes the same owner again. Entries stay until the destructor, which
            // the release paths rely on.
            _owners[heap] = &entry->pool;
            return heap;
        }

        template <D3D12_DESCRIPTOR_HEAP_TYPE Type, D3D12_DESCRIPTOR_HEAP_FLAGS Flags>
        void Dx12DescriptorHeapPool<Type, Flags>::releaseDeferred(ID3D12DescriptorHeap* heap)
        {
            const auto owner = _owners.find(heap);
            // Refuses an unknown heap, one already back in its pool, and one already queued. The
            // last test is needed because a queued heap still counts as in use. The lookup comes
            // first, since the second test dereferences its result.
            if (owner == _owners.end() || !owner->second->isInUse(heap) || _pending.holds(heap))
            {
                LogManager::getInstanceRef().log(
                    "Asked a deferred release of a descriptor heap this pool does not have out. Ignoring it.",
                    "Dx12DescriptorHeapPool");
                return;
            }
            // The heap stays in use in its own pool until the queue gives it back, so acquire()
            // cannot return it meanwhile.
            _pending.add(heap, nextDeferredReleaseTag());
        }

        template <D3D12_DESCRIPTOR_HEAP_TYPE Type, D3D12_DESCRIPTOR_HEAP_FLAGS Flags>
        void Dx12DescriptorHeapPool<Type, Flags>::processPendingReleases(uint64_t completed)
        {
            // The lookup finds an existing entry, because releaseDeferred() queues only heaps
            // present in _owners.
            _pending.giveBackCompleted(completed, [this](ID3D12DescriptorHeap* heap) { _owners[heap]->release(heap); });
        }

        template <D3D12_DESCRIPTOR_HEAP_TYPE Type, D3D12_DESCRIPTOR_HEAP_FLAGS Flags>
        void Dx12DescriptorHeapPool<Type, Flags>::flushPendingReleases()
        {
            // Ignores the fence tags, so the caller must know that the GPU has finished with every
            // queued heap.
            _pending.giveBackAll([this](ID3D12DescriptorHeap* heap) { _owners[heap]->release(heap); });
        }

        template <D3D12_DESCRIPTOR_HEAP_TYPE Type, D3D12_DESCRIPTOR_HEAP_FLAGS Flags>
        size_t Dx12DescriptorHeapPool<Type, Flags>::getPendingCount() const
        {
            return _pending.size();
        }

        template <D3D12_DESCRIPTOR_HEAP_TYPE Type, D3D12_DESCRIPTOR_HEAP_FLAGS Flags>
        size_t Dx12DescriptorHeapPool<Type, Flags>::getCountPoolCount() const
        {
            // Counts distinct sizes asked for, not heaps: requests for 4, 4 and 8 descriptors give
            // 2.
            return _byCount.size();
        }

        template <D3D12_DESCRIPTOR_HEAP_TYPE Type, D3D12_DESCRIPTOR_HEAP_FLAGS Flags>
        size_t Dx12DescriptorHeapPool<Type, Flags>::getHeapCount(uint32_t count) const
        {
            // Uses find so that asking about a size never requested gives 0 and creates no pool.
            const auto found = _byCount.find(count);
            return found == _byCount.end() ? 0 : found->second->pool.getObjectCount();
        }

        // The member bodies are visible only here, so a pair not listed would fail to link
        // elsewhere. Render target views have no shader-visible variant because Direct3D 12 does
        // not allow one.
        template class Dx12DescriptorHeapPool<D3D12_DESCRIPTOR_HEAP_TYPE_RTV, D3D12_DESCRIPTOR_HEAP_FLAG_NONE>;
        template class Dx12DescriptorHeapPool<D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, D3D12_DESCRIPTOR_HEAP_FLAG_NONE>;
        template class Dx12DescriptorHeapPool<D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV,
                                              D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE>;
        template class Dx12DescriptorHeapPool<D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER, D3D12_DESCRIPTOR_HEAP_FLAG_NONE>;
        template class Dx12DescriptorHeapPool<D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER,
                                              D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE>;
    }
}
