#pragma once

#include <QuenvarGraphics/dx12/Dx12Api.h>
#include <QuenvarGraphics/dx12/portable/Dx12DeferredReleases.h>
#include <QuenvarMemory/Allocator.h>
#include <QuenvarMemory/PtrPool.h>
#include <QuenvarMemory/SingletonClass.h>

#include <cstdint>

namespace qvGraphics
{
    namespace dx12
    {
        class Dx12CommandAllocatorPool;
        class Dx12CommandListPool;
    }
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::dx12::Dx12CommandAllocatorPool);
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::dx12::Dx12CommandListPool);

namespace qvGraphics
{
    namespace dx12
    {
        struct Dx12CommandAllocatorPoolInternals
        {
            // A direct-queue allocator; null, logged, when the device refuses.
            class QV_GRAPHICS_API Allocator : public qvMemory::Allocator<ID3D12CommandAllocator>
            {
            public:
                ID3D12CommandAllocator* create() override;
            };

            class QV_GRAPHICS_API Deallocator : public qvMemory::Deallocator<ID3D12CommandAllocator>
            {
            public:
                void destroy(ID3D12CommandAllocator* allocator) override;
            };
        };

        struct Dx12CommandListPoolInternals
        {
            // A closed direct list, made with an allocator that then goes back to its pool.
            class QV_GRAPHICS_API Allocator : public qvMemory::Allocator<ID3D12GraphicsCommandList>
            {
            public:
                ID3D12GraphicsCommandList* create() override;
            };

            class QV_GRAPHICS_API Deallocator : public qvMemory::Deallocator<ID3D12GraphicsCommandList>
            {
            public:
                void destroy(ID3D12GraphicsCommandList* list) override;
            };
        };

        // Direct-queue command allocators. One may be reset only once the GPU has run what was recorded with
        // it: it comes back with the fence value of the next direct signal, and is reset and handed out again
        // once that value is completed.
        class QV_GRAPHICS_API Dx12CommandAllocatorPool : public qvCommon::SingletonClass<Dx12CommandAllocatorPool>
        {
            friend class qvCommon::SingletonClass<Dx12CommandAllocatorPool>;

        public:
            ~Dx12CommandAllocatorPool() override;

            ID3D12CommandAllocator* acquire();
            // Tagged with the renderer's next signal value (never the first one, which a new fence already
            // reports complete).
            void releaseDeferred(ID3D12CommandAllocator* allocator);
            // Gives back and resets every allocator whose value is at most completed.
            void processPendingReleases(uint64_t completed);
            // The same whatever the values: once the GPU is idle.
            void flushPendingReleases();

            size_t getPendingCount() const { return _pending.size(); }
            uint64_t getFirstPendingValue() const { return _pending.frontTag(); }
            size_t getObjectCount() const { return _pool.getObjectCount(); }
            // Handed out and not given back, pending ones included.
            size_t getInUseCount() const { return _pool.getInUseCount(); }

        private:
            Dx12CommandAllocatorPool();
            void _giveBack(ID3D12CommandAllocator* allocator);

            Dx12CommandAllocatorPoolInternals::Allocator _maker;
            Dx12CommandAllocatorPoolInternals::Deallocator _destroyer;
            qvMemory::PtrPool<ID3D12CommandAllocator> _pool;
            Dx12DeferredReleases<ID3D12CommandAllocator> _pending;
        };

        // Direct command lists, closed. A list may be reset as soon as it was submitted, so it comes back at
        // once; the caller resets it with an allocator of its own before recording.
        class QV_GRAPHICS_API Dx12CommandListPool : public qvCommon::SingletonClass<Dx12CommandListPool>
        {
            friend class qvCommon::SingletonClass<Dx12CommandListPool>;

        public:
            ~Dx12CommandListPool() override;

            ID3D12GraphicsCommandList* acquire();
            void release(ID3D12GraphicsCommandList* list);
            size_t getObjectCount() const { return _pool.getObjectCount(); }

        private:
            Dx12CommandListPool();

            Dx12CommandListPoolInternals::Allocator _maker;
            Dx12CommandListPoolInternals::Deallocator _destroyer;
            qvMemory::PtrPool<ID3D12GraphicsCommandList> _pool;
        };

        // The tag of an object given back now: deferredReleaseTag of the current renderer's next signal.
        QV_GRAPHICS_API uint64_t nextDeferredReleaseTag();
    }
}
