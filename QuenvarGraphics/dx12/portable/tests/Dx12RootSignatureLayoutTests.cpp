/*
 * Checks how the shader bindings collected in a signature mask become a root signature layout.
 * Bindings are added to a mask stage by stage, buildRootSignatureLayout turns the mask into
 * descriptor ranges, root parameters, register lookups and flags, and description() exposes these
 * as the structure Direct3D 12 serialises. Constant buffers go either into the resource table or
 * into root views of their own, and raytracing libraries get local signatures. The descriptions
 * point into the vectors of the layout that made them, so the layout has to outlive them.
 */
#include <QuenvarGraphics/dx12/portable/Dx12RootSignatureLayout.h>
#include <QuenvarGraphics/dx12/portable/Dx12SignatureBindings.h>

#include <gtest/gtest.h>

using namespace qvGraphics;
using namespace qvGraphics::dx12;

namespace
{
    using Key = std::pair<uint32_t, uint32_t>;

    // Describes one register in space 0, which is why expectRange can expect one descriptor and
    // space 0 throughout. The texture dimension is given for every type, constant buffers and
    // samplers included.
    Dx12ReflectedBinding binding(D3D_SHADER_INPUT_TYPE type, uint32_t bindPoint)
    {
        return {"b", type, bindPoint, 1, 0, D3D_SRV_DIMENSION_TEXTURE2D};
    }

    // A pixel stage with t0, s0 and b0 and a vertex stage with b0.
    Dx12SignatureMask pixelAndVertexMask()
    {
        // Calls add to the mask and do not replace it, so a test can extend the result with more
        // bindings. Both stages use b0, which must still give a single range or root view.
        Dx12SignatureMask mask;
        addStageBindings(mask, PIXEL_SHADER,
                         {binding(D3D_SIT_CBUFFER, 0), binding(D3D_SIT_TEXTURE, 0), binding(D3D_SIT_SAMPLER, 0)});
        addStageBindings(mask, VERTEX_SHADER, {binding(D3D_SIT_CBUFFER, 0)});
        return mask;
    }

    void expectRange(const D3D12_DESCRIPTOR_RANGE1& range, D3D12_DESCRIPTOR_RANGE_TYPE type, uint32_t shaderRegister)
    {
        EXPECT_EQ(range.RangeType, type);
        EXPECT_EQ(range.NumDescriptors, 1u);
        EXPECT_EQ(range.BaseShaderRegister, shaderRegister);
        EXPECT_EQ(range.RegisterSpace, 0u);
        // APPEND places each range directly after the previous one in its table. The order of the
        // ranges thus fixes the descriptor offsets that the index maps hold.
        EXPECT_EQ(range.OffsetInDescriptorsFromTableStart, D3D12_DESCRIPTOR_RANGE_OFFSET_APPEND);
        // Version 1.1 does not allow data flags on sampler ranges, because samplers point to no
        // data. The other ranges promise that their data stays unchanged from the time the table
        // is set until the draw or dispatch has executed.
        EXPECT_EQ(range.Flags, type == D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER
                                   ? D3D12_DESCRIPTOR_RANGE_FLAG_NONE
                                   : D3D12_DESCRIPTOR_RANGE_FLAG_DATA_STATIC_WHILE_SET_AT_EXECUTE);
    }

    void expectTable(const D3D12_ROOT_PARAMETER1& parameter, const std::vector<D3D12_DESCRIPTOR_RANGE1>& ranges)
    {
        EXPECT_EQ(parameter.ParameterType, D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE);
        EXPECT_EQ(parameter.ShaderVisibility, D3D12_SHADER_VISIBILITY_ALL);
        EXPECT_EQ(parameter.DescriptorTable.NumDescriptorRanges, ranges.size());
        // Compares the address and not the contents: the table must refer to the layout's own
        // vector. The ranges of a copied vector would lie elsewhere.
        EXPECT_EQ(parameter.DescriptorTable.pDescriptorRanges, ranges.data());
    }

    void expectRootView(const D3D12_ROOT_PARAMETER1& parameter, D3D12_ROOT_PARAMETER_TYPE type, uint32_t shaderRegister)
    {
        EXPECT_EQ(parameter.ParameterType, type);
        EXPECT_EQ(parameter.Descriptor.ShaderRegister, shaderRegister);
        EXPECT_EQ(parameter.Descriptor.RegisterSpace, 0u);
        EXPECT_EQ(parameter.Descriptor.Flags, D3D12_ROOT_DESCRIPTOR_FLAG_DATA_STATIC_WHILE_SET_AT_EXECUTE);
    }

