#pragma once

#include <QuenvarGraphics/dx12/Dx12Api.h>
#include <QuenvarGraphics/dx12/portable/Dx12DeferredReleases.h>
#include <QuenvarMemory/Allocator.h>
#include <QuenvarMemory/PtrPool.h>
#include <QuenvarMemory/SingletonClass.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace qvGraphics
{
    namespace dx12
    {
        // How a descriptor heap pool makes and destroys its heaps: of its type and flags, and of the count of
        // the per-count pool the maker serves. A heap the device refuses is null, without a message.
        template <D3D12_DESCRIPTOR_HEAP_TYPE Type, D3D12_DESCRIPTOR_HEAP_FLAGS Flags>
        struct Dx12DescriptorHeapPoolInternals
        {
            class Allocator : public qvMemory::Allocator<ID3D12DescriptorHeap>
            {
            public:
                explicit Allocator(uint32_t count) : _count(count) {}
                ID3D12DescriptorHeap* create() override;

            private:
                uint32_t _count;
            };

            class Deallocator : public qvMemory::Deallocator<ID3D12DescriptorHeap>
            {
            public:
                void destroy(ID3D12DescriptorHeap* heap) override;
            };
        };

        // Descriptor heaps of exact descriptor counts, one object pool per count ever asked for, so a heap is
        // always reused by a request of its own size. A heap comes back with the fence value of the next direct
        // signal and is handed out again once that value is completed.
        template <D3D12_DESCRIPTOR_HEAP_TYPE Type, D3D12_DESCRIPTOR_HEAP_FLAGS Flags>
        class Dx12DescriptorHeapPool : public qvCommon::SingletonClass<Dx12DescriptorHeapPool<Type, Flags>>
        {
            friend class qvCommon::SingletonClass<Dx12DescriptorHeapPool<Type, Flags>>;

        public:
            using Internals = Dx12DescriptorHeapPoolInternals<Type, Flags>;

            // Every heap goes, handed out or not.
            ~Dx12DescriptorHeapPool() override;

            // The count is above 0.
            ID3D12DescriptorHeap* acquire(uint32_t count);
            // A heap this pool did not hand out is logged and left alone.
            void releaseDeferred(ID3D12DescriptorHeap* heap);
            void processPendingReleases(uint64_t completed);
            void flushPendingReleases();

            size_t getPendingCount() const;
            size_t getCountPoolCount() const;
            size_t getHeapCount(uint32_t count) const;

        private:
            struct CountPool
            {
                explicit CountPool(uint32_t count) : maker(count), pool(&maker, &destroyer) {}

                typename Internals::Allocator maker;
                typename Internals::Deallocator destroyer;
                qvMemory::PtrPool<ID3D12DescriptorHeap> pool;
            };

            Dx12DescriptorHeapPool();

            std::unordered_map<uint32_t, std::unique_ptr<CountPool>> _byCount;
            std::unordered_map<ID3D12DescriptorHeap*, qvMemory::PtrPool<ID3D12DescriptorHeap>*> _owners;
            Dx12DeferredReleases<ID3D12DescriptorHeap> _pending;
        };

        using Dx12RtvHeapPoolInternals =
            Dx12DescriptorHeapPoolInternals<D3D12_DESCRIPTOR_HEAP_TYPE_RTV, D3D12_DESCRIPTOR_HEAP_FLAG_NONE>;
        using Dx12SrvHeapPoolInternals =
            Dx12DescriptorHeapPoolInternals<D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, D3D12_DESCRIPTOR_HEAP_FLAG_NONE>;
        using Dx12ShaderSrvHeapPoolInternals =
            Dx12DescriptorHeapPoolInternals<D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV,
                                            D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE>;
        using Dx12SamplerHeapPoolInternals =
            Dx12DescriptorHeapPoolInternals<D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER, D3D12_DESCRIPTOR_HEAP_FLAG_NONE>;
        using Dx12ShaderSamplerHeapPoolInternals =
            Dx12DescriptorHeapPoolInternals<D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER,
                                            D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE>;

        using Dx12RtvHeapPool = Dx12DescriptorHeapPool<D3D12_DESCRIPTOR_HEAP_TYPE_RTV, D3D12_DESCRIPTOR_HEAP_FLAG_NONE>;
        using Dx12SrvHeapPool =
            Dx12DescriptorHeapPool<D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, D3D12_DESCRIPTOR_HEAP_FLAG_NONE>;
        using Dx12ShaderSrvHeapPool =
            Dx12DescriptorHeapPool<D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE>;
        using Dx12SamplerHeapPool =
            Dx12DescriptorHeapPool<D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER, D3D12_DESCRIPTOR_HEAP_FLAG_NONE>;
        using Dx12ShaderSamplerHeapPool =
            Dx12DescriptorHeapPool<D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER, D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE>;
    }
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::dx12::Dx12RtvHeapPool);
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::dx12::Dx12SrvHeapPool);
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::dx12::Dx12ShaderSrvHeapPool);
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::dx12::Dx12SamplerHeapPool);
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::dx12::Dx12ShaderSamplerHeapPool);

namespace qvGraphics
{
    namespace dx12
    {
        // Defined and instantiated in the library, which alone makes heaps: MinGW exports no inline member of an
        // explicit instantiation.
        extern template class QV_GRAPHICS_API
            Dx12DescriptorHeapPool<D3D12_DESCRIPTOR_HEAP_TYPE_RTV, D3D12_DESCRIPTOR_HEAP_FLAG_NONE>;
        extern template class QV_GRAPHICS_API
            Dx12DescriptorHeapPool<D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, D3D12_DESCRIPTOR_HEAP_FLAG_NONE>;
        extern template class QV_GRAPHICS_API
            Dx12DescriptorHeapPool<D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE>;
        extern template class QV_GRAPHICS_API
            Dx12DescriptorHeapPool<D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER, D3D12_DESCRIPTOR_HEAP_FLAG_NONE>;
        extern template class QV_GRAPHICS_API
            Dx12DescriptorHeapPool<D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER, D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE>;
    }
}
