/*
 * Checks meshes on their way from data to the loaded state: repair of faulty data, refusal of data
 * that cannot be drawn, decoding of model files, bounds, buffer ownership, numbering by the
 * manager, and the news of a changed layout reaching the levels of detail. Most tests set data on
 * a NullMesh, load it, and compare what arrived in its gpu members and in the log with exact
 * expectations. Log entries add up, so a test clears them or looks at the last one where a single
 * call counts. Loops that reuse a mesh name erase the mesh before the next round.
 */
#include "../meshes/MeshTestSupport.h"
#include "../scene/SceneFixture.h"

#include <QuenvarGraphics/resources/MeshDataLinkTracker.h>
#include <QuenvarGraphics/resources/PostProcessingSquare.h>
#include <QuenvarGraphics/resources/StreamOutputDescriptor.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

using namespace qvGraphicsTests;
using qvGraphics::MeshManager;
using qvTestSupport::NullGraphicsJournal;
using qvTestSupport::NullMesh;

namespace
{
    using qvGraphics::PER_INSTANCE;
    using qvGraphics::R32G32B32_FLOAT;
    using qvGraphics::UINT16;

    constexpr unsigned int AUTOMATIC_OFFSET = qvGraphics::MeshInputLayoutAttribute::AUTOMATIC_OFFSET;

    class Meshes : public MeshTest
    {
    };

    // One fault in hand-set data: setUp plants it before the load, message is the one line the
    // repair must log, and check reads what the repair left in the mesh.
    struct RepairCase
    {
        const char* what;
        std::function<void(NullMesh&)> setUp;
        std::string message;
        std::function<void(const NullMesh&)> check;
    };
}

TEST_F(Meshes, HandDataIsRepairedWithOneExactLinePerFault)
{
    const std::vector<RepairCase> cases = {
        {"manual stride below the layout's",
         [](NullMesh& m) {
             // The 36 bytes are three vertices of one 12-byte position each, so a stride of 8
             // would make neighbouring vertices overlap.
             m.addVertexBufferForward(qvMemory::Buffer(36), 8);
             m.setInputLayout(layoutOf({attribute("POSITION", R32G32B32_FLOAT)}));
         },
         "Vertex buffer at slot 0 has a manual stride of 8 which is lower than detected minimal stride for layout "
         "(12). "
         "Defaulting stride to automatic, for mesh 'm'.",
         [](const NullMesh& m) {
             // The stride kept by the mesh and the one given to the GPU buffer must agree after
             // the repair.
             EXPECT_EQ(m.getVertexBufferStride(0), 12u);
             EXPECT_EQ(m.gpuVertexBuffers[0].stride, 12u);
         }},
        {"attribute slot past the buffers",
         [](NullMesh& m) {
             // Two buffers make slots 0 and 1, so the slot 3 asked for by NORMAL is clamped to 1,
             // the last one.
             m.addVertexBufferForward(qvMemory::Buffer(36), 0);
             m.addVertexBufferForward(qvMemory::Buffer(36), 0);
             m.setInputLayout(
                 layoutOf({attribute("POSITION", R32G32B32_FLOAT), attribute("NORMAL", R32G32B32_FLOAT, 3)}));
         },
         "Attribute 'NORMAL' needs data from buffer at slot 3 while only 1buffers are available. Clamping value, for "
         "mesh 'm'.",
         [](const NullMesh& m) { EXPECT_EQ(m.getInputLayout().getAttribute(1)->_bufferIndex, 1u); }},
        {"granularities mixed in one slot",
         [](NullMesh& m) {
             m.addVertexBufferForward(qvMemory::Buffer(72), 0);
             m.setInputLayout(layoutOf({attribute("POSITION", R32G32B32_FLOAT),
                                        attribute("NORMAL", R32G32B32_FLOAT, 0, AUTOMATIC_OFFSET, PER_INSTANCE)}));
         },
         "Attribute 'NORMAL' describes data at slot 0, with a granularity different from another attribute at the same "
         "buffer "
         "slot. This is not supported, attributes having different granularity should be in different buffer slots. "
         "Defaulting the granularity of this attribute.",
         [](const NullMesh& m) {
             // The first attribute of a slot decides its granularity. POSITION is per vertex, so
             // NORMAL is the one that changes.
             EXPECT_EQ(m.getInputLayout().getAttribute(1)->_granularity, qvGraphics::PER_VERTEX);
         }},
        {"offset past the stride",
         [](NullMesh& m) {
             // Twelve bytes from offset 20 would end at 32, past the stride of 24. The last offset
             // that fits is 24 - 12 = 12.
             m.addVertexBufferForward(qvMemory::Buffer(72), 24);
             m.setInputLayout(layoutOf({attribute("POSITION", R32G32B32_FLOAT, 0, 20)}));
         },
         "Attribute 'POSITION' gives an offset of 20, which exceeds the buffer stride, once its format size is "
         "deducted "
         "(24 - 12 = 12). Defaulting to the clamped maximum buffer possible.",
         [](const NullMesh& m) { EXPECT_EQ(m.getInputLayout().getAttribute(0)->_offset, 12u); }},
        {"index count past the index data",
         [](NullMesh& m) {
             m.addVertexBufferForward(qvMemory::Buffer(36), 0);
             m.setInputLayout(layoutOf({attribute("POSITION", R32G32B32_FLOAT)}));
             // At 2 bytes per index, 36 indices need 72 bytes. The 60 bytes given hold 60 / 2 =
             // 30, which becomes the new count, and the data itself is uploaded whole.
             m.setIndexBufferForward(qvMemory::Buffer(60));
             m.setIndexFormat(UINT16);
             m.setIndexCount(36);
         },
         "Index buffer of mesh 'm' needs to be at least 72 bytes wide (36 indices of 2 bytes). However, given buffer "
         "is 60 "
         "bytes wide. Clamping index count to maximum count possible from buffer size.",
         [](const NullMesh& m) {
             EXPECT_EQ(m.getIndexCount(), 30u);
             EXPECT_EQ(m.gpuIndices.getSize(), 60u);
         }},
        {"index count without index data",
         [](NullMesh& m) {
             m.addVertexBufferForward(qvMemory::Buffer(36), 0);
             m.setInputLayout(layoutOf({attribute("POSITION", R32G32B32_FLOAT)}));
             m.setIndexCount(6);
         },
         "Mesh 'm' has an index count of 6 but no buffer linked. Resetting index count to 0.",
         [](const NullMesh& m) {
             EXPECT_EQ(m.getIndexCount(), 0u);
             EXPECT_TRUE(m.gpuIndices.empty());
         }},
    };
    for (const RepairCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        NullMesh* m = mesh("m");
        m->setVertexCount(3);
        c.setUp(*m);
        // Cleared after the setup, so that the comparison below sees the lines of the load alone.
        log.entries.clear();
        ASSERT_TRUE(m->load());
        EXPECT_EQ(m->getLoadState(), qvGraphics::LOADED);
        // The whole list is compared, so a second line would fail the case just as a wrong text
        // would.
        EXPECT_EQ(meshMessages(), std::vector<std::string>{c.message});
        c.check(*m);
        // Repaired data loads again without a word.
        log.entries.clear();
        // A silent second load shows that the repair was written back into the mesh and not merely
        // applied to the uploaded copy.
        EXPECT_TRUE(m->load());
        EXPECT_TRUE(meshMessages().empty());
        // Frees the name, so that the next case does not start from the buffers and layout of this
        // one.
        MeshManager::getInstanceRef().erase("m");
    }
}

