/*
 * Checks how a mesh turns its vertex and index bytes into GL buffer objects, with a recording
 * driver in place of a real one. The fixture's mesh() builds a mesh, the test loads it and then
 * adds, removes or unloads buffers, and the expectations compare the recorded calls with what the
 * mesh reports afterwards. Recorded calls pile up in rec.calls, so a test clears them right before
 * the step it measures. The mapped-store test also steers its driver lambdas through
 * namespace-level variables, which outlive the test and so have to be put back.
 */
#include "GlesDrawFixture.h"

#include <testSupport/EngineText.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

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
    // The trailing 1 puts TEXCOORD into a second vertex buffer, and the last two arguments give 4
    // vertices and 6 indices. Three floats make a 12-byte position and two floats an 8-byte
    // texture coordinate.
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
    // Each size is count times element size: 4 * 12 = 48, 4 * 8 = 32 and 6 * 2 = 12. ptr() stands
    // for a data pointer that is not null, as the address itself differs between runs.
    const std::vector<std::string> expected = {
        RecordingGl::text("glBufferData", GL_ARRAY_BUFFER, 48, RecordingGl::ptr(), GL_STATIC_DRAW),
        RecordingGl::text("glBufferData", GL_ARRAY_BUFFER, 32, RecordingGl::ptr(), GL_STATIC_DRAW),
        RecordingGl::text("glBufferData", GL_ELEMENT_ARRAY_BUFFER, 12, RecordingGl::ptr(), GL_STATIC_DRAW),
    };
    EXPECT_EQ(rec.callsOf("glBufferData"), expected);

    // Starts at 99 so that the 0 expected below must have been written by the lookup. Offsets
    // count from the start of the attribute's own buffer, hence 0 for TEXCOORD in buffer 1.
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
    // Kept to compare addresses after the add: the object of an untouched buffer must be the very
    // same one, not an equal replacement.
    const GlesBuffer* positions = cube->getVertexBufferObject(0);
    // The add takes the complete new layout, not just the extra attribute, so it is built up from
    // the current one. TEXCOORD must still be found at the end.
    MeshInputLayout layout = cube->getInputLayout();
    MeshInputLayoutAttribute normal;
    normal._name = "NORMAL";
    normal._format = R32G32B32_FLOAT;
    // The mesh already has buffers 0 and 1, so the added one becomes 2. With offset 12 the 12-byte
    // normal fills the second half of a 24-byte stride.
    normal._bufferIndex = 2;
    normal._offset = 12;
    layout.addAttribute(normal);
    rec.calls.clear();

    // Four vertices of 24 bytes, which gives the single 96-byte upload expected below.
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

namespace
{
    // What the recording driver hands out for a mapped store, and whether its unmap keeps what was written.
    std::vector<unsigned char> g_mappedStore;
    // While true, glMapBufferRange answers null, as a driver does when it cannot map.
    bool g_mapRefused = false;
    // While false, glUnmapBuffer answers GL_FALSE, which in GL means that the contents of the
    // store were lost while it was mapped.
    bool g_unmapKeeps = true;
}

