/*
 * Exercises meshes described by a JSON declaration: the declaration names a model file, import
 * decodes it, and attributes such as normals are generated on request into an extra vertex buffer.
 * The tests then read the vertex data back through the mesh's own layout and compare it with
 * values worked out from the positions. They also cover what a later load uses, what export
 * writes, which messages failed requests log, and how decoded data is handed to a mesh directly.
 * Meshes are registered by name, so loops that reuse a name erase the mesh after each round.
 */
#include "MeshTestSupport.h"

#include <QuenvarGraphics/meshes/DecodedData.h>
#include <QuenvarGraphics/meshes/MeshUtils.h>

#include <array>
#include <cmath>

using namespace qvGraphicsTests;
using qvGraphics::MeshManager;
using qvTestSupport::NullGraphicsJournal;
using qvTestSupport::NullMesh;

namespace
{
    using Vec3 = std::array<float, 3>;

    // Two triangles in different planes, texture-mapped, without normals.
    const char* const TWO_FACES =
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\nf 1/1 4/2 2/3\n";

    // The operand order sets the sign: (1,0,0) with (0,1,0) gives (0,0,1), and swapping them gives
    // (0,0,-1).
    Vec3 cross(const Vec3& a, const Vec3& b)
    {
        return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    }

    // The length must not be zero. A degenerate triangle would give NaN components, which fail the
    // near comparison.
    Vec3 normalized(const Vec3& v)
    {
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        return {v[0] / length, v[1] / length, v[2] / length};
    }

    class MeshDeclarations : public MeshTest
    {
    protected:
        // Vector `vertex` of the named attribute, read through the mesh's layout.
        static Vec3 read(const qvGraphics::Mesh& mesh, const char* name, unsigned int vertex)
        {
            const qvGraphics::MeshInputLayout& layout = mesh.getInputLayout();
            const qvGraphics::MeshInputLayoutAttribute* found = layout.getAttribute(name);
            // EXPECT rather than ASSERT, because gtest's fatal assertions need a function
            // returning void. The explicit early return below keeps the null pointer from being
            // used.
            EXPECT_NE(found, nullptr) << name;
            if (found == nullptr)
                return {};
            const uint32_t stride = mesh.getVertexBufferStride(found->_bufferIndex);
            const qvMemory::BufferView<unsigned char> data = mesh.getVertexBuffer(found->_bufferIndex);
            // The computed offset is asked of the layout because the attribute's own _offset may
            // be the automatic marker instead of a byte position.
            const size_t at = size_t(vertex) * stride + layout.getComputedAttributeOffset(name);
            Vec3 value{};
            // Twelve bytes are copied whatever the attribute's format, so this suits three-float
            // attributes. The expectation only reports an overrun; the condition after it is what
            // prevents the read, leaving zeros as the result.
            EXPECT_LE(at + 12, data.getSize()) << name << " vertex " << vertex;
            if (at + 12 <= data.getSize())
                std::memcpy(value.data(), data.getData() + at, 12);
            return value;
        }

        static void expectNear(const Vec3& actual, const Vec3& expected, const std::string& what)
        {
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(actual[size_t(c)], expected[size_t(c)], 1e-6f) << what << " component " << c;
        }

        // The normal of the face of each corner, from the decoded positions, towards the side its winding
        // faces when front faces are clockwise.
        static Vec3 faceNormal(const qvGraphics::Mesh& mesh, unsigned int vertex)
        {
            // Rounds down to the first corner of the triangle, so vertex 4 uses corners 3, 4 and
            // 5. This holds only for unindexed triangle lists, where three consecutive vertices
            // form a face.
            const unsigned int first = vertex - vertex % 3;
            const Vec3 a = read(mesh, "POSITION", first), b = read(mesh, "POSITION", first + 1),
                       c = read(mesh, "POSITION", first + 2);
            return normalized(cross({b[0] - a[0], b[1] - a[1], b[2] - a[2]}, {c[0] - a[0], c[1] - a[1], c[2] - a[2]}));
        }
    };
}

