/*
 * Checks that a mesh's vertex and index data reach Direct3D 11 buffers unchanged, and that those
 * buffers can be bound and drawn. Most tests fill the same cube, load it, then inspect the device
 * buffers and read their bytes back. The buffers added to a mesh that is already loaded get tests
 * of their own, covering small ones, large ones and ones whose store is begun before the bytes
 * exist. RefusingMesh makes the creation of chosen buffers fail by name, to show what state the
 * mesh is left in. The last test draws a triangle twice and looks at pixels to confirm the input
 * slots.
 */
#include "Dx11TestSupport.h"

#include <QuenvarGraphics/dx11/Dx11Mesh.h>
#include <QuenvarGraphics/resources/MeshManager.h>

#include <testSupport/nullGraphics/NullGraphicsJournal.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx11;
using qvTestSupport::bytesOf;
using qvTestSupport::textOf;

namespace
{
    // Turns typed values into the bytes that readBack should return. The result is a vector of its
    // own, so it can be compared directly and does not depend on the view.
    template <class T>
    std::vector<unsigned char> rawBytes(const std::vector<T>& values)
    {
        const qvMemory::BufferView<unsigned char> view = bytesOf(values);
        return std::vector<unsigned char>(view.getData(), view.getData() + view.getSize());
    }

    // Fails the creation of the GPU buffers whose names it is given, as a device refusing them would.
    class RefusingMesh : public Dx11Mesh
    {
    public:
        // Full resource names, such as "cube_vBuf_0" or "cube_iBuf". Tests change the set between
        // calls to choose which creation fails next.
        std::set<std::string> refused;

    protected:
        // A refused name ends the expression before the base class is reached, so no device buffer
        // is made for it. Other names take the normal path.
        bool _createGpuBuffer(Dx11Buffer& buffer) override
        {
            return refused.count(textOf(buffer.getResourceName())) == 0 && Dx11Mesh::_createGpuBuffer(buffer);
        }
    };

    // The source arrays are members so that a test can fill a mesh from them and later compare the
    // device buffers with the same data.
    class Dx11MeshTest : public qvTestSupport::Dx11Test
    {
    protected:
        // Eight positions in buffer 0 (stride 12, 96 bytes) and eight texture coordinates in buffer 1 (stride 8).
        void fillCube(Mesh& mesh, INDEX_FORMAT format, unsigned int indexCount)
        {
            // The name is the prefix of the buffer names, "cube_vBuf_0", "cube_vBuf_1" and
            // "cube_iBuf", which the refusals and the log checks rely on.
            mesh.setResourceName("cube");
            MeshInputLayout layout;
            layout.addAttribute(qvTestSupport::meshAttribute("POSITION", R32G32B32_FLOAT, 0));
            layout.addAttribute(qvTestSupport::meshAttribute("TEXCOORD", R32G32_FLOAT, 1));
            layout.setPositionAttributeName("POSITION");
            mesh.setInputLayout(layout);
            // A stride of 0 leaves it to the layout: three floats give 12 for the positions and
            // two floats give 8 for the texture coordinates.
            mesh.addVertexBuffer(bytesOf(positions), 0);
            mesh.addVertexBuffer(bytesOf(uvs), 0);
            mesh.setVertexCount(8);
            const size_t size = format == qvGraphics::UINT8 ? 1 : format == qvGraphics::UINT16 ? 2 : 4;
            indices.assign(indexCount * size, 0);
            for (unsigned int i = 0; i < indexCount; ++i)
            {
                // Gives 0, 5, 2, 7, 4, 1, 6, 3 and then repeats. Every value is below the vertex
                // count of 8, fits even in one byte, and the uneven order would expose swapped or
                // shifted indices.
                const uint32_t value = (i * 5) % 8;
                // Copies the lowest bytes of the 32-bit value, which hold the whole number on a
                // little-endian machine.
                std::memcpy(indices.data() + i * size, &value, size);
            }
            mesh.setIndexBuffer(bytesOf(indices));
            mesh.setIndexFormat(format);
            mesh.setIndexCount(indexCount);
        }

