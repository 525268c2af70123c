// Meshes on the real device: uploads through the resource engine read back through the engine's map, the
// draw record built once the copies ran, and loads given up while their copies are queued.
#include "Dx12TestSupport.h"

#include <QuenvarGraphics/dx12/Dx12Buffer.h>
#include <QuenvarGraphics/dx12/Dx12DataAllocator.h>
#include <QuenvarGraphics/dx12/Dx12Mesh.h>
#include <QuenvarGraphics/dx12/Dx12MeshViews.h>
#include <QuenvarGraphics/dx12/portable/Dx12MeshGpuAddresses.h>
#include <QuenvarGraphics/resources/MeshInputLayout.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx12;
using namespace qvTestSupport;

namespace
{
    using Dx12MeshTest = Dx12FreshEngineTest;

    // The automatic offset leaves the attribute's position in its buffer to the layout. Each mesh
    // buffer here holds one attribute, so three 4-byte floats give a stride of 12.
    MeshInputLayoutAttribute attributeOf(const char* name, FORMAT format, unsigned int buffer)
    {
        MeshInputLayoutAttribute made;
        made._name = name;
        made._format = format;
        made._bufferIndex = buffer;
        made._offset = MeshInputLayoutAttribute::AUTOMATIC_OFFSET;
        made._granularity = PER_VERTEX;
        return made;
    }

    // Neighbouring bytes differ by 3, so a copy shifted by one byte compares unequal. Values wrap
    // at 256, though no pattern used here gets that far: seed 100 over 48 bytes ends at 100 + 3 *
    // 47 = 241.
    std::vector<unsigned char> patternOf(size_t size, unsigned char seed)
    {
        std::vector<unsigned char> bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<unsigned char>(seed + 3 * i);
        return bytes;
    }

    // The view type wants a mutable pointer, hence the cast. It refers to the vector's own
    // storage, so the vector has to outlive the view.
    qvMemory::BufferView<unsigned char> viewOf(const std::vector<unsigned char>& bytes)
    {
        return qvMemory::BufferView<unsigned char>(const_cast<unsigned char*>(bytes.data()), bytes.size());
    }

    // Four positions, and as many normals in a second buffer when asked.
    void fillMesh(Mesh& mesh, const std::vector<unsigned char>& positions,
                  const std::vector<unsigned char>* normals = nullptr)
    {
        // The error messages expected further down quote this name.
        mesh.setResourceName("quad");
        MeshInputLayout layout;
        layout.addAttribute(attributeOf("POSITION", R32G32B32_FLOAT, 0));
        if (normals != nullptr)
            layout.addAttribute(attributeOf("NORMAL", R32G32B32_FLOAT, 1));
        mesh.setInputLayout(layout);
        // The 0 means no manual stride, so the stride is worked out from the attributes reading
        // the buffer. Buffers are numbered in the order they are added, so the positions must come
        // before the normals, whose attribute names buffer 1.
        mesh.addVertexBufferCopy(viewOf(positions), 0);
        if (normals != nullptr)
            mesh.addVertexBufferCopy(viewOf(*normals), 0);
        mesh.setVertexCount(4);
    }

    // What a default-heap buffer holds, through its map.
    std::vector<unsigned char> bytesOf(Dx12Buffer& buffer, size_t size)
    {
        // An empty result stands for a failed map, which makes the caller's comparison fail
        // instead of reading through a null pointer. The bytes are copied out before unmap, since
        // the mapped pointer is not to be used after it.
        const MapResult mapped = buffer.map(MapRequestDescriptor(MAP_READ, 0));
        if (mapped._data == nullptr)
            return {};
        std::vector<unsigned char> bytes(mapped._data, mapped._data + size);
        buffer.unmap(UnmapRequestDescriptor());
        return bytes;
    }