    // In this mode a value in an index map is an offset within a table. t0 is at 0 and b0 at 1 of
    // the resource table, while s0 starts again at 0 because samplers need a table of their own.
    TEST(Dx12RootSignatureLayoutTest, TablesHoldShaderResourcesBeforeConstantBuffersAndSamplersApart)
    {
        const Dx12RootSignatureLayout layout =
            buildRootSignatureLayout(pixelAndVertexMask(), Dx12ConstantBufferBinding::DESCRIPTOR_TABLE);
        ASSERT_EQ(layout.resourceRanges.size(), 2u);
        expectRange(layout.resourceRanges[0], D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 0);
        expectRange(layout.resourceRanges[1], D3D12_DESCRIPTOR_RANGE_TYPE_CBV, 0);
        ASSERT_EQ(layout.samplerRanges.size(), 1u);
        expectRange(layout.samplerRanges[0], D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER, 0);
        ASSERT_EQ(layout.parameters.size(), 2u);
        expectTable(layout.parameters[0], layout.resourceRanges);
        expectTable(layout.parameters[1], layout.samplerRanges);
        EXPECT_EQ(layout.srvIndices, (Dx12RegisterIndices{{Key(0, 0), 0}}));
        EXPECT_EQ(layout.cbvIndices, (Dx12RegisterIndices{{Key(0, 0), 1}}));
        EXPECT_TRUE(layout.uavIndices.empty());
        EXPECT_EQ(layout.samplerIndices, (Dx12RegisterIndices{{Key(0, 0), 0}}));
        // From 0x7F, the vertex bit 0x02 and the pixel bit 0x20 are cleared, since both stages
        // have bindings: 0x7F - 0x22 = 0x5D.
        EXPECT_EQ(layout.flags, 0x5D); // hull, domain and geometry denied

        const D3D12_VERSIONED_ROOT_SIGNATURE_DESC description = layout.description();
        EXPECT_EQ(description.Version, D3D_ROOT_SIGNATURE_VERSION_1_1);
        EXPECT_EQ(description.Desc_1_1.NumParameters, 2u);
        EXPECT_EQ(description.Desc_1_1.pParameters, layout.parameters.data());
        EXPECT_EQ(description.Desc_1_1.NumStaticSamplers, 0u);
    }

    TEST(Dx12RootSignatureLayoutTest, RootViewModeGivesEachConstantBufferAParameterAfterTheTables)
    {
        Dx12SignatureMask mask = pixelAndVertexMask();
        // Adds b2 and u1 to the pixel stage. u1 joins the resource table after t0, while b0 and b2
        // become root parameters 2 and 3 behind the two tables.
        addStageBindings(mask, PIXEL_SHADER, {binding(D3D_SIT_CBUFFER, 2), binding(D3D_SIT_UAV_RWSTRUCTURED, 1)});
        const Dx12RootSignatureLayout layout = buildRootSignatureLayout(mask, Dx12ConstantBufferBinding::ROOT_VIEW);
        ASSERT_EQ(layout.resourceRanges.size(), 2u);
        expectRange(layout.resourceRanges[0], D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 0);
        expectRange(layout.resourceRanges[1], D3D12_DESCRIPTOR_RANGE_TYPE_UAV, 1);
        ASSERT_EQ(layout.parameters.size(), 4u);
        expectTable(layout.parameters[0], layout.resourceRanges);
        expectTable(layout.parameters[1], layout.samplerRanges);
        expectRootView(layout.parameters[2], D3D12_ROOT_PARAMETER_TYPE_CBV, 0);
        expectRootView(layout.parameters[3], D3D12_ROOT_PARAMETER_TYPE_CBV, 2);
        EXPECT_EQ(layout.srvIndices, (Dx12RegisterIndices{{Key(0, 0), 0}}));
        EXPECT_EQ(layout.uavIndices, (Dx12RegisterIndices{{Key(0, 1), 1}}));
        // For constant buffers the value is now the index of a root parameter and no longer an
        // offset in a table. Code that binds them has to know the mode in order to read this map
        // correctly.
        EXPECT_EQ(layout.cbvIndices, (Dx12RegisterIndices{{Key(0, 0), 2}, {Key(0, 2), 3}}));
        EXPECT_EQ(layout.flags, 0x5D);

        // Only constant buffers: no table precedes the root views.
        Dx12SignatureMask buffersOnly;
        addStageBindings(buffersOnly, VERTEX_SHADER, {binding(D3D_SIT_CBUFFER, 1)});
        const Dx12RootSignatureLayout views = buildRootSignatureLayout(buffersOnly, Dx12ConstantBufferBinding::ROOT_VIEW);
        ASSERT_EQ(views.parameters.size(), 1u);
        expectRootView(views.parameters[0], D3D12_ROOT_PARAMETER_TYPE_CBV, 1);
        // With no tables in front, the first root view is parameter 0. Parameter numbers thus
        // depend on which tables exist and must be taken from the map.
        EXPECT_EQ(views.cbvIndices, (Dx12RegisterIndices{{Key(0, 1), 0}}));
    }

