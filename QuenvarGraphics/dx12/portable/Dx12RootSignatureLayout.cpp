/*
 * Builds the description of a root signature from the registers each shader stage uses.
 * buildRootSignatureLayout merges the stage masks into one sorted set of slots, turns them into
 * descriptor ranges, tables and root views, and records where each register ended up.
 * description() then wraps the parameters in a version 1.1 struct, while Dx12RootSignatureLayout10
 * first converts a finished layout to the 1.0 structs. Parameters and descriptions hold plain
 * pointers into the layout's vectors, so the layout must stay alive and unchanged while they are
 * used.
 */
#include <QuenvarGraphics/dx12/portable/Dx12RootSignatureLayout.h>

#include <tuple>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // One used register: ordered by kind (shader resource, unordered access, constant buffer, sampler:
            // the range types' own values), then space, then register.
            struct Slot
            {
                D3D12_DESCRIPTOR_RANGE_TYPE kind;
                uint32_t space;
                uint32_t shaderRegister;

                // SRV is 0, UAV 1, CBV 2 and SAMPLER 3, so t5 sorts before u0, and u0 before b0.
                bool operator<(const Slot& other) const
                {
                    return std::tie(kind, space, shaderRegister) <
                           std::tie(other.kind, other.space, other.shaderRegister);
                }
            };

            // Slot to the root-access bits of the stages that use it.
            using SlotSet = std::map<Slot, uint32_t>;

            // A code is a register number plus the start of its kind's span; the spans follow one
            // another as constant buffer, shader resource, unordered access, sampler. The tests
            // must stay in ascending order, since each checks only an upper bound.
            Slot decode(uint32_t code, uint8_t space)
            {
                if (code < Dx12SignatureMask::SHADER_RESOURCE_CODE)
                    return {D3D12_DESCRIPTOR_RANGE_TYPE_CBV, space, code};
                if (code < Dx12SignatureMask::UNORDERED_ACCESS_CODE)
                    return {D3D12_DESCRIPTOR_RANGE_TYPE_SRV, space, code - Dx12SignatureMask::SHADER_RESOURCE_CODE};
                if (code < Dx12SignatureMask::SAMPLER_CODE)
                    return {D3D12_DESCRIPTOR_RANGE_TYPE_UAV, space, code - Dx12SignatureMask::UNORDERED_ACCESS_CODE};
                return {D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER, space, code - Dx12SignatureMask::SAMPLER_CODE};
            }

            // The position in the mask gives the register, the byte there its space or EMPTY. A
            // register used by several stages in the same space becomes one slot with their bits
            // joined; a stage whose visibility is 0 still adds its slots.
            void addStageSlots(SlotSet& slots, const std::vector<uint8_t>& stageMask, uint32_t visibility)
            {
                for (uint32_t code = 0; code < stageMask.size(); ++code)
                    if (stageMask[code] != Dx12SignatureMask::EMPTY)
                        slots[decode(code, stageMask[code])] |= visibility;
            }

            // The root-access bit each stage clears from the flags when it binds something; compute and
            // raytracing have none.
            const uint32_t stageVisibility[Dx12SignatureMask::STAGE_COUNT] = {
                D3D12_ROOT_SIGNATURE_FLAG_DENY_VERTEX_SHADER_ROOT_ACCESS,
                D3D12_ROOT_SIGNATURE_FLAG_DENY_HULL_SHADER_ROOT_ACCESS,
                D3D12_ROOT_SIGNATURE_FLAG_DENY_DOMAIN_SHADER_ROOT_ACCESS,
                D3D12_ROOT_SIGNATURE_FLAG_DENY_GEOMETRY_SHADER_ROOT_ACCESS,
                D3D12_ROOT_SIGNATURE_FLAG_DENY_PIXEL_SHADER_ROOT_ACCESS,
                0,
                0};

            // The seven lowest flags: input assembler and stream output allowed, and root access
            // denied to the vertex, hull, domain, geometry and pixel stages until
            // buildRootSignatureLayout clears the bits of those in use.
            constexpr uint32_t graphicsFlags = 0x7F;

            // One descriptor per range, appended right behind the one before, so a range's
            // position in its vector is also its descriptor offset in the table. The index maps
            // depend on that.
            D3D12_DESCRIPTOR_RANGE1 rangeOf(const Slot& slot)
            {
                D3D12_DESCRIPTOR_RANGE1 range = {};
                range.RangeType = slot.kind;
                range.NumDescriptors = 1;
                range.BaseShaderRegister = slot.shaderRegister;
                range.RegisterSpace = slot.space;
                // Direct3D 12 accepts no data-static flag on a sampler range.
                range.Flags = slot.kind == D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER
                                  ? D3D12_DESCRIPTOR_RANGE_FLAG_NONE
                                  : D3D12_DESCRIPTOR_RANGE_FLAG_DATA_STATIC_WHILE_SET_AT_EXECUTE;
                range.OffsetInDescriptorsFromTableStart = D3D12_DESCRIPTOR_RANGE_OFFSET_APPEND;
                return range;
            }

            // Keeps only the pointer to the ranges, so the vector must be complete by now: a later
            // push_back could move its storage and leave the parameter dangling.
            D3D12_ROOT_PARAMETER1 tableOf(const std::vector<D3D12_DESCRIPTOR_RANGE1>& ranges)
            {
                D3D12_ROOT_PARAMETER1 parameter = {};
                parameter.ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
                parameter.DescriptorTable.NumDescriptorRanges = static_cast<UINT>(ranges.size());
                parameter.DescriptorTable.pDescriptorRanges = ranges.data();
                parameter.ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
                return parameter;
            }

            D3D12_ROOT_PARAMETER1 rootViewOf(D3D12_ROOT_PARAMETER_TYPE type, uint32_t shaderRegister, uint32_t space)
            {
                D3D12_ROOT_PARAMETER1 parameter = {};
                parameter.ParameterType = type;
                parameter.Descriptor.ShaderRegister = shaderRegister;
                parameter.Descriptor.RegisterSpace = space;
                parameter.Descriptor.Flags = D3D12_ROOT_DESCRIPTOR_FLAG_DATA_STATIC_WHILE_SET_AT_EXECUTE;
                parameter.ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
                return parameter;
            }

            // Version tells which union member is valid, so it must match the member the caller
            // fills.
            D3D12_VERSIONED_ROOT_SIGNATURE_DESC versioned(D3D_ROOT_SIGNATURE_VERSION version)
            {
                D3D12_VERSIONED_ROOT_SIGNATURE_DESC description = {};
                description.Version = version;
                return description;
            }

            // Root signature 1.0 ranges have no flags, so those are dropped here.
            D3D12_DESCRIPTOR_RANGE range10Of(const D3D12_DESCRIPTOR_RANGE1& range)
            {
                return {range.RangeType, range.NumDescriptors, range.BaseShaderRegister, range.RegisterSpace,
                        range.OffsetInDescriptorsFromTableStart};
            }
        }

        D3D12_VERSIONED_ROOT_SIGNATURE_DESC Dx12RootSignatureLayout::description() const
        {
            D3D12_VERSIONED_ROOT_SIGNATURE_DESC description = versioned(D3D_ROOT_SIGNATURE_VERSION_1_1);
            description.Desc_1_1.NumParameters = static_cast<UINT>(parameters.size());
            description.Desc_1_1.pParameters = parameters.empty() ? nullptr : parameters.data();
            description.Desc_1_1.Flags = flags;
            return description;
        }

        // Copies both range lists before the parameters, because the converted tables point at
        // this object's own vectors, which must not grow after that.
        Dx12RootSignatureLayout10::Dx12RootSignatureLayout10(const Dx12RootSignatureLayout& layout)
        : flags(layout.flags)
        {
            for (const D3D12_DESCRIPTOR_RANGE1& range : layout.resourceRanges)
                resourceRanges.push_back(range10Of(range));
            for (const D3D12_DESCRIPTOR_RANGE1& range : layout.samplerRanges)
                samplerRanges.push_back(range10Of(range));
            for (const D3D12_ROOT_PARAMETER1& source : layout.parameters)
            {
                D3D12_ROOT_PARAMETER parameter = {};
                parameter.ParameterType = source.ParameterType;
                parameter.ShaderVisibility = source.ShaderVisibility;
                if (source.ParameterType == D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE)
                {
                    // A table holds samplers if it points at the source layout's sampler ranges.
                    // This works only while that layout's parameters point into its own vectors.
                    const bool samplers = source.DescriptorTable.pDescriptorRanges == layout.samplerRanges.data();
                    const std::vector<D3D12_DESCRIPTOR_RANGE>& ranges = samplers ? samplerRanges : resourceRanges;
                    parameter.DescriptorTable.NumDescriptorRanges = static_cast<UINT>(ranges.size());
                    parameter.DescriptorTable.pDescriptorRanges = ranges.data();
                }
                else
                {
                    parameter.Descriptor.ShaderRegister = source.Descriptor.ShaderRegister;
                    parameter.Descriptor.RegisterSpace = source.Descriptor.RegisterSpace;
                }
                parameters.push_back(parameter);
            }
        }

        D3D12_VERSIONED_ROOT_SIGNATURE_DESC Dx12RootSignatureLayout10::description() const
        {
            D3D12_VERSIONED_ROOT_SIGNATURE_DESC description = versioned(D3D_ROOT_SIGNATURE_VERSION_1_0);
            description.Desc_1_0.NumParameters = static_cast<UINT>(parameters.size());
            description.Desc_1_0.pParameters = parameters.empty() ? nullptr : parameters.data();
            description.Desc_1_0.Flags = flags;
            return description;
        }

        // The parameter order is fixed: resource table, sampler table, root constant buffers, then
        // the hit group's data views, with empty tables left out. Tables are written after the
        // loop, once their ranges are final.
        Dx12RootSignatureLayout buildRootSignatureLayout(const Dx12SignatureMask& mask,
                                                         Dx12ConstantBufferBinding constantBuffers)
        {
            // A raytracing layout keeps its constant buffers in the table even when ROOT_VIEW is
            // asked for.
            const bool rootViews = constantBuffers == Dx12ConstantBufferBinding::ROOT_VIEW && !mask.isRaytracing;
            SlotSet slots;
            for (unsigned int stage = 0; stage < Dx12SignatureMask::STAGE_COUNT; ++stage)
                addStageSlots(slots, mask.stageMasks[stage], stageVisibility[stage]);

            Dx12RootSignatureLayout layout;
            std::vector<Slot> rootConstantBuffers;
            uint32_t usage = 0;
            // Shared by SRVs, UAVs and table-bound CBVs, which sit in one table; samplers count
            // separately. Slots t0, t3, u0, b0 and s0 give table indices 0, 1, 2 and 3, and
            // sampler index 0.
            uint32_t tableIndex = 0;
            uint32_t samplerIndex = 0;
            for (const auto& [slot, visibility] : slots)
            {
                usage |= visibility;
                const std::pair<uint32_t, uint32_t> key(slot.space, slot.shaderRegister);
                switch (slot.kind)
                {
                case D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER:
                    layout.samplerRanges.push_back(rangeOf(slot));
                    layout.samplerIndices[key] = samplerIndex++;
                    continue;
                case D3D12_DESCRIPTOR_RANGE_TYPE_CBV:
                    if (rootViews)
                    {
                        rootConstantBuffers.push_back(slot);
                        continue;
                    }
                    layout.cbvIndices[key] = tableIndex;
                    break;
                case D3D12_DESCRIPTOR_RANGE_TYPE_SRV:
                    layout.srvIndices[key] = tableIndex;
                    break;
                default:
                    layout.uavIndices[key] = tableIndex;
                    break;
                }
                layout.resourceRanges.push_back(rangeOf(slot));
                ++tableIndex;
            }

            if (!layout.resourceRanges.empty())
                layout.parameters.push_back(tableOf(layout.resourceRanges));
            if (!layout.samplerRanges.empty())
                layout.parameters.push_back(tableOf(layout.samplerRanges));
            for (const Slot& slot : rootConstantBuffers)
            {
                // For root views cbvIndices holds a root parameter index, not a table offset: with
                // both tables present the first constant buffer gets 2. The size is read before
                // push_back, so it names the entry about to be added.
                layout.cbvIndices[{slot.space, slot.shaderRegister}] = static_cast<uint32_t>(layout.parameters.size());
                layout.parameters.push_back(rootViewOf(D3D12_ROOT_PARAMETER_TYPE_CBV, slot.shaderRegister, slot.space));
            }

            if (!mask.isRaytracing)
            {
                // With only the vertex and pixel stages in use, usage is 0x22 and the flags become
                // 0x5D. Compute adds no bits, so a compute-only mask keeps 0x7F.
                layout.flags = static_cast<D3D12_ROOT_SIGNATURE_FLAGS>(graphicsFlags & ~usage);
                return layout;
            }
            layout.flags = D3D12_ROOT_SIGNATURE_FLAG_LOCAL_ROOT_SIGNATURE;
            // These root views are not entered in srvIndices; both use space 0, vertex data comes
            // before index data, and -1 stands for no register.
            if (mask.hasHitGroup)
                for (int32_t dataRegister : {mask.vertexDataRegister, mask.indexDataRegister})
                    if (dataRegister != -1)
                        layout.parameters.push_back(
                            rootViewOf(D3D12_ROOT_PARAMETER_TYPE_SRV, static_cast<uint32_t>(dataRegister), 0));
            return layout;
        }
    }
}