    TEST_F(Dx12MeshTest, VerticesReadBackAsGivenAndTheDrawRecordIsTheMeshsOnceTheCopiesRan)
    {
        // 50 bytes at a stride of 12: the trailing two bytes never reach the GPU.
        const std::vector<unsigned char> positions = patternOf(50, 1);
        const std::vector<unsigned char> normals = patternOf(48, 100);
        const std::vector<uint16_t> indices = {0, 1, 2, 2, 1, 3};
        Dx12Mesh mesh;
        fillMesh(mesh, positions, &normals);
        mesh.setIndexFormat(qvGraphics::UINT16);
        // Six 16-bit indices make 12 bytes.
        mesh.setIndexBufferCopy(qvMemory::BufferView<unsigned char>(
            reinterpret_cast<unsigned char*>(const_cast<uint16_t*>(indices.data())), 12));
        mesh.setIndexCount(6);
        mesh.setAutoComputeBounds(false);

        // A successful load means the copies were queued, not that they ran: the mesh stays
        // LOADING until flushRequests carries them out.
        ASSERT_TRUE(mesh.load());
        EXPECT_EQ(mesh.getLoadState(), LOADING);
        // No default is published here: the record stays empty until the copies ran.
        EXPECT_TRUE(mesh.getDrawInfo().vertexBufferViews.empty());
        engine->flushRequests();
        ASSERT_EQ(mesh.getLoadState(), LOADED);

        ASSERT_EQ(mesh.getGpuVertexBufferCount(), 2u);
        Dx12Buffer& first = *mesh.getGpuVertexBuffer(0);
        Dx12Buffer& second = *mesh.getGpuVertexBuffer(1);
        // 50 / 12 gives 4 whole vertices, and 4 * 12 = 48 bytes.
        EXPECT_EQ(first.getDescription().Width, 48u);
        EXPECT_EQ(bytesOf(first, 48), std::vector<unsigned char>(positions.begin(), positions.begin() + 48));
        EXPECT_EQ(bytesOf(second, 48), normals);

        // Taken after the flush, because the mesh fills in its record when the copies finish.
        const Dx12MeshDrawInfo& info = mesh.getDrawInfo();
        ASSERT_EQ(info.vertexResources, (std::vector<ID3D12Resource*>{first.getResource(), second.getResource()}));
        ASSERT_EQ(info.vertexBufferViews.size(), 2u);
        for (unsigned int i = 0; i < 2; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(info.vertexBufferViews[i].BufferLocation, info.vertexResources[i]->GetGPUVirtualAddress());
            EXPECT_EQ(info.vertexBufferViews[i].SizeInBytes, 48u);
            EXPECT_EQ(info.vertexBufferViews[i].StrideInBytes, 12u);
        }
        ASSERT_NE(info.indexBufferView, nullptr);
        EXPECT_EQ(info.indexResource, mesh.getGpuIndexBuffer().getResource());
        EXPECT_EQ(info.indexBufferView->BufferLocation, info.indexResource->GetGPUVirtualAddress());
        EXPECT_EQ(info.indexBufferView->SizeInBytes, 12u);
        EXPECT_EQ(info.indexBufferView->Format, DXGI_FORMAT_R16_UINT);
        EXPECT_EQ(info.vertexCount, 4u);
        EXPECT_EQ(info.indexCount, 6u);
        EXPECT_EQ(info.layoutHash, mesh.getInputLayout().getHash());
        // Without this check, two hashes that were both left at 0 would satisfy the comparison
        // above.
        EXPECT_NE(info.layoutHash, 0u);
        // What a baked command list binds of it, found as the compositor finds it.
        const auto* views = dynamic_cast<const Dx12MeshViews*>(static_cast<const Mesh*>(&mesh));
        ASSERT_NE(views, nullptr);
        ASSERT_EQ(views->getVertexBufferViewCount(), 2u);
        EXPECT_EQ(views->getVertexBufferViews()[1].BufferLocation, second.getResource()->GetGPUVirtualAddress());
        EXPECT_EQ(views->getIndexBufferView(), info.indexBufferView.get());

        // Unloading drops the GPU buffers and the record falls back to the default. None is
        // published in this test, so the record comes back empty.
        mesh.unload();
        EXPECT_EQ(mesh.getLoadState(), UNLOADED);
        EXPECT_EQ(mesh.getGpuVertexBufferCount(), 0u);
        EXPECT_TRUE(mesh.getDrawInfo().vertexBufferViews.empty());
        EXPECT_EQ(mesh.getDrawInfo().indexBufferView, nullptr);
        // The index buffer object can still be asked for after unloading, but it holds no
        // resource.
        EXPECT_EQ(mesh.getGpuIndexBuffer().getResource(), nullptr);
        // The CPU data stays for the next load.
        EXPECT_EQ(mesh.getVertexBuffer(0).getSize(), 50u);
    }