    TEST(Dx12RootSignatureLayoutTest, FlagsDenyEveryGraphicsStageWithoutSlots)
    {
        // None of the masks in this loop has a constant buffer, so both modes must give the same
        // layout.
        for (Dx12ConstantBufferBinding mode : {Dx12ConstantBufferBinding::DESCRIPTOR_TABLE, Dx12ConstantBufferBinding::ROOT_VIEW})
        {
            const Dx12RootSignatureLayout none = buildRootSignatureLayout(Dx12SignatureMask(), mode);
            EXPECT_TRUE(none.parameters.empty());
            // 0x7F allows the input assembler (0x01) and stream output (0x40) and denies the five
            // graphics stages (0x02 to 0x20).
            EXPECT_EQ(none.flags, 0x7F);
            EXPECT_EQ(none.description().Desc_1_1.pParameters, nullptr);

            Dx12SignatureMask compute;
            // No deny flag is cleared for compute, so its bindings leave all five graphics stages
            // denied. The texture and the UAV share one table, hence one parameter.
            addStageBindings(compute, COMPUTE_SHADER, {binding(D3D_SIT_TEXTURE, 0), binding(D3D_SIT_UAV_RWSTRUCTURED, 0)});
            const Dx12RootSignatureLayout computeLayout = buildRootSignatureLayout(compute, mode);
            EXPECT_EQ(computeLayout.flags, 0x7F);
            EXPECT_EQ(computeLayout.parameters.size(), 1u);
        }
        Dx12SignatureMask spaces;
        // A slot is given as the code of its kind plus the register, followed by the space. This
        // call sets t2 in space 3, and the slots are added out of order so that the sorting shows.
        spaces.setSlot(GEOMETRY_SHADER, Dx12SignatureMask::SHADER_RESOURCE_CODE + 2, 3);
        spaces.setSlot(GEOMETRY_SHADER, Dx12SignatureMask::SHADER_RESOURCE_CODE + 1, 5);
        spaces.setSlot(HULL_SHADER, Dx12SignatureMask::SHADER_RESOURCE_CODE + 4, 3);
        const Dx12RootSignatureLayout layout = buildRootSignatureLayout(spaces, Dx12ConstantBufferBinding::DESCRIPTOR_TABLE);
        // Ordered by space, then register.
        EXPECT_EQ(layout.srvIndices, (Dx12RegisterIndices{{Key(3, 2), 0}, {Key(3, 4), 1}, {Key(5, 1), 2}}));
        EXPECT_EQ(layout.resourceRanges[2].RegisterSpace, 5u);
        // Hull (0x04) and geometry (0x10) have slots, so exactly these two deny bits are cleared.
        EXPECT_EQ(layout.flags, 0x7F & ~0x14);
    }

