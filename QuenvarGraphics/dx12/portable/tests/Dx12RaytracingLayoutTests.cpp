/*
 * Checks the CPU-side data from which raytracing acceleration structures are built. The tests
 * cover the order of levels by shader id, the byte layout and running index of instance records,
 * and the geometry description taken from a mesh and its buffer addresses. Everything runs on
 * plain structures with made-up addresses, so no device is needed.
 */
#include <QuenvarGraphics/dx12/portable/Dx12GeometryDesc.h>
#include <QuenvarGraphics/dx12/portable/Dx12InstanceDescs.h>
#include <QuenvarGraphics/dx12/portable/Dx12RaytracingOrder.h>
#include <QuenvarGraphics/resources/Mesh.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx12;

namespace
{
    TEST(Dx12RaytracingOrderTest, LevelsWithAShaderComeFirstByAscendingIdThenTheOthersInInsertionOrder)
    {
        struct Item
        {
            std::string name;
            Dx12RaytracingSortKey key;
        };
        // A default key has no shader and goes last. The two items with id 3 show that the sort
        // must be stable, as three-a stays before three-b. Id 0 counts as a real shader and comes
        // first, not among the items without one.
        std::vector<Item> items = {{"seven", {true, 7}},  {"none-a", {}},         {"three-a", {true, 3}},
                                   {"none-b", {}},         {"three-b", {true, 3}}, {"zero", {true, 0}}};
        sortByRaytracingShader(items, [](const Item& item) { return item.key; });
        std::vector<std::string> order;
        for (const Item& item : items)
            order.push_back(item.name);
        EXPECT_EQ(order, (std::vector<std::string>{"zero", "three-a", "three-b", "seven", "none-a", "none-b"}));
    }