// A store begun before its bytes exist is made without data and mapped; the bytes go into the mapped store when
// the buffer is added, and the object reads the mesh's own bytes from then on. An upload that does not fit is
// dropped and the bytes uploaded as before; one the driver lost at its unmap is uploaded again.
TEST_F(GlesMeshes, AStoreBegunBeforeItsBytesIsMappedAndTakesThemWhenTheBufferIsAdded)
{
    rec.behaviour.glMapBufferRange = [](GLenum, GLintptr, GLsizeiptr size, GLbitfield) -> void* {
        // The 0xEE fill makes unwritten bytes visible: no byte of normals has that value, as i * 7
        // + 1 steps from 232 at i = 33 to 239 at i = 34.
        g_mappedStore.assign(size_t(size), 0xEE);
        return g_mapRefused ? nullptr : g_mappedStore.data();
    };
    rec.behaviour.glUnmapBuffer = [](GLenum) -> GLboolean { return g_unmapKeeps ? GL_TRUE : GL_FALSE; };
    GlesMesh* cube = mesh("cube", {{"POSITION", R32G32B32_FLOAT}, {"TEXCOORD", R32G32_FLOAT, 1}}, 4, 6);
    GlesMesh* other = mesh("other", {{"POSITION", R32G32B32_FLOAT}}, 4, 6);
    // The two-buffer layout is kept so that the mesh can be put back to it before each later add.
    const MeshInputLayout base = cube->getInputLayout();
    MeshInputLayout layout = base;
    MeshInputLayoutAttribute normal;
    normal._name = "NORMAL";
    normal._format = R32G32B32_FLOAT;
    normal._bufferIndex = 2;
    layout.addAttribute(normal);
    // The 48 values all differ, so a shifted or incomplete copy into the mapped store cannot
    // compare equal.
    std::vector<unsigned char> normals(4 * 12);
    for (size_t i = 0; i < normals.size(); ++i)
        normals[i] = static_cast<unsigned char>(i * 7 + 1);
    const auto bytes = [&normals] { return qvMemory::Buffer(normals.data(), normals.size()); };

    // An upload cannot be begun on a mesh that is not loaded yet.
    EXPECT_EQ(cube->beginLoadedVertexBuffer(48, 12), nullptr);
    ASSERT_TRUE(cube->load());
    ASSERT_TRUE(other->load());
    // Refused are a size of 0, a stride of 0, and a size that is no whole number of vertices: 50
    // bytes at stride 12 leave 2 over.
    for (const std::pair<size_t, uint32_t>& refused :
         {std::make_pair(size_t(0), 12u), std::make_pair(size_t(48), 0u), std::make_pair(size_t(50), 12u)})
        EXPECT_EQ(cube->beginLoadedVertexBuffer(refused.first, refused.second), nullptr) << refused.first;
    // A store the driver will not map is deleted at once.
    g_mapRefused = true;
    rec.calls.clear();
    EXPECT_EQ(cube->beginLoadedVertexBuffer(48, 12), nullptr);
    EXPECT_EQ(rec.callsOf("glDeleteBuffers").size(), 1u);
    g_mapRefused = false;
    rec.calls.clear();
    std::unique_ptr<AddedVertexBufferUpload> upload = cube->beginLoadedVertexBuffer(48, 12);
    ASSERT_NE(upload, nullptr);
    // Null data reserves the 48 bytes without filling them; the write-only mapping that follows
    // covers the same range from offset 0.
    EXPECT_EQ(rec.callsOf("glBufferData"), (std::vector<std::string>{RecordingGl::text("glBufferData", GL_ARRAY_BUFFER,
                                                                                       48, nullptr, GL_STATIC_DRAW)}));
    EXPECT_EQ(
        rec.callsOf("glMapBufferRange"),
        (std::vector<std::string>{RecordingGl::text("glMapBufferRange", GL_ARRAY_BUFFER, 0, 48, GL_MAP_WRITE_BIT)}));
    // Until it is handed to the add, the begun store belongs to the upload and does not count as
    // one of the mesh's objects.
    EXPECT_EQ(cube->getVertexBufferObjectCount(), 2u);

    // Cleared after the begin, so that its data-less glBufferData is not mistaken for an upload
    // made by the add.
    rec.calls.clear();
    ASSERT_TRUE(cube->addLoadedVertexBuffer(bytes(), 12, layout, std::move(upload)));
    EXPECT_EQ(g_mappedStore, normals);
    EXPECT_EQ(rec.callsOf("glUnmapBuffer").size(), 1u);
    EXPECT_TRUE(rec.callsOf("glBufferData").empty());
    EXPECT_TRUE(rec.callsOf("glBufferSubData").empty());
    ASSERT_EQ(cube->getVertexBufferObjectCount(), 3u);
    const GlesBuffer* added = cube->getVertexBufferObject(2);
    EXPECT_EQ(textOf(added->getResourceName()), "cube_vBuf_2");
    EXPECT_EQ(added->getCpuDataView().getData(), cube->getVertexBuffer(2).getData());
    unsigned int offset = 99;
    EXPECT_TRUE(cube->findAttributeOffset("NORMAL", offset));
    EXPECT_EQ(offset, 0u);

    // Begun for another size, another stride or another mesh: dropped, the bytes made into an object whole.
    struct Misfit
    {
        // The add below is always for cube, with 48 bytes at stride 12. Each row departs from that
        // in one respect, so each reason for dropping an upload is tested by itself.
        GlesMesh* begunOn;
        size_t size;
        uint32_t stride;
    } misfits[] = {{cube, 96, 12}, {cube, 48, 24}, {other, 48, 12}};
    for (const Misfit& misfit : misfits)
    {
        // The sums 108, 72 and 60 differ, so the trace tells which row failed.
        SCOPED_TRACE(misfit.size + misfit.stride);
        std::unique_ptr<AddedVertexBufferUpload> begun =
            misfit.begunOn->beginLoadedVertexBuffer(misfit.size, misfit.stride);
        ASSERT_NE(begun, nullptr);
        // Takes the mesh back to two buffers. Otherwise the next one added would become buffer 3,
        // while NORMAL in the layout reads buffer 2.
        cube->removeVertexBuffer(2);
        cube->setInputLayout(base);
        ASSERT_TRUE(cube->load());
        rec.calls.clear();
        ASSERT_TRUE(cube->addLoadedVertexBuffer(bytes(), 12, layout, std::move(begun)));
        // No unmap call is expected for a dropped upload. In GL, deleting a mapped buffer also
        // unmaps it.
        EXPECT_TRUE(rec.callsOf("glUnmapBuffer").empty());
        EXPECT_EQ(rec.callsOf("glBufferData"),
                  (std::vector<std::string>{
                      RecordingGl::text("glBufferData", GL_ARRAY_BUFFER, 48, RecordingGl::ptr(), GL_STATIC_DRAW)}));
        EXPECT_EQ(cube->getVertexBufferObjectCount(), 3u);
    }

    // Lost at the unmap: logged, and the bytes uploaded again into an object of their own.
    cube->removeVertexBuffer(2);
    cube->setInputLayout(base);
    ASSERT_TRUE(cube->load());
    upload = cube->beginLoadedVertexBuffer(48, 12);
    ASSERT_NE(upload, nullptr);
    g_unmapKeeps = false;
    rec.calls.clear();
    log.entries.clear();
    EXPECT_TRUE(cube->addLoadedVertexBuffer(bytes(), 12, layout, std::move(upload)));
    // Put back at once, because the flag is shared by whatever runs later in this process.
    g_unmapKeeps = true;
    EXPECT_TRUE(
        log.contains("The driver lost the vertex buffer written for mesh 'cube'. Uploading it again.", "GlesMesh"));
    EXPECT_EQ(rec.callsOf("glBufferData"),
              (std::vector<std::string>{
                  RecordingGl::text("glBufferData", GL_ARRAY_BUFFER, 48, RecordingGl::ptr(), GL_STATIC_DRAW)}));
    EXPECT_EQ(cube->getVertexBufferObjectCount(), 3u);
}