TEST_F(MeshDeclarations, ADeclaredObjMeshGetsABufferOfItsFacesNormals)
{
    writeFile("two.obj", bytesOf(TWO_FACES));
    NullMesh* m = mesh("m");
    import(m, R"({"name": "m", "_resourcePath": "two.obj", "computeNormals": true})");
    // Two faces of three corners give six vertices: the file's four positions are repeated per
    // corner, which lets each face have its own flat normal.
    ASSERT_EQ(m->getVertexCount(), 6u);
    // Generated data goes into the last buffer, and its attribute is likewise the last of the
    // layout. The check that the slot is at least 1 proves that a decoded buffer stands before it.
    const unsigned int slot = m->getVertexBufferCount() - 1;
    ASSERT_GE(slot, 1u);
    EXPECT_EQ(m->getVertexBufferStride(slot), 12u);
    EXPECT_EQ(m->getVertexBuffer(slot).getSize(), 6u * 12u);
    const qvGraphics::MeshInputLayout& layout = m->getInputLayout();
    const qvGraphics::MeshInputLayoutAttribute* normal = layout.getAttribute(layout.getAttributeCount() - 1);
    EXPECT_EQ(normal->_name, "NORMAL");
    EXPECT_EQ(normal->_bufferIndex, slot);
    EXPECT_EQ(normal->_offset, 0u);
    EXPECT_EQ(normal->_format, qvGraphics::R32G32B32_FLOAT);
    EXPECT_EQ(normal->_granularity, qvGraphics::PER_VERTEX);
    for (unsigned int v = 0; v < 6; ++v)
        expectNear(read(*m, "NORMAL", v), faceNormal(*m, v), "vertex " + std::to_string(v));
    expectNear(read(*m, "NORMAL", 0), {0, 0, 1}, "first face");

    // Decoded at import: the load uses what the declaration gave, the file is not read again.
    std::filesystem::remove(m_folder / "two.obj");
    // The file is already gone, so success here can only come from the data kept since import.
    ASSERT_TRUE(m->load());
    EXPECT_EQ(m->gpuVertexBuffers.size(), slot + 1);
    EXPECT_EQ(m->gpuVertexBuffers[slot].bytes.getSize(), 72u);
    // A path set afterwards is the file of the next load.
    m->setResourcePath("two.obj");
    // Setting the path, even to the same text, makes the load go back to the file, which no longer
    // exists.
    EXPECT_FALSE(m->load());
    // Finding the text at position 0 is a prefix test. The rest of the message holds the searched
    // location, which depends on the machine.
    EXPECT_EQ(meshMessages().back().rfind("File 'two.obj' (searched at '", 0), 0u);
}

