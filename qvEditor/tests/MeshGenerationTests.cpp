/*
 * Tests how normals, binormals and tangents are generated for a mesh and appended to it as a new
 * vertex buffer. A test makes the mesh, announces it so that the UI has a record of it, and posts
 * a request built from that record. A worker computes the vectors, after which the mesh and the
 * record are updated. The thread tests hold the worker between request and result to change the
 * mesh, erase it or drop its record in the meantime. That order matters, since a request cannot be
 * built before the mesh is announced.
 */
#include "MeshTestSupport.h"

#include <algorithm>
#include <cmath>

using qvEditorTests::history;
using qvEditorTests::text;

namespace
{
    using MeshGeneration = qvEditorTests::MeshDataTest;
    // The orderings of the three threads, which the thread sanitizer's runs select by name.
    using MeshGenerationThreads = qvEditorTests::MeshDataTest;

    // A unit quad in the z = 0 plane, two triangles wound counter-clockwise seen from +z.
    const std::vector<float> GENERATION_QUAD_POSITIONS{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    // Each vertex has u equal to its x and v equal to its y, which makes the expected tangents
    // easy to work out.
    const std::vector<float> GENERATION_QUAD_UVS{0, 0, 1, 0, 1, 1, 0, 1};
    const std::vector<uint32_t> GENERATION_QUAD_INDICES{0, 1, 2, 0, 2, 3};

    // As the attribute window posts it: positions (and texture coordinates) copied from the description.
    qvEditor::GenerateAttributeMeshMessage* generationRequest(const std::string& mesh, const char* normals,
                                                              const char* binormals, const char* tangents,
                                                              bool frontCcw = true)
    {
        // The mesh must have been announced before, because the record found here is used without
        // a check. Its first attribute has to be the positions, and a second one, if there is one,
        // is taken as the texture coordinates.
        qvEditor::MeshUiData* shown = qvEditor::MeshUiDataTracker::getInstance()->find(mesh.c_str());
        qvGraphics::AttributeGenerationInfo settings;
        settings._frontCcw = frontCcw;
        settings._positionAttribute = shown->attributes[0].toLayoutAttribute();
        if (shown->attributes.size() > 1)
            settings._texCoordAttribute = shown->attributes[1].toLayoutAttribute();
        // The caller gets a raw pointer and hands it to postMesh. The message is not deleted here.
        return new qvEditor::GenerateAttributeMeshMessage(settings, mesh.c_str(), normals, binormals, tangents);
    }

    TEST_F(MeshGeneration, TheRequestedKindsInterleaveInOneNewBuffer)
    {
        // Each kind named adds three floats, 12 bytes, to the stride, and the kinds lie in the
        // order normal, binormal, tangent. With all three the offsets are 0, 12 and 24 and the
        // stride is 36, so the quad's 4 vertices take 144 bytes.
        struct LayoutCase
        {
            const char* normals;
            const char* binormals;
            const char* tangents;
            uint32_t stride;
            std::vector<std::pair<std::string, uint32_t>> attributes;
        } cases[] = {{"", "", "TANGENT", 12, {{"TANGENT", 0}}},
                     {"NORMAL", "", "TANGENT", 24, {{"NORMAL", 0}, {"TANGENT", 12}}},
                     {"NORMAL", "BINORMAL", "TANGENT", 36, {{"NORMAL", 0}, {"BINORMAL", 12}, {"TANGENT", 24}}}};
        for (const LayoutCase& row : cases)
        {
            SCOPED_TRACE(row.stride);
            qvGraphics::Mesh* mesh = makeMeshData("q", GENERATION_QUAD_POSITIONS, GENERATION_QUAD_UVS, GENERATION_QUAD_INDICES);
            // The path is set before the mesh is announced, so the record starts with it.
            // Rebuilding the mesh with an extra buffer must not lose it on either side.
            mesh->setResourcePath("models/q.obj");
            announceMesh("q");
            postMesh(generationRequest("q", row.normals, row.binormals, row.tangents));

            // Buffer 0 holds positions and texture coordinates together, so the generated data is
            // buffer 1 and its attributes start at index 2 of the layout.
            ASSERT_EQ(mesh->getVertexBufferCount(), 2u);
            EXPECT_EQ(mesh->getVertexBufferStride(1), row.stride);
            EXPECT_EQ(mesh->getVertexBuffer(1).getSize(), size_t(row.stride) * 4);
            const qvGraphics::MeshInputLayout& layout = mesh->getInputLayout();
            ASSERT_EQ(layout.getAttributeCount(), 2u + row.attributes.size());
            for (size_t i = 0; i < row.attributes.size(); ++i)
            {
                const qvGraphics::MeshInputLayoutAttribute* added = layout.getAttribute(unsigned(2 + i));
                EXPECT_EQ(text(added->_name), row.attributes[i].first);
                EXPECT_EQ(added->_offset, row.attributes[i].second);
                EXPECT_EQ(added->_bufferIndex, 1u);
                EXPECT_EQ(added->_format, qvGraphics::R32G32B32_FLOAT);
            }
            EXPECT_EQ(text(mesh->getResourcePath()), "models/q.obj");
            const qvEditor::MeshUiData* shown = meshRecord("q");
            EXPECT_EQ(text(shown->resourcePath), "models/q.obj");
            ASSERT_EQ(shown->vertexBuffers.size(), 2u);
            EXPECT_EQ(shown->vertexBuffers[1].byteSize, row.stride * 4);
            // The next row uses the name "q" again, so the mesh is erased to let it start from one
            // buffer and two attributes.
            postMesh(new qvEditor::EraseMeshMessage("q"));
        }
    }

    TEST_F(MeshGeneration, NormalsFollowTheWindingWithOrWithoutIndices)
    {
        // Normals need positions only, so these meshes have no texture coordinates. The first two
        // have the same data and differ just in the winding their requests ask for.
        makeMeshData("indexed", GENERATION_QUAD_POSITIONS, {}, GENERATION_QUAD_INDICES);
        makeMeshData("flipped", GENERATION_QUAD_POSITIONS, {}, GENERATION_QUAD_INDICES);
        // Without indices: one triangle of three vertices.
        makeMeshData("plain", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {});
        for (const char* name : {"indexed", "flipped", "plain"})
            announceMesh(name);
        postMesh(generationRequest("indexed", "NORMAL", "", ""));
        postMesh(generationRequest("flipped", "NORMAL", "", "", false));
        postMesh(generationRequest("plain", "NORMAL", "", ""));
        const std::vector<float> front = meshFloats(engineMesh("indexed"), 1);
        const std::vector<float> back = meshFloats(engineMesh("flipped"), 1);
        const std::vector<float> plain = meshFloats(engineMesh("plain"), 1);
        // Three floats per vertex: 12 for the quad's 4 vertices and 9 for the single triangle's 3.
        ASSERT_EQ(front.size(), 12u);
        ASSERT_EQ(back.size(), 12u);
        ASSERT_EQ(plain.size(), 9u);
        // The quad's plane: every normal along z, the flipped winding the opposite.
        const float sign = front[2];
        // The test does not fix whether the normals point to +z or -z. It takes the first one as
        // the reference, requires unit length, and compares the rest with it.
        EXPECT_NEAR(std::fabs(sign), 1.f, 1e-5f);
        for (size_t v = 0; v < 4; ++v)
        {
            EXPECT_NEAR(front[v * 3 + 2], sign, 1e-5f) << v;
            // All three components are compared, so x and y must be mirrored as well as z.
            for (size_t c = 0; c < 3; ++c)
                EXPECT_NEAR(back[v * 3 + c], -front[v * 3 + c], 1e-5f) << v;
        }
        // The lone triangle runs (0,0), (1,0), (0,1), counter-clockwise like the quad's triangles,
        // so its normals must have the same sign.
        for (size_t v = 0; v < 3; ++v)
            EXPECT_NEAR(plain[v * 3 + 2], sign, 1e-5f) << v;
    }

    // The texture coordinates read beside the positions in their buffer, or from a buffer of their own.
    TEST_F(MeshGeneration, TangentsFollowTheTextureCoordinatesInEitherBuffer)
    {
        makeMeshData("beside", GENERATION_QUAD_POSITIONS, GENERATION_QUAD_UVS, GENERATION_QUAD_INDICES);
        qvGraphics::Mesh* apart = makeMeshData("apart", GENERATION_QUAD_POSITIONS, {}, GENERATION_QUAD_INDICES);
        std::vector<float> uvs = GENERATION_QUAD_UVS;
        // The mesh is unloaded while its buffers and layout change, and loaded again before it is
        // announced. The record made then describes both buffers.
        apart->unload();
        // Two floats per vertex give the stride of 8 bytes, and the 8 floats of the quad make 32
        // bytes in all.
        apart->addVertexBufferCopy(qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(uvs.data()),
                                                                       uvs.size() * sizeof(float)),
                                   8u);
        // This is a copy of the layout, so the added attribute takes effect only once
        // setInputLayout puts the copy back.
        qvGraphics::MeshInputLayout layout = apart->getInputLayout();
        qvGraphics::MeshInputLayoutAttribute uv;
        uv._name = "TEXCOORD";
        uv._format = qvGraphics::R32G32_FLOAT;
        uv._bufferIndex = 1;
        layout.addAttribute(uv);
        apart->setInputLayout(layout);
        ASSERT_TRUE(apart->load());
        for (const char* name : {"beside", "apart"})
        {
            SCOPED_TRACE(name);
            announceMesh(name);
            postMesh(generationRequest(name, "", "", "TANGENT"));
            qvGraphics::Mesh* mesh = engineMesh(name);
            // u grows along x on the quad: every tangent is +x.
            const std::vector<float> tangents = meshFloats(mesh, mesh->getVertexBufferCount() - 1);
            // The tangents are read from the last buffer, which is 1 for "beside" and 2 for
            // "apart", where the texture coordinates already fill buffer 1.
            ASSERT_EQ(tangents.size(), 12u);
            for (size_t v = 0; v < 4; ++v)
            {
                EXPECT_NEAR(tangents[v * 3], 1.f, 1e-5f) << v;
                EXPECT_NEAR(tangents[v * 3 + 1], 0.f, 1e-5f) << v;
                EXPECT_NEAR(tangents[v * 3 + 2], 0.f, 1e-5f) << v;
            }
        }
    }