        // Returns the whole content of a device buffer, its length taken from the device's own
        // description. A failed map gives an empty vector, so a comparison with real data fails
        // and no null pointer is read. The tests use it on immutable, default and dynamic buffers
        // alike.
        std::vector<unsigned char> readBack(Dx11Buffer& buffer)
        {
            D3D11_BUFFER_DESC description;
            buffer.getApiBuffer()->GetDesc(&description);
            const MapResult mapped = buffer.map(MapRequestDescriptor(MAP_READ, 0));
            if (mapped._data == nullptr)
                return {};
            std::vector<unsigned char> bytes(mapped._data, mapped._data + description.ByteWidth);
            // The bytes have been copied by now, so the mapping can end before they are returned.
            buffer.unmap(UnmapRequestDescriptor());
            return bytes;
        }

        std::vector<float> positions = {-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1,
                                        -1, -1, 1,  1, -1, 1,  1, 1, 1,  -1, 1, 1};
        std::vector<float> uvs = {0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1};
        std::vector<unsigned char> indices;
    };

    TEST_F(Dx11MeshTest, VertexBuffersBecomeImmutableDeviceBuffersHoldingTheMeshData)
    {
        // Going through the manager also checks which type it creates: the cast gives null if the
        // mesh is not a Dx11Mesh.
        auto* mesh = dynamic_cast<Dx11Mesh*>(MeshManager::getInstanceRef().createOrRetrieve("cube"));
        ASSERT_NE(mesh, nullptr);
        fillCube(*mesh, qvGraphics::UINT16, 36);
        ASSERT_TRUE(mesh->load());
        EXPECT_EQ(mesh->getLoadState(), LOADED);

        const std::vector<std::vector<unsigned char>> expected = {rawBytes(positions), rawBytes(uvs)};
        // With eight vertices these make buffers of 8 * 12 = 96 and 8 * 8 = 64 bytes, the sizes of
        // the two expected byte vectors.
        const UINT strides[] = {12, 8};
        ASSERT_EQ(mesh->getApiVertexBuffers().size(), 2u);
        EXPECT_EQ(mesh->getStrides(), (std::vector<UINT>{12, 8}));
        EXPECT_EQ(mesh->getOffsets(), (std::vector<UINT>{0, 0}));
        for (unsigned int i = 0; i < 2; ++i)
        {
            Dx11Buffer* buffer = mesh->getGpuVertexBuffer(i);
            ASSERT_NE(buffer, nullptr);
            EXPECT_EQ(textOf(buffer->getResourceName()), "cube_vBuf_" + std::to_string(i));
            // The array handed to the input assembler must hold the very buffers that the wrappers
            // own, at the same index.
            EXPECT_EQ(mesh->getApiVertexBuffers()[i], buffer->getApiBuffer());
            EXPECT_EQ(buffer->getElementByteSize(), strides[i]);
            EXPECT_EQ(buffer->getElementCount(), 8u);
            D3D11_BUFFER_DESC description;
            buffer->getApiBuffer()->GetDesc(&description);
            EXPECT_EQ(description.Usage, D3D11_USAGE_IMMUTABLE);
            EXPECT_EQ(description.BindFlags, static_cast<UINT>(D3D11_BIND_VERTEX_BUFFER));
            EXPECT_EQ(description.ByteWidth, expected[i].size());
            EXPECT_EQ(readBack(*buffer), expected[i]) << i;
        }
        // An index past the last buffer gives null.
        EXPECT_EQ(mesh->getGpuVertexBuffer(2), nullptr);
        EXPECT_EQ(textOf(mesh->getGpuIndexBuffer().getResourceName()), "cube_iBuf");

        // Loading again rebuilds the same buffers from the base data.
        ASSERT_TRUE(mesh->load());
        // Still two entries: had the second load appended to the arrays without clearing them,
        // there would be four.
        ASSERT_EQ(mesh->getApiVertexBuffers().size(), 2u);
        EXPECT_EQ(readBack(*mesh->getGpuVertexBuffer(1)), expected[1]);
        // Unloading empties the arrays as well as releasing the buffers, so no pointer to a
        // released buffer is left to be bound.
        mesh->unload();
        EXPECT_EQ(mesh->getLoadState(), UNLOADED);
        EXPECT_TRUE(mesh->getApiVertexBuffers().empty());
        EXPECT_TRUE(mesh->getStrides().empty());
        EXPECT_EQ(mesh->getGpuIndexBuffer().getApiBuffer(), nullptr);
    }

