#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/dx12/portable/Dx12Headers.h>

#include <cstdint>
#include <vector>

namespace qvGraphics
{
    namespace dx12
    {
        // Every shader record of the three tables: a 32-byte identifier and up to four 8-byte local root
        // arguments, the largest filling the stride exactly.
        constexpr uint32_t kShaderRecordStride = 64;
        constexpr uint32_t kShaderIdentifierBytes = D3D12_SHADER_IDENTIFIER_SIZE_IN_BYTES;

        // What a shader's descriptor tables hold: the tables exist where the shader has the heaps, and the
        // counts come from its program's root signature.
        struct Dx12ShaderTableDescriptors
        {
            bool hasResourceHeap = false;
            uint32_t resourceCount = 0;
            bool hasSamplerHeap = false;
            uint32_t samplerCount = 0;
        };

        // One hit-group record: its hit group's identifier, its shader's tables, and the mesh's streams.
        struct Dx12HitRecordSource
        {
            const void* identifier = nullptr;
            Dx12ShaderTableDescriptors descriptors;
            D3D12_GPU_VIRTUAL_ADDRESS vertexBuffer = 0;
            bool hasIndexBuffer = false;
            D3D12_GPU_VIRTUAL_ADDRESS indexBuffer = 0;
        };

        // One copy of a shader's descriptors into the dispatch heap: from the raygen/miss shader (record -1) or
        // a hit record's shader, to the given descriptor position of the resource or sampler heap.
        struct Dx12DescriptorCopy
        {
            int record = -1;
            bool sampler = false;
            uint32_t count = 0;
            uint64_t destination = 0;
        };

        // The start of the dispatch's two shader-visible heaps and their handle increments.
        struct Dx12DispatchHeaps
        {
            uint64_t resourceGpuStart = 0;
            uint32_t resourceIncrement = 0;
            uint64_t samplerGpuStart = 0;
            uint32_t samplerIncrement = 0;
        };

        // The bytes of the three tables for one dispatch and the descriptor copies that the handles in them
        // point at. The raygen and miss records share one copy of the raygen/miss shader's descriptors.
        struct Dx12ShaderTableContents
        {
            std::vector<unsigned char> raygen;
            std::vector<unsigned char> miss;
            std::vector<unsigned char> hitGroups;
            std::vector<Dx12DescriptorCopy> copies;
        };

        // Descriptors one dispatch copies: the raygen/miss shader's and every record's own copy of its shader's.
        struct Dx12ShaderTableDescriptorCounts
        {
            uint64_t resources = 0;
            uint64_t samplers = 0;
        };
        QV_GRAPHICS_API Dx12ShaderTableDescriptorCounts countShaderTableDescriptors(const Dx12ShaderTableDescriptors* raygenMiss,
                                                                                      const std::vector<Dx12HitRecordSource>& records);

        // Null raygen/miss descriptors: the pass has no raygen/miss shader, its two records carry the
        // identifiers only.
        QV_GRAPHICS_API Dx12ShaderTableContents writeShaderTableContents(const void* raygenIdentifier, const void* missIdentifier,
                                                                          const Dx12ShaderTableDescriptors* raygenMiss,
                                                                          const std::vector<Dx12HitRecordSource>& records,
                                                                          const Dx12DispatchHeaps& heaps);
    }
}