    TEST(Dx12InstanceDescsTest, TheRecordIsTheGpuLayoutOfThreeRowsIdMaskContributionFlagsAndBlas)
    {
        // The values 1 to 16 make every element recognisable. The record keeps the first three
        // rows, 1 to 12, and drops the last one, 13 to 16.
        qvMaths::Matrix transform(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
        const D3D12_RAYTRACING_INSTANCE_DESC desc = instanceDescOf(transform, 0x123456, 0xABCDEF0123ull);
        unsigned char bytes[64];
        // The GPU reads these records as an array with a fixed 64-byte step, so a different size
        // would shift every record after the first.
        static_assert(sizeof(desc) == sizeof(bytes), "instance record size");
        std::memcpy(bytes, &desc, sizeof(bytes));
        float rows[12];
        std::memcpy(rows, bytes, sizeof(rows));
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(rows[i], static_cast<float>(i + 1)) << i;
        // The id takes the low 24 bits of its 32-bit word, stored low byte first: 0x56, 0x34,
        // 0x12. The mask shares the word as its top byte.
        EXPECT_EQ(bytes[48] | bytes[49] << 8 | bytes[50] << 16, 0x123456);
        // A ray sees an instance only if its own mask and this one have a common bit, so a mask of
        // 0 would hide the instance from all rays.
        EXPECT_EQ(bytes[51], 1);
        // The one index passed in serves as both instance id and hit group contribution, hence the
        // same value again.
        EXPECT_EQ(bytes[52] | bytes[53] << 8 | bytes[54] << 16, 0x123456);
        EXPECT_EQ(bytes[55], 0);
        uint64_t blas = 0;
        std::memcpy(&blas, bytes + 56, sizeof(blas));
        EXPECT_EQ(blas, 0xABCDEF0123ull);
    }

    TEST(Dx12InstanceDescsTest, ASkippedLevelWithoutBlasDoesNotCountInTheRunningIndex)
    {
        Dx12InstanceSource placed;
        placed.blas = 0x1000;
        Dx12InstanceSource missing;
        // A source whose blas is still 0 is dropped. The sources at positions 0, 2 and 3 become
        // records 0, 1 and 2, with id and contribution counted over the records and not over the
        // sources.
        const std::vector<D3D12_RAYTRACING_INSTANCE_DESC> descs = packInstanceDescs({placed, missing, placed, placed});
        ASSERT_EQ(descs.size(), 3u);
        for (uint32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(descs[i].InstanceID, i);
            EXPECT_EQ(descs[i].InstanceContributionToHitGroupIndex, i);
        }
        // No transform is the identity.
        EXPECT_EQ(descs[2].Transform[0][0], 1.0f);
        EXPECT_EQ(descs[2].Transform[1][1], 1.0f);
        EXPECT_EQ(descs[2].Transform[2][2], 1.0f);
        EXPECT_EQ(descs[2].Transform[0][3], 0.0f);
    }

    TEST(Dx12GeometryDescTest, VertexAndIndexFormatsAsTheBlasTakesThem)
    {
        const struct
        {
            FORMAT given;
            DXGI_FORMAT described;
        } vertexCases[] = {{R16G16B16A16_FLOAT, DXGI_FORMAT_R16G16B16A16_FLOAT}, {R16G16B16A16_SNORM, DXGI_FORMAT_R16G16B16A16_SNORM},
                           {R32G32_FLOAT, DXGI_FORMAT_R32G32_FLOAT},             {R16G16_FLOAT, DXGI_FORMAT_R16G16_FLOAT},
                           {R16G16_SNORM, DXGI_FORMAT_R16G16_SNORM},             {R32G32B32A32_FLOAT, DXGI_FORMAT_R32G32B32_FLOAT},
                           {R8G8B8A8_UNORM, DXGI_FORMAT_R32G32B32_FLOAT}};
        // Formats outside the directly supported ones fall back to three floats. For
        // R32G32B32A32_FLOAT this reads x, y and z, and the buffer's stride steps over the fourth
        // component.
        for (const auto& c : vertexCases)
            EXPECT_EQ(raytracingVertexFormatOf(c.given), c.described) << c.given;
        EXPECT_EQ(static_cast<int>(raytracingVertexFormatOf(R16G16B16A16_FLOAT)), 10);
        EXPECT_EQ(static_cast<int>(raytracingVertexFormatOf(R32G32B32A32_FLOAT)), 6);
        // The index count decides before the format does: with indices, UINT8 and UINT16 both give
        // the 16-bit format, and with a count of 0 the result is UNKNOWN even for UINT32.
        EXPECT_EQ(static_cast<int>(raytracingIndexFormatOf(qvGraphics::UINT8, 3)), 57);
        EXPECT_EQ(static_cast<int>(raytracingIndexFormatOf(qvGraphics::UINT16, 3)), 57);
        EXPECT_EQ(static_cast<int>(raytracingIndexFormatOf(qvGraphics::UINT32, 3)), 42);
        EXPECT_EQ(raytracingIndexFormatOf(qvGraphics::UINT32, 0), DXGI_FORMAT_UNKNOWN);
    }

    // Only the base's CPU-side description is read.
    class PlainMesh : public Mesh
    {
    public:
        void unload() override {}
    };

    MeshInputLayoutAttribute attribute(const char* name, unsigned int buffer, FORMAT format)
    {
        MeshInputLayoutAttribute entry;
        entry._name = name;
        entry._bufferIndex = buffer;
        entry._format = format;
        return entry;
    }

    TEST(Dx12GeometryDescTest, TheGeometryReadsThePositionBufferOfTheMeshAndItsIndices)
    {
        PlainMesh mesh;
        MeshInputLayout layout;
        layout.addAttribute(attribute("NORMAL", 0, R32G32B32_FLOAT));
        // The position lies in buffer 1 while buffer 0 holds normals. Address and stride must
        // therefore follow the attribute's buffer index, giving 0x2000 and the stride of buffer 1.
        layout.addAttribute(attribute("POSITION", 1, R32G32B32A32_FLOAT));
        mesh.setInputLayout(layout);
        mesh.setVertexCount(3);
        // A count of 0 makes the mesh non-indexed although the addresses below offer an index
        // buffer.
        mesh.setIndexCount(0);
        Dx12MeshGpuAddresses addresses;
        addresses.vertexBuffers = {0x1000, 0x2000};
        addresses.indexBuffer = 0x3000;
        addresses.hasIndexBuffer = true;

        D3D12_RAYTRACING_GEOMETRY_DESC geometry = {};
        ASSERT_TRUE(fillGeometryDesc(mesh, addresses, geometry));
        EXPECT_EQ(geometry.Type, D3D12_RAYTRACING_GEOMETRY_TYPE_TRIANGLES);
        EXPECT_EQ(geometry.Flags, D3D12_RAYTRACING_GEOMETRY_FLAG_OPAQUE);
        EXPECT_EQ(geometry.Triangles.Transform3x4, 0u);
        EXPECT_EQ(geometry.Triangles.VertexFormat, DXGI_FORMAT_R32G32B32_FLOAT);
        EXPECT_EQ(geometry.Triangles.VertexBuffer.StartAddress, 0x2000u);
        EXPECT_EQ(geometry.Triangles.VertexBuffer.StrideInBytes, mesh.getVertexBufferStride(1));
        EXPECT_EQ(geometry.Triangles.VertexCount, 3u);
        // Not indexed: no format and no address, whatever the mesh's index buffer.
        EXPECT_EQ(geometry.Triangles.IndexFormat, DXGI_FORMAT_UNKNOWN);
        EXPECT_EQ(geometry.Triangles.IndexBuffer, 0u);

        // The same mesh and addresses with six indices now use the index buffer, so the count
        // alone switches between the two forms.
        mesh.setIndexCount(6);
        mesh.setIndexFormat(qvGraphics::UINT8);
        ASSERT_TRUE(fillGeometryDesc(mesh, addresses, geometry));
        EXPECT_EQ(geometry.Triangles.IndexFormat, DXGI_FORMAT_R16_UINT);
        EXPECT_EQ(geometry.Triangles.IndexCount, 6u);
        EXPECT_EQ(geometry.Triangles.IndexBuffer, 0x3000u);
    }

    TEST(Dx12GeometryDescTest, AMeshWithoutPositionOrWithoutItsBufferHasNoGeometry)
    {
        PlainMesh mesh;
        MeshInputLayout layout;
        layout.addAttribute(attribute("NORMAL", 0, R32G32B32_FLOAT));
        mesh.setInputLayout(layout);
        Dx12MeshGpuAddresses addresses;
        addresses.vertexBuffers = {0x1000};
        D3D12_RAYTRACING_GEOMETRY_DESC geometry = {};
        EXPECT_FALSE(fillGeometryDesc(mesh, addresses, geometry));

        // The position now exists but names buffer 2, while only one address is given. The fill
        // has to report failure instead of reading past the end of the list.
        layout.addAttribute(attribute("POSITION", 2, R32G32B32_FLOAT));
        mesh.setInputLayout(layout);
        EXPECT_FALSE(fillGeometryDesc(mesh, addresses, geometry));
    }
}
