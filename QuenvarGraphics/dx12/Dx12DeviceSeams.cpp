/*
 * Routes five device creation calls through replaceable functions, so that a test can make any of
 * them fail. Each wrapper empties its output, prefers the replacement if one is set, and otherwise
 * calls the current device. The replacements sit in one process-wide record, so one left set
 * affects every later caller until it is cleared.
 */
#include <QuenvarGraphics/dx12/Dx12DeviceSeams.h>

#include <QuenvarGraphics/dx12/Dx12DeviceState.h>

namespace qvGraphics
{
    namespace dx12
    {
        Dx12DeviceSeams& dx12DeviceSeams()
        {
            // Built on the first call with all functions empty, which means the real device is
            // used.
            static Dx12DeviceSeams seams;
            return seams;
        }

        HRESULT createDx12Heap(const D3D12_HEAP_DESC& description, ComPtr<ID3D12Heap>& heap)
        {
            // Drops any earlier object, so a failure cannot leave a stale one behind. It is also
            // needed because GetAddressOf does not release what the pointer holds, and the device
            // call would overwrite it.
            heap.Reset();
            // Tested before the device, so a replacement works even when no device exists.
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
            // The type must match that of the lists recorded with this allocator, which
            // createDx12DirectCommandList() also makes direct.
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

        HRESULT createDx12DirectCommandList(ID3D12CommandAllocator* allocator, ComPtr<ID3D12GraphicsCommandList>& list)
        {
            list.Reset();
            if (dx12DeviceSeams().createCommandList)
                return dx12DeviceSeams().createCommandList(allocator, list);
            ID3D12Device* device = currentDx12Device();
            // The null allocator test guards only the device path; a replacement receives the
            // allocator as given.
            if (device == nullptr || allocator == nullptr)
                return E_POINTER;
            // Direct3D 12 creates the list open, so it must be closed before it is executed or
            // reset.
            return device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocator, nullptr, IID_PPV_ARGS(list.GetAddressOf()));
        }

        HRESULT createDx12GraphicsPipelineState(const D3D12_GRAPHICS_PIPELINE_STATE_DESC& description, ComPtr<ID3D12PipelineState>& state)
        {
            state.Reset();
            if (dx12DeviceSeams().createGraphicsPipelineState)
                return dx12DeviceSeams().createGraphicsPipelineState(description, state);
            ID3D12Device* device = currentDx12Device();
            if (device == nullptr)
                return E_POINTER;
            return device->CreateGraphicsPipelineState(&description, IID_PPV_ARGS(state.GetAddressOf()));
        }
    }
}
