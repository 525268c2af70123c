/*
 * Checks the subobject list that describeRaytracingPipeline() builds for a raytracing state
 * object, without needing a device or a compiled shader. The pipeline tests pass in libraries, hit
 * shaders and a recursion depth, then read the result back from the builder by position and type.
 * The expected order is the raygen/miss library, its local root signature and two associations,
 * then one library per distinct program, then a hit group, signature and association per hit
 * shader, and finally two configs. Associations point at entries of the same array, so addresses
 * are compared as well as contents. The last test covers the UTF-8 decoding used for export names.
 */
#include <QuenvarGraphics/dx12/portable/Dx12RtPipelineDescription.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace qvGraphics::dx12;

namespace
{
    // Root signatures are only carried through: distinct made-up addresses tell them apart.
    ID3D12RootSignature* fakeSignature(uintptr_t n) { return reinterpret_cast<ID3D12RootSignature*>(0x1000 + n * 0x10); }

    // The first test compares the bytecode address with this array, so all libraries must refer to
    // this one instance and not to copies.
    const unsigned char kBlob[4] = {1, 2, 3, 4};

    // Libraries made here differ only in name and signature: library("Glass", 1) carries the
    // shared blob and the address 0x1010.
    Dx12RtLibrarySource library(const std::string& name, uintptr_t signature)
    {
        return Dx12RtLibrarySource{name, kBlob, sizeof(kBlob), fakeSignature(signature)};
    }

    // Reduces the list to its types, so one comparison checks count, order and kind together.
    std::vector<D3D12_STATE_SUBOBJECT_TYPE> typesOf(const Dx12StateObjectBuilder& builder)
    {
        std::vector<D3D12_STATE_SUBOBJECT_TYPE> types;
        for (const D3D12_STATE_SUBOBJECT& subobject : builder.getSubobjects())
            types.push_back(subobject.Type);
        return types;
    }

    // The cast from the untyped pDesc is unchecked: T must be the struct that belongs to the
    // subobject's Type. The reference is valid only as long as the storage behind pDesc.
    template <class T>
    const T& descOf(const D3D12_STATE_SUBOBJECT& subobject)
    {
        return *static_cast<const T*>(subobject.pDesc);
    }

    TEST(Dx12RtPipelineDescriptionTest, WithoutHitShadersTheRaygenMissLibraryItsSignatureTwoAssociationsAndTwoConfigs)
    {
        Dx12StateObjectBuilder builder;
        Dx12RtPipelineNames names;
        describeRaytracingPipeline(library("RaygenMiss", 0), {}, {}, 1, names, builder);

        // The two associations bind raygen and miss separately to the single signature before
        // them.
        const std::vector<D3D12_STATE_SUBOBJECT_TYPE> expected = {
            D3D12_STATE_SUBOBJECT_TYPE_DXIL_LIBRARY, D3D12_STATE_SUBOBJECT_TYPE_LOCAL_ROOT_SIGNATURE,
            D3D12_STATE_SUBOBJECT_TYPE_SUBOBJECT_TO_EXPORTS_ASSOCIATION, D3D12_STATE_SUBOBJECT_TYPE_SUBOBJECT_TO_EXPORTS_ASSOCIATION,
            D3D12_STATE_SUBOBJECT_TYPE_RAYTRACING_SHADER_CONFIG, D3D12_STATE_SUBOBJECT_TYPE_RAYTRACING_PIPELINE_CONFIG};
        EXPECT_EQ(typesOf(builder), expected);
        const D3D12_STATE_OBJECT_DESC& description = builder.getDescription();
        EXPECT_EQ(description.Type, D3D12_STATE_OBJECT_TYPE_RAYTRACING_PIPELINE);
        // Stops the test here on a wrong count, because the code below indexes entries 0 to 5
        // directly.
        ASSERT_EQ(description.NumSubobjects, 6u);
        // The description must expose the builder's own array. A copy would leave the association
        // pointers aimed at entries outside the array handed to D3D12.
        EXPECT_EQ(description.pSubobjects, builder.getSubobjects().data());

        const auto& raygenMiss = descOf<D3D12_DXIL_LIBRARY_DESC>(description.pSubobjects[0]);
        EXPECT_EQ(raygenMiss.DXILLibrary.pShaderBytecode, kBlob);
        EXPECT_EQ(raygenMiss.DXILLibrary.BytecodeLength, sizeof(kBlob));
        ASSERT_EQ(raygenMiss.NumExports, 2u);
        EXPECT_EQ(std::wstring(raygenMiss.pExports[0].Name), L"raygen");
        EXPECT_EQ(std::wstring(raygenMiss.pExports[1].Name), L"miss");
        // With no ExportToRename, D3D12 looks the export up in the library under Name itself, so
        // these two keep their shader names.
        EXPECT_EQ(raygenMiss.pExports[0].ExportToRename, nullptr);
        EXPECT_EQ(descOf<D3D12_LOCAL_ROOT_SIGNATURE>(description.pSubobjects[1]).pLocalRootSignature, fakeSignature(0));
        const wchar_t* associated[] = {L"raygen", L"miss"};
        for (int n = 0; n < 2; ++n)
        {
            const auto& association = descOf<D3D12_SUBOBJECT_TO_EXPORTS_ASSOCIATION>(description.pSubobjects[2 + n]);
            // The association refers to the signature by its address inside the array. If the
            // array moved after the pointers were set, this comparison would fail.
            EXPECT_EQ(association.pSubobjectToAssociate, &description.pSubobjects[1]);
            ASSERT_EQ(association.NumExports, 1u);
            EXPECT_EQ(std::wstring(association.pExports[0]), associated[n]);
        }
        const auto& shaderConfig = descOf<D3D12_RAYTRACING_SHADER_CONFIG>(description.pSubobjects[4]);
        EXPECT_EQ(shaderConfig.MaxPayloadSizeInBytes, 32u);
        // Eight bytes hold the two barycentric floats of the built-in triangle intersection
        // attributes.
        EXPECT_EQ(shaderConfig.MaxAttributeSizeInBytes, 8u);
        EXPECT_EQ(descOf<D3D12_RAYTRACING_PIPELINE_CONFIG>(description.pSubobjects[5]).MaxTraceRecursionDepth, 1u);
    }