    // A buffer added to a loaded mesh is copied alone: the draw record keeps the resources it had and takes
    // the new one, with the new layout, once that copy ran.
    TEST_F(Dx12MeshTest, ABufferAddedToALoadedMeshIsCopiedAloneAndJoinsTheDrawRecord)
    {
        const std::vector<unsigned char> positions = patternOf(48, 1);
        const std::vector<unsigned char> normals = patternOf(48, 100);
        Dx12Mesh mesh;
        fillMesh(mesh, positions);
        mesh.setAutoComputeBounds(false);
        ASSERT_TRUE(mesh.load());
        engine->flushRequests();
        ASSERT_EQ(mesh.getLoadState(), LOADED);
        // Kept to prove later that the first buffer was not created a second time.
        ID3D12Resource* first = mesh.getGpuVertexBuffer(0)->getResource();

        // A copy of the mesh's layout, extended for buffer 1. It is handed over together with the
        // bytes, so the mesh never holds a buffer that no attribute reads.
        MeshInputLayout layout = mesh.getInputLayout();
        layout.addAttribute(attributeOf("NORMAL", R32G32B32_FLOAT, 1));
        ASSERT_TRUE(mesh.addLoadedVertexBuffer(qvMemory::Buffer(normals.data(), normals.size()), 0, layout));
        engine->flushRequests();
        ASSERT_EQ(mesh.getLoadState(), LOADED);
        ASSERT_EQ(mesh.getGpuVertexBufferCount(), 2u);
        // The same pointer as before shows that the positions were left where they were.
        EXPECT_EQ(mesh.getGpuVertexBuffer(0)->getResource(), first);
        EXPECT_EQ(bytesOf(*mesh.getGpuVertexBuffer(1), 48), normals);
        const Dx12MeshDrawInfo& info = mesh.getDrawInfo();
        ASSERT_EQ(info.vertexResources,
                  (std::vector<ID3D12Resource*>{first, mesh.getGpuVertexBuffer(1)->getResource()}));
        ASSERT_EQ(info.vertexBufferViews.size(), 2u);
        EXPECT_EQ(info.vertexBufferViews[1].StrideInBytes, 12u);
        EXPECT_EQ(info.layoutHash, layout.getHash());
    }

    TEST_F(Dx12MeshTest, IndicesAreReadAsSixteenBitsUnlessTheyAreThirtyTwo)
    {
        // Each row gives the index bytes set on the mesh, the bytes expected in the GPU buffer and
        // the view's format. 8-bit indices are widened to 16 bits with the low byte first, so 0,
        // 1, 3, 2 become 0, 0, 1, 0, 3, 0, 2, 0. The 16-bit and 32-bit rows pass through
        // unchanged. In the last row there are no indices, so its format is never compared.
        const struct
        {
            INDEX_FORMAT format;
            unsigned int indexCount;
            std::vector<unsigned char> given;
            std::vector<unsigned char> uploaded;
            DXGI_FORMAT viewFormat;
        } cases[] = {
            {qvGraphics::UINT8, 4, {0, 1, 3, 2}, {0, 0, 1, 0, 3, 0, 2, 0}, DXGI_FORMAT_R16_UINT},
            {qvGraphics::UINT16, 2, {3, 0, 1, 0}, {3, 0, 1, 0}, DXGI_FORMAT_R16_UINT},
            {qvGraphics::UINT32, 2, {2, 0, 0, 0, 1, 0, 0, 0}, {2, 0, 0, 0, 1, 0, 0, 0}, DXGI_FORMAT_R32_UINT},
            {qvGraphics::UINT16, 0, {}, {}, DXGI_FORMAT_UNKNOWN},
        };
        const std::vector<unsigned char> positions = patternOf(48, 9);
        for (const auto& test : cases)
        {
            SCOPED_TRACE(testing::Message() << "format " << test.format << ", " << test.indexCount << " indices");
            Dx12Mesh mesh;
            fillMesh(mesh, positions);
            mesh.setIndexFormat(test.format);
            // The row without indices leaves the mesh with no index buffer at all.
            if (!test.given.empty())
                mesh.setIndexBufferCopy(viewOf(test.given));
            mesh.setIndexCount(test.indexCount);
            ASSERT_TRUE(mesh.load());
            engine->flushRequests();
            ASSERT_EQ(mesh.getLoadState(), LOADED);
            const Dx12MeshDrawInfo& info = mesh.getDrawInfo();
            EXPECT_EQ(info.indexCount, test.indexCount);
            if (test.indexCount == 0)
            {
                // Drawn non-indexed, with its vertex count.
                EXPECT_EQ(info.indexResource, nullptr);
                EXPECT_EQ(info.indexBufferView, nullptr);
                EXPECT_EQ(mesh.getGpuIndexBuffer().getResource(), nullptr);
                EXPECT_EQ(info.vertexCount, 4u);
                continue;
            }
            ASSERT_NE(info.indexBufferView, nullptr);
            EXPECT_EQ(info.indexBufferView->Format, test.viewFormat);
            // Counted in uploaded bytes: the 8-bit row gives 4 bytes and ends with a view of 8.
            EXPECT_EQ(info.indexBufferView->SizeInBytes, test.uploaded.size());
            EXPECT_EQ(bytesOf(mesh.getGpuIndexBuffer(), test.uploaded.size()), test.uploaded);
        }
    }