    TEST(Dx12RootSignatureLayoutTest, RaytracingLibrariesGetLocalSignaturesWithTheirDataViews)
    {
        Dx12SignatureMask library;
        // Of the four bindings, only the acceleration structure and the constant buffer reach the
        // table. The vertex and index data at t10 and t11 become root views after it, and they are
        // missing from srvIndices.
        addLibraryBindings(library, {{"closestHit",
                                      {{"g_vertexData", D3D_SIT_STRUCTURED, 10, 1, 0, D3D_SRV_DIMENSION_BUFFER},
                                       {"g_indexData", D3D_SIT_STRUCTURED, 11, 1, 0, D3D_SRV_DIMENSION_BUFFER},
                                       {"scene", D3D_SIT_RTACCELERATIONSTRUCTURE, 0, 1, 0, D3D_SRV_DIMENSION_UNKNOWN},
                                       {"frame", D3D_SIT_CBUFFER, 0, 1, 0, D3D_SRV_DIMENSION_UNKNOWN}}}});
        library.isRaytracing = true;
        // Root views are a graphics matter: libraries keep their constant buffers in the table.
        const Dx12RootSignatureLayout layout = buildRootSignatureLayout(library, Dx12ConstantBufferBinding::ROOT_VIEW);
        // The local flag stands alone: the input assembler and deny flags of the graphics layouts
        // are not added to it.
        EXPECT_EQ(layout.flags, D3D12_ROOT_SIGNATURE_FLAG_LOCAL_ROOT_SIGNATURE);
        ASSERT_EQ(layout.parameters.size(), 3u);
        expectTable(layout.parameters[0], layout.resourceRanges);
        EXPECT_EQ(layout.srvIndices, (Dx12RegisterIndices{{Key(0, 0), 0}}));
        EXPECT_EQ(layout.cbvIndices, (Dx12RegisterIndices{{Key(0, 0), 1}}));
        expectRootView(layout.parameters[1], D3D12_ROOT_PARAMETER_TYPE_SRV, 10);
        expectRootView(layout.parameters[2], D3D12_ROOT_PARAMETER_TYPE_SRV, 11);

        Dx12SignatureMask indexOnly;
        indexOnly.isRaytracing = true;
        indexOnly.hasHitGroup = true;
        // The mask is filled by hand with an index data register and no vertex data. Only the
        // register that is present gives a view, and without a table it is parameter 0.
        indexOnly.indexDataRegister = 7;
        const Dx12RootSignatureLayout single = buildRootSignatureLayout(indexOnly, Dx12ConstantBufferBinding::DESCRIPTOR_TABLE);
        ASSERT_EQ(single.parameters.size(), 1u);
        expectRootView(single.parameters[0], D3D12_ROOT_PARAMETER_TYPE_SRV, 7);
        EXPECT_EQ(single.flags, 0x80);

        // Without a hit group the data registers give no views.
        indexOnly.hasHitGroup = false;
        // The register 7 is still set here, so the hit group flag alone decides whether the view
        // is made.
        EXPECT_TRUE(buildRootSignatureLayout(indexOnly, Dx12ConstantBufferBinding::DESCRIPTOR_TABLE).parameters.empty());
    }

    TEST(Dx12RootSignatureLayoutTest, TheVersion10LayoutKeepsEveryParameterWithoutFlags)
    {
        Dx12SignatureMask mask = pixelAndVertexMask();
        const Dx12RootSignatureLayout layout = buildRootSignatureLayout(mask, Dx12ConstantBufferBinding::ROOT_VIEW);
        // Version 1.0 uses range and descriptor structures without a flags field, so the ranges
        // are converted into vectors of this object. The tables must point to those and not to the
        // ranges of the 1.1 layout.
        const Dx12RootSignatureLayout10 old(layout);
        const D3D12_VERSIONED_ROOT_SIGNATURE_DESC description = old.description();
        EXPECT_EQ(description.Version, D3D_ROOT_SIGNATURE_VERSION_1_0);
        // Two tables and the root view for b0 make three parameters, in the same order as in the
        // 1.1 layout, so its index maps remain valid.
        ASSERT_EQ(description.Desc_1_0.NumParameters, 3u);
        // What 1.0 lacks are the flags on ranges and root descriptors. The flags of the signature
        // itself exist in both versions and are carried over.
        EXPECT_EQ(description.Desc_1_0.Flags, layout.flags);
        const D3D12_ROOT_PARAMETER& table = description.Desc_1_0.pParameters[0];
        ASSERT_EQ(table.DescriptorTable.NumDescriptorRanges, 1u);
        EXPECT_EQ(table.DescriptorTable.pDescriptorRanges, old.resourceRanges.data());
        EXPECT_EQ(table.DescriptorTable.pDescriptorRanges[0].RangeType, D3D12_DESCRIPTOR_RANGE_TYPE_SRV);
        const D3D12_ROOT_PARAMETER& samplers = description.Desc_1_0.pParameters[1];
        EXPECT_EQ(samplers.DescriptorTable.pDescriptorRanges, old.samplerRanges.data());
        EXPECT_EQ(samplers.DescriptorTable.pDescriptorRanges[0].RangeType, D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER);
        EXPECT_EQ(description.Desc_1_0.pParameters[2].ParameterType, D3D12_ROOT_PARAMETER_TYPE_CBV);
        EXPECT_EQ(description.Desc_1_0.pParameters[2].Descriptor.ShaderRegister, 0u);
    }
}