    TEST_F(MeshGeneration, ARefusedKindLogsAndAppendsNothingAndTheRecordKeepsTheRequest)
    {
        makeMeshData("m", GENERATION_QUAD_POSITIONS, {}, GENERATION_QUAD_INDICES);
        announceMesh("m");
        // The settings are filled in by hand because generationRequest would copy a valid buffer
        // index from the record, and this test needs one that points nowhere.
        qvGraphics::AttributeGenerationInfo settings;
        settings._positionAttribute._name = "POSITION";
        settings._positionAttribute._format = qvGraphics::R32G32B32_FLOAT;
        // Slot 4 holds no data.
        settings._positionAttribute._bufferIndex = 4;
        postMesh(new qvEditor::GenerateAttributeMeshMessage(settings, "m", "NORMAL", "", ""));
        EXPECT_TRUE(meshLogHas("[Editor] Could not generate the normals of mesh 'm': its source attributes do not cover "
                            "its vertices."));
        // A refusal leaves the mesh as it was, with its one buffer and its POSITION attribute.
        EXPECT_EQ(engineMesh("m")->getVertexBufferCount(), 1u);
        EXPECT_EQ(engineMesh("m")->getInputLayout().getAttributeCount(), 1u);
        // The request is still stored with the mesh, its output name included, so the choice is
        // not lost with the failure. The stored settings carry no vertex bytes, and the tangents,
        // which were not asked for, have no settings at all.
        ASSERT_NE(engineRecord("m")->normalsGeneration, nullptr);
        EXPECT_EQ(text(engineRecord("m")->normalsOutputName), "NORMAL");
        EXPECT_EQ(engineRecord("m")->normalsGeneration->_positionData.getSize(), 0u);
        EXPECT_EQ(engineRecord("m")->tangentsGeneration, nullptr);
    }

