#include "GlesDrawFixture.h"

#include <testSupport/EngineText.h>

using namespace qvGraphics;
using namespace qvGraphics::gles;
using qvTestSupport::RecordingGl;
using qvTestSupport::textOf;

namespace
{

    using GlesMeshes = GlesDrawFixture;
}

TEST_F(GlesMeshes, OneNamedObjectPerVertexBufferAndOneForTheIndicesFilledFromTheMeshBytes)
{
    GlesMesh* cube = mesh("cube", {{"POSITION", R32G32B32_FLOAT}, {"TEXCOORD", R32G32_FLOAT, 1}}, 4, 6);
    ASSERT_TRUE(cube->load());
    EXPECT_EQ(cube->getLoadState(), LOADED);
    ASSERT_EQ(cube->getVertexBufferObjectCount(), 2u);
    const GlesBuffer* positions = cube->getVertexBufferObject(0);
    const GlesBuffer* uvs = cube->getVertexBufferObject(1);
    EXPECT_EQ(textOf(positions->getResourceName()), "cube_vBuf_0");
    EXPECT_EQ(textOf(uvs->getResourceName()), "cube_vBuf_1");
    EXPECT_EQ(textOf(cube->getIndexBufferObject().getResourceName()), "cube_iBuf");
    EXPECT_EQ(positions->getElementByteSize(), 12u);
    EXPECT_EQ(positions->getElementCount(), 4u);
    EXPECT_EQ(uvs->getElementByteSize(), 8u);
    EXPECT_EQ(positions->getBindFlags(), BIND_VERTEX_BUFFER);
    EXPECT_EQ(positions->getUsage(), USAGE_IMMUTABLE);
    EXPECT_EQ(cube->getIndexBufferObject().getBindFlags(), BIND_INDEX_BUFFER);
    EXPECT_EQ(cube->getIndexBufferObject().getElementByteSize(), 2u);
    EXPECT_EQ(cube->getIndexBufferObject().getElementCount(), 6u);

    // The objects read the mesh's own bytes, not a copy.
    EXPECT_EQ(positions->getCpuDataView().getData(), cube->getVertexBuffer(0).getData());
    EXPECT_EQ(cube->getIndexBufferObject().getCpuDataView().getData(), cube->getIndexBuffer().getData());
    const std::vector<std::string> expected = {
        RecordingGl::text("glBufferData", GL_ARRAY_BUFFER, 48, RecordingGl::ptr(), GL_STATIC_DRAW),
        RecordingGl::text("glBufferData", GL_ARRAY_BUFFER, 32, RecordingGl::ptr(), GL_STATIC_DRAW),
        RecordingGl::text("glBufferData", GL_ELEMENT_ARRAY_BUFFER, 12, RecordingGl::ptr(), GL_STATIC_DRAW),
    };
    EXPECT_EQ(rec.callsOf("glBufferData"), expected);

    unsigned int offset = 99;
    EXPECT_TRUE(cube->findAttributeOffset("TEXCOORD", offset));
    EXPECT_EQ(offset, 0u);
    EXPECT_FALSE(cube->findAttributeOffset("NORMAL", offset));
}