TEST_F(Meshes, MeshesThatCannotBeDrawnAreRefusedAndStayUnloaded)
{
    // The same mesh is refused twice, for a different reason each time: the missing vertex buffer
    // is reported first, and the empty layout once there is a buffer.
    NullMesh* m = mesh("m");
    EXPECT_FALSE(m->load());
    EXPECT_EQ(meshMessages().back(),
              "Mesh m has no vertex buffer attached. Preventing load as empty meshes cannot be rendered.");
    m->addVertexBufferForward(qvMemory::Buffer(36), 0);
    EXPECT_FALSE(m->load());
    EXPECT_EQ(meshMessages().back(),
              "Mesh m has an empty input layout. Preventing load as data cannot be interpreted.");
    EXPECT_EQ(m->getLoadState(), qvGraphics::UNLOADED);
    // A refused load must not leave a part of the mesh uploaded.
    EXPECT_TRUE(m->gpuVertexBuffers.empty());
}

TEST_F(Meshes, IndicesAreCheckedAgainstTheVertexCountInEveryIndexFormat)
{
    struct Case
    {
        qvGraphics::INDEX_FORMAT format;
        unsigned int width;
    };
    for (const Case& c : {Case{qvGraphics::UINT8, 1}, Case{qvGraphics::UINT16, 2}, Case{qvGraphics::UINT32, 4}})
    {
        // With three vertices, 2 is the last valid index and 3 the first invalid one. 0x80 has the
        // top bit of a byte set: read as a signed 8-bit number it would be -128 and slip past an
        // upper limit.
        for (uint32_t last : {2u, 3u, 0x80u})
        {
            SCOPED_TRACE(std::to_string(c.width) + "-byte indices ending in " + std::to_string(last));
            NullMesh* m = mesh("m");
            m->addVertexBufferForward(qvMemory::Buffer(36), 0);
            m->setInputLayout(layoutOf({attribute("POSITION", R32G32B32_FLOAT)}));
            m->setVertexCount(3);
            // Borrowed one byte into the array, so the indices are not aligned to their width.
            std::vector<unsigned char> bytes(1 + 3 * c.width, 0);
            for (uint32_t i = 0; i < 3; ++i)
            {
                const uint32_t value = i == 2 ? last : i;
                // Copies the low bytes of the 32-bit value, which gives the narrower index on a
                // little-endian machine. Going through memcpy also allows the odd address.
                std::memcpy(bytes.data() + 1 + i * c.width, &value, c.width);
            }
            // The mesh borrows these bytes, so they must stay alive through the load. The mesh is
            // erased at the end of the round, before the vector goes out of scope.
            m->setIndexBuffer(qvMemory::BufferView<unsigned char>(bytes.data() + 1, 3 * c.width));
            m->setIndexFormat(c.format);
            m->setIndexCount(3);
            log.entries.clear();
            if (last < 3)
            {
                EXPECT_TRUE(m->load());
                EXPECT_EQ(m->gpuIndices.getSize(), 3u * c.width);
            }
            else
            {
                // Data with an index out of range is refused, not repaired: the message names the
                // position of the index in the buffer, here 2, and the vertex it asks for.
                EXPECT_FALSE(m->load());
                EXPECT_EQ(meshMessages(),
                          std::vector<std::string>{"Index 2 of mesh 'm' refers to vertex " + std::to_string(last) +
                                                   " while the mesh has 3 vertices. Preventing load as the "
                                                   "indices would read outside the vertex data."});
                EXPECT_EQ(m->getLoadState(), qvGraphics::UNLOADED);
                EXPECT_TRUE(m->gpuIndices.empty());
            }
            MeshManager::getInstanceRef().erase("m");
        }
    }
}