    // A buffer added to a loaded mesh is uploaded alone: the device buffers already there stay the same
    // objects, the new one holds the added bytes, and the strides follow the new layout. One the device
    // refuses leaves the mesh as it was, still loaded.
    TEST_F(Dx11MeshTest, ABufferAddedToALoadedMeshIsUploadedAlone)
    {
        RefusingMesh mesh;
        fillCube(mesh, qvGraphics::UINT16, 36);
        ASSERT_TRUE(mesh.load());
        // A copy of the pointers, so later comparisons show whether the device objects themselves
        // were replaced.
        const std::vector<ID3D11Buffer*> before = mesh.getApiVertexBuffers();
        ASSERT_EQ(before.size(), 2u);
        // Also a copy: NORMAL is added here only, and the mesh takes the new layout with the call
        // that adds the buffer.
        MeshInputLayout layout = mesh.getInputLayout();
        layout.addAttribute(qvTestSupport::meshAttribute("NORMAL", R32G32B32_FLOAT, 2));
        // Three floats for each of the eight vertices, 96 bytes at a stride of 12.
        std::vector<float> normals(8 * 3);
        for (size_t i = 0; i < normals.size(); ++i)
            normals[i] = float(i) * 0.25f;

        // The new buffer will have index 2, so this is the name it is created under.
        mesh.refused = {"cube_vBuf_2"};
        EXPECT_FALSE(
            mesh.addLoadedVertexBuffer(qvMemory::Buffer(bytesOf(normals).getData(), normals.size() * 4), 12, layout));
        EXPECT_EQ(mesh.getLoadState(), LOADED);
        EXPECT_EQ(mesh.getVertexBufferCount(), 2u);
        // The refused call must not leave the new attribute behind, or the layout would name a
        // buffer 2 that the mesh does not have.
        EXPECT_EQ(mesh.getInputLayout().getAttribute("NORMAL"), nullptr);
        EXPECT_EQ(mesh.getApiVertexBuffers(), before);

        // The same request now succeeds, so the refusal left nothing that blocks another attempt.
        mesh.refused.clear();
        ASSERT_TRUE(
            mesh.addLoadedVertexBuffer(qvMemory::Buffer(bytesOf(normals).getData(), normals.size() * 4), 12, layout));
        EXPECT_EQ(mesh.getLoadState(), LOADED);
        ASSERT_EQ(mesh.getApiVertexBuffers().size(), 3u);
        EXPECT_EQ(mesh.getApiVertexBuffers()[0], before[0]);
        EXPECT_EQ(mesh.getApiVertexBuffers()[1], before[1]);
        EXPECT_EQ(mesh.getStrides(), (std::vector<UINT>{12, 8, 12}));
        EXPECT_EQ(mesh.getOffsets(), (std::vector<UINT>{0, 0, 0}));
        Dx11Buffer* added = mesh.getGpuVertexBuffer(2);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(mesh.getApiVertexBuffers()[2], added->getApiBuffer());
        EXPECT_EQ(textOf(added->getResourceName()), "cube_vBuf_2");
        EXPECT_EQ(readBack(*added), rawBytes(normals));
        EXPECT_EQ(readBack(*mesh.getGpuVertexBuffer(0)), rawBytes(positions));
    }

