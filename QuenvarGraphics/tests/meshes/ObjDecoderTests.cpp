/*
 * Feeds OBJ text to the decoder and compares the meshes, entities, materials, textures and
 * messages that come out. Most tests append statements to a shared header and triangle, then read
 * the vertex buffer back as one run of floats. Tests about messages open a log capture before they
 * decode, so that it is in place when the messages are written. Material tests reach the fixture
 * folder either through the options or through the shared working path.
 */
#include "MeshFixtures.h"

#include <QuenvarGraphics/meshes/ObjEncoder.h>
#include <QuenvarResources/ResourceManager.h>
#include <testSupport/GraphicsLogCapture.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphicsTests;

namespace
{
    // The first line is a comment so that the vertex statements follow a line feed.
    const std::string HEADER = "# test\n";
    // Built from HEADER, so it has to stay below it: constants of one source file are initialised
    // in the order they are written. Its positions are numbers 1 to 3 in the face statements.
    const std::string TRIANGLE = HEADER + "v 1 2 3\nv 4 5 6\nv 7 8 9\n";

    // The byte vector is gone when this returns, so callers that read the result depend on the
    // decoder having copied what it keeps.
    DecodedData decodeText(const std::string& text, const ObjDecodeOptions& options = ObjDecodeOptions())
    {
        std::vector<unsigned char> bytes = bytesOf(text);
        return ObjEncoder::decode(viewOf(bytes), options);
    }

    // Gathering the names in a vector lets one comparison check their number, order and spelling.
    std::vector<std::string> attributeNames(const DecodedMeshData& mesh)
    {
        std::vector<std::string> names;
        for (unsigned int i = 0; i < mesh._inputLayout.getAttributeCount(); ++i)
            names.emplace_back(mesh._inputLayout.getAttribute(i)->_name.getData());
        return names;
    }

    unsigned int strideOf(const DecodedMeshData& mesh) { return mesh._inputLayout.getComputedBufferStride(0); }

    ObjDecodeOptions fixtureOptions()
    {
        ObjDecodeOptions options;
        options._sourceFolder = fixtureFolder().c_str();
        return options;
    }
}

