#pragma once

#include <QuenvarGraphics/dx12/Dx12Api.h>
#include <QuenvarMemory/Allocator.h>
#include <QuenvarMemory/LinearPager.h>
#include <QuenvarMemory/MemorySpace.h>
#include <QuenvarMemory/PtrPool.h>
#include <QuenvarMemory/SingletonClass.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

namespace qvGraphics
{
    namespace dx12
    {
        // The two kinds of per-frame upload data: what differs between their pools.
        struct Dx12ConstantBufferKind
        {
            static constexpr const char* word = "Constant buffer";
            static constexpr const char* spaceName = "Dx12ConstantBufferMemorySpace";
        };
        struct Dx12InstanceBufferKind
        {
            static constexpr const char* word = "Instance buffer";
            static constexpr const char* spaceName = "Dx12InstanceBufferMemorySpace";
        };

        // Where the CPU writes and where the GPU reads the same bytes; both zero for a refused allocation.
        template <class Kind>
        struct Dx12UploadAllocation
        {
            void* cpuAddress = nullptr;
            D3D12_GPU_VIRTUAL_ADDRESS gpuAddress = 0;
        };
        using Dx12ConstantBufferAllocation = Dx12UploadAllocation<Dx12ConstantBufferKind>;
        using Dx12InstanceBufferAllocation = Dx12UploadAllocation<Dx12InstanceBufferKind>;

        // Makes the upload buffer of one page: the device's committed buffer unless a test puts its own maker
        // in place (an empty one puts the device's back).
        using Dx12UploadResourceMaker = std::function<HRESULT(uint64_t size, ComPtr<ID3D12Resource>& resource)>;
        QV_GRAPHICS_API void setDx12UploadResourceMaker(Dx12UploadResourceMaker maker);
        QV_GRAPHICS_API HRESULT makeDx12UploadResource(uint64_t size, ComPtr<ID3D12Resource>& resource);

        // One page: an upload buffer mapped once, when made, and until it goes. A page whose buffer could
        // not be made or mapped is logged and hands out only the zero allocation, so that nobody writes
        // through an address into nothing.
        template <class Kind>
        class Dx12UploadMemorySpace : public qvMemory::MemorySpace<Dx12UploadAllocation<Kind>>
        {
        public:
            explicit Dx12UploadMemorySpace(uint64_t size);
            ~Dx12UploadMemorySpace() override;
            Dx12UploadMemorySpace(const Dx12UploadMemorySpace&) = delete;
            Dx12UploadMemorySpace& operator=(const Dx12UploadMemorySpace&) = delete;

            Dx12UploadAllocation<Kind> getBasePtr() const override;
            Dx12UploadAllocation<Kind> getOffsetPtr(size_t offset) const override;
            ID3D12Resource* getResource() const;

        private:
            ComPtr<ID3D12Resource> _resource;
            char* _cpuAddress = nullptr;
            D3D12_GPU_VIRTUAL_ADDRESS _gpuAddress = 0;
        };
        using Dx12ConstantBufferMemorySpace = Dx12UploadMemorySpace<Dx12ConstantBufferKind>;
        using Dx12InstanceBufferMemorySpace = Dx12UploadMemorySpace<Dx12InstanceBufferKind>;

        template <class Kind>
        using Dx12UploadPager = qvMemory::LinearPager<Dx12UploadAllocation<Kind>, Dx12UploadMemorySpace<Kind>>;

        // How a pool makes and destroys its pagers.
        template <class Kind>
        struct Dx12UploadBufferPoolInternals
        {
            static constexpr uint64_t PAGE_SIZE = 65536;

            class Allocator : public qvMemory::Allocator<Dx12UploadPager<Kind>>
            {
            public:
                // With its first page.
                Dx12UploadPager<Kind>* create() override { return new Dx12UploadPager<Kind>(PAGE_SIZE); }
            };

            class Deallocator : public qvMemory::Deallocator<Dx12UploadPager<Kind>>
            {
            public:
                void destroy(Dx12UploadPager<Kind>* pager) override { delete pager; }
            };
        };
        using Dx12ConstantBufferPoolInternals = Dx12UploadBufferPoolInternals<Dx12ConstantBufferKind>;
        using Dx12InstanceBufferPoolInternals = Dx12UploadBufferPoolInternals<Dx12InstanceBufferKind>;

        // The members of these class templates are defined out of line in the library, which instantiates
        // and exports them for both kinds: MinGW exports no inline member of an explicit instantiation.

        // The upload memory of one kind of per-frame data. Each frame writes into the current pager; at the
        // frame's end the pager is parked with the frame's fence value and another one taken, and a parked
        // pager comes back only once the GPU has completed that value: the CPU never writes what a frame in
        // flight reads, and steady frames make no buffer. Every pager is current, parked or free.
        template <class Kind>
        class Dx12UploadBufferPool : public qvCommon::SingletonClass<Dx12UploadBufferPool<Kind>>
        {
            friend class qvCommon::SingletonClass<Dx12UploadBufferPool<Kind>>;

        public:
            ~Dx12UploadBufferPool() override;

            Dx12UploadPager<Kind>* getCurrentPager() const;
            // Frees the parked pagers the GPU is done with (tags up to completed), parks the current one with
            // the frame's value, and starts the next frame on a free or new pager from its oldest page.
            void nextFrame(uint64_t completed, uint64_t frameValue);
            // Frees every parked pager whatever its tag; for the shut-down, once the GPU is idle.
            void flushPendingReleases();

            size_t getPendingCount() const;
            size_t getPagerCount() const;
            bool isFree(Dx12UploadPager<Kind>* pager) const;

        private:
            Dx12UploadBufferPool();

            typename Dx12UploadBufferPoolInternals<Kind>::Allocator _maker;
            typename Dx12UploadBufferPoolInternals<Kind>::Deallocator _destroyer;
            qvMemory::PtrPool<Dx12UploadPager<Kind>> _pagers;
            Dx12UploadPager<Kind>* _current;
            std::deque<std::pair<Dx12UploadPager<Kind>*, uint64_t>> _pending;
        };
        using Dx12ConstantBufferPool = Dx12UploadBufferPool<Dx12ConstantBufferKind>;
        using Dx12InstanceBufferPool = Dx12UploadBufferPool<Dx12InstanceBufferKind>;

    }
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::dx12::Dx12ConstantBufferPool);
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::dx12::Dx12InstanceBufferPool);

namespace qvGraphics
{
    namespace dx12
    {
        extern template class QV_GRAPHICS_API Dx12UploadMemorySpace<Dx12ConstantBufferKind>;
        extern template class QV_GRAPHICS_API Dx12UploadMemorySpace<Dx12InstanceBufferKind>;
        extern template class QV_GRAPHICS_API Dx12UploadBufferPool<Dx12ConstantBufferKind>;
        extern template class QV_GRAPHICS_API Dx12UploadBufferPool<Dx12InstanceBufferKind>;
    }
}