    // Under the sanitizers of threads: the worker held while the graphics side goes on.
    TEST_F(MeshGenerationThreads, TwoRequestsInFlightAppendInRequestOrderAndANameIsReplaced)
    {
        makeMeshData("m", GENERATION_QUAD_POSITIONS, {}, GENERATION_QUAD_INDICES);
        announceMesh("m");
        // Holding the worker keeps both requests pending together. The buffer count of 1 below
        // shows that posting a request appends nothing by itself.
        holdMeshWorker();
        postMesh(generationRequest("m", "NORMAL", "", ""));
        postMesh(generationRequest("m", "NORMAL", "", "", false));
        EXPECT_EQ(engineMesh("m")->getVertexBufferCount(), 1u);
        releaseMeshWorker();
        settleMeshes();
        qvGraphics::Mesh* mesh = engineMesh("m");
        // The original buffer comes first, then one for each request. The second result is added
        // to what the first one left and does not overwrite it.
        ASSERT_EQ(mesh->getVertexBufferCount(), 3u);
        // The second request flipped the winding: its buffer holds the opposite normals.
        EXPECT_NEAR(std::fabs(meshFloats(mesh, 1)[2]), 1.f, 1e-5f);
        EXPECT_NEAR(meshFloats(mesh, 2)[2], -meshFloats(mesh, 1)[2], 1e-5f);
        // One NORMAL: the later one, in the later buffer.
        const qvGraphics::MeshInputLayout& layout = mesh->getInputLayout();
        // The layout has POSITION and one NORMAL. The attribute now points to buffer 2, while
        // buffer 1 stays in the mesh without an attribute that refers to it.
        ASSERT_EQ(layout.getAttributeCount(), 2u);
        EXPECT_EQ(text(layout.getAttribute(1u)->_name), "NORMAL");
        EXPECT_EQ(layout.getAttribute(1u)->_bufferIndex, 2u);
        EXPECT_EQ(meshRecord("m")->vertexBuffers.size(), 3u);
    }