TEST_F(GlesMeshes, UnloadDeletesEveryObjectAndMarksTheMeshUnloaded)
{
    GlesMesh* cube = mesh("cube", {{"POSITION", R32G32B32_FLOAT}, {"TEXCOORD", R32G32_FLOAT, 1}});
    ASSERT_TRUE(cube->load());
    rec.calls.clear();
    cube->unload();
    // One delete call for each object, two vertex buffers and one index buffer, and as many error
    // checks.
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
    // The calls were cleared before the unload, so these three belong to the reload alone.
    EXPECT_EQ(rec.callsOf("glGenBuffers").size(), 3u);
}

TEST_F(GlesMeshes, WithoutIndicesNoIndexObjectIsMade)
{
    GlesMesh* strip = mesh("strip", {{"POSITION", R32G32B32A32_FLOAT}}, 4, 0);
    ASSERT_TRUE(strip->load());
    // GL never gives the name 0 to a buffer object, so 0 here means that none exists.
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
    // A skipped buffer keeps its place as a null entry, so object indices still match the mesh's
    // buffer indices. Code that walks them has to check for null.
    ASSERT_EQ(spare->getVertexBufferObjectCount(), 2u);
    EXPECT_NE(spare->getVertexBufferObject(0), nullptr);
    EXPECT_EQ(spare->getVertexBufferObject(1), nullptr);
    EXPECT_TRUE(log.contains(
        "Vertex buffer 1 of mesh 'spare' has a stride of 0 and no attribute reads it. Skipping it.", "GlesMesh"));
    // One object for the positions and one for the indices.
    EXPECT_EQ(rec.callsOf("glGenBuffers").size(), 2u);
}
