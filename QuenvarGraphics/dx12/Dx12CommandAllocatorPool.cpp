/*
 * Recycles Direct3D 12 command allocators and command lists. An allocator's memory may be reused
 * only after the GPU has run what was recorded in it, so released allocators wait with a fence tag
 * until processPendingReleases or flushPendingReleases hands them back. Lists return to their pool
 * at once, and making a new list borrows an allocator from the other pool.
 */
#include <QuenvarGraphics/dx12/Dx12CommandAllocatorPool.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx12/Dx12DeviceSeams.h>
#include <QuenvarGraphics/dx12/Dx12DeviceState.h>
#include <QuenvarGraphics/dx12/Dx12Renderer.h>

QV_DEFINE_SINGLETON(qvGraphics::dx12::Dx12CommandAllocatorPool);
QV_DEFINE_SINGLETON(qvGraphics::dx12::Dx12CommandListPool);

namespace qvGraphics
{
    namespace dx12
    {
        uint64_t nextDeferredReleaseTag()
        {
            // Without a renderer the fence value counts as 0.
            const Dx12Renderer* renderer = Dx12Renderer::getCurrent();
            return deferredReleaseTag(renderer != nullptr ? renderer->getCurrentFenceValue() : 0);
        }

        ID3D12CommandAllocator* Dx12CommandAllocatorPoolInternals::Allocator::create()
        {
            ComPtr<ID3D12CommandAllocator> allocator;
            if (FAILED(createDx12DirectAllocator(allocator)) || !allocator)
            {
                LogManager::getInstanceRef().log("Failed Allocator creation. Aborting.", "Dx12CommandAllocatorPool");
                return nullptr;
            }
            // Detach passes the reference on to the caller, and the Release in the Deallocator
            // later balances it.
            return allocator.Detach();
        }

        void Dx12CommandAllocatorPoolInternals::Deallocator::destroy(ID3D12CommandAllocator* allocator)
        {
            if (allocator != nullptr)
                allocator->Release();
        }

        ID3D12GraphicsCommandList* Dx12CommandListPoolInternals::Allocator::create()
        {
            Dx12CommandAllocatorPool& allocators = Dx12CommandAllocatorPool::getInstanceRef();
            ID3D12CommandAllocator* allocator = allocators.acquire();
            ComPtr<ID3D12GraphicsCommandList> list;
            ID3D12Device* device = currentDx12Device();
            if (allocator != nullptr && device != nullptr)
                device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocator, nullptr,
                                          IID_PPV_ARGS(list.GetAddressOf()));
            allocators.releaseDeferred(allocator);
            if (!list)
                return nullptr;
            // A new list starts out open for recording on the borrowed allocator. Closing it lets
            // the next user Reset it with an allocator of its own.
            list->Close();
            return list.Detach();
        }

        void Dx12CommandListPoolInternals::Deallocator::destroy(ID3D12GraphicsCommandList* list)
        {
            if (list != nullptr)
                list->Release();
        }

        Dx12CommandAllocatorPool::Dx12CommandAllocatorPool() : _pool(&_maker, &_destroyer) {}
        Dx12CommandAllocatorPool::~Dx12CommandAllocatorPool() = default;

        ID3D12CommandAllocator* Dx12CommandAllocatorPool::acquire() { return _pool.acquire(); }

        void Dx12CommandAllocatorPool::releaseDeferred(ID3D12CommandAllocator* allocator)
        {
            _pending.add(allocator, nextDeferredReleaseTag());
        }

        void Dx12CommandAllocatorPool::_giveBack(ID3D12CommandAllocator* allocator)
        {
            _pool.release(allocator);
            // Reset makes the recorded commands' memory reusable and is not allowed while the GPU
            // still runs them, so _giveBack is called only from the two functions that empty the
            // pending queue.
            if (allocator != nullptr)
                allocator->Reset();
        }

        void Dx12CommandAllocatorPool::processPendingReleases(uint64_t completed)
        {
            _pending.giveBackCompleted(completed, [this](ID3D12CommandAllocator* allocator) { _giveBack(allocator); });
        }

        void Dx12CommandAllocatorPool::flushPendingReleases()
        {
            // No fence value is checked here, so the GPU must have finished its work before this
            // is called.
            _pending.giveBackAll([this](ID3D12CommandAllocator* allocator) { _giveBack(allocator); });
        }

        Dx12CommandListPool::Dx12CommandListPool() : _pool(&_maker, &_destroyer) {}
        Dx12CommandListPool::~Dx12CommandListPool() = default;

        ID3D12GraphicsCommandList* Dx12CommandListPool::acquire() { return _pool.acquire(); }
        // A list can be reset as soon as it has been submitted, so unlike its allocator it needs
        // no fence tag.
        void Dx12CommandListPool::release(ID3D12GraphicsCommandList* list) { _pool.release(list); }
    }
}