    TEST_F(Dx12MeshTest, ALoadGivenUpWhileItsCopiesAreQueuedIsNotEndedByThem)
    {
        const std::vector<unsigned char> positions = patternOf(48, 2);
        Dx12Mesh mesh;
        fillMesh(mesh, positions);
        ASSERT_TRUE(mesh.load());
        // The copies are still in the queue here and run at the flush, where their post-load finds
        // that the load it belonged to is over.
        mesh.unload();
        engine->flushRequests();
        // A post-load that ignored the unload would have turned this into LOADED.
        EXPECT_EQ(mesh.getLoadState(), UNLOADED);
        EXPECT_TRUE(mesh.getDrawInfo().vertexBufferViews.empty());
        EXPECT_TRUE(log.contains("Upload finished for a mesh load that was given up since. Nothing is touched.",
                                 "Dx12ResourceEngine"));

        // Loaded twice before the copies ran: the second load's post-load alone ends it, with its own buffer.
        ASSERT_TRUE(mesh.load());
        ASSERT_TRUE(mesh.load());
        engine->flushRequests();
        ASSERT_EQ(mesh.getLoadState(), LOADED);
        // One buffer, not two: the buffer of the first load must not be left in the record.
        ASSERT_EQ(mesh.getDrawInfo().vertexResources.size(), 1u);
        EXPECT_EQ(mesh.getDrawInfo().vertexResources[0], mesh.getGpuVertexBuffer(0)->getResource());
        EXPECT_EQ(bytesOf(*mesh.getGpuVertexBuffer(0), 48), positions);

        // A mesh gone before its copies ran leaves the request nothing to touch.
        auto gone = std::make_unique<Dx12Mesh>();
        fillMesh(*gone, positions);
        ASSERT_TRUE(gone->load());
        // The mesh is destroyed while its request is still queued. There is nothing left to
        // compare, so what is tested is that the flush gets through without touching the destroyed
        // mesh.
        gone.reset();
        engine->flushRequests();
    }

    TEST_F(Dx12MeshTest, ShadowBuffersFreedWhileLoadingGoOnlyAfterTheCopies)
    {
        const std::vector<unsigned char> positions = patternOf(48, 4);
        Dx12Mesh mesh;
        fillMesh(mesh, positions);
        ASSERT_TRUE(mesh.load());
        // Asked for while LOADING, the release is put off: the mesh still reports its buffer with
        // all 48 bytes until the flush.
        mesh.freeShadowBuffers();
        EXPECT_EQ(mesh.getVertexBufferCount(), 1u);
        EXPECT_EQ(mesh.getVertexBuffer(0).getSize(), 48u);
        engine->flushRequests();
        EXPECT_EQ(mesh.getLoadState(), LOADED);
        // The CPU copy goes once the upload is done, with no second call to freeShadowBuffers.
        EXPECT_EQ(mesh.getVertexBufferCount(), 0u);
        EXPECT_EQ(bytesOf(*mesh.getGpuVertexBuffer(0), 48), positions);

        // Once loaded they go at once.
        Dx12Mesh loaded;
        fillMesh(loaded, positions);
        ASSERT_TRUE(loaded.load());
        engine->flushRequests();
        loaded.freeShadowBuffers();
        EXPECT_EQ(loaded.getVertexBufferCount(), 0u);
    }