    TEST_F(Dx11MeshTest, ALargeBufferAddedToALoadedMeshIsADefaultBufferWithEveryByte)
    {
        Dx11Mesh mesh;
        fillCube(mesh, qvGraphics::UINT16, 36);
        ASSERT_TRUE(mesh.load());
        MeshInputLayout layout = mesh.getInputLayout();
        layout.addAttribute(qvTestSupport::meshAttribute("NORMAL", R32G32B32_FLOAT, 2));
        // More than one slice, and a last slice shorter than the others; whole 12-byte normals.
        std::vector<float> normals(
            3 * ((Dx11Buffer::SLICED_UPLOAD_MIN_BYTES + Dx11Buffer::SLICED_UPLOAD_SLICE_BYTES / 2) / 12));
        // The pattern repeats every 1013 floats, or 4052 bytes, so a slice written to the wrong
        // place shows up unless it is off by a multiple of that. Multiples of 0.5 this small are
        // exact in a float.
        for (size_t i = 0; i < normals.size(); ++i)
            normals[i] = float(i % 1013) * 0.5f;
        ASSERT_TRUE(
            mesh.addLoadedVertexBuffer(qvMemory::Buffer(bytesOf(normals).getData(), normals.size() * 4), 12, layout));
        Dx11Buffer* added = mesh.getGpuVertexBuffer(2);
        ASSERT_NE(added, nullptr);
        D3D11_BUFFER_DESC description;
        added->getApiBuffer()->GetDesc(&description);
        // The large buffer is not immutable like the ones made by load: an immutable buffer must
        // get all its data at creation, while a default one can be filled in parts afterwards.
        EXPECT_EQ(description.Usage, D3D11_USAGE_DEFAULT);
        EXPECT_EQ(description.ByteWidth, normals.size() * 4);
        EXPECT_EQ(readBack(*added), rawBytes(normals));
    }

