#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/dx12/portable/Dx12RootSignatureLayout.h>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace qvGraphics
{
    class ConstantBuffer;
    class Shader;

    namespace dx12
    {
        // Where one descriptor of a shader's table comes from.
        enum DX12_TABLE_SOURCE : uint32_t
        {
            // The program's default heap, copied first in bulk: the slot stays valid whatever is bound.
            TABLE_PROGRAM_DEFAULT = 0,
            TABLE_CONSTANT_BUFFER_VIEW = 1,
            // Descriptor 0 of the texture's shader-resource heap.
            TABLE_TEXTURE_LINEAR_VIEW = 2,
            // Descriptor 1, the sRGB view of a gamma-corrected texture.
            TABLE_TEXTURE_SRGB_VIEW = 3,
            // A buffer's, or an acceleration structure's, shader-resource view.
            TABLE_BUFFER_SHADER_VIEW = 4,
            TABLE_BUFFER_UNORDERED_VIEW = 5,
            TABLE_SAMPLER_VIEW = 6
        };

        struct Dx12TableEntry
        {
            DX12_TABLE_SOURCE source = TABLE_PROGRAM_DEFAULT;
            // The bound object (ConstantBuffer, ShaderResource, Buffer or Sampler); null for a default.
            const void* object = nullptr;

            bool operator==(const Dx12TableEntry& other) const { return source == other.source && object == other.object; }
        };

        // A constant buffer bound as a root view: the root parameter and the address of this use's values.
        struct Dx12RootViewBinding
        {
            uint32_t parameter = 0;
            uint64_t gpuAddress = 0;
            const ConstantBuffer* buffer = nullptr;

            bool operator==(const Dx12RootViewBinding& other) const
            {
                return parameter == other.parameter && gpuAddress == other.gpuAddress && buffer == other.buffer;
            }
        };

        // What a program's root signature asks of a shader's tables.
        struct Dx12TablePlanProgram
        {
            const Dx12RegisterIndices* cbvIndices = nullptr;
            const Dx12RegisterIndices* srvIndices = nullptr;
            const Dx12RegisterIndices* uavIndices = nullptr;
            const Dx12RegisterIndices* samplerIndices = nullptr;
            // The dimension (D3D_SRV_DIMENSION) each shader-resource register was declared with.
            const std::unordered_map<uint32_t, uint32_t>* srvDimensions = nullptr;
            // cbvIndices name root parameters, not table positions.
            bool constantBuffersAsRootViews = false;
        };

        // This use's values of a constant buffer; a buffer without them binds nothing and its slot keeps the
        // default.
        struct Dx12ConstantBufferUse
        {
            bool hasView = false;
            uint64_t gpuAddress = 0;
        };
        using Dx12ConstantBufferUses = std::function<Dx12ConstantBufferUse(const ConstantBuffer&)>;

        // The two tables of one use of a shader: for each position, where its descriptor is copied from.
        struct Dx12DescriptorTablePlan
        {
            std::vector<Dx12TableEntry> resourceTable;
            std::vector<Dx12TableEntry> samplerTable;
            std::vector<Dx12RootViewBinding> rootViews;

            // Heaps the use sets: the resource heap first when there is one, then the sampler heap; this is the
            // root signature's order of tables too.
            uint32_t heapCount() const { return (resourceTable.empty() ? 0u : 1u) + (samplerTable.empty() ? 0u : 1u); }
            int samplerHeapSlot() const { return samplerTable.empty() ? -1 : (resourceTable.empty() ? 0 : 1); }
        };

        // Bindings at registers the program does not use are left out; a texture whose type does not fit the
        // register's declared dimension, and any other kind of shader resource, leaves the default in place.
        QV_GRAPHICS_API Dx12DescriptorTablePlan planDescriptorTables(const Shader& shader, const Dx12TablePlanProgram& program,
                                                                     const Dx12ConstantBufferUses& constantBuffers);
    }
}