TEST_F(Meshes, FilesAreDecodedAndHeldToTheSameRules)
{
    // A model file is outside input: its indices are checked like those set by hand.
    writeFile("bad.glb", indexedTriangleGlb({0, 1, 7}));
    // The indices are out of ascending order on purpose of the comparison below, which shows that
    // the load keeps their order.
    writeFile("good.glb", indexedTriangleGlb({0, 2, 1}));
    NullMesh* m = mesh("m");
    m->setResourcePath("bad.glb");
    EXPECT_FALSE(m->load());
    EXPECT_EQ(meshMessages().back(),
              "Index 2 of mesh 'm' refers to vertex 7 while the mesh has 3 vertices. Preventing load as "
              "the indices would read outside the vertex data.");
    EXPECT_TRUE(m->gpuVertexBuffers.empty());

    // A refused load does not spoil the mesh: it can be pointed at another file and loaded again.
    m->setResourcePath("good.glb");
    ASSERT_TRUE(m->load());
    EXPECT_EQ(m->getVertexCount(), 3u);
    EXPECT_EQ(m->getIndexCount(), 3u);
    EXPECT_EQ(m->getIndexFormat(), UINT16);
    ASSERT_EQ(m->gpuVertexBuffers.size(), 1u);
    EXPECT_EQ(m->gpuVertexBuffers[0].stride, 12u);
    EXPECT_EQ(std::vector<unsigned char>(m->gpuIndices.begin(), m->gpuIndices.end()),
              bytesOfValues(std::vector<uint16_t>{0, 2, 1}));
    // The back-end computed the bounds of the positions.
    EXPECT_EQ(m->getBounds().getCenter(), qvMaths::Vector(0.5f, 0.5f, 0.0f, 1.0f));
}

