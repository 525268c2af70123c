#include <QuenvarGraphics/dx12/Dx12DeviceSeams.h>

#include <QuenvarGraphics/dx12/Dx12DeviceState.h>

#include <dxguids.h>

namespace qvGraphics
{
    namespace dx12
    {
        Dx12DeviceSeams& dx12DeviceSeams()
        {
            static Dx12DeviceSeams seams;
            return seams;
        }

        HRESULT createDx12Heap(const D3D12_HEAP_DESC& description, ComPtr<ID3D12Heap>& heap)
        {
            heap.Reset();
            if (dx12DeviceSeams().createHeap)
                return dx12DeviceSeams().createHeap(description, heap);
            ID3D12Device* device = currentDx12Device();
            if (device == nullptr)
                return E_POINTER;
            return device->CreateHeap(&description, IID_PPV_ARGS(heap.GetAddressOf()));
        }

        HRESULT createDx12DirectAllocator(ComPtr<ID3D12CommandAllocator>& allocator)
        {
            allocator.Reset();
            if (dx12DeviceSeams().createCommandAllocator)
                return dx12DeviceSeams().createCommandAllocator(allocator);
            ID3D12Device* device = currentDx12Device();
            if (device == nullptr)
                return E_POINTER;
            return device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT,
                                                  IID_PPV_ARGS(allocator.GetAddressOf()));
        }

        HRESULT createDx12CommandQueue(const D3D12_COMMAND_QUEUE_DESC& description, ComPtr<ID3D12CommandQueue>& queue)
        {
            queue.Reset();
            if (dx12DeviceSeams().createCommandQueue)
                return dx12DeviceSeams().createCommandQueue(description, queue);
            ID3D12Device* device = currentDx12Device();
            if (device == nullptr)
                return E_POINTER;
            return device->CreateCommandQueue(&description, IID_PPV_ARGS(queue.GetAddressOf()));
        }
    }
}
