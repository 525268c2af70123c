#pragma once

#include <cstdint>

namespace qvGraphics
{
    namespace dx12
    {
        // Which pager of a heap family a resource is placed by: resources of different classes never share a
        // heap.
        enum DX12_ALLOCATION_TYPE : uint32_t
        {
            ALLOCATION_BUFFER = 0,
            // Textures the GPU renders into (render-target or depth-stencil use).
            ALLOCATION_TARGET = 1,
            ALLOCATION_TEXTURE = 2
        };

        // The kind of buffer the memory manager makes for the resource engine.
        enum DX12_MEMORY_TYPE : uint32_t
        {
            MEMORY_UPLOAD = 0,
            MEMORY_READBACK = 1,
            MEMORY_DEFAULT = 2
        };

        // What a ready-made buffer is to be. A non-zero size in a resource handle's entry also marks a buffer
        // the engine made and owns.
        struct Dx12ManagedBufferRequest
        {
            static constexpr uint32_t COMPUTE_USE = 4;

            uint32_t size = 0;
            // D3D12_RESOURCE_STATE_GENERIC_READ.
            uint32_t initialState = 0xAC3;
            DX12_MEMORY_TYPE memoryType = MEMORY_UPLOAD;
            uint32_t flags = 0;
        };
    }
}