TEST_F(Meshes, PositionsThatAreNotFiniteAreLeftOutOfTheBoundsWithOneLine)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One bad component drops the whole position. In "infinite" the second position goes, and (0,
    // 0, 0) with (0, 1, 0) gives the centre (0, 0.5, 0) and the sides (0, 1, 0). In "negative" two
    // positions go, and the one left makes a box without extent at (1, 0, 0).
    const struct
    {
        const char* name;
        std::vector<float> positions;
        // Number of positions dropped, not of bad components.
        unsigned int leftOut;
        qvMaths::Vector centre;
        qvMaths::Vector sides;
    } cases[] = {
        {"infinite", {0, 0, 0, inf, 0, 0, 0, 1, 0}, 1, {0, 0.5f, 0, 1}, {0, 1, 0, 0}},
        {"nan", {0, 0, 0, 1, 0, 0, 0, nan, 0}, 1, {0.5f, 0, 0, 1}, {1, 0, 0, 0}},
        {"negative", {-inf, 0, 0, 1, 0, 0, 0, 1, -inf}, 2, {1, 0, 0, 1}, {0, 0, 0, 0}},
        {"none finite", {inf, 0, 0, 0, nan, 0, 0, 0, -inf}, 3, {0, 0, 0, 1}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        const std::string file = std::string(c.name) + ".glb";
        writeFile(file, indexedTriangleGlb({0, 1, 2}, c.positions));
        NullMesh* m = mesh(c.name);
        m->setResourcePath(file.c_str());
        ASSERT_TRUE(m->load()) << c.name;
        const qvGraphics::BoundingBox& bounds = m->getBounds();
        // Points 0 and 7 are opposite corners of the box: the one with the lowest coordinates and
        // the one with the highest.
        const qvMaths::Vector& low = bounds.getPoints()[0];
        const qvMaths::Vector& high = bounds.getPoints()[7];
        // The centre and sides of this row are not read. The middle of an inside-out box would be
        // infinity plus minus infinity, which is NaN and equals nothing, so the corners are
        // compared instead.
        if (c.leftOut == 3)
        {
            // No finite position: the empty box, inside out, as for a buffer with no vertex at all.
            EXPECT_EQ(low.x, inf) << c.name;
            EXPECT_EQ(high.x, -inf) << c.name;
        }
        else
        {
            // The corners are rebuilt from the centre and half the sides: in "nan", x runs from
            // 0.5 - 0.5 = 0 to 0.5 + 0.5 = 1.
            const qvMaths::Vector expectedLow = c.centre - c.sides * 0.5f;
            const qvMaths::Vector expectedHigh = c.centre + c.sides * 0.5f;
            EXPECT_EQ(low.x, expectedLow.x) << c.name;
            EXPECT_EQ(low.y, expectedLow.y) << c.name;
            EXPECT_EQ(low.z, expectedLow.z) << c.name;
            EXPECT_EQ(high.x, expectedHigh.x) << c.name;
            EXPECT_EQ(high.y, expectedHigh.y) << c.name;
            EXPECT_EQ(high.z, expectedHigh.z) << c.name;
        }
        const std::vector<std::string> lines = meshMessages();
        // The message sums up the mesh, so it must appear once even where two or three positions
        // were dropped.
        EXPECT_EQ(std::count(lines.begin(), lines.end(),
                             "Mesh '" + std::string(c.name) + "' has " + std::to_string(c.leftOut) +
                                 " positions with infinite or NaN components. Its bounds leave them out."),
                  1)
            << c.name;
    }
}

TEST_F(Meshes, FileFailuresNameThePathAndWhereItWasSearched)
{
    writeFile("noise.bin", bytesOf("\x01\x02 not a model"));
    // This is readable glTF that declares no mesh, so it gets past the decoding and fails at the
    // check for content, unlike the noise file.
    writeFile("empty.gltf", bytesOf(R"({"asset":{"version":"2.0"}})"));
    const std::string at = folderText() + "/";
    struct Case
    {
        const char* path;
        std::string message;
    };
    const Case cases[] = {
        {"missing.obj", "File 'missing.obj' (searched at '" + at +
                            "missing.obj') is nowhere to be found. Cannot load mesh 'm'. Aborting."},
        {"noise.bin", "Can't decode content of file 'noise.bin' (searched at '" + at + "noise.bin'). Aborting."},
        {"empty.gltf", "Decoded content of file 'empty.gltf' (searched at '" + at +
                           "empty.gltf') has no mesh information. Aborting."},
    };
    // One mesh goes through all the cases, so each failure also has to leave it ready for the next
    // path.
    NullMesh* m = mesh("m");
    for (const Case& c : cases)
    {
        m->setResourcePath(c.path);
        EXPECT_FALSE(m->load()) << c.path;
        EXPECT_EQ(meshMessages().back(), c.message);
        EXPECT_EQ(m->getLoadState(), qvGraphics::UNLOADED);
    }
}

TEST_F(Meshes, AFileOfSeveralMeshesFillsTheFirstAndSaysHowManyAreLeftOut)
{
    // Three groups of one triangle each decode to three meshes.
    writeFile("parts.obj", bytesOf("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n"
                                   "g a\nf 1 2 3\ng b\nf 1 3 4\nf 2 3 4\ng c\nf 1 2 4\n"));
    writeFile("one.obj", bytesOf("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"));
    NullMesh* m = mesh("parts");
    m->setResourcePath("parts.obj");
    ASSERT_TRUE(m->load());
    // The first group is a single triangle, so the mesh has three vertices even though the file
    // lists four.
    EXPECT_EQ(m->getVertexCount(), 3u);
    const std::string line = "File 'parts.obj' holds 3 meshes: mesh 'parts' takes the first, 2 are left out.";
    const std::vector<std::string> lines = meshMessages();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1);

    NullMesh* single = mesh("single");
    single->setResourcePath("one.obj");
    ASSERT_TRUE(single->load());
    // The log was not cleared, so an unchanged number of lines means that the second load added
    // none.
    EXPECT_EQ(meshMessages().size(), lines.size()) << "a file of one mesh leaves nothing out";
}

