#pragma once

#include <QuenvarGraphics/dx12/Dx12Api.h>

#include <cstdint>

namespace qvGraphics
{
    namespace dx12
    {
        // A CPU-only descriptor heap of the current device, which resources keep their own views in; binding
        // copies from it. Null without a device or when the device refuses; the caller owns the reference.
        QV_GRAPHICS_API ID3D12DescriptorHeap* createCpuDescriptorHeap(D3D12_DESCRIPTOR_HEAP_TYPE type, uint32_t count);
        // The handle of one descriptor of such a heap.
        QV_GRAPHICS_API D3D12_CPU_DESCRIPTOR_HANDLE cpuDescriptorAt(ID3D12DescriptorHeap* heap, D3D12_DESCRIPTOR_HEAP_TYPE type,
                                                                    uint32_t index);
    }
}