    // A large buffer's store begun before its bytes exist is a dynamic buffer, mapped while they are generated
    // and holding them once the buffer is added; small buffers, partial vertices, an unloaded mesh and a
    // refused store begin nothing, and an upload that does not fit the added bytes is dropped for the
    // default buffer made from them.
    TEST_F(Dx11MeshTest, ALargeBufferBegunBeforeItsBytesIsADynamicBufferHoldingThemOnceAdded)
    {
        RefusingMesh mesh;
        fillCube(mesh, qvGraphics::UINT16, 36);
        // Rounded down to whole 12-byte vertices, so that the size itself gives no reason to
        // refuse it.
        const size_t large = 12 * ((Dx11Buffer::SLICED_UPLOAD_MIN_BYTES + Dx11Buffer::SLICED_UPLOAD_SLICE_BYTES) / 12);
        // The mesh is not loaded yet, so even a valid size and stride begin nothing.
        EXPECT_EQ(mesh.beginLoadedVertexBuffer(large, 12), nullptr);
        ASSERT_TRUE(mesh.load());
        // One case for each reason to begin nothing: too few bytes, 4 bytes left over after the
        // last whole vertex, and a stride of zero.
        EXPECT_EQ(mesh.beginLoadedVertexBuffer(Dx11Buffer::SLICED_UPLOAD_MIN_BYTES - 4, 12), nullptr);
        EXPECT_EQ(mesh.beginLoadedVertexBuffer(large + 4, 12), nullptr);
        EXPECT_EQ(mesh.beginLoadedVertexBuffer(large, 0), nullptr);
        mesh.refused = {"cube_vBuf_2"};
        EXPECT_EQ(mesh.beginLoadedVertexBuffer(large, 12), nullptr);
        mesh.refused.clear();

        // Kept without NORMAL, because the loop below puts the mesh back to this layout before
        // each round.
        const MeshInputLayout base = mesh.getInputLayout();
        MeshInputLayout layout = base;
        layout.addAttribute(qvTestSupport::meshAttribute("NORMAL", R32G32B32_FLOAT, 2));
        std::vector<float> normals(large / 4);
        for (size_t i = 0; i < normals.size(); ++i)
            normals[i] = float(i % 1013) * 0.25f;
        // Makes a new Buffer from the normals for each call, since the same bytes are added three
        // times in all.
        const auto bytes = [&normals] { return qvMemory::Buffer(bytesOf(normals).getData(), normals.size() * 4); };
        const std::vector<ID3D11Buffer*> before = mesh.getApiVertexBuffers();

        std::unique_ptr<AddedVertexBufferUpload> upload = mesh.beginLoadedVertexBuffer(large, 12);
        ASSERT_NE(upload, nullptr);
        // Beginning a store does not show in the mesh: the buffer joins the arrays only when it is
        // added.
        EXPECT_EQ(mesh.getApiVertexBuffers(), before);
        // The upload is handed over with the bytes it was begun for, and the local pointer is null
        // afterwards.
        ASSERT_TRUE(mesh.addLoadedVertexBuffer(bytes(), 12, layout, std::move(upload)));
        Dx11Buffer* added = mesh.getGpuVertexBuffer(2);
        ASSERT_NE(added, nullptr);
        D3D11_BUFFER_DESC description;
        added->getApiBuffer()->GetDesc(&description);
        // A dynamic buffer is the kind the CPU can map for writing, which lets the store exist
        // before its content does.
        EXPECT_EQ(description.Usage, D3D11_USAGE_DYNAMIC);
        EXPECT_EQ(description.ByteWidth, large);
        EXPECT_EQ(description.BindFlags, static_cast<UINT>(D3D11_BIND_VERTEX_BUFFER));
        EXPECT_EQ(textOf(added->getResourceName()), "cube_vBuf_2");
        ASSERT_EQ(mesh.getApiVertexBuffers().size(), 3u);
        EXPECT_EQ(mesh.getApiVertexBuffers()[0], before[0]);
        EXPECT_EQ(mesh.getApiVertexBuffers()[2], added->getApiBuffer());
        EXPECT_EQ(mesh.getStrides(), (std::vector<UINT>{12, 8, 12}));
        EXPECT_EQ(readBack(*added), rawBytes(normals));

        // Begun for other bytes or another stride: dropped, and the default buffer made from the bytes.
        for (const std::pair<size_t, uint32_t>& misfit : {std::make_pair(large + 12, 12u), std::make_pair(large, 24u)})
        {
            // Returns the mesh to its two original buffers, so the next addition is buffer 2
            // again. It is loaded once more because a store can only be begun on a loaded mesh.
            mesh.removeVertexBuffer(2);
            mesh.setInputLayout(base);
            ASSERT_TRUE(mesh.load());
            std::unique_ptr<AddedVertexBufferUpload> begun = mesh.beginLoadedVertexBuffer(misfit.first, misfit.second);
            ASSERT_NE(begun, nullptr);
            ASSERT_TRUE(mesh.addLoadedVertexBuffer(bytes(), 12, layout, std::move(begun)));
            added = mesh.getGpuVertexBuffer(2);
            ASSERT_NE(added, nullptr);
            added->getApiBuffer()->GetDesc(&description);
            // The usage tells which path was taken: dynamic would mean the misfitting store was
            // kept, default means a new buffer was made from the added bytes.
            EXPECT_EQ(description.Usage, D3D11_USAGE_DEFAULT) << misfit.first;
            EXPECT_EQ(readBack(*added), rawBytes(normals)) << misfit.first;
        }
    }