TEST_F(Meshes, AGltfFileFindsItsBuffersBesideIt)
{
    // The model lies in a sub-folder of the working folder; its buffer file is named relative to the model.
    workIn(std::filesystem::path(fixtureFolder()).parent_path().generic_string());
    NullMesh* m = mesh("m");
    m->setResourcePath("fixtures/interleaved.gltf");
    ASSERT_TRUE(m->load());
    const qvGraphics::MeshInputLayout& layout = m->getInputLayout();
    ASSERT_NE(layout.getAttribute("POSITION"), nullptr);
    ASSERT_NE(layout.getAttribute("NORMAL"), nullptr);
    ASSERT_NE(layout.getAttribute("TEXCOORD_0"), nullptr);
    // The layout's texture coordinate name follows the attribute found in the file instead of
    // keeping the default TEXCOORD.
    EXPECT_EQ(layout.getTexCoordAttributeName(), "TEXCOORD_0");
    EXPECT_EQ(m->getVertexCount(), 4u);
    EXPECT_EQ(m->getIndexCount(), 6u);
    EXPECT_EQ(m->getIndexFormat(), UINT16);
    EXPECT_EQ(m->getVertexBufferCount(), 3u);
    // With four vertices, a buffer of exactly four strides holds its own data and nothing else.
    for (unsigned int i = 0; i < m->getVertexBufferCount(); ++i)
        EXPECT_EQ(m->getVertexBufferStride(i) * 4, m->getVertexBuffer(i).getSize()) << "slot " << i;
}

TEST_F(Meshes, ComputeBoundsReadsThroughTheLayoutAndNamesWhatIsMissing)
{
    NullMesh* m = mesh("m");
    // NORMAL first, so that the automatic offset of POSITION is resolved to 12 in a 24-byte vertex.
    m->addVertexBufferForward(bufferOf({9, 9, 9, 1, 2, 3, 9, 9, 9, -1, 0, 5}), 0);
    // Two attributes of 12 bytes make a 24-byte vertex, so the twelve floats are two vertices,
    // with the positions (1, 2, 3) and (-1, 0, 5). The 9s belong to NORMAL and would show up in
    // the bounds if the offset were wrong.
    m->setInputLayout(layoutOf({attribute("NORMAL", R32G32B32_FLOAT), attribute("POSITION", R32G32B32_FLOAT)}));
    m->computeBounds("POSITION");
    // Between the two positions x runs from -1 to 1, y from 0 to 2 and z from 3 to 5, hence the
    // centre (0, 1, 4) and sides of 2. The mesh was neither loaded nor given a vertex count.
    EXPECT_EQ(m->getBounds().getCenter(), qvMaths::Vector(0, 1, 4, 1));
    EXPECT_EQ(m->getBounds().getAxisAlignedSides(), qvMaths::Vector(2, 2, 2, 0));

    // Kept as a copy, because both failing calls below must leave the bounds as they are.
    const qvGraphics::BoundingBox before = m->getBounds();
    m->computeBounds("POS");
    EXPECT_EQ(meshMessages().back(),
              "Requested a mesh bound computing with position attribute named 'POS', but attribute is "
              "nowhere to be found in mesh 'm'. Available attributes are NORMAL, POSITION. Aborting.");
    // Slot 2 does not exist with one buffer. Nothing is clamped here, since no load has repaired
    // the layout, so computeBounds has to check the slot itself.
    m->setInputLayout(layoutOf({attribute("POSITION", R32G32B32_FLOAT, 2)}));
    m->computeBounds("POSITION");
    EXPECT_EQ(meshMessages().back(), "Requested a mesh bound computing with position attribute at slot 2 but mesh "
                                     "currently has 1 buffers available. Aborting.");
    EXPECT_EQ(m->getBounds().getCenter(), before.getCenter());
}

