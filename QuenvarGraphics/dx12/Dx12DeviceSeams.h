#pragma once

#include <QuenvarGraphics/dx12/Dx12Api.h>

#include <functional>

namespace qvGraphics
{
    namespace dx12
    {
        // The device calls whose failures the back-end must survive, each replaceable by a test; an empty
        // function is the current device's own call.
        struct Dx12DeviceSeams
        {
            std::function<HRESULT(const D3D12_HEAP_DESC&, ComPtr<ID3D12Heap>&)> createHeap;
            std::function<HRESULT(ComPtr<ID3D12CommandAllocator>&)> createCommandAllocator;
            std::function<HRESULT(const D3D12_COMMAND_QUEUE_DESC&, ComPtr<ID3D12CommandQueue>&)> createCommandQueue;
            std::function<HRESULT(ID3D12CommandAllocator*, ComPtr<ID3D12GraphicsCommandList>&)> createCommandList;
            std::function<HRESULT(const D3D12_GRAPHICS_PIPELINE_STATE_DESC&, ComPtr<ID3D12PipelineState>&)> createGraphicsPipelineState;
        };

        QV_GRAPHICS_API Dx12DeviceSeams& dx12DeviceSeams();

        // E_POINTER without a device.
        QV_GRAPHICS_API HRESULT createDx12Heap(const D3D12_HEAP_DESC& description, ComPtr<ID3D12Heap>& heap);
        QV_GRAPHICS_API HRESULT createDx12DirectAllocator(ComPtr<ID3D12CommandAllocator>& allocator);
        QV_GRAPHICS_API HRESULT createDx12CommandQueue(const D3D12_COMMAND_QUEUE_DESC& description,
                                                       ComPtr<ID3D12CommandQueue>& queue);
        // A direct list recording with the allocator, without initial pipeline state.
        QV_GRAPHICS_API HRESULT createDx12DirectCommandList(ID3D12CommandAllocator* allocator, ComPtr<ID3D12GraphicsCommandList>& list);
        QV_GRAPHICS_API HRESULT createDx12GraphicsPipelineState(const D3D12_GRAPHICS_PIPELINE_STATE_DESC& description,
                                                                ComPtr<ID3D12PipelineState>& state);
    }
}
