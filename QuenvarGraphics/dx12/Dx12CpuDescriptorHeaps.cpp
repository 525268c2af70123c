/*
 * Makes descriptor heaps without the shader-visible flag and turns an index into the handle of a
 * slot in one. Handles must be computed with the type the heap was created with.
 */
#include <QuenvarGraphics/dx12/Dx12CpuDescriptorHeaps.h>

#include <QuenvarGraphics/dx12/Dx12DeviceState.h>

namespace qvGraphics
{
    namespace dx12
    {
        ID3D12DescriptorHeap* createCpuDescriptorHeap(D3D12_DESCRIPTOR_HEAP_TYPE type, uint32_t count)
        {
            ID3D12Device* device = currentDx12Device();
            if (device == nullptr || count == 0)
                return nullptr;
            D3D12_DESCRIPTOR_HEAP_DESC description = {};
            description.Type = type;
            description.NumDescriptors = count;
            description.Flags = D3D12_DESCRIPTOR_HEAP_FLAG_NONE;
            ComPtr<ID3D12DescriptorHeap> heap;
            if (FAILED(device->CreateDescriptorHeap(&description, IID_PPV_ARGS(heap.GetAddressOf()))))
                return nullptr;
            return heap.Detach();
        }

        D3D12_CPU_DESCRIPTOR_HANDLE cpuDescriptorAt(ID3D12DescriptorHeap* heap, D3D12_DESCRIPTOR_HEAP_TYPE type, uint32_t index)
        {
            D3D12_CPU_DESCRIPTOR_HANDLE handle = cpuHeapStart(heap);
            // The stride depends on device and type, so it is asked for each time: with a stride
            // of 32, index 3 lies 96 bytes in. The device must exist and the index must be below
            // the heap's count.
            handle.ptr += static_cast<SIZE_T>(index) * currentDx12Device()->GetDescriptorHandleIncrementSize(type);
            return handle;
        }
    }
}