TEST_F(Meshes, BufferOperationsKeepBorrowedOwnedAndMovedData)
{
    NullMesh* m = mesh("m");
    std::vector<unsigned char> borrowed(24, 1);
    const qvMemory::BufferView<unsigned char> view(borrowed.data(), borrowed.size());
    // The first three additions cover the three kinds of ownership: a view that borrows the
    // caller's bytes, a copy the mesh owns, and a buffer moved in without copying.
    m->addVertexBuffer(view, 0);
    m->addVertexBufferCopy(view, 16);
    qvMemory::Buffer moved(8);
    const unsigned char* movedBytes = moved.getData();
    m->addVertexBufferForward(std::move(moved), 0);
    // Changing the caller's byte tells the kinds apart: slot 0 still points at the caller's
    // storage, while the copy in slot 1 goes on reading 1.
    borrowed[0] = 7;
    EXPECT_EQ(m->getVertexBuffer(0).getData(), borrowed.data());
    EXPECT_EQ(m->getVertexBuffer(1)[0], 1);
    // The same address before and after shows that the bytes were moved and not copied.
    EXPECT_EQ(m->getVertexBuffer(2).getData(), movedBytes);
    EXPECT_EQ(m->getVertexBufferStride(1), 16u);

    // Empty data adds nothing; the texts name the kind of addition.
    m->addVertexBuffer(qvMemory::BufferView<unsigned char>(), 0);
    m->addVertexBufferCopy(qvMemory::BufferView<unsigned char>(), 0);
    m->addVertexBufferForward(qvMemory::Buffer(), 0);
    const std::vector<std::string> expected = {
        "Trying to add an empty vertex buffer view to mesh 'm'. Aborting.",
        "Trying to add an empty vertex buffer copy to mesh 'm'. Aborting.",
        "Trying to add an empty vertex buffer forward to mesh 'm'. Aborting.",
    };
    // The log was not cleared before, so the exact list also shows that the three valid additions
    // were silent.
    EXPECT_EQ(meshMessages(), expected);
    EXPECT_EQ(m->getVertexBufferCount(), 3u);

    m->removeVertexBuffer(5);
    EXPECT_EQ(m->getVertexBufferCount(), 3u);
    m->removeVertexBuffer(0);
    // Removing slot 0 moves the later ones down, so the buffer with stride 16 is now slot 0.
    // Attributes that name slots by number are affected by such a removal.
    EXPECT_EQ(m->getVertexBufferStride(0), 16u);
    // Two buffers remain, so index 2 is past the end and gives an empty view and a stride of 0
    // instead of failing.
    EXPECT_TRUE(m->getVertexBuffer(2).empty());
    EXPECT_EQ(m->getVertexBufferStride(2), 0u);

    // A borrowed index buffer leaves the owned one in place until it is replaced.
    m->setIndexBufferCopy(view);
    m->setIndexBuffer(qvMemory::BufferView<unsigned char>(borrowed.data(), 4));
    EXPECT_EQ(m->getIndexBuffer().getData(), borrowed.data());
    // An owned buffer set now takes the place of the borrowed view, which would otherwise still be
    // the one returned.
    m->setIndexBufferForward(qvMemory::Buffer(12));
    EXPECT_EQ(m->getIndexBuffer().getSize(), 12u);

    m->freeShadowBuffers();
    EXPECT_EQ(m->getVertexBufferCount(), 0u);
    EXPECT_TRUE(m->getIndexBuffer().empty());
    // The second round starts from a borrowed view alone: freeing must forget that view too,
    // although the mesh does not own its bytes.
    m->setIndexBuffer(view);
    m->freeShadowBuffers();
    EXPECT_TRUE(m->getIndexBuffer().empty());
}

TEST_F(Meshes, TheManagerNumbersMeshesInCreationOrderAndUnloadsWhatItDeletes)
{
    // A manager of its own, without the renderer's square.
    MeshManager::kill();
    // The first access after the kill makes a new manager, so numbering starts again at 0.
    MeshManager& meshes = MeshManager::getInstanceRef();
    for (const char* name : {"a", "b", "c"})
        meshes.createOrRetrieve(name);
    EXPECT_EQ(meshes.get("a")->getId(), 0u);
    EXPECT_EQ(meshes.get("b")->getId(), 1u);
    EXPECT_EQ(meshes.get("c")->getId(), 2u);
    // Retrieving an existing mesh uses up no number, so the next new mesh still gets 3.
    EXPECT_EQ(meshes.createOrRetrieve("b")->getId(), 1u);
    meshes.rename("c", "renamed");
    // A rename keeps the number, so the id stays good while the name changes.
    EXPECT_EQ(meshes.get("renamed")->getId(), 2u);

    // Empties the journal of the calls made so far, so that it can be compared whole after the
    // erase.
    NullGraphicsJournal::instance().reset();
    meshes.erase("b");
    EXPECT_EQ(meshes.get("b"), nullptr);
    EXPECT_EQ(meshes.createOrRetrieve("d")->getId(), 3u);
    // Numbers are not given out twice: the new b gets 4 and not the 1 of the erased one, so an id
    // held from before cannot come to mean another mesh.
    EXPECT_EQ(meshes.createOrRetrieve("b")->getId(), 4u);
    // The order matters: the GPU side is unloaded while the mesh still exists, and then the mesh
    // is deleted.
    const std::vector<std::string> erased = {"unload MESH b", "delete MESH b"};
    EXPECT_EQ(NullGraphicsJournal::instance().calls, erased);

    NullGraphicsJournal::instance().reset();
    MeshManager::kill();
    // Counted line by line rather than compared as a list, so the order in which the manager lets
    // go of its meshes stays open.
    EXPECT_EQ(NullGraphicsJournal::instance().count("unload MESH a"), 1u);
    EXPECT_EQ(NullGraphicsJournal::instance().count("delete MESH a"), 1u);
}