    // Refuses the creation of the buffers of one kind, as a device would.
    class RefusingMesh : public Dx12Mesh
    {
    public:
        // Names the kind of buffer whose creation fails; the other kinds are created as usual.
        enum Refused
        {
            VERTEX,
            INDEX,
            PLACEHOLDER
        };

        explicit RefusingMesh(Refused refused) : _refused(refused) {}
        // Makes the protected step callable by itself, so a test can get round the checks load
        // makes first.
        bool createGpuBuffers() { return _createGpuBuffers(); }

    protected:
        // Returning false without calling the base is how the refusal is played. Buffers of the
        // kinds not refused go on to the real device.
        bool _createGpuBuffer(Dx12Buffer& buffer) override
        {
            const bool index = buffer.getBindFlags() == BIND_INDEX_BUFFER;
            // A placeholder is recognised by its element size of 1 byte, where the vertex buffers
            // of these tests have a stride of 12. Index buffers are ruled out first, so their
            // element size cannot make one pass for a placeholder.
            const bool placeholder = buffer.getElementByteSize() == 1 && !index;
            if ((_refused == INDEX && index) || (_refused == VERTEX && !index && !placeholder) ||
                (_refused == PLACEHOLDER && placeholder))
                return false;
            return Dx12Mesh::_createGpuBuffer(buffer);
        }

    private:
        Refused _refused;
    };

    TEST_F(Dx12MeshTest, ABufferTheDeviceRefusesFailsTheLoadWithItsMessage)
    {
        const std::vector<unsigned char> positions = patternOf(48, 5);
        const std::vector<unsigned char> indices = {0, 1, 2};
        const struct
        {
            RefusingMesh::Refused refused;
            const char* message;
        } cases[] = {
            {RefusingMesh::VERTEX, "Failed to create Mesh Vertex Buffer for mesh 'quad'. Aborting."},
            {RefusingMesh::INDEX, "Failed to create Mesh Index Buffer for mesh 'quad'. Aborting."},
        };
        for (const auto& test : cases)
        {
            SCOPED_TRACE(test.message);
            RefusingMesh mesh(test.refused);
            fillMesh(mesh, positions);
            // With three indices set, the index buffer really is created, which the INDEX case
            // needs to reach its refusal.
            mesh.setIndexFormat(qvGraphics::UINT8);
            mesh.setIndexBufferCopy(viewOf(indices));
            mesh.setIndexCount(3);
            EXPECT_FALSE(mesh.load());
            // A refused buffer takes the mesh back to UNLOADED at once, not at the next flush.
            EXPECT_EQ(mesh.getLoadState(), UNLOADED);
            EXPECT_TRUE(log.contains(test.message, "Dx12Mesh"));
            engine->flushRequests();
            // No post-load was queued: the mesh stays unloaded once the queued copies ran.
            EXPECT_EQ(mesh.getLoadState(), UNLOADED);
        }

        // The base refuses meshes without vertex buffers, so only the mesh's own creation reaches the placeholder.
        RefusingMesh empty(RefusingMesh::PLACEHOLDER);
        // The message quotes the name, and fillMesh, which normally sets it, is not used for this
        // mesh.
        empty.setResourceName("quad");
        EXPECT_FALSE(empty.createGpuBuffers());
        EXPECT_TRUE(
            log.contains("Failed to create placeholder Mesh Vertex Buffer for mesh 'quad'. Aborting.", "Dx12Mesh"));
        // This mesh has no indices, so refusing index buffers refuses nothing and the placeholder
        // is really created: one vertex buffer, 1 byte wide.
        RefusingMesh placeholder(RefusingMesh::INDEX);
        placeholder.setResourceName("quad");
        EXPECT_TRUE(placeholder.createGpuBuffers());
        ASSERT_EQ(placeholder.getGpuVertexBufferCount(), 1u);
        EXPECT_EQ(placeholder.getGpuVertexBuffer(0)->getDescription().Width, 1u);
        engine->flushRequests();
    }