// Runs a table of generation requests, each imported into a fresh mesh named "m". What is
// generated is checked at the end of the layout and in buffer 1, so a case only lists the names it
// expects there. Separate meshes then check the direction of the vectors.
TEST_F(MeshDeclarations, EachRequestChoosesItsNamesWindingAndPlaceInOneBuffer)
{
    writeFile("two.obj", bytesOf(TWO_FACES));
    writeFile("untextured.obj", bytesOf("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"));
    struct Case
    {
        const char* what;
        const char* requests;
        // Generated attribute names in buffer order; empty when nothing is generated.
        std::vector<std::string> generated;
        std::string message;
        const char* file = "two.obj";
    };
    // Each message is compared in full, so this text must match the logged wording character for
    // character.
    const std::string prefix = "Requesting attribute computing while importing mesh declaration for 'm', but no ";
    const Case cases[] = {
        {"false switches generation off", R"("computeNormals": false, "computeTangents": false)", {}, ""},
        {"an object names the output",
         R"("computeNormals": {"outputAttributeName": "FLIPPED", "frontCcw": true})",
         {"FLIPPED"},
         ""},
        {"every kind",
         R"("computeTangents": true, "computeNormals": {}, "computeBinormals": true)",
         {"NORMAL", "BINORMAL", "TANGENT"},
         ""},
        {"unknown position",
         R"("computeNormals": {"positionAttributeName": "P"})",
         {},
         prefix + "position attribute with name 'P'has been found. Aborting."},
        {"no texture coordinates",
         R"("computeNormals": true, "computeBinormals": true)",
         {"NORMAL"},
         prefix + "texcoord attribute with name 'TEXCOORD'has been found. Aborting.",
         "untextured.obj"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NullMesh* m = mesh("m");
        // The list of messages is compared as a whole below, so entries from the previous case
        // must go before the import.
        log.entries.clear();
        import(m, std::string(R"({"name": "m", "_resourcePath": ")") + c.file + "\", " + c.requests + "}");
        const qvGraphics::MeshInputLayout& layout = m->getInputLayout();
        // Generated attributes follow the decoded ones, so subtracting their number gives the
        // index of the first one. If fewer were made than expected, the names checked from there
        // on would not match.
        const unsigned int decodedAttributes =
            layout.getAttributeCount() - static_cast<unsigned int>(c.generated.size());
        // However many kinds are requested, they share one extra buffer. In the last case the
        // normals are still made although the binormals fail for lack of texture coordinates.
        EXPECT_EQ(m->getVertexBufferCount(), c.generated.empty() ? 1u : 2u);
        for (unsigned int j = 0; j < c.generated.size(); ++j)
        {
            const qvGraphics::MeshInputLayoutAttribute* made = layout.getAttribute(decodedAttributes + j);
            EXPECT_EQ(made->_name, c.generated[j].c_str());
            EXPECT_EQ(made->_bufferIndex, 1u);
            // Each vector takes 12 bytes. With every kind requested, NORMAL is at 0, BINORMAL at
            // 12 and TANGENT at 24, with a stride of 36; the order is fixed and does not follow
            // the order of the JSON keys.
            EXPECT_EQ(made->_offset, 12u * j);
        }
        if (!c.generated.empty())
        {
            EXPECT_EQ(m->getVertexBufferStride(1), 12u * c.generated.size());
        }
        EXPECT_EQ(meshMessages(), c.message.empty() ? std::vector<std::string>() : std::vector<std::string>{c.message});
        // Without this the next case would meet the name "m" already in use, with the buffers of
        // this one.
        MeshManager::getInstanceRef().erase("m");
    }

    // Counter-clockwise front faces turn the normal over; tangent and binormal of the unit right triangle
    // (texture axes along x and y) come with the sign of the winding.
    NullMesh* flipped = mesh("flipped");
    import(flipped, R"({"name": "flipped", "_resourcePath": "two.obj", "computeNormals": {"frontCcw": true}})");
    // The first face gives (0, 0, 1) by default, as the first test checks, so only the sign
    // changes.
    expectNear(read(*flipped, "NORMAL", 0), {0, 0, -1}, "counter-clockwise normal");
    NullMesh* all = mesh("all");
    import(all, R"({"name": "all", "_resourcePath": "two.obj", "computeTangents": true, "computeBinormals": true})");
    expectNear(read(*all, "TANGENT", 0), {-1, 0, 0}, "tangent");
    expectNear(read(*all, "BINORMAL", 0), {0, -1, 0}, "binormal");
}

TEST_F(MeshDeclarations, TheDeclarationsObjOptionsSteerTheDecoding)
{
    writeFile("two.obj", bytesOf(TWO_FACES));
    // Decoded with default options, this mesh is the baseline that shows which values the options
    // change.
    NullMesh* plain = mesh("plain");
    import(plain, R"({"_resourcePath": "two.obj"})");
    NullMesh* other = mesh("other");
    import(
        other,
        R"({"_resourcePath": "two.obj", "objDecodeOptions": {"_objSpace": "UP_Y_FRONT_MINUS_Z", "_invertUvY": true}})");
    // Vertex 4 is the file's (0, 0, 1), with the texture coordinate (1, 0).
    EXPECT_EQ(read(*plain, "POSITION", 4)[2], 1.0f);
    // The other front direction negates z, so the file's 1 becomes -1.
    EXPECT_EQ(read(*other, "POSITION", 4)[2], -1.0f);
    const qvGraphics::MeshInputLayout& layout = other->getInputLayout();
    const qvGraphics::MeshInputLayoutAttribute* texCoord = layout.getAttribute(layout.getTexCoordAttributeName());
    ASSERT_NE(texCoord, nullptr);
    float v[2];
    for (int i = 0; i < 2; ++i)
    {
        const NullMesh* source = i == 0 ? plain : other;
        // Selects vertex 4 in the source's own buffer. The attribute and offset come from the
        // other mesh's layout for both meshes, which relies on the options changing values but not
        // the layout.
        const size_t at = 4u * source->getVertexBufferStride(texCoord->_bufferIndex) +
                          layout.getComputedAttributeOffset(texCoord->_name);
        // The extra 4 bytes skip the first texture component, so only the second is compared: 0 as
        // decoded, 1 - 0 = 1 when inverted.
        std::memcpy(&v[i], source->getVertexBuffer(texCoord->_bufferIndex).getData() + at + 4, 4);
    }
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[1], 1.0f);
}