TEST(ObjDecoder, FaceStatementTable)
{
    // One texture coordinate and one normal are enough, since all three corners can name number 1.
    // Their values then repeat in each expected vertex.
    const std::string uvNormal = "vt 0.25 0.75\nvn 0 0 1\n";
    const struct
    {
        std::string text;
        std::vector<std::string> attributes;
        // In bytes, while the vertices are counted in floats. With position, texture coordinate
        // and normal it is 12 + 8 + 12 = 32, so each vertex takes 8 floats and a triangle 24.
        unsigned int stride;
        std::vector<float> vertices;
    } cases[] = {
        {TRIANGLE + "f 1 2 3\n", {"POSITION"}, 12, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {TRIANGLE + uvNormal + "f 1/1/1 2/1/1 3/1/1\n", {"POSITION", "TEXCOORD", "NORMAL"}, 32,
         {1, 2, 3, 0.25f, 0.75f, 0, 0, 1, 4, 5, 6, 0.25f, 0.75f, 0, 0, 1, 7, 8, 9, 0.25f, 0.75f, 0, 0, 1}},
        {TRIANGLE + uvNormal + "f 1//1 2//1 3//1\n", {"POSITION", "NORMAL"}, 24,
         {1, 2, 3, 0, 0, 1, 4, 5, 6, 0, 0, 1, 7, 8, 9, 0, 0, 1}},
        {TRIANGLE + uvNormal + "f 1/1 2/1 3/1\n", {"POSITION", "TEXCOORD"}, 20,
         {1, 2, 3, 0.25f, 0.75f, 4, 5, 6, 0.25f, 0.75f, 7, 8, 9, 0.25f, 0.75f}},
        // CRLF line ends, indented statements, tabs and exponents.
        {"# test\r\n  v 1 2 3\r\n\tv 4 5 6\r\nv 7e0 0.8e1 9\r\nf 1 2 3\r\n", {"POSITION"}, 12, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        // A later corner without the normal its first corner has gets zeros.
        {TRIANGLE + uvNormal + "f 1//1 2 3//1\n", {"POSITION", "NORMAL"}, 24,
         {1, 2, 3, 0, 0, 1, 4, 5, 6, 0, 0, 0, 7, 8, 9, 0, 0, 1}},
        // A vertex with missing numbers keeps those of the previous one.
        {HEADER + "v 1 2 3\nv 4\nv 7 8 9\nf 1 2 3\n", {"POSITION"}, 12, {1, 2, 3, 4, 2, 3, 7, 8, 9}},
        {HEADER + "v 1e-5 2 3\nv 4 5 6\nv 7 8 9\nf 1 2 3\n", {"POSITION"}, 12, {1e-5f, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const auto& c : cases)
    {
        const DecodedData data = decodeText(c.text);
        // Stops the test before the first mesh is read from an empty result.
        ASSERT_EQ(data._meshes.getSize(), 1u) << c.text;
        const DecodedMeshData& mesh = data._meshes[0];
        EXPECT_EQ(attributeNames(mesh), c.attributes) << c.text;
        EXPECT_EQ(strideOf(mesh), c.stride) << c.text;
        EXPECT_EQ(mesh._vertexCount, 3u) << c.text;
        // Corners are written out one by one instead of being shared through indices, which is why
        // the vertex count above equals the number of face corners.
        EXPECT_EQ(mesh._indexCount, 0u);
        EXPECT_EQ(mesh._topology, PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        EXPECT_EQ(floatsOf(mesh._vertexBuffers[0]), c.vertices) << c.text;
        EXPECT_EQ(data._entities.getSize(), 1u);
        EXPECT_TRUE(data._materials.empty());
        EXPECT_TRUE(data._nodes.empty());
        // -1 stands for no node, in keeping with the empty node list.
        EXPECT_EQ(data._entities[0]._nodeIndex, -1);
    }
}

TEST(ObjDecoder, CrlfGivesTheSameResultAsLf)
{
    // The second group leaves out the texture coordinate and reverses the corners, so the two
    // meshes have different layouts and both are compared across line ends.
    const std::string lf = TRIANGLE + "vt 0 1\nvn 0 1 0\ng A\nusemtl X\nf 1/1/1 2/1/1 3/1/1\ng B\nf 3//1 2//1 1//1\n";
    std::string crlf;
    // Puts a carriage return before each line feed and copies all other characters, so the texts
    // differ in nothing but line ends.
    for (char c : lf)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const DecodedData a = decodeText(lf);
    const DecodedData b = decodeText(crlf);
    ASSERT_EQ(a._meshes.getSize(), 2u);
    ASSERT_EQ(b._meshes.getSize(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(floatsOf(a._meshes[i]._vertexBuffers[0]), floatsOf(b._meshes[i]._vertexBuffers[0]));
        EXPECT_EQ(a._meshes[i]._inputLayout, b._meshes[i]._inputLayout);
    }
}

TEST(ObjDecoder, SpaceConventionWindingAndUvInversion)
{
    // The three options are checked together in one result. The change of space negates z, turning
    // position 1 2 3 into 1 2 -3 and normal 0 0 1 into 0 0 -1. The second texture coordinate
    // becomes 1 - 0.75 = 0.25. Inverting the winding keeps the first corner and swaps the other
    // two, so the vertices come out in the order 1, 3, 2.
    ObjDecodeOptions options;
    options._objSpace = UP_Y_FRONT_MINUS_Z;
    options._invertWindingOrder = true;
    options._invertUvY = true;
    const DecodedData data = decodeText(TRIANGLE + "vt 0.25 0.75\nvn 0 0 1\nf 1/1/1 2/1/1 3/1/1\n", options);
    ASSERT_EQ(data._meshes.getSize(), 1u);
    EXPECT_EQ(floatsOf(data._meshes[0]._vertexBuffers[0]),
              (std::vector<float>{1, 2, -3, 0.25f, 0.25f, 0, 0, -1, 7, 8, -9, 0.25f, 0.25f, 0, 0, -1,
                                  4, 5, -6, 0.25f, 0.25f, 0, 0, -1}));
}

TEST(ObjDecoder, PolygonsAreFannedIntoTriangles)
{
    // A face of n corners gives n - 2 triangles that share its first corner. The quad makes 2 and
    // the pentagon 3, so 5 triangles of 3 vertices give the 15 expected below.
    const DecodedData data = decodeText(HEADER + "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 2 0\nf 1 2 3 4\nf 1 2 3 4 5\n");
    ASSERT_EQ(data._meshes.getSize(), 1u);
    EXPECT_EQ(data._meshes[0]._vertexCount, 15u);
    // Positions alone take 3 floats per vertex, so each triangle fills 9 and the quad's second one
    // starts at index 9.
    const std::vector<float> v = floatsOf(data._meshes[0]._vertexBuffers[0]);
    // Second triangle of the quad: corners 1, 3, 4.
    EXPECT_EQ(std::vector<float>(v.begin() + 9, v.begin() + 18), (std::vector<float>{0, 0, 0, 1, 1, 0, 0, 1, 0}));
    // Last triangle of the pentagon: corners 1, 4, 5.
    EXPECT_EQ(std::vector<float>(v.end() - 9, v.end()), (std::vector<float>{0, 0, 0, 0, 1, 0, 0, 2, 0}));
}

TEST(ObjDecoder, ObjectsGroupsAndMaterialsMakeEntitiesAndSubMeshes)
{
    const std::string faces = "f 1 2 3\n";
    const struct
    {
        std::string text;
        // One entry per expected entity. {1, 1} means two entities with one mesh each, because o
        // starts a new entity; {2} means one entity with two meshes, because g only starts a new
        // mesh. In the last case two materials in a row with no face between them leave a single
        // mesh.
        std::vector<size_t> meshesPerEntity;
    } cases[] = {
        {TRIANGLE + "o A\n" + faces + "o B\n" + faces, {1, 1}},
        {TRIANGLE + "g A\n" + faces + "g B\n" + faces, {2}},
        // The g line right after o opens no empty sub-mesh.
        {TRIANGLE + faces + "o B\ng G\n" + faces, {1, 1}},
        {TRIANGLE + "usemtl X\nusemtl Y\n" + faces, {1}},
    };
    for (const auto& c : cases)
    {
        const DecodedData data = decodeText(c.text);
        ASSERT_EQ(data._entities.getSize(), c.meshesPerEntity.size()) << c.text;
        size_t meshes = 0;
        for (size_t i = 0; i < c.meshesPerEntity.size(); ++i)
        {
            EXPECT_EQ(data._entities[i]._meshIndices.getSize(), c.meshesPerEntity[i]) << c.text;
            meshes += c.meshesPerEntity[i];
        }
        // The sum over the entities must equal the total, so a mesh that no entity lists would be
        // noticed.
        EXPECT_EQ(data._meshes.getSize(), meshes) << c.text;
        // One face went into each mesh. A count other than 3 would mean that a face landed in the
        // wrong mesh or was written twice.
        for (size_t i = 0; i < data._meshes.getSize(); ++i)
            EXPECT_EQ(data._meshes[i]._vertexCount, 3u) << c.text;
    }
}

TEST(ObjDecoder, MaterialsByNameAreKeptAndRenumbered)
{
    // Opened before decoding because the message about the refused texture, checked at the end, is
    // written during it.
    qvTestSupport::GraphicsLogCapture log;
    const DecodedData data = ObjEncoder::decode(
        [] {
            // Static because the lambda returns a view: a local vector would be destroyed before
            // the decoder reads its bytes.
            static std::vector<unsigned char> bytes = readFixture("quad.obj");
            return viewOf(bytes);
        }(),
        fixtureOptions());
    ASSERT_EQ(data._entities.getSize(), 2u);
    ASSERT_EQ(data._meshes.getSize(), 2u);
    // Six vertices are two triangles. The strides show that layouts are chosen per mesh: 32 bytes
    // hold position, texture coordinate and normal, 12 bytes hold the position alone.
    EXPECT_EQ(data._meshes[0]._vertexCount, 6u);
    EXPECT_EQ(strideOf(data._meshes[0]), 32u);
    EXPECT_EQ(strideOf(data._meshes[1]), 12u);

    // "Unused" comes first in the library and is dropped; the entities' indices name the kept materials.
    ASSERT_EQ(data._materials.getSize(), 2u);
    ASSERT_EQ(data._entities[0]._materialIndices.getSize(), 1u);
    EXPECT_EQ(data._entities[0]._materialIndices[0], 0);
    ASSERT_EQ(data._entities[1]._materialIndices.getSize(), 1u);
    EXPECT_EQ(data._entities[1]._materialIndices[0], 1);

    const DecodedMaterialData& red = data._materials[0];
    EXPECT_EQ(red._albedoColor.x, 0.8f);
    EXPECT_EQ(red._albedoColor.y, 0.2f);
    EXPECT_EQ(red._albedoColor.z, 0.1f);
    EXPECT_EQ(red._albedoColor.w, 0.0f);
    EXPECT_EQ(red._albedoChannels._red + red._albedoChannels._green + red._albedoChannels._blue, 3);
    EXPECT_EQ(red._ambientColor.x, 0.1f);
    EXPECT_EQ(red._alpha, 0.5f);
    EXPECT_EQ(red._alphaChannels._alpha, 1);
    // map_Kd with options and map_d name the same file: one texture for both slots.
    EXPECT_EQ(red._albedoTexture, 0);
    EXPECT_EQ(red._alphaTexture, 0);
    // These numbers index the texture list, which holds two entries for three slots. The normal
    // map mark belongs to the texture and not to the material, as checked below.
    EXPECT_EQ(red._normalTexture, 1);
    ASSERT_EQ(data._textures.getSize(), 2u);
    EXPECT_EQ(data._textures[0]._path, (fixtureFolder() + "/wood.png").c_str());
    EXPECT_FALSE(data._textures[0]._isNormalMap);
    EXPECT_TRUE(data._textures[1]._isNormalMap);

    // Blue's texture would leave the model's folder: refused.
    EXPECT_EQ(data._materials[1]._albedoTexture, -1);
    EXPECT_EQ(data._materials[1]._alpha, 1.0f);
    EXPECT_TRUE(log.contains("Material texture \"../outside.png\" names no file inside the model's folder. Ignored.",
                             "ObjEncoder"));
}

TEST(ObjDecoder, AnEmptySourceFolderReadsFromTheWorkingPath)
{
    qvResources::ResourceManager& resources = qvResources::ResourceManager::getInstanceRef();
    // Kept as a string of its own, since the next statement changes the path it was read from.
    const qvMemory::String previous = resources.getWorkingPathAbsolute();
    resources.setWorkingPathAbsolute(qvMemory::StringView(fixtureFolder().c_str()));
    std::vector<unsigned char> bytes = readFixture("quad.obj");
    // Default options carry no source folder, so the library and textures have to be found through
    // the working path.
    const DecodedData data = ObjEncoder::decode(viewOf(bytes), ObjDecodeOptions());
    // Restored before the first assertion, because a failing one leaves the test at once and later
    // tests would then work in the fixture folder.
    resources.setWorkingPathAbsolute(previous);
    ASSERT_EQ(data._textures.getSize(), 2u);
    EXPECT_EQ(data._textures[0]._path, (fixtureFolder() + "/wood.png").c_str());
}

TEST(ObjDecoder, CornersNamingMissingDataAreRefusedWithoutCrash)
{
    // In order: a number below the first, one past the three positions, negative numbers, a
    // missing texture coordinate, a missing normal, and a number too large for 64 bits.
    const char* faces[] = {"f 0 1 2\n", "f 1 2 4\n", "f -1 -2 -3\n", "f 1/9 2/9 3/9\n", "f 1//5 2//5 3//5\n",
                           "f 99999999999999999999 1 2\n"};
    for (const char* face : faces)
    {
        // A new capture for each face, so that a message from an earlier round cannot satisfy the
        // check.
        qvTestSupport::GraphicsLogCapture log;
        // A valid face follows the refused one. Three vertices in the result show that just the
        // bad face was left out; six would mean that it was kept.
        const DecodedData data = decodeText(TRIANGLE + "vt 0 0\nvn 0 0 1\n" + face + "f 1 2 3\n");
        ASSERT_EQ(data._meshes.getSize(), 1u) << face;
        EXPECT_EQ(data._meshes[0]._vertexCount, 3u) << face;
        EXPECT_TRUE(log.contains("Obj file with 1 faces referring to positions, normals or texture coordinates it does "
                                 "not define. They are skipped.",
                                 "ObjEncoder"))
            << face;
    }
}

TEST(ObjDecoder, UnrecognisedDataGivesAnEmptyResultWithoutMessage)
{
    qvTestSupport::GraphicsLogCapture log;
    // HEADER is left out on purpose: the first v then has no line feed before it, and the text is
    // not recognised as OBJ.
    const DecodedData data = decodeText("v 1 2 3\nf 1 1 1\n");
    EXPECT_TRUE(data._meshes.empty());
    EXPECT_TRUE(data._entities.empty());
    EXPECT_TRUE(log.entries.empty());
}

TEST(ObjDecoder, MaterialLibrariesOutsideTheModelsFolderAreRefused)
{
    // Each names the fixture library that a plain "mtllib quad.mtl" reads: only the way there differs.
    const std::string absolute = fixtureFolder() + "/quad.mtl";
    // An absolute path, a climb out of the folder and back in, a drive letter, and a climb hidden
    // behind a subfolder. The form of the reference decides, even where it would lead back to the
    // right file.
    const std::string references[] = {absolute, "../fixtures/quad.mtl", "C:/quad.mtl", "sub/../../fixtures/quad.mtl"};
    for (const std::string& reference : references)
    {
        qvTestSupport::GraphicsLogCapture log;
        // Cutting the header off the triangle text lets the mtllib line stand between the two
        // without repeating the comment line.
        const DecodedData data = decodeText(HEADER + "mtllib " + reference + "\n" + TRIANGLE.substr(HEADER.size()) +
                                                "usemtl Red\nf 1 2 3\n",
                                            fixtureOptions());
        // The geometry is still decoded, although its usemtl line names a material that was never
        // read.
        ASSERT_EQ(data._meshes.getSize(), 1u) << reference;
        EXPECT_EQ(data._materials.getSize(), 0u) << reference;
        EXPECT_TRUE(log.contains("Material library \"" + reference + "\" names no file inside the model's folder. Ignored.",
                                 "ObjEncoder"))
            << reference;
    }
    // The same library named from inside the folder is read.
    const DecodedData inside = decodeText(HEADER + "mtllib ./quad.mtl\n" + TRIANGLE.substr(HEADER.size()) + "usemtl Red\nf 1 2 3\n",
                                          fixtureOptions());
    // Only Red is used here, so one material is kept, where quad.obj keeps two from its library.
    EXPECT_EQ(inside._materials.getSize(), 1u);
}