    TEST_F(Dx11MeshTest, IndicesAreUploadedInTheFormatTheInputAssemblerReads)
    {
        // Direct3D 11 index buffers hold 16-bit or 32-bit values, so 8-bit indices have to be
        // widened on upload. 36 of them take 36 * 2 = 72 bytes on the device, the same as 16-bit
        // ones, and 32-bit ones take 144.
        const struct
        {
            INDEX_FORMAT format;
            unsigned int elementSize;
            DXGI_FORMAT apiFormat;
        } cases[] = {{qvGraphics::UINT8, 2, DXGI_FORMAT_R16_UINT},
                     {qvGraphics::UINT16, 2, DXGI_FORMAT_R16_UINT},
                     {qvGraphics::UINT32, 4, DXGI_FORMAT_R32_UINT}};
        for (const auto& c : cases)
        {
            Dx11Mesh mesh;
            fillCube(mesh, c.format, 36);
            ASSERT_TRUE(mesh.load()) << c.format;
            Dx11Buffer& buffer = mesh.getGpuIndexBuffer();
            ASSERT_NE(buffer.getApiBuffer(), nullptr) << c.format;
            EXPECT_EQ(mesh.getApiIndexFormat(), c.apiFormat);
            EXPECT_EQ(buffer.getElementByteSize(), c.elementSize);
            EXPECT_EQ(buffer.getElementCount(), 36u);
            D3D11_BUFFER_DESC description;
            buffer.getApiBuffer()->GetDesc(&description);
            EXPECT_EQ(description.BindFlags, static_cast<UINT>(D3D11_BIND_INDEX_BUFFER));
            EXPECT_EQ(description.ByteWidth, 36u * c.elementSize) << c.format;
            const std::vector<unsigned char> bytes = readBack(buffer);
            ASSERT_EQ(bytes.size(), 36u * c.elementSize) << c.format;
            for (unsigned int i = 0; i < 36; ++i)
            {
                // Starts at zero because a 16-bit index fills only the two lower bytes, and the
                // comparison reads all four.
                uint32_t value = 0;
                std::memcpy(&value, bytes.data() + i * c.elementSize, c.elementSize);
                EXPECT_EQ(value, (i * 5) % 8) << c.format << " index " << i;
            }
        }
    }

    TEST_F(Dx11MeshTest, StridesComeFromTheLayoutUnlessSetByHandAndAMeshWithoutIndicesMakesNoIndexBuffer)
    {
        Dx11Mesh mesh;
        // No indices at all, and the empty view on the next line takes the place of the index
        // data.
        fillCube(mesh, qvGraphics::UINT16, 0);
        mesh.setIndexBuffer(qvMemory::BufferView<unsigned char>());
        // A manual stride of 16 on buffer 1 reads every other coordinate pair.
        mesh.removeVertexBuffer(1);
        mesh.addVertexBuffer(bytesOf(uvs), 16);
        ASSERT_TRUE(mesh.load());
        EXPECT_EQ(mesh.getLoadState(), LOADED);
        EXPECT_EQ(mesh.getStrides(), (std::vector<UINT>{12, 16}));
        // The 64 bytes of texture coordinates hold 64 / 16 = 4 elements at the manual stride, not
        // the 8 that the layout's stride would give.
        EXPECT_EQ(mesh.getGpuVertexBuffer(1)->getElementCount(), 4u);
        EXPECT_EQ(mesh.getGpuIndexBuffer().getApiBuffer(), nullptr);
        // A mesh without indices is a normal case and leaves nothing in the log.
        EXPECT_TRUE(log.entries.empty());
    }

    TEST_F(Dx11MeshTest, ARefusedVertexBufferLeavesANullEntryAndARefusedIndexBufferLeavesTheMeshUnloaded)
    {
        RefusingMesh mesh;
        fillCube(mesh, qvGraphics::UINT8, 36);
        mesh.refused = {"cube_vBuf_0"};
        // A missing vertex buffer is logged but does not fail the load, unlike the index buffer
        // further down.
        ASSERT_TRUE(mesh.load());
        EXPECT_EQ(mesh.getLoadState(), LOADED);
        EXPECT_TRUE(logged("Failed to create Mesh Vertex Buffer. This might hold unexpected results for mesh 'cube'.",
                           "Dx11Mesh"));
        // Entry 1 still goes to input slot 2: the three arrays keep one entry per vertex buffer.
        ASSERT_EQ(mesh.getApiVertexBuffers().size(), 2u);
        EXPECT_EQ(mesh.getApiVertexBuffers()[0], nullptr);
        EXPECT_EQ(mesh.getApiVertexBuffers()[1], mesh.getGpuVertexBuffer(1)->getApiBuffer());
        EXPECT_NE(mesh.getApiVertexBuffers()[1], nullptr);
        EXPECT_EQ(mesh.getStrides(), (std::vector<UINT>{12, 8}));
        EXPECT_EQ(mesh.getOffsets(), (std::vector<UINT>{0, 0}));

        log.entries.clear();
        // Replaces the earlier refusal, so both vertex buffers can now be made and only the index
        // buffer fails.
        mesh.refused = {"cube_iBuf"};
        EXPECT_FALSE(mesh.load());
        EXPECT_TRUE(logged("Failed to create Mesh Index Buffer for mesh 'cube'. Aborting.", "Dx11Mesh"));
        EXPECT_EQ(mesh.getLoadState(), UNLOADED);
        // The failed load also drops the vertex buffers, including those of the load before it, so
        // the mesh is not left half built.
        EXPECT_TRUE(mesh.getApiVertexBuffers().empty());
        EXPECT_EQ(mesh.getGpuVertexBuffer(0), nullptr);

        // A mesh the base refuses (no vertex buffer) builds nothing.
        Dx11Mesh empty;
        empty.setResourceName("empty");
        EXPECT_FALSE(empty.load());
        EXPECT_EQ(empty.getLoadState(), UNLOADED);
        EXPECT_TRUE(empty.getApiVertexBuffers().empty());
    }
}