// A buffer added to a loaded mesh makes one buffer object from its bytes; the objects already there are not
// deleted or filled again, and the new layout's attributes are found.
TEST_F(GlesMeshes, ABufferAddedToALoadedMeshMakesOneObject)
{
    GlesMesh* cube = mesh("cube", {{"POSITION", R32G32B32_FLOAT}, {"TEXCOORD", R32G32_FLOAT, 1}}, 4, 6);
    ASSERT_TRUE(cube->load());
    const GlesBuffer* positions = cube->getVertexBufferObject(0);
    MeshInputLayout layout = cube->getInputLayout();
    MeshInputLayoutAttribute normal;
    normal._name = "NORMAL";
    normal._format = R32G32B32_FLOAT;
    normal._bufferIndex = 2;
    normal._offset = 12;
    layout.addAttribute(normal);
    rec.calls.clear();

    ASSERT_TRUE(cube->addLoadedVertexBuffer(qvMemory::Buffer(4 * 24), 24, layout));
    EXPECT_EQ(cube->getLoadState(), LOADED);
    ASSERT_EQ(cube->getVertexBufferObjectCount(), 3u);
    EXPECT_EQ(cube->getVertexBufferObject(0), positions);
    EXPECT_EQ(textOf(cube->getVertexBufferObject(2)->getResourceName()), "cube_vBuf_2");
    EXPECT_EQ(cube->getVertexBufferObject(2)->getElementByteSize(), 24u);
    EXPECT_EQ(rec.callsOf("glBufferData"),
              (std::vector<std::string>{
                  RecordingGl::text("glBufferData", GL_ARRAY_BUFFER, 96, RecordingGl::ptr(), GL_STATIC_DRAW)}));
    EXPECT_TRUE(rec.callsOf("glDeleteBuffers").empty());
    unsigned int offset = 0;
    ASSERT_TRUE(cube->findAttributeOffset("NORMAL", offset));
    EXPECT_EQ(offset, 12u);
    EXPECT_TRUE(cube->findAttributeOffset("TEXCOORD", offset));
}

TEST_F(GlesMeshes, UnloadDeletesEveryObjectAndMarksTheMeshUnloaded)
{
    GlesMesh* cube = mesh("cube", {{"POSITION", R32G32B32_FLOAT}, {"TEXCOORD", R32G32_FLOAT, 1}});
    ASSERT_TRUE(cube->load());
    rec.calls.clear();
    cube->unload();
    EXPECT_EQ(rec.callsOf("glDeleteBuffers").size(), 3u);
    EXPECT_EQ(rec.callsOf("glGetError").size(), 3u);
    EXPECT_EQ(cube->getLoadState(), UNLOADED);
    EXPECT_EQ(cube->getVertexBufferObjectCount(), 0u);
    EXPECT_EQ(cube->getIndexBufferObject().getGlName(), 0u);
    unsigned int offset = 0;
    EXPECT_FALSE(cube->findAttributeOffset("POSITION", offset));

    // A reload makes the same objects again, and nothing is left over from the first load.
    ASSERT_TRUE(cube->load());
    EXPECT_EQ(cube->getVertexBufferObjectCount(), 2u);
    EXPECT_EQ(rec.callsOf("glGenBuffers").size(), 3u);
}

TEST_F(GlesMeshes, WithoutIndicesNoIndexObjectIsMade)
{
    GlesMesh* strip = mesh("strip", {{"POSITION", R32G32B32A32_FLOAT}}, 4, 0);
    ASSERT_TRUE(strip->load());
    EXPECT_EQ(strip->getIndexBufferObject().getGlName(), 0u);
    EXPECT_EQ(strip->getIndexBufferObject().getElementCount(), 0u);
    EXPECT_EQ(rec.callsOf("glGenBuffers").size(), 1u);
}

TEST_F(GlesMeshes, AVertexBufferNoAttributeReadsIsSkippedWithALogLine)
{
    GlesMesh* spare = mesh("spare", {{"POSITION", R32G32B32_FLOAT}});
    unsigned char unused[16] = {};
    spare->addVertexBuffer(qvMemory::BufferView<unsigned char>(unused, sizeof unused), 0);
    ASSERT_TRUE(spare->load());
    ASSERT_EQ(spare->getVertexBufferObjectCount(), 2u);
    EXPECT_NE(spare->getVertexBufferObject(0), nullptr);
    EXPECT_EQ(spare->getVertexBufferObject(1), nullptr);
    EXPECT_TRUE(log.contains(
        "Vertex buffer 1 of mesh 'spare' has a stride of 0 and no attribute reads it. Skipping it.", "GlesMesh"));
    EXPECT_EQ(rec.callsOf("glGenBuffers").size(), 2u);
}