TEST_F(MeshDeclarations, AGltfDeclarationKeepsItsLayoutAndWritesOnlyNameAndPath)
{
    workIn(fixtureFolder());
    NullMesh* m = mesh("g");
    import(m, R"({"name": "g", "_resourcePath": "interleaved.gltf"})");
    const qvGraphics::MeshInputLayout& layout = m->getInputLayout();
    ASSERT_EQ(layout.getAttributeCount(), 3u);
    EXPECT_NE(layout.getAttribute("POSITION"), nullptr);
    EXPECT_NE(layout.getAttribute("NORMAL"), nullptr);
    EXPECT_NE(layout.getAttribute("TEXCOORD_0"), nullptr);
    EXPECT_EQ(m->getIndexCount(), 6u);
    ASSERT_TRUE(m->load());
    EXPECT_EQ(m->getLoadState(), qvGraphics::LOADED);

    const auto text = [](qvGraphics::Mesh* mesh) {
        // The length is passed explicitly, so the copy does not depend on a terminating zero.
        const qvMemory::String written = qvExport::JsonExporter::exportObjectIntoString(mesh);
        return std::string(written.getData(), written.getSize());
    };
    // The layout and counts come from the glTF file and are not written. The comparison covers the
    // whole text, including indentation and the absence of a final newline.
    EXPECT_EQ(text(m), "{\n    \"name\": \"g\",\n    \"_resourcePath\": \"interleaved.gltf\"\n}");
    import(m, R"({"name": "g"})");
    // Importing again without a path clears the old one rather than keeping it.
    EXPECT_TRUE(m->getResourcePath().empty());
    EXPECT_EQ(text(m), "{\n    \"name\": \"g\"\n}");

    import(m, R"({"_resourcePath": "gone.obj"})");
    EXPECT_EQ(meshMessages().back(),
              "Could not find file 'gone.obj' while loading mesh declaration for mesh 'g'. Aborting.");
}

// Index 9 is out of range for three vertices, and generating normals would have to follow it. The
// messages are compared in order: first the refused index, then the abandoned generation.
TEST_F(MeshDeclarations, DecodedIndicesAreCheckedBeforeAttributesAreGenerated)
{
    writeFile("bad.glb", indexedTriangleGlb({0, 1, 9}));
    NullMesh* m = mesh("m");
    import(m, R"({"_resourcePath": "bad.glb", "computeNormals": true})");
    const std::vector<std::string> expected = {
        "Index 2 of mesh 'm' refers to vertex 9 while the mesh has 3 vertices. Preventing load as the indices would "
        "read "
        "outside the vertex data.",
        "Requesting attribute computing while importing mesh declaration for 'm', but its data cannot be used as it "
        "is. Aborting.",
    };
    EXPECT_EQ(meshMessages(), expected);
    // The decoded buffer stays although generation was abandoned, but the load below refuses the
    // same indices.
    EXPECT_EQ(m->getVertexBufferCount(), 1u);
    EXPECT_EQ(m->getInputLayout().getAttribute("NORMAL"), nullptr);
    EXPECT_FALSE(m->load());

    // Good indices of the same file give indexed normals.
    writeFile("good.glb", indexedTriangleGlb({0, 1, 2}));
    import(m, R"({"_resourcePath": "good.glb", "computeNormals": true})");
    // The same mesh is imported again, so the failed attempt must leave nothing that blocks a good
    // one. With indices the normals are per vertex, three in all, not per face corner.
    ASSERT_EQ(m->getVertexBufferCount(), 2u);
    for (unsigned int v = 0; v < 3; ++v)
        expectNear(read(*m, "NORMAL", v), {0, 0, 1}, "vertex " + std::to_string(v));
}

