#pragma once

#include <QuenvarGraphics/dx12/portable/Dx12Headers.h>

#include <utility>

namespace qvGraphics
{
    namespace dx12
    {
        // Under MinGW the DirectX headers declare the methods that return a structure with an out-pointer
        // argument instead (the calling convention of such returns differs between compilers); elsewhere they
        // return it. Every call of such a method goes through valueOf, which reads the same on both systems.
#if defined(_MSC_VER) || !defined(_WIN32)
        template <class Result, class Interface, class Object, class... Parameters, class... Arguments>
        Result valueOf(Object* object, Result (Interface::*method)(Parameters...), Arguments&&... arguments)
        {
            return (object->*method)(std::forward<Arguments>(arguments)...);
        }
#else
        template <class Result, class Interface, class Object, class... Parameters, class... Arguments>
        Result valueOf(Object* object, Result* (Interface::*method)(Result*, Parameters...), Arguments&&... arguments)
        {
            Result result;
            (object->*method)(&result, std::forward<Arguments>(arguments)...);
            return result;
        }
#endif

        inline D3D12_CPU_DESCRIPTOR_HANDLE cpuHeapStart(ID3D12DescriptorHeap* heap)
        {
            return valueOf(heap, &ID3D12DescriptorHeap::GetCPUDescriptorHandleForHeapStart);
        }

        inline D3D12_GPU_DESCRIPTOR_HANDLE gpuHeapStart(ID3D12DescriptorHeap* heap)
        {
            return valueOf(heap, &ID3D12DescriptorHeap::GetGPUDescriptorHandleForHeapStart);
        }

        inline D3D12_DESCRIPTOR_HEAP_DESC descriptionOf(ID3D12DescriptorHeap* heap)
        {
            return valueOf(heap, &ID3D12DescriptorHeap::GetDesc);
        }

        inline D3D12_RESOURCE_DESC descriptionOf(ID3D12Resource* resource)
        {
            return valueOf(resource, &ID3D12Resource::GetDesc);
        }

        inline D3D12_HEAP_DESC descriptionOf(ID3D12Heap* heap)
        {
            return valueOf(heap, &ID3D12Heap::GetDesc);
        }

        inline D3D12_RESOURCE_ALLOCATION_INFO allocationInfoOf(ID3D12Device* device, const D3D12_RESOURCE_DESC& description)
        {
            return valueOf(device, &ID3D12Device::GetResourceAllocationInfo, 0u, 1u, &description);
        }
    }
}