    TEST(Dx12RtPipelineDescriptionTest, HitExportsAreRenamedPerProgramAndHitGroupsNamedPerShaderWithTheirDepth)
    {
        Dx12StateObjectBuilder builder;
        Dx12RtPipelineNames names;
        // The program and the hit shader have different names on purpose, so the test shows which
        // of the two ends up in each export name.
        describeRaytracingPipeline(library("RaygenMiss", 0), {library("Glass", 1)}, {{"GlassShader", library("Glass", 1)}}, 3,
                                   names, builder);

        const std::vector<D3D12_STATE_SUBOBJECT>& subobjects = builder.getSubobjects();
        // Four raygen/miss entries, one program library, three entries for the hit shader and two
        // configs make 10.
        ASSERT_EQ(subobjects.size(), 10u);
        const auto& hitLibrary = descOf<D3D12_DXIL_LIBRARY_DESC>(subobjects[4]);
        ASSERT_EQ(hitLibrary.NumExports, 1u);
        EXPECT_EQ(std::wstring(hitLibrary.pExports[0].Name), L"closestHit_Glass");
        // Name is what the pipeline sees, ExportToRename what the library calls the function.
        // Renaming per program keeps several libraries with the same closestHit entry from
        // clashing in one state object.
        EXPECT_EQ(std::wstring(hitLibrary.pExports[0].ExportToRename), L"closestHit");
        ASSERT_EQ(subobjects[5].Type, D3D12_STATE_SUBOBJECT_TYPE_HIT_GROUP);
        const auto& group = descOf<D3D12_HIT_GROUP_DESC>(subobjects[5]);
        EXPECT_EQ(std::wstring(group.HitGroupExport), L"hitGroup_GlassShader");
        EXPECT_EQ(std::wstring(group.ClosestHitShaderImport), L"closestHit_Glass");
        EXPECT_EQ(group.Type, D3D12_HIT_GROUP_TYPE_TRIANGLES);
        EXPECT_EQ(group.AnyHitShaderImport, nullptr);
        EXPECT_EQ(group.IntersectionShaderImport, nullptr);
        EXPECT_EQ(descOf<D3D12_LOCAL_ROOT_SIGNATURE>(subobjects[6]).pLocalRootSignature, fakeSignature(1));
        // The association names the hit group, not the closest hit export, so the local signature
        // applies to the group's record.
        const auto& association = descOf<D3D12_SUBOBJECT_TO_EXPORTS_ASSOCIATION>(subobjects[7]);
        EXPECT_EQ(association.pSubobjectToAssociate, &subobjects[6]);
        EXPECT_EQ(std::wstring(association.pExports[0]), L"hitGroup_GlassShader");
        EXPECT_EQ(descOf<D3D12_RAYTRACING_PIPELINE_CONFIG>(subobjects[9]).MaxTraceRecursionDepth, 3u);
        EXPECT_EQ(names.closestHitExports.at("Glass"), L"closestHit_Glass");
        EXPECT_EQ(names.hitGroups.at("GlassShader"), L"hitGroup_GlassShader");
    }