TEST_F(Meshes, ThePostProcessingSquareIsMadeLoadedAndHidden)
{
    qvGraphics::Mesh* square = MeshManager::getInstanceRef().get(MeshManager::POST_PROCESSING_MESH);
    ASSERT_NE(square, nullptr);
    EXPECT_TRUE(square->getHidden());
    EXPECT_EQ(square->getLoadState(), qvGraphics::LOADED);
    // A hidden mesh is found by name but is skipped when meshes are fetched by index.
    EXPECT_EQ(MeshManager::getInstanceRef().getByIndex(0), nullptr);
    EXPECT_EQ(square->getVertexCount(), 4u);
    EXPECT_EQ(square->getIndexCount(), 6u);
    EXPECT_EQ(square->getIndexFormat(), qvGraphics::UINT32);
    // Four position floats and two texture coordinate floats make 16 + 8 = 24 bytes, which also
    // puts TEXCOORD at offset 16.
    EXPECT_EQ(square->getVertexBufferStride(0), 24u);
    const qvGraphics::MeshInputLayout& layout = square->getInputLayout();
    ASSERT_EQ(layout.getAttributeCount(), 2u);
    EXPECT_EQ(layout.getAttribute(0)->_name, "POSITION");
    EXPECT_EQ(layout.getAttribute(0)->_format, qvGraphics::R32G32B32A32_FLOAT);
    EXPECT_EQ(layout.getAttribute(1)->_name, "TEXCOORD");
    EXPECT_EQ(layout.getAttribute(1)->_offset, 16u);
    const qvMemory::BufferView<unsigned char> indices = square->getIndexBuffer();
    // Two triangles, 0 3 1 and 3 2 1, share the edge between vertices 1 and 3 and turn the same
    // way round.
    EXPECT_EQ(std::vector<unsigned char>(indices.getData(), indices.getData() + indices.getSize()),
              bytesOfValues(std::vector<uint32_t>{0, 3, 1, 3, 2, 1}));
    // The square runs from -1 to 1 in x and y, the full width of clip space, and is flat in z.
    EXPECT_EQ(square->getBounds().getAxisAlignedSides(), qvMaths::Vector(2, 2, 0, 0));

    // Direct3D rows start at the top, OpenGL's at the bottom; the texture coordinates are the same.
    const std::vector<float> direct3d = floatsOf(square->getVertexBuffer(0));
    EXPECT_EQ(std::vector<float>(direct3d.begin(), direct3d.begin() + 6), (std::vector<float>{-1, 1, 1, 1, 0, 0}));
    // The floats above are a copy, so they outlive the erased mesh; the pointer does not and is
    // set again on the next line.
    MeshManager::getInstanceRef().erase(MeshManager::POST_PROCESSING_MESH);
    square = qvGraphics::createPostProcessingSquare(qvGraphics::GLES);
    ASSERT_NE(square, nullptr);
    const std::vector<float> opengl = floatsOf(square->getVertexBuffer(0));
    // The first vertex has y at -1 instead of 1 with the same texture coordinate (0, 0).
    EXPECT_EQ(std::vector<float>(opengl.begin(), opengl.begin() + 6), (std::vector<float>{-1, -1, 1, 1, 0, 0}));
}

TEST(StreamOutputDescriptor, WritesItsKeysInOrderAndReadsOnlyIntegersAndAString)
{
    qvGraphics::StreamOutputDescriptor descriptor;
    const std::string json =
        R"({"stream": 1, "semantic": "Texcoord", "semanticIndex": 2, "startComponent": 300, "componentCount": 3, "outputSlot": 257})";
    qvExport::ExporterLoadResult tree =
        qvExport::JsonExporter::importIntoTree(qvMemory::StringView(json.data(), json.size()));
    ASSERT_NE(tree.root.get(), nullptr);
    descriptor.importClassFromTree(tree.root.get());
    EXPECT_EQ(descriptor._stream, 1u);
    // The semantic is stored in upper case whatever the case in the text.
    EXPECT_EQ(descriptor._semantic, "TEXCOORD");
    EXPECT_EQ(descriptor._semanticIndex, 2u);
    // The two byte-wide fields keep the low 8 bits of the number: 300 - 256 = 44 here, and 257 -
    // 256 = 1 for the output slot.
    EXPECT_EQ(descriptor._startComponent, 44);
    EXPECT_EQ(descriptor._componentCount, 3);
    EXPECT_EQ(descriptor._outputSlot, 1);

    const qvMemory::String text = qvExport::JsonExporter::exportObjectIntoString(&descriptor);
    // The export writes the stored values, not those first read: the upper-case semantic, 44 and
    // 1.
    EXPECT_EQ(std::string(text.getData(), text.getSize()), "{\n    \"stream\": 1,\n    \"semantic\": \"TEXCOORD\",\n   "
                                                           " \"semanticIndex\": 2,\n    \"startComponent\": 44,\n"
                                                           "    \"componentCount\": 3,\n    \"outputSlot\": 1\n}");

    // Members of another value type leave the fields as they were.
    const std::string wrong = R"({"stream": "2", "semantic": 5, "semanticIndex": 1.5, "outputSlot": true})";
    tree = qvExport::JsonExporter::importIntoTree(qvMemory::StringView(wrong.data(), wrong.size()));
    descriptor.importClassFromTree(tree.root.get());
    // A number in quotes, a number for the text, a fraction and a boolean are all passed over,
    // each field keeping what the first import gave it.
    EXPECT_EQ(descriptor._stream, 1u);
    EXPECT_EQ(descriptor._semantic, "TEXCOORD");
    EXPECT_EQ(descriptor._semanticIndex, 2u);
    EXPECT_EQ(descriptor._outputSlot, 1);
}