    TEST_F(Dx12MeshTest, AVertexBufferNoAttributeReadsRefusesTheLoad)
    {
        const std::vector<unsigned char> positions = patternOf(48, 6);
        Dx12Mesh mesh;
        fillMesh(mesh, positions);
        // Buffer 1 has no manual stride and no attribute: its stride comes out 0.
        mesh.addVertexBufferCopy(viewOf(positions), 0);
        // Buffer 0 is in order, yet the whole load is refused because of buffer 1.
        EXPECT_FALSE(mesh.load());
        EXPECT_EQ(mesh.getLoadState(), UNLOADED);
        EXPECT_TRUE(log.contains(
            "Vertex buffer 1 of mesh 'quad' has no stride: it has no manual stride and no attribute reads it. "
            "Aborting.",
            "Dx12Mesh"));
        // Flushing shows that the refused load left nothing queued that could still mark the mesh
        // as loaded.
        engine->flushRequests();
        EXPECT_EQ(mesh.getLoadState(), UNLOADED);
    }

    TEST_F(Dx12MeshTest, MeshesNotOnTheGpuDrawWithTheDefaultOfTheirTopologyClass)
    {
        // The vertex counts 1, 2 and 3 serve as marks that tell which default a mesh draws with.
        // None of them is 4, the count fillMesh sets, so a mesh's own record can be told from all
        // three.
        Dx12MeshDrawInfo point, line, triangle;
        point.vertexCount = 1;
        line.vertexCount = 2;
        triangle.vertexCount = 3;
        auto view = std::make_shared<D3D12_INDEX_BUFFER_VIEW>();
        view->SizeInBytes = 6;
        triangle.indexBufferView = view;
        // The defaults belong to the class, not to one mesh, so they apply to the meshes made from
        // here on until they are cleared.
        Dx12Mesh::setDefaultDrawInfos(&point, &line, &triangle);

        Dx12DataAllocator allocator;
        std::unique_ptr<Mesh> made(allocator.createMesh());
        auto* fresh = dynamic_cast<Dx12Mesh*>(made.get());
        ASSERT_NE(fresh, nullptr);
        // A new mesh has had no topology set and gets the triangle default.
        EXPECT_EQ(fresh->getDrawInfo().vertexCount, 3u);
        // The copy shares the default's index view.
        EXPECT_EQ(fresh->getDrawInfo().indexBufferView, view);
        EXPECT_EQ(fresh->getGpuIndexBuffer().getUsageState(), static_cast<uint32_t>(D3D12_RESOURCE_STATE_INDEX_BUFFER));

        // Lists, strips and their adjacency forms share the default of their class: points expect
        // 1, the four line topologies 2, and the triangle strip and the 3-point patch 3.
        const struct
        {
            PRIMITIVE_TOPOLOGY topology;
            uint32_t vertexCount;
        } cases[] = {{PRIMITIVE_TOPOLOGY_POINTLIST, 1},
                     {PRIMITIVE_TOPOLOGY_LINELIST, 2},
                     {PRIMITIVE_TOPOLOGY_LINESTRIP, 2},
                     {PRIMITIVE_TOPOLOGY_LINELIST_ADJ, 2},
                     {PRIMITIVE_TOPOLOGY_LINESTRIP_ADJ, 2},
                     {PRIMITIVE_TOPOLOGY_TRIANGLESTRIP, 3},
                     {PRIMITIVE_TOPOLOGY_3_CONTROL_POINT_PATCHLIST, 3}};
        const std::vector<unsigned char> positions = patternOf(48, 7);
        for (const auto& test : cases)
        {
            SCOPED_TRACE(test.topology);
            Dx12Mesh mesh;
            fillMesh(mesh, positions);
            mesh.setTopology(test.topology);
            // Unloading a mesh that was never loaded is allowed and must leave it with the default
            // of the topology just set.
            mesh.unload();
            EXPECT_EQ(mesh.getDrawInfo().vertexCount, test.vertexCount);
            ASSERT_TRUE(mesh.load());
            // Still the default, since the copies are only queued. After the flush the mesh's own
            // count of 4 takes over, and unloading brings the default back.
            EXPECT_EQ(mesh.getDrawInfo().vertexCount, test.vertexCount);
            engine->flushRequests();
            EXPECT_EQ(mesh.getDrawInfo().vertexCount, 4u);
            mesh.unload();
            EXPECT_EQ(mesh.getDrawInfo().vertexCount, test.vertexCount);
        }
        // Cleared because the infos are locals of this test, and because other tests expect an
        // empty record from a mesh that is not loaded.
        Dx12Mesh::setDefaultDrawInfos(nullptr, nullptr, nullptr);
    }