// Fills a mesh straight from decoded data in each transfer mode: 0 copies, 1 moves, 2 borrows.
// Comparing buffer addresses before and after tells a copy from shared memory, and whether the
// source was emptied tells a move from a borrow.
TEST_F(MeshDeclarations, FillingFromDecodedDataCopiesMovesOrBorrowsAsAsked)
{
    for (uint32_t mode : {0u, 1u, 2u})
    {
        SCOPED_TRACE("transfer mode " + std::to_string(mode));
        qvGraphics::DecodedMeshData decoded;
        decoded._vertexBuffers.append(bufferOf({0, 0, 0, 1, 0, 0, 0, 1, 0}));
        decoded._vertexBuffers.append(bufferOf({0, 0, 1, 0, 0, 1}));
        decoded._indexBuffer = qvMemory::Buffer{0, 1, 2};
        decoded._inputLayout = layoutOf(
            {attribute("POSITION", qvGraphics::R32G32B32_FLOAT), attribute("TEXCOORD", qvGraphics::R32G32_FLOAT, 1)});
        decoded._vertexCount = 3;
        decoded._indexCount = 3;
        decoded._indexFormat = qvGraphics::UINT8;
        // Deliberately differs from the topology set on the mesh below, so the later check can
        // tell that filling keeps the mesh's own.
        decoded._topology = qvGraphics::PRIMITIVE_TOPOLOGY_LINELIST;
        // The addresses are taken before the fill, since moving leaves the decoded buffers empty.
        const unsigned char* decodedVertices = decoded._vertexBuffers[0].getData();
        const unsigned char* decodedIndices = decoded._indexBuffer.getData();

        NullMesh* m = mesh("m");
        // Three old buffers with another stride, one more than the decoded data has, so a fill
        // that only overwrote the first two would leave a third behind.
        for (int i = 0; i < 3; ++i)
            m->addVertexBufferForward(qvMemory::Buffer(48), 16);
        m->setTopology(qvGraphics::PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        // Clears earlier entries, so the load counted below can only come from the fill itself.
        NullGraphicsJournal::instance().reset();
        qvGraphics::MeshFillOptions options;
        options._transferMode = mode;
        options._loadAfterFill = mode == 2;
        qvGraphics::MeshUtils::fillMeshFromDecodedData(decoded, m, options);

        ASSERT_EQ(m->getVertexBufferCount(), 2u);
        // The strides follow from the layout: three floats make 12 bytes and two make 8.
        EXPECT_EQ(m->getVertexBufferStride(0), 12u);
        EXPECT_EQ(m->getVertexBufferStride(1), 8u);
        EXPECT_EQ(floatsOf(m->getVertexBuffer(1)), (std::vector<float>{0, 0, 1, 0, 0, 1}));
        EXPECT_EQ(m->getIndexBuffer().getSize(), 3u);
        EXPECT_TRUE(m->getInputLayout() == decoded._inputLayout);
        EXPECT_EQ(m->getVertexCount(), 3u);
        EXPECT_EQ(m->getIndexCount(), 3u);
        EXPECT_EQ(m->getIndexFormat(), qvGraphics::UINT8);
        EXPECT_EQ(m->getTopology(), qvGraphics::PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        // Copies are the mesh's own, moved buffers leave the decoded mesh empty, borrowed ones stay there.
        const bool shared = mode != 0;
        EXPECT_EQ(m->getVertexBuffer(0).getData() == decodedVertices, shared);
        EXPECT_EQ(m->getIndexBuffer().getData() == decodedIndices, shared);
        EXPECT_EQ(decoded._vertexBuffers[0].empty(), mode == 1);
        EXPECT_EQ(decoded._indexBuffer.empty(), mode == 1);
        EXPECT_EQ(NullGraphicsJournal::instance().count("load MESH m"), mode == 2 ? 1u : 0u);
        EXPECT_EQ(m->getLoadState(), mode == 2 ? qvGraphics::LOADED : qvGraphics::UNLOADED);
        // In mode 2 the mesh still points into the decoded buffers, which are destroyed at the end
        // of this round, so it has to be erased first.
        MeshManager::getInstanceRef().erase("m");
    }
}
