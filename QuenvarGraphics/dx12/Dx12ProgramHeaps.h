#pragma once

#include <QuenvarGraphics/dx12/Dx12DescriptorHeapPool.h>

#include <cstdint>

namespace qvGraphics
{
    namespace dx12
    {
        // The descriptor heaps of a program's resource slots, sized from its root-signature record (any record
        // with the cbvIndices, srvIndices, uavIndices and samplerIndices tables). Shader-visible heaps for the
        // programs that bind them; CPU-only ones for raytracing programs, whose tables are copied elsewhere.
        // The record names at least one slot of the kind asked for.
        template <class RootSignature>
        ID3D12DescriptorHeap* acquireCbvSrvUavHeap(const RootSignature& record, bool shaderVisible)
        {
            const auto count =
                static_cast<uint32_t>(record.cbvIndices.size() + record.srvIndices.size() + record.uavIndices.size());
            return shaderVisible ? Dx12ShaderSrvHeapPool::getInstanceRef().acquire(count)
                                 : Dx12SrvHeapPool::getInstanceRef().acquire(count);
        }

        template <class RootSignature>
        ID3D12DescriptorHeap* acquireSamplerHeap(const RootSignature& record, bool shaderVisible)
        {
            const auto count = static_cast<uint32_t>(record.samplerIndices.size());
            return shaderVisible ? Dx12ShaderSamplerHeapPool::getInstanceRef().acquire(count)
                                 : Dx12SamplerHeapPool::getInstanceRef().acquire(count);
        }
    }
}