#include <QuenvarGraphics/dx11/Dx11InputElements.h>
#include <QuenvarGraphics/dx11/Dx11LayoutManager.h>

namespace
{
    // The semantics must match the elements set up in the test: POSITION and COLOR from the mesh,
    // INSTANCE_OFFSET from the instance buffer. Each input comes from another slot, so a wrong
    // slot moves or recolours the triangle.
    const char* const colouredOffsetVertexStage =
        "struct VertexInput { float3 position : POSITION; float4 color : COLOR; float4 offset : INSTANCE_OFFSET; };\n"
        "struct VertexOutput { float4 position : SV_POSITION; float4 color : COLOR; };\n"
        "VertexOutput main(VertexInput input)\n"
        "{ VertexOutput output; output.position = float4(input.position + input.offset.xyz, 1.0); output.color = "
        "input.color; return output; }\n";
    const char* const colourPixelStage =
        "struct VertexOutput { float4 position : SV_POSITION; float4 color : COLOR; };\n"
        "float4 main(VertexOutput input) : SV_TARGET { return input.color; }\n";

    TEST_F(Dx11MeshTest, MeshBufferNIsReadFromInputSlotNPlusOneAndInstanceDataFromSlotZero)
    {
        // One small triangle, counter-clockwise, its positions in buffer 0 and its colours in buffer 1, drawn twice with the
        // per-instance offsets of slot 0: left in green, right in green, nothing in the middle.
        const std::vector<float> trianglePositions = {-0.2f, -0.2f, 0.5f, 0.2f, -0.2f, 0.5f, 0.f, 0.2f, 0.5f};
        const std::vector<float> colours = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
        // One byte per index here, widened to 16 bits by the load, which is why the draw asks the
        // mesh for its index format.
        const std::vector<unsigned char> smallIndices = {0, 1, 2};
        Dx11Mesh mesh;
        qvTestSupport::fillMesh(mesh, "triangle",
                                {qvTestSupport::meshAttribute("POSITION", R32G32B32_FLOAT, 0),
                                 qvTestSupport::meshAttribute("COLOR", R32G32B32A32_FLOAT, 1)},
                                {bytesOf(trianglePositions), bytesOf(colours)}, 3, bytesOf(smallIndices),
                                qvGraphics::UINT8, 3);
        mesh.setAutoComputeBounds(false);
        ASSERT_TRUE(mesh.load());

        ComPtr<ID3DBlob> vertexCode = qvTestSupport::compileStage(colouredOffsetVertexStage, "vs_5_0");
        ComPtr<ID3DBlob> pixelCode = qvTestSupport::compileStage(colourPixelStage, "ps_5_0");
        ASSERT_NE(vertexCode, nullptr);
        ASSERT_NE(pixelCode, nullptr);
        ComPtr<ID3D11VertexShader> vertexShader;
        ComPtr<ID3D11PixelShader> pixelShader;
        ASSERT_TRUE(SUCCEEDED(device->CreateVertexShader(vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(),
                                                         nullptr, vertexShader.GetAddressOf())));
        ASSERT_TRUE(SUCCEEDED(device->CreatePixelShader(pixelCode->GetBufferPointer(), pixelCode->GetBufferSize(),
                                                        nullptr, pixelShader.GetAddressOf())));
        // Describes POSITION in slot 1, COLOR in slot 2 and INSTANCE_OFFSET in slot 0. The
        // bindings before the draw have to follow the same numbering.
        Dx11InputElements elements;
        elements.addMeshAttributes(mesh.getInputLayout(), false);
        elements.addInstanceValue("INSTANCE_OFFSET", R32G32B32A32_FLOAT, 1);
        // The cache holds this layout, so the test uses the plain pointer and does not release it.
        ID3D11InputLayout* inputLayout =
            Dx11LayoutManager::getInstanceRef().create(mesh.getInputLayout(), 1, vertexCode.Get(), elements, "slots");
        ASSERT_NE(inputLayout, nullptr);

        // Two offsets of four floats, 16 bytes each, moving the triangle by -0.5 and +0.5 along x.
        const float offsets[] = {-0.5f, 0, 0, 0, 0.5f, 0, 0, 0};
        const D3D11_BUFFER_DESC instanceDescription = {
            sizeof(offsets), D3D11_USAGE_IMMUTABLE, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
        const D3D11_SUBRESOURCE_DATA instanceData = {offsets, 0, 0};
        ComPtr<ID3D11Buffer> instances;
        ASSERT_TRUE(SUCCEEDED(device->CreateBuffer(&instanceDescription, &instanceData, instances.GetAddressOf())));

        qvTestSupport::OffscreenTarget target(device, context);
        target.bind();
        const UINT instanceStride = 16;
        const UINT zero = 0;
        context->IASetVertexBuffers(0, 1, instances.GetAddressOf(), &instanceStride, &zero);
        // Starting at slot 1 puts mesh buffer 0 in slot 1 and buffer 1 in slot 2. The three arrays
        // are read in parallel, so they need one entry for each buffer.
        context->IASetVertexBuffers(1, static_cast<UINT>(mesh.getApiVertexBuffers().size()),
                                    mesh.getApiVertexBuffers().data(), mesh.getStrides().data(),
                                    mesh.getOffsets().data());
        context->IASetIndexBuffer(mesh.getGpuIndexBuffer().getApiBuffer(), mesh.getApiIndexFormat(), 0);
        // The cast is correct only because the mesh's topology values have the same numbers as
        // Direct3D's.
        context->IASetPrimitiveTopology(static_cast<D3D11_PRIMITIVE_TOPOLOGY>(mesh.getTopology()));
        context->IASetInputLayout(inputLayout);
        context->VSSetShader(vertexShader.Get(), nullptr, 0);
        context->PSSetShader(pixelShader.Get(), nullptr, 0);
        // Three indices, two instances. Instance values step once per instance, so the first copy
        // takes the left offset and the second the right one.
        context->DrawIndexedInstanced(3, 2, 0, 0, 0);
        ASSERT_EQ(target.readAndSave("Dx11MeshSlots").size(), 64u * 64 * 4);
        const std::vector<unsigned char> green = {0, 255, 0, 255};
        const std::vector<unsigned char> none = {0, 0, 0, 0};
        // On the 64 pixel wide target, column 16 has its centre at 16.5 / 32 - 1, about -0.48,
        // inside the left triangle, which spans -0.7 to -0.3. Column 48 lies at about 0.52 in the
        // right one.
        EXPECT_EQ(target.pixel(16, 32), green);
        EXPECT_EQ(target.pixel(48, 32), green);
        // Column 32 is at about 0.02, between the two triangles, and would be green if the offsets
        // were not applied. Row 8 is at about 0.73, well above the tips at 0.2.
        EXPECT_EQ(target.pixel(32, 32), none);
        EXPECT_EQ(target.pixel(16, 8), none);
    }
}
