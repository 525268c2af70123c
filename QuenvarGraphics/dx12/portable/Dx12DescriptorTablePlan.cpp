/*
 * Works out, for one use of a shader, where each descriptor of its resource and sampler tables is
 * copied from. planDescriptorTables sizes both tables from the program's register indices, so each
 * position starts as the program's default, then walks the shader's bindings and overwrites the
 * positions they map to. The helpers look up a register's position and decide whether a bound
 * resource fits it. The plan keeps plain pointers to the bound objects, so it is of use only while
 * they live.
 */
#include <QuenvarGraphics/dx12/portable/Dx12DescriptorTablePlan.h>

#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/Texture.h>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // The table position of a binding, or null when the program reads nothing there.
            const uint32_t* indexOf(const Dx12RegisterIndices* indices, unsigned int slot, unsigned int space)
            {
                if (indices == nullptr)
                    return nullptr;
                // The key holds the space first, then the slot: register 3 of space 1 is looked up
                // as {1, 3}.
                const auto found = indices->find({space, slot});
                return found != indices->end() ? &found->second : nullptr;
            }

            // Unknown stands both for a program without a dimension map and for a slot the map
            // lacks. In shaderResourceEntry it lets acceleration structures through, but neither
            // buffers nor 2D, 3D or cubemap textures.
            uint32_t declaredDimension(const Dx12TablePlanProgram& program, unsigned int slot)
            {
                constexpr uint32_t unknown = D3D_SRV_DIMENSION_UNKNOWN;
                if (program.srvDimensions == nullptr)
                    return unknown;
                const auto found = program.srvDimensions->find(slot);
                return found != program.srvDimensions->end() ? found->second : unknown;
            }

            bool textureFits(const Texture& texture, uint32_t dimension)
            {
                switch (texture.getTexType())
                {
                case TEX_2D:
                    return dimension == D3D_SRV_DIMENSION_TEXTURE2D || dimension == D3D_SRV_DIMENSION_TEXTURE2DARRAY;
                case TEX_3D:
                    return dimension == D3D_SRV_DIMENSION_TEXTURE3D;
                case TEX_CUBEMAP:
                    return dimension == D3D_SRV_DIMENSION_TEXTURECUBE;
                }
                // A texture type not listed above fits whatever dimension was declared, unknown
                // included.
                return true;
            }

            // What a shader resource at a register of that dimension copies, or the default.
            Dx12TableEntry shaderResourceEntry(const ShaderResource& resource, uint32_t dimension)
            {
                switch (resource.getResourceTypeName())
                {
                case BUFFER:
                    if (dimension == D3D_SRV_DIMENSION_BUFFER)
                        return {TABLE_BUFFER_SHADER_VIEW, &resource};
                    break;
                case ACCELERATION_STRUCTURE:
                    if (dimension == D3D_SRV_DIMENSION_UNKNOWN)
                        return {TABLE_BUFFER_SHADER_VIEW, &resource};
                    break;
                case TEXTURE:
                {
                    const auto& texture = static_cast<const Texture&>(resource);
                    // The pointer is stored as a ShaderResource, not as the Texture cast above, so
                    // code that takes it back from the void pointer must cast it to
                    // ShaderResource.
                    if (textureFits(texture, dimension))
                        return {texture.isGammaCorrected() ? TABLE_TEXTURE_SRGB_VIEW : TABLE_TEXTURE_LINEAR_VIEW, &resource};
                    break;
                }
                default:
                    break;
                }
                return {};
            }
        }

        Dx12DescriptorTablePlan planDescriptorTables(const Shader& shader, const Dx12TablePlanProgram& program,
                                                     const Dx12ConstantBufferUses& constantBuffers)
        {
            Dx12DescriptorTablePlan plan;
            const auto sizeOf = [](const Dx12RegisterIndices* indices) { return indices != nullptr ? indices->size() : 0; };
            // Root views take no room in the table. With 2 constant buffers, 3 shader resources
            // and 1 unordered buffer it has 6 positions, or 4 when the constant buffers are root
            // views.
            const size_t tableConstantBuffers = program.constantBuffersAsRootViews ? 0 : sizeOf(program.cbvIndices);
            plan.resourceTable.resize(tableConstantBuffers + sizeOf(program.srvIndices) + sizeOf(program.uavIndices));
            plan.samplerTable.resize(sizeOf(program.samplerIndices));

            for (const ShaderBoundResourceDesc<ConstantBuffer>& binding : shader.getConstantBufferBindings())
            {
                const uint32_t* index = indexOf(program.cbvIndices, binding._slot, binding._space);
                if (index == nullptr || binding._resource == nullptr)
                    continue;
                // An empty callback gives a use without a view, so no constant buffer is planned
                // then.
                const Dx12ConstantBufferUse use = constantBuffers ? constantBuffers(*binding._resource) : Dx12ConstantBufferUse();
                if (!use.hasView)
                    continue;
                // Here the index is a root parameter, so it is not checked against the table's
                // size as in the other branch.
                if (program.constantBuffersAsRootViews)
                    plan.rootViews.push_back({*index, use.gpuAddress, binding._resource});
                else if (*index < plan.resourceTable.size())
                    plan.resourceTable[*index] = {TABLE_CONSTANT_BUFFER_VIEW, binding._resource};
            }
            for (const ShaderBoundResourceDesc<ShaderResource>& binding : shader.getTextureBindings())
            {
                const uint32_t* index = indexOf(program.srvIndices, binding._slot, binding._space);
                if (index == nullptr || binding._resource == nullptr || *index >= plan.resourceTable.size())
                    continue;
                const Dx12TableEntry entry = shaderResourceEntry(*binding._resource, declaredDimension(program, binding._slot));
                // A default is not written: the position already starts as one, and if an earlier
                // binding at the same register did fit, its descriptor stays.
                if (entry.source != TABLE_PROGRAM_DEFAULT)
                    plan.resourceTable[*index] = entry;
            }
            for (const ShaderBoundResourceDesc<Buffer>& binding : shader.getUavBufferBindings())
            {
                const uint32_t* index = indexOf(program.uavIndices, binding._slot, binding._space);
                if (index != nullptr && binding._resource != nullptr && *index < plan.resourceTable.size())
                    plan.resourceTable[*index] = {TABLE_BUFFER_UNORDERED_VIEW, binding._resource};
            }
            for (const ShaderBoundResourceDesc<Sampler>& binding : shader.getSamplerBindings())
            {
                const uint32_t* index = indexOf(program.samplerIndices, binding._slot, binding._space);
                if (index != nullptr && binding._resource != nullptr && *index < plan.samplerTable.size())
                    plan.samplerTable[*index] = {TABLE_SAMPLER_VIEW, binding._resource};
            }
            return plan;
        }
    }
}