// Loads tell the levels of detail drawing the mesh when, and only when, the layout changed since the last load.
class MeshLevels : public SceneFixture
{
};

TEST_F(MeshLevels, LoadsTellLevelsOfLayoutChangesOnlyAndBoundsReachThem)
{
    qvTestSupport::NullShader* textured = shader("textured", {"POSITION", "TEXCOORD"});
    qvTestSupport::NullMesh* m = mesh("m", {"POSITION"});
    ASSERT_TRUE(m->load());
    TestQueue* q = queue();
    qvGraphics::Entity* entity = place(q, m, textured, qvMaths::Vector(0, 0, 0));
    qvGraphics::EntityRenderLodSlot* level = entity->getRenderInfo().getSlot(0)->getLod(0);
    // The mesh offers positions alone, so the level cannot use the textured shader, which needs
    // texture coordinates, and draws with the position shader instead.
    ASSERT_EQ(level->getActiveShader(), m_position);

    // A layout with texture coordinates reaches the level at load, not before.
    const qvGraphics::MeshInputLayout withTexCoords =
        layoutOf({attribute("POSITION", R32G32B32_FLOAT), attribute("TEXCOORD", R32G32B32_FLOAT)});
    m->setInputLayout(withTexCoords);
    // Setting a layout tells nobody yet: between this call and the load the level still goes by
    // the old one.
    EXPECT_EQ(level->getActiveShader(), m_position);
    ASSERT_TRUE(m->load());
    EXPECT_EQ(level->getActiveShader(), textured);

    // Make the level see another layout behind the mesh's back, then restore the loaded one: a load of an
    // unchanged layout tells nobody, so the level keeps what it saw.
    m->setInputLayout(layoutOf({attribute("POSITION", R32G32B32_FLOAT)}));
    // Setting the mesh again makes the level choose its shader from the layout of this moment,
    // without a load.
    level->setMesh(m);
    ASSERT_EQ(level->getActiveShader(), m_position);
    m->setInputLayout(withTexCoords);
    ASSERT_TRUE(m->load());
    // The layout equals the one of the last load, so the level was not told and still has the
    // position shader. Had the load told it regardless, the textured shader would be back.
    EXPECT_EQ(level->getActiveShader(), m_position);
    // A format change is a layout change.
    m->setInputLayout(
        layoutOf({attribute("POSITION", R32G32B32_FLOAT), attribute("TEXCOORD", qvGraphics::R32G32B32A32_FLOAT)}));
    ASSERT_TRUE(m->load());
    // The attribute names are the same as before, so the format alone made this load tell the
    // level, which then chose anew.
    EXPECT_EQ(level->getActiveShader(), textured);

    // Bounds computed by the mesh reach its levels, placed by their node.
    entity->getParentNode()->setPositionRelative(qvMaths::Vector(10, 0, 0));
    // A box unlike the one to come, so that the check below cannot pass on old bounds.
    m->setBounds(qvGraphics::BoundingBox(qvMaths::Vector(0, 0, 0), 5.0f));
    // Empties the slots first, so that the buffer added next becomes slot 0, the one the new
    // layout reads.
    m->freeShadowBuffers();
    m->addVertexBufferForward(bufferOf({0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 4, 0}), 0);
    // PAD widens the vertex from 12 to 16 bytes, so the twelve floats are three positions: (0, 0,
    // 0), (0, 2, 0) and (0, 0, 4). Read with a stride of 12 they would give other sides.
    m->setInputLayout(layoutOf({attribute("POSITION", R32G32B32_FLOAT), attribute("PAD", qvGraphics::R32_FLOAT)}));
    m->computeBounds("POSITION");
    EXPECT_EQ(level->getBounds().getAxisAlignedSides(), qvMaths::Vector(0, 2, 4, 0));
    // The centre of the box is (0, 1, 2), and the node at (10, 0, 0) moves it to (10, 1, 2). The
    // sides above are not changed by a move.
    EXPECT_EQ(level->getBounds().getTransformedCenter(), qvMaths::Vector(10, 1, 2, 1));

    // An erased mesh leaves its levels.
    MeshManager::getInstanceRef().erase("m");
    // The level outlives the mesh, so its pointer has to be cleared when the mesh is erased or it
    // would dangle.
    EXPECT_EQ(level->getMesh(), nullptr);
}