    TEST_F(MeshGenerationThreads, AResultForChangedOrMissingDataIsDropped)
    {
        makeMeshData("m", GENERATION_QUAD_POSITIONS, {}, GENERATION_QUAD_INDICES);
        announceMesh("m");
        // A source import between phase 0 and phase 1.
        folder->write("tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        // The worker is held before the request is posted, so the import is sure to replace the
        // quad's 4 vertices before the result for them arrives.
        holdMeshWorker();
        postMesh(generationRequest("m", "NORMAL", "", ""));
        postMesh(new qvEditor::LoadMeshSrcMessage("m", absolute("tri.obj").c_str(), qvMemory::Buffer(),
                                                  qvEditor::MESH_SOURCE_UNKNOWN, qvGraphics::DecodedData(),
                                                  qvGraphics::ObjDecodeOptions()));
        // Three vertices show that the import is complete while the generation is still pending.
        // The buffer count is taken at this point, so a late append would change it.
        ASSERT_EQ(engineMesh("m")->getVertexCount(), 3u);
        const unsigned int importedBuffers = engineMesh("m")->getVertexBufferCount();
        releaseMeshWorker();
        settleMeshes();
        EXPECT_EQ(history().back(), "[Editor] The attributes generated for mesh 'm' are dropped: its vertex data changed meanwhile.");
        EXPECT_EQ(engineMesh("m")->getVertexBufferCount(), importedBuffers);

        // The mesh erased, or its description dropped, while the worker computes.
        holdMeshWorker();
        postMesh(generationRequest("m", "NORMAL", "", ""));
        postMesh(new qvEditor::EraseMeshMessage("m"));
        releaseMeshWorker();
        settleMeshes();
        // The late result finds no mesh under its name and must not create one again.
        EXPECT_EQ(engineMesh("m"), nullptr);

        makeMeshData("k", GENERATION_QUAD_POSITIONS, {}, GENERATION_QUAD_INDICES);
        announceMesh("k");
        holdMeshWorker();
        postMesh(generationRequest("k", "NORMAL", "", ""));
        // Only the UI side forgets the mesh here. The engine still has it with unchanged data, so
        // the buffer is appended and the count goes from 1 to 2, but the update that follows must
        // not bring the record back.
        qvEditor::MeshUiDataTracker::getInstance()->clear();
        releaseMeshWorker();
        settleMeshes();
        EXPECT_EQ(engineMesh("k")->getVertexBufferCount(), 2u);
        EXPECT_EQ(meshRecord("k"), nullptr);
    }
}