    TEST(Dx12RtPipelineDescriptionTest, TwoHitShadersOfOneProgramShareItsLibrary)
    {
        Dx12StateObjectBuilder builder;
        Dx12RtPipelineNames names;
        // The same program is listed twice and used by two shaders; the duplicate must collapse
        // into one library.
        describeRaytracingPipeline(library("RaygenMiss", 0), {library("Metal", 1), library("Metal", 1)},
                                   {{"Iron", library("Metal", 1)}, {"Gold", library("Metal", 1)}}, 1, names, builder);

        int libraries = 0;
        std::vector<std::wstring> groups;
        for (const D3D12_STATE_SUBOBJECT& subobject : builder.getSubobjects())
        {
            // The comparison adds 1 for a match and 0 otherwise.
            libraries += subobject.Type == D3D12_STATE_SUBOBJECT_TYPE_DXIL_LIBRARY;
            if (subobject.Type == D3D12_STATE_SUBOBJECT_TYPE_HIT_GROUP)
            {
                const auto& group = descOf<D3D12_HIT_GROUP_DESC>(subobject);
                EXPECT_EQ(std::wstring(group.ClosestHitShaderImport), L"closestHit_Metal");
                groups.push_back(group.HitGroupExport);
            }
        }
        // One library for raygen/miss and one for Metal, while both hit shaders still get a group
        // of their own, in input order.
        EXPECT_EQ(libraries, 2);
        EXPECT_EQ(groups, (std::vector<std::wstring>{L"hitGroup_Iron", L"hitGroup_Gold"}));
    }

    // Twelve groups make the list long enough that association pointers taken while it was still
    // growing could be left dangling.
    TEST(Dx12RtPipelineDescriptionTest, TwelveHitGroupsKeepEveryAssociationOnItsOwnExportAndSignature)
    {
        std::vector<Dx12RtLibrarySource> programs;
        std::vector<Dx12RtHitShaderSource> shaders;
        for (uintptr_t n = 1; n <= 12; ++n)
        {
            programs.push_back(library("Program" + std::to_string(n), n));
            shaders.push_back({"Shader" + std::to_string(n), programs.back()});
        }
        Dx12StateObjectBuilder builder;
        Dx12RtPipelineNames names;
        describeRaytracingPipeline(library("RaygenMiss", 0), programs, shaders, 1, names, builder);

        const std::vector<D3D12_STATE_SUBOBJECT>& subobjects = builder.getSubobjects();
        // Four raygen/miss entries, 12 program libraries, 12 times 3 hit shader entries and two
        // configs: 54.
        ASSERT_EQ(subobjects.size(), 4u + 12u + 36u + 2u);
        int checked = 0;
        for (size_t i = 0; i < subobjects.size(); ++i)
        {
            if (subobjects[i].Type != D3D12_STATE_SUBOBJECT_TYPE_HIT_GROUP)
                continue;
            // The signature and the association directly follow their hit group, which is why i +
            // 1 and i + 2 belong to it.
            const std::wstring group = descOf<D3D12_HIT_GROUP_DESC>(subobjects[i]).HitGroupExport;
            const auto& signature = descOf<D3D12_LOCAL_ROOT_SIGNATURE>(subobjects[i + 1]);
            const auto& association = descOf<D3D12_SUBOBJECT_TO_EXPORTS_ASSOCIATION>(subobjects[i + 2]);
            EXPECT_EQ(std::wstring(association.pExports[0]), group);
            EXPECT_EQ(association.pSubobjectToAssociate, &subobjects[i + 1]);
            // The prefix "hitGroup_Shader" has 15 characters, so the rest is the number:
            // "hitGroup_Shader12" gives 12, whose signature is fakeSignature(12).
            const size_t n = std::stoul(std::string(group.begin() + 15, group.end()));
            EXPECT_EQ(group, L"hitGroup_Shader" + std::to_wstring(n));
            EXPECT_EQ(signature.pLocalRootSignature, fakeSignature(n));
            ++checked;
        }
        // Guards against a loop that found no hit groups and so passed without checking anything.
        EXPECT_EQ(checked, 12);
    }

    TEST(Dx12RtPipelineDescriptionTest, NamesAreDecodedFromUtf8)
    {
        // C3 A4 carries the bits 00011 and 100100, which join to U+00E4. The three bytes E2 82 AC
        // below join to U+20AC in the same way.
        EXPECT_EQ(wideFromUtf8("Gl\xC3\xA4s"), L"Gl\u00E4s");
        EXPECT_EQ(closestHitExportOf("\xE2\x82\xAC"), L"closestHit_\u20AC");
        // A broken sequence becomes one replacement character, not a read past the end.
        EXPECT_EQ(wideFromUtf8("a\xC3"), L"a\uFFFD");
    }
}