    TEST_F(Dx12MeshTest, TheRaytracingLookupAnswersOnlyTheMeshsOwnUploadedStreams)
    {
        // A published default with addresses of its own, which a mesh still uploading draws with.
        Dx12MeshDrawInfo triangle;
        // A made-up address with the size and stride of a real stream. The lookup never reads
        // memory there, but it would hand the address out if it took the default for the mesh's
        // own data.
        triangle.vertexBufferViews.push_back(D3D12_VERTEX_BUFFER_VIEW{0x5000, 48, 12});
        auto defaultIndices = std::make_shared<D3D12_INDEX_BUFFER_VIEW>();
        defaultIndices->BufferLocation = 0x6000;
        triangle.indexBufferView = defaultIndices;
        Dx12Mesh::setDefaultDrawInfos(nullptr, nullptr, &triangle);

        const std::vector<unsigned char> positions = patternOf(48, 8);
        const std::vector<unsigned char> normals = patternOf(48, 9);
        Dx12Mesh mesh;
        fillMesh(mesh, positions, &normals);
        Dx12MeshGpuAddresses addresses;
        // Not loaded yet: the mesh draws with the default, and the lookup must refuse it.
        EXPECT_FALSE(lookUpDx12MeshAddresses(mesh, addresses));
        ASSERT_TRUE(mesh.load());
        EXPECT_FALSE(lookUpDx12MeshAddresses(mesh, addresses)) << "uploading: the default's streams are not the mesh's";
        engine->flushRequests();
        ASSERT_TRUE(lookUpDx12MeshAddresses(mesh, addresses));
        EXPECT_EQ(addresses.vertexBuffers, (std::vector<D3D12_GPU_VIRTUAL_ADDRESS>{
                                               mesh.getGpuVertexBuffer(0)->getResource()->GetGPUVirtualAddress(),
                                               mesh.getGpuVertexBuffer(1)->getResource()->GetGPUVirtualAddress()}));
        // The default has an index view and this mesh has none, so its own record must replace the
        // default whole and not keep parts of it.
        EXPECT_FALSE(addresses.hasIndexBuffer);
        EXPECT_EQ(addresses.indexBuffer, 0u);

        const std::vector<uint16_t> indices = {0, 1, 2};
        mesh.setIndexFormat(qvGraphics::UINT16);
        mesh.setIndexBufferCopy(qvMemory::BufferView<unsigned char>(
            reinterpret_cast<unsigned char*>(const_cast<uint16_t*>(indices.data())), 6));
        mesh.setIndexCount(3);
        // Loading again from the loaded state uploads the mesh anew, this time with its indices.
        ASSERT_TRUE(mesh.load());
        engine->flushRequests();
        // The same result object is passed in again. Had the lookup appended to it, it would now
        // hold four vertex addresses instead of two.
        ASSERT_TRUE(lookUpDx12MeshAddresses(mesh, addresses));
        EXPECT_TRUE(addresses.hasIndexBuffer);
        EXPECT_EQ(addresses.indexBuffer, mesh.getGpuIndexBuffer().getResource()->GetGPUVirtualAddress());
        EXPECT_EQ(addresses.vertexBuffers.size(), 2u) << "a second lookup starts from nothing";

        mesh.unload();
        EXPECT_FALSE(lookUpDx12MeshAddresses(mesh, addresses));
        // A refused lookup empties the result too, so addresses of released buffers do not linger
        // in it.
        EXPECT_TRUE(addresses.vertexBuffers.empty());
        // The published default is a local of this test, so it is withdrawn before the test ends.
        Dx12Mesh::setDefaultDrawInfos(nullptr, nullptr, nullptr);
    }
}
