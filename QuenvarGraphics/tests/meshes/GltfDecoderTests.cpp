/*
 * Feeds glTF text and binary containers to GltfEncoder::decode and checks the DecodedData that
 * comes back, together with the log lines for refused input. Many tests write their JSON around
 * one triangle of positions and wrap both into a container; others read fixture files or name
 * buffers through the source folder in the options. A broken container or unparsable JSON gives an
 * entirely empty result, whereas a broken element is skipped or defaulted while the indices of the
 * others still hold. Tests that check messages construct their log capture before decoding.
 */
#include "MeshFixtures.h"

#include <QuenvarGraphics/meshes/GltfEncoder.h>
#include <QuenvarMaths/Matrix.h>
#include <QuenvarMaths/Quaternion.h>
#include <testSupport/GraphicsLogCapture.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphicsTests;

namespace
{
    // The bytes live only as long as this call, while callers read the result afterwards, so the
    // decoded data must not refer back to the input.
    DecodedData decodeBytes(std::vector<unsigned char> bytes, const GltfDecodeOptions& options = GltfDecodeOptions())
    {
        return GltfEncoder::decode(viewOf(bytes), options);
    }

    // A container whose JSON is `json` and whose BIN chunk holds `binary`.
    DecodedData decodeContainer(const std::string& json, const std::vector<unsigned char>& binary)
    {
        return decodeBytes(makeContainer(json, binary));
    }

    // True when none of the five lists holds an element, which is how the decoder reports a file
    // refused as a whole.
    bool isEmpty(const DecodedData& data)
    {
        return data._entities.empty() && data._materials.empty() && data._meshes.empty() && data._nodes.empty() &&
               data._textures.empty();
    }

    // Negates row 2, the one that yields z, which equals multiplying by MIRROR from the left. A
    // translation of (1, 2, 3) in the last column becomes (1, 2, -3). Zeros are skipped so that no
    // negative zero appears.
    qvMaths::Matrix mirrored(qvMaths::Matrix m)
    {
        for (int c = 0; c < 4; ++c)
            if (m.m[2][c] != 0.0f)
                m.m[2][c] = -m.m[2][c];
        return m;
    }

    // The matrix expected for a root node without a transformation of its own, and for the node
    // the decoder adds for meshes that no node places.
    const qvMaths::Matrix MIRROR(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1);

    // Three float positions and a triangle of indices, as a BIN chunk.
    std::vector<unsigned char> triangleBinary()
    {
        // Nine floats of 4 bytes make the 36 bytes that POSITIONS_ONLY declares.
        return bytesOfValues(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0});
    }

    // JSON members without the surrounding braces. The buffer has no uri, so it stands for the
    // container's BIN chunk; component type 5126 is glTF's 32-bit float. Accessor 0 is thus three
    // packed positions.
    const char* const POSITIONS_ONLY = R"("buffers": [{"byteLength": 36}],
        "bufferViews": [{"buffer": 0, "byteLength": 36}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}])";

    // Completes the object with the caller's members. They must not be empty, since a comma
    // precedes them.
    std::string withPositions(const std::string& members) { return std::string("{") + POSITIONS_ONLY + ", " + members + "}"; }
}

TEST(GltfDecoder, InterleavedJsonAndBinFixtureDecodesToListsFormatsAndNodes)
{
    GltfDecodeOptions options;
    options._sourceFolder = fixtureFolder().c_str();
    const DecodedData data = decodeBytes(readFixture("interleaved.gltf"), options);

    ASSERT_EQ(data._entities.getSize(), 1u);
    ASSERT_EQ(data._meshes.getSize(), 1u);
    const DecodedMeshData& mesh = data._meshes[0];
    ASSERT_EQ(mesh._vertexBuffers.getSize(), 3u);
    EXPECT_EQ(mesh._vertexCount, 4u);
    // Position and normal shared one view with a 24-byte stride; each comes out packed.
    EXPECT_EQ(floatsOf(mesh._vertexBuffers[0]), (std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}));
    EXPECT_EQ(floatsOf(mesh._vertexBuffers[1]), (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(floatsOf(mesh._vertexBuffers[2]), (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}));

    const MeshInputLayout& layout = mesh._inputLayout;
    ASSERT_EQ(layout.getAttributeCount(), 3u);
    const char* names[] = {"POSITION", "NORMAL", "TEXCOORD_0"};
    const FORMAT formats[] = {R32G32B32_FLOAT, R32G32B32_FLOAT, R32G32_FLOAT};
    for (unsigned int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(layout.getAttribute(i)->_name, names[i]);
        EXPECT_EQ(layout.getAttribute(i)->_format, formats[i]);
        // Packed attributes have a buffer each, in the order of the attributes, with their data at
        // offset 0.
        EXPECT_EQ(layout.getAttribute(i)->_bufferIndex, i);
        EXPECT_EQ(layout.getAttribute(i)->_offset, 0u);
    }
    // The layout takes over the numbered name from the file in place of its default "TEXCOORD";
    // otherwise a lookup by that name would find no attribute.
    EXPECT_EQ(layout.getTexCoordAttributeName(), "TEXCOORD_0");
    EXPECT_EQ(layout.getPositionAttributeName(), "POSITION");

    EXPECT_EQ(mesh._indexCount, 6u);
    EXPECT_EQ(mesh._indexFormat, UINT16);
    // Six 16-bit indices take 12 bytes; the file's index width is kept, not widened.
    EXPECT_EQ(mesh._indexBuffer.getSize(), 12u);
    EXPECT_EQ(mesh._topology, PRIMITIVE_TOPOLOGY_TRIANGLELIST);

    // Node 0 is the root, mirrored in z; node 1 is its child and places the mesh.
    ASSERT_EQ(data._nodes.getSize(), 2u);
    // The expected root is built without the mirror: its translation (1, 2, 3) then becomes (1, 2,
    // -3) through mirrored(). The child below keeps a plain scale of 2, because it inherits the
    // mirror from its parent.
    qvMaths::Matrix root;
    root.setToTransformation(qvMaths::Vector(1, 2, 3), qvMaths::Quaternion(), qvMaths::Vector(1, 1, 1));
    EXPECT_EQ(data._nodes[0]._matrix, mirrored(root));
    EXPECT_EQ(data._nodes[0]._parentIndex, -1);
    EXPECT_EQ(data._nodes[1]._matrix, qvMaths::Matrix(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1));
    EXPECT_EQ(data._nodes[1]._parentIndex, 0);
    EXPECT_EQ(data._entities[0]._nodeIndex, 1);
    ASSERT_EQ(data._entities[0]._materialIndices.getSize(), 1u);
    EXPECT_EQ(data._entities[0]._materialIndices[0], 0);

    ASSERT_EQ(data._textures.getSize(), 2u);
    // The path is the source folder joined with the image's uri.
    EXPECT_EQ(data._textures[0]._path, (fixtureFolder() + "/albedo.jpg").c_str());
    // Texture 1 is the one the material uses as its normal map, and this use is what sets the
    // flag.
    EXPECT_FALSE(data._textures[0]._isNormalMap);
    EXPECT_TRUE(data._textures[1]._isNormalMap);
    // Images are not read unless asked for.
    EXPECT_TRUE(data._textures[0]._rawData.empty());

    ASSERT_EQ(data._materials.getSize(), 1u);
    const DecodedMaterialData& material = data._materials[0];
    EXPECT_EQ(material._albedoColor.x, 1.0f);
    // Opacity is kept apart from the colour: the albedo has w = 1, while the factor 0.5 arrives in
    // _alpha.
    EXPECT_EQ(material._albedoColor.w, 1.0f);
    EXPECT_EQ(material._alpha, 0.5f);
    EXPECT_EQ(material._alphaTexture, 0);
    EXPECT_EQ(material._alphaChannels._alpha, 1);
    EXPECT_EQ(material._roughness, 0.75f);
    // glTF packs roughness into green and metalness into blue of one texture, so the channel
    // selectors have to differ.
    EXPECT_EQ(material._roughnessChannels._green, 1);
    EXPECT_EQ(material._metalness, 0.25f);
    EXPECT_EQ(material._metalnessChannels._blue, 1);
    EXPECT_EQ(material._normalTexture, 1);
}

TEST(GltfDecoder, LoadedTexturesAreDecodedWhenACodecAcceptsThemAndKeptRawOtherwise)
{
    GltfDecodeOptions options;
    options._sourceFolder = fixtureFolder().c_str();
    options._loadTextures = true;
    const DecodedData data = decodeBytes(readFixture("interleaved.gltf"), options);
    ASSERT_EQ(data._textures.getSize(), 2u);
    // A decoded texture holds its image and drops the file's bytes.
    EXPECT_GT(data._textures[0]._image.getDataByteSize(), 0u);
    EXPECT_TRUE(data._textures[0]._rawData.empty());
    // No codec accepts this file, so the image stays empty and the raw bytes are kept in full
    // length for the caller.
    EXPECT_EQ(data._textures[1]._image.getDataByteSize(), 0u);
    EXPECT_EQ(data._textures[1]._rawData.getSize(), readFixture("normal.png").size());
}

TEST(GltfDecoder, GlbFixtureWithoutNodesPlacesItsMeshOnTheMirroringNode)
{
    const DecodedData data = decodeBytes(readFixture("triangle.glb"));
    ASSERT_EQ(data._meshes.getSize(), 1u);
    EXPECT_EQ(floatsOf(data._meshes[0]._vertexBuffers[0]), (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
    // 8-bit indices are passed on in their own width.
    EXPECT_EQ(data._meshes[0]._indexFormat, UINT8);
    EXPECT_EQ(data._meshes[0]._indexCount, 3u);
    // The file has no nodes, so this one is added by the decoder. Without it the mesh would be
    // neither placed nor mirrored.
    ASSERT_EQ(data._nodes.getSize(), 1u);
    EXPECT_EQ(data._nodes[0]._matrix, MIRROR);
    EXPECT_EQ(data._entities[0]._nodeIndex, 0);
}

TEST(GltfDecoder, ContainerFaultsAreRefusedWithTheirMessage)
{
    const std::string json = "{}";
    // The container is built with a size hint one too large and then gets one more byte. Hint and
    // size agree again, which leaves the stray byte after the BIN chunk as the single fault.
    std::vector<unsigned char> trailing = makeContainer(json, {1, 2, 3, 4}, 2, 1);
    trailing.push_back(0);
    std::vector<unsigned char> wrongJsonType = makeContainer(json, {1, 2, 3, 4});
    // A 12-byte header and the 4-byte chunk length come first, so byte 16 is the first letter of
    // the JSON chunk's type.
    wrongJsonType[16] = 'X';
    std::vector<unsigned char> jsonPastEnd = makeContainer(json, {}, 2, 0, false);
    // Byte 12 is the low byte of the JSON chunk's length. A length of 200 reaches far beyond this
    // small file.
    jsonPastEnd[12] = 200;
    const struct
    {
        // The first case has 11 bytes, one fewer than the 12-byte header, and so has to be refused
        // before the header's last field is read.
        std::vector<unsigned char> file;
        const char* message;
    } cases[] = {
        {{'g', 'l', 'T', 'F', 2, 0, 0, 0, 11, 0, 0}, "Gltf file without complete header. Aborting."},
        {makeContainer(json, {1, 2, 3, 4}, 2, -1), "Gltf file with a mismatching size hint compared to file size. Aborting."},
        {jsonPastEnd, "Gltf file providing an incorrect JSON chunk. Aborting."},
        {wrongJsonType, "Gltf file providing an incorrect JSON chunk. Aborting."},
        {makeContainer(json, {}, 2, 0, false), "Gltf file providing an incorrect BIN chunk. Aborting."},
        {trailing, "Gltf file providing an incorrect BIN chunk. Aborting."},
        {makeContainer(json, {1, 2, 3, 4}, 1), "Gltf file is a Gltf1 file. This is not supported. Aborting."},
        {makeContainer(json, {1, 2, 3, 4}, 3), "Gltf file with an erroneous version. Aborting."},
    };
    for (const auto& c : cases)
    {
        // Constructed anew for each case, so a message left by an earlier case cannot satisfy the
        // check.
        qvTestSupport::GraphicsLogCapture log;
        EXPECT_TRUE(isEmpty(decodeBytes(c.file))) << c.message;
        EXPECT_TRUE(log.contains(c.message, "GltfMeshDecoder")) << c.message << " / got: " << log.lastMessage();
    }
    // A size hint mismatch is found before the version.
    qvTestSupport::GraphicsLogCapture log;
    // Both the version and the size hint are wrong here.
    decodeBytes(makeContainer(json, {1, 2, 3, 4}, 1, -1));
    EXPECT_EQ(log.lastMessage(), "Gltf file with a mismatching size hint compared to file size. Aborting.");
}

TEST(GltfDecoder, TextThatIsNoGltfAndUnparsableJsonAreRefused)
{
    {
        qvTestSupport::GraphicsLogCapture log;
        // Valid JSON, but an array is neither a container nor a glTF object, so it is turned away
        // before any parsing.
        EXPECT_TRUE(isEmpty(decodeBytes(bytesOf("[1, 2, 3]"))));
        EXPECT_TRUE(log.contains("Gltf sources can't be decoded. Aborting decoding.", "GltfEncoder"));
    }
    qvTestSupport::GraphicsLogCapture log;
    EXPECT_TRUE(isEmpty(decodeBytes(bytesOf("{\"meshes\": [}"))));
    EXPECT_TRUE(log.contains("Error while parsing the Json part of the glTF sources :", "JsonEncoder"));
    // Guards the access to entries[1]. The general line comes first and the parser's own report
    // follows it.
    ASSERT_GE(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[1].source, "JsonDecoder");
}

TEST(GltfDecoder, JsonTextAfterBlankLinesWithABufferWithoutUriGivesEmptyVertexData)
{
    // The white space in front must not keep the text from being recognised as JSON. Plain text
    // has no BIN chunk, so a buffer without a uri has no bytes to offer.
    const std::string json = "\n\n  " + withPositions(R"("meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}])");
    const DecodedData data = decodeBytes(bytesOf(json));
    ASSERT_EQ(data._meshes.getSize(), 1u);
    ASSERT_EQ(data._meshes[0]._vertexBuffers.getSize(), 1u);
    EXPECT_TRUE(data._meshes[0]._vertexBuffers[0].empty());
    // The count comes from the accessor, so it is 3 although the buffer is empty. Code using the
    // mesh cannot infer data from the count.
    EXPECT_EQ(data._meshes[0]._vertexCount, 3u);
}

TEST(GltfDecoder, ElementsThatAreNoObjectAreRefusedWithALineAndLaterIndicesStay)
{
    qvTestSupport::GraphicsLogCapture log;
    const DecodedData data = decodeContainer(
        withPositions(R"("meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}, 7,
                                    {"primitives": [{"attributes": {"POSITION": 0}}, {"attributes": {"POSITION": 0}}]}],
                         "nodes": [{"mesh": 2}, "x", {"mesh": 0}])"),
        triangleBinary());
    // A refused element must leave a gap of default values: removing it would shift the elements
    // after it and break references by index.
    EXPECT_TRUE(log.contains("Gltf meshes element 1 is not an object. Refusing it: it keeps its index with default values.",
                             "GltfMeshDecoder"))
        << log.lastMessage();
    EXPECT_TRUE(log.contains("Gltf nodes element 1 is not an object. Refusing it: it keeps its index with default values.",
                             "GltfMeshDecoder"));
    // The refused mesh is an entity without meshes; the file's mesh 2 is still entity 2, placed by node 0.
    ASSERT_EQ(data._entities.getSize(), 3u);
    // Node 2 names mesh 0. The text element before it was refused as node 1 but still counts.
    EXPECT_EQ(data._entities[0]._nodeIndex, 2);
    EXPECT_TRUE(data._entities[1]._meshIndices.empty());
    ASSERT_EQ(data._entities[2]._meshIndices.getSize(), 2u);
    // Decoded meshes are numbered by primitive. Mesh 0 gives number 0, the refused element gives
    // none, and the two primitives of mesh 2 give numbers 1 and 2.
    EXPECT_EQ(data._entities[2]._meshIndices[1], 2u);
    EXPECT_EQ(data._entities[2]._nodeIndex, 0);
    // Mesh 1 has no node: it goes on the extra node appended after the file's three.
    EXPECT_EQ(data._entities[1]._nodeIndex, 3);
    ASSERT_EQ(data._nodes.getSize(), 4u);
    EXPECT_EQ(data._nodes[3]._matrix, MIRROR);
}

TEST(GltfDecoder, EmptyObjectsAreElementsOfDefaultValuesAndKeepLaterIndices)
{
    qvTestSupport::GraphicsLogCapture log;
    const DecodedData data = decodeContainer(
        withPositions(R"("images": [{"uri": "a.png"}, {"uri": "b.png"}],
            "textures": [{}, {"source": 1}],
            "materials": [{}, {"pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 1]}}],
            "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "material": 1}]}],
            "nodes": [{}, {"translation": [1, 2, 3], "mesh": 0}, {"children": [1]}])"),
        triangleBinary());
    // An empty object is still an object, so it must not be reported as refused.
    EXPECT_FALSE(log.contains("Gltf nodes element 0 is not an object. Refusing it: it keeps its index with default values.",
                              "GltfMeshDecoder"));
    // The empty texture has no source and is skipped as such; the second still names b.png.
    ASSERT_EQ(data._textures.getSize(), 1u);
    // Textures differ from the other lists here: one without a source leaves no entry behind.
    EXPECT_EQ(data._textures[0]._path, "b.png");
    // Material 1 is the red one the primitive names; material 0 has glTF's defaults.
    ASSERT_EQ(data._materials.getSize(), 2u);
    // This is 1 by glTF's rules, not the 0.5 that a freshly constructed DecodedMaterialData has.
    EXPECT_EQ(data._materials[0]._roughness, 1.0f);
    EXPECT_EQ(data._materials[1]._albedoColor, qvMaths::Vector(1, 0, 0, 1));
    ASSERT_EQ(data._entities.getSize(), 1u);
    ASSERT_EQ(data._entities[0]._materialIndices.getSize(), 1u);
    EXPECT_EQ(data._entities[0]._materialIndices[0], 1);
    // Node 1 keeps its translation and its parent, node 2.
    ASSERT_EQ(data._nodes.getSize(), 3u);
    EXPECT_EQ(data._entities[0]._nodeIndex, 1);
    // The parent comes after its child in the file, so links can be settled only once the whole
    // node list is known.
    EXPECT_EQ(data._nodes[1]._parentIndex, 2);
    // The translation keeps z = 3 because node 1 has a parent; the mirror is applied to roots.
    EXPECT_EQ(data._nodes[1]._matrix, qvMaths::Matrix(1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1));
    EXPECT_EQ(data._nodes[0]._matrix, MIRROR);
}

TEST(GltfDecoder, EveryNodePlacingAMeshPlacesAnEntityOfIt)
{
    // Nodes 0, 2 and 3 place mesh 0, node 1 places mesh 1, and node 4 names a mesh that does not
    // exist.
    const DecodedData data = decodeContainer(
        withPositions(R"("meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "material": 0}]},
                                    {"primitives": [{"attributes": {"POSITION": 0}}]}],
                         "materials": [{}],
                         "nodes": [{"mesh": 0, "translation": [1, 0, 0]}, {"mesh": 1}, {"mesh": 0, "translation": [2, 0, 0]},
                                   {"mesh": 0, "translation": [3, 0, 0]}, {"mesh": 5}])"),
        triangleBinary());
    // Entity m is mesh m's, placed by the last node naming it; the other placements follow in node order.
    ASSERT_EQ(data._entities.getSize(), 4u);
    // Entity 0 takes node 3, the last one naming mesh 0, and entity 1 takes node 1. Nodes 0 and 2
    // then add entities 2 and 3. Node 4 adds none, since there is no mesh 5.
    const int32_t nodes[] = {3, 1, 0, 2};
    const uint32_t meshes[] = {0, 1, 0, 0};
    for (size_t e = 0; e < 4; ++e)
    {
        EXPECT_EQ(data._entities[e]._nodeIndex, nodes[e]) << e;
        ASSERT_EQ(data._entities[e]._meshIndices.getSize(), 1u) << e;
        EXPECT_EQ(data._entities[e]._meshIndices[0], meshes[e]) << e;
    }
    // An added placement carries the materials of its mesh as well, not just the mesh indices.
    ASSERT_EQ(data._entities[2]._materialIndices.getSize(), 1u);
    EXPECT_EQ(data._entities[2]._materialIndices[0], 0);
    EXPECT_EQ(data._meshes.getSize(), 2u) << "placements share their meshes";
    EXPECT_EQ(data._nodes.getSize(), 5u);
}

TEST(GltfDecoder, ParentLinksThatCloseALoopAreCutAndTheOthersKept)
{
    const struct
    {
        const char* name;
        const char* nodes;
        // Expected parent of each node, -1 for none. In "ring", nodes 0, 1 and 2 list 1, 2 and 0
        // in turn. The last of these links, node 0 under node 2, closes the loop and is cut, which
        // leaves -1, 0 and 1.
        std::vector<int32_t> parents;
    } cases[] = {
        {"self", R"([{"children": [0]}])", {-1}},
        {"ring", R"([{"children": [1]}, {"children": [2]}, {"children": [0]}])", {-1, 0, 1}},
        {"ring listed backwards", R"([{"children": [2]}, {"children": [0]}, {"children": [1]}])", {1, -1, 0}},
        // Node 1 keeps its later parent, node 2, which closes a loop through node 2's parent, node 1.
        {"tail into a ring", R"([{"children": [1]}, {"children": [2]}, {"children": [1]}, {"children": [0]}])",
         {3, -1, 1, -1}},
        // Node 1 listed by nodes 0 and 2 keeps the later parent, so node 0 under node 1 closes no loop.
        {"a later parent opens the loop", R"([{"children": [1]}, {"children": [0]}, {"children": [1]}])", {1, 2, -1}},
    };
    for (const auto& c : cases)
    {
        // There are no meshes in these files, so no extra node is appended and the node count
        // equals that of the case.
        const DecodedData data = decodeContainer(withPositions(std::string("\"nodes\": ") + c.nodes), triangleBinary());
        ASSERT_EQ(data._nodes.getSize(), c.parents.size()) << c.name;
        for (size_t n = 0; n < c.parents.size(); ++n)
            EXPECT_EQ(data._nodes[n]._parentIndex, c.parents[n]) << c.name << " node " << n;
    }

    // A long chain whose root is listed as the child of its last node: only that link is cut.
    constexpr int32_t LENGTH = 3000;
    std::string chain = "\"nodes\": [";
    // Node n lists n + 1, and the remainder makes node 2999 list node 0, which closes the loop.
    for (int32_t n = 0; n < LENGTH; ++n)
        chain += std::string(n ? ", " : "") + "{\"children\": [" + std::to_string((n + 1) % LENGTH) + "]}";
    const DecodedData data = decodeContainer(withPositions(chain + "]"), triangleBinary());
    ASSERT_EQ(data._nodes.getSize(), size_t(LENGTH));
    EXPECT_EQ(data._nodes[0]._parentIndex, -1);
    // Stops at the first wrong link; one mistake could otherwise print thousands of failures.
    for (int32_t n = 1; n < LENGTH; ++n)
        ASSERT_EQ(data._nodes[size_t(n)]._parentIndex, n - 1) << n;
}

TEST(GltfDecoder, SharedAccessorGivesOneBufferForTwoAttributes)
{
    const DecodedData data =
        decodeContainer(withPositions(R"("meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 0}}]}])"),
                        triangleBinary());
    ASSERT_EQ(data._meshes.getSize(), 1u);
    // Buffers are made per accessor, not per attribute, so naming accessor 0 twice must not
    // duplicate its data.
    EXPECT_EQ(data._meshes[0]._vertexBuffers.getSize(), 1u);
    ASSERT_EQ(data._meshes[0]._inputLayout.getAttributeCount(), 2u);
    EXPECT_EQ(data._meshes[0]._inputLayout.getAttribute(1u)->_name, "NORMAL");
    // Both attributes read buffer 0, so a change to that buffer affects positions and normals
    // alike.
    EXPECT_EQ(data._meshes[0]._inputLayout.getAttribute(1u)->_bufferIndex, 0u);
}

TEST(GltfDecoder, NodeTransformsParentsAndRootMirroring)
{
    qvMaths::Matrix rotatedRoot;
    // A quarter turn around y: the sine and cosine of 45 degrees are both the square root of 0.5,
    // given in the order x, y, z, w as in the file's rotation.
    const qvMaths::Quaternion quarterTurn(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f));
    // Built without the mirror, which mirrored() adds in the comparison below.
    rotatedRoot.setToTransformation(qvMaths::Vector(4, 5, 6), quarterTurn, qvMaths::Vector(1, 1, 1));
    const DecodedData data = decodeContainer(
        withPositions(R"("meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
            "nodes": [{"matrix": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0], "translation": [7, 8, 9], "children": [1]},
                      {"matrix": [1,0,0,0, 0,1,0,0, 0,0,1,0, 10,11,12,1], "mesh": 0},
                      {"translation": [4, 5, 6], "rotation": [0, 0.70710678, 0, 0.70710678]},
                      {"mesh": 0}, {"children": [4]}])"),
        triangleBinary());
    // The count stays at five because mesh 0 is placed by nodes of the file, so the decoder adds
    // no node.
    ASSERT_EQ(data._nodes.getSize(), 5u);
    // A 15-element matrix is ignored: the translation applies.
    EXPECT_EQ(data._nodes[0]._matrix, mirrored(qvMaths::Matrix(1, 0, 0, 7, 0, 1, 0, 8, 0, 0, 1, 9, 0, 0, 0, 1)));
    // Column-major numbers; a child keeps its own matrix.
    EXPECT_EQ(data._nodes[1]._matrix, qvMaths::Matrix(1, 0, 0, 10, 0, 1, 0, 11, 0, 0, 1, 12, 0, 0, 0, 1));
    // Node 0 lists node 1 as its child; glTF stores links from parent to child, and the decoder
    // turns them round.
    EXPECT_EQ(data._nodes[1]._parentIndex, 0);
    // A rotated and translated root is the mirror applied after its own transformation.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(data._nodes[2]._matrix.m[r][c], mirrored(rotatedRoot).m[r][c], 1e-6f) << r << "," << c;
    // Two nodes naming mesh 0: the later one places it.
    EXPECT_EQ(data._entities[0]._nodeIndex, 3);
    // A node that lists itself as its own child does not become its own parent.
    EXPECT_EQ(data._nodes[4]._parentIndex, -1);
}

TEST(GltfDecoder, MaterialTable)
{
    const DecodedData data = decodeContainer(withPositions(R"("materials": [
        {"alphaMode": "blend", "pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 0.5]}},
        {"alphaMode": "MASK", "pbrMetallicRoughness": {"baseColorFactor": [0.5, 0.25, 1]}},
        {"emissiveFactor": [0.5, 0.5, 0.25], "occlusionTexture": {"index": 3, "strength": 0.5}},
        {"pbrMetallicRoughness": {"baseColorFactor": [1, 1, 1, 1], "baseColorTexture": {"index": 2}},
         "extensions": {"KHR_materials_pbrSpecularGlossiness": {"diffuseFactor": [0.1, 0.2, 0.3, 0.4],
             "diffuseTexture": {"index": 5}, "specularFactor": [0.7, 0.8, 0.9], "glossinessFactor": 0.6,
             "specularGlossinessTexture": {"index": 6}}}, "alphaMode": "BLEND"}])"),
                                             triangleBinary());
    ASSERT_EQ(data._materials.getSize(), 4u);
    // "blend" is not "BLEND": the material stays opaque.
    EXPECT_EQ(data._materials[0]._alpha, 1.0f);
    // An opaque material gets no alpha texture and no alpha channel, and the factor's 0.5 is
    // dropped in favour of 1.
    EXPECT_EQ(data._materials[0]._alphaTexture, -1);
    EXPECT_EQ(data._materials[0]._alphaChannels._alpha, 0);
    // A three-element base colour leaves alpha 0; the albedo takes w = 1 regardless.
    EXPECT_EQ(data._materials[1]._alpha, 0.0f);
    // The components that are present are still read, although the fourth is missing.
    EXPECT_EQ(data._materials[1]._albedoColor.y, 0.25f);
    EXPECT_EQ(data._materials[1]._albedoColor.w, 1.0f);
    // glTF defaults where members are absent.
    EXPECT_EQ(data._materials[2]._roughness, 1.0f);
    // Absent roughness and metalness factors are both 1, as glTF prescribes, even though the
    // material has no pbrMetallicRoughness object at all.
    EXPECT_EQ(data._materials[2]._metalness, 1.0f);
    EXPECT_EQ(data._materials[2]._emissiveColor.z, 0.25f);
    EXPECT_EQ(data._materials[2]._emissiveColor.w, 1.0f);
    // The strength of the occlusion texture becomes the occlusion value, while the texture index
    // goes into its own field and the red channel is selected.
    EXPECT_EQ(data._materials[2]._ambientOcclusion, 0.5f);
    EXPECT_EQ(data._materials[2]._ambientOcclusionTexture, 3);
    EXPECT_EQ(data._materials[2]._ambientOcclusionChannels._red, 1);
    // Material 0 has no emissiveFactor and gets w = 0, while material 2, which gives one, gets w =
    // 1.
    EXPECT_EQ(data._materials[0]._emissiveColor.w, 0.0f);
    // The specular-glossiness extension wins over the base colour.
    const DecodedMaterialData& glossy = data._materials[3];
    // The base colour factor says 1 here, so 0.1 shows that the diffuse factor was taken. Texture
    // 5 replaces texture 2 in the same way.
    EXPECT_EQ(glossy._albedoColor.x, 0.1f);
    EXPECT_EQ(glossy._albedoColor.z, 0.3f);
    EXPECT_EQ(glossy._albedoTexture, 5);
    // The fourth diffuse component becomes the opacity because the mode is "BLEND", and the
    // diffuse texture doubles as the alpha texture.
    EXPECT_EQ(glossy._alpha, 0.4f);
    EXPECT_EQ(glossy._alphaTexture, 5);
    EXPECT_EQ(glossy._specularColor.y, 0.8f);
    EXPECT_EQ(glossy._specularColor.w, 1.0f);
    // One texture serves two purposes: its colour channels give the specular colour and its alpha
    // gives the glossiness.
    EXPECT_EQ(glossy._specularTexture, 6);
    EXPECT_EQ(glossy._glossinessTexture, 6);
    EXPECT_EQ(glossy._glossiness, 0.6f);
    EXPECT_EQ(glossy._glossinessChannels._alpha, 1);
    EXPECT_EQ(glossy._specularChannels._red, 1);
}

TEST(GltfDecoder, TexturesWithoutSourceAreSkipped)
{
    // Two textures have no usable image: one lacks a source, and another names image 9 of a list
    // of two. Both are left out.
    const DecodedData data = decodeContainer(
        withPositions(R"("images": [{"uri": "a.png"}, {"uri": "../b.png"}],
                         "textures": [{"source": 0}, {"sampler": 0}, {"source": 1}, {"source": 9}])"),
        triangleBinary());
    // The texture with the refused uri is counted, unlike the two without an image, so a reference
    // to it still finds an entry.
    ASSERT_EQ(data._textures.getSize(), 2u);
    EXPECT_EQ(data._textures[0]._path, "a.png");
    // A uri leaving the model's folder keeps its entry but gets no path.
    EXPECT_TRUE(data._textures[1]._path.empty());
}

TEST(GltfDecoder, IndexFormatsAndTopologies)
{
    const struct
    {
        // glTF's codes for unsigned 8-bit, 16-bit and 32-bit integers.
        int componentType;
        INDEX_FORMAT format;
    } indexCases[] = {{5121, UINT8}, {5123, UINT16}, {5125, UINT32}};
    for (const auto& c : indexCases)
    {
        // Positions and indices read the same 36 bytes. The index values are meaningless, but
        // three of the widest kind need 12 bytes and fit, and the test looks only at the format.
        const DecodedData data = decodeContainer(
            R"({"buffers": [{"byteLength": 36}], "bufferViews": [{"buffer": 0}],
                "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
                              {"bufferView": 0, "componentType": )" +
                std::to_string(c.componentType) + R"(, "count": 3}],
                "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}]})",
            triangleBinary());
        ASSERT_EQ(data._meshes.getSize(), 1u);
        EXPECT_EQ(data._meshes[0]._indexFormat, c.format) << c.componentType;
    }

    const struct
    {
        // The last case, 9, is not a glTF mode and falls back to a triangle list. Modes 2 and 6
        // are left to the next test, because they are converted.
        int mode;
        PRIMITIVE_TOPOLOGY topology;
    } modeCases[] = {{0, PRIMITIVE_TOPOLOGY_POINTLIST}, {1, PRIMITIVE_TOPOLOGY_LINELIST},
                     {3, PRIMITIVE_TOPOLOGY_LINESTRIP}, {4, PRIMITIVE_TOPOLOGY_TRIANGLELIST},
                     {5, PRIMITIVE_TOPOLOGY_TRIANGLESTRIP}, {9, PRIMITIVE_TOPOLOGY_TRIANGLELIST}};
    for (const auto& c : modeCases)
    {
        const DecodedData data = decodeContainer(
            withPositions(R"("meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "mode": )" +
                          std::to_string(c.mode) + "}]}]"),
            triangleBinary());
        ASSERT_EQ(data._meshes.getSize(), 1u);
        EXPECT_EQ(data._meshes[0]._topology, c.topology) << c.mode;
        // A primitive without indices reports none, so it has to be drawn by its vertex count.
        EXPECT_EQ(data._meshes[0]._indexCount, 0u) << c.mode;
    }
}

TEST(GltfDecoder, FansAndLoopsBecomeIndexedLists)
{
    // Four corners of a unit square in order around its edge, 4 * 12 = 48 bytes.
    const std::vector<unsigned char> quad = bytesOfValues(std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    const std::string vertices = R"("buffers": [{"byteLength": 48}], "bufferViews": [{"buffer": 0, "byteLength": 48}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3"}])";
    const struct
    {
        int mode;
        PRIMITIVE_TOPOLOGY topology;
        // A fan of n corners gives n - 2 triangles that start at the first corner, so four give 6
        // indices. A loop gives n segments with the last one leading back to the start, so four
        // give 8.
        std::vector<uint32_t> indices;
    } cases[] = {{6, PRIMITIVE_TOPOLOGY_TRIANGLELIST, {0, 1, 2, 0, 2, 3}},
                 {2, PRIMITIVE_TOPOLOGY_LINELIST, {0, 1, 1, 2, 2, 3, 3, 0}}};
    for (const auto& c : cases)
    {
        const DecodedData data = decodeContainer(
            "{" + vertices + R"(, "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "mode": )" +
                std::to_string(c.mode) + "}]}]}",
            quad);
        ASSERT_EQ(data._meshes.getSize(), 1u);
        const DecodedMeshData& mesh = data._meshes[0];
        EXPECT_EQ(mesh._topology, c.topology);
        // These primitives have no indices of their own; the generated ones are 32 bits wide.
        EXPECT_EQ(mesh._indexFormat, UINT32);
        ASSERT_EQ(mesh._indexCount, c.indices.size());
        EXPECT_EQ(mesh._indexBuffer.getSize(), c.indices.size() * 4);
        EXPECT_EQ(0, std::memcmp(mesh._indexBuffer.getData(), c.indices.data(), c.indices.size() * 4)) << c.mode;
    }

    // An indexed fan keeps its index width and reads its own indices.
    std::vector<unsigned char> binary = quad;
    // Writes 3, 2, 1, 0 as 16-bit little-endian values, low byte first, in the 8 bytes after the
    // 48 of the positions.
    for (uint16_t index : {3, 2, 1, 0})
        binary.insert(binary.end(), {static_cast<unsigned char>(index), 0});
    const DecodedData data = decodeContainer(
        R"({"buffers": [{"byteLength": 56}], "bufferViews": [{"buffer": 0, "byteLength": 48},
            {"buffer": 0, "byteOffset": 48, "byteLength": 8}],
            "accessors": [{"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3"},
                          {"bufferView": 1, "componentType": 5123, "count": 4}],
            "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "mode": 6}]}]})",
        binary);
    ASSERT_EQ(data._meshes.getSize(), 1u);
    EXPECT_EQ(data._meshes[0]._indexFormat, UINT16);
    // The centre is the first index of the list, not vertex 0: the values 3, 2, 1, 0 give
    // triangles 3, 2, 1 and 3, 1, 0.
    const std::vector<uint16_t> expected = {3, 2, 1, 3, 1, 0};
    // Six indices of 2 bytes. The check also keeps memcmp within the buffer.
    ASSERT_EQ(data._meshes[0]._indexBuffer.getSize(), 12u);
    EXPECT_EQ(0, std::memcmp(data._meshes[0]._indexBuffer.getData(), expected.data(), 12));
}

// Buffer view and accessor members of another kind than the reader expects count as absent and keep their
// defaults; members the reader does not know are ignored.
TEST(GltfDecoder, RecordMembersOfAnotherKindKeepTheirDefaults)
{
    // Accessor 0 has text for its offset and a number for its type; accessor 1 has text for its
    // count but a proper offset of 12. The view's offset and stride are text, so it starts at 0
    // and its elements are packed.
    const DecodedData data = decodeContainer(
        R"({"buffers": [{"byteLength": 36}],
            "bufferViews": [{"buffer": 0, "byteOffset": "12", "byteLength": 36, "byteStride": "x", "name": "all"}],
            "accessors": [{"bufferView": 0, "byteOffset": "4", "componentType": 5126, "count": 1, "type": 3, "extras": {}},
                          {"bufferView": 0, "byteOffset": 12, "componentType": 5126, "count": "2", "type": "VEC3"}],
            "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1}}]}]})",
        triangleBinary());
    ASSERT_EQ(data._meshes.getSize(), 1u);
    const DecodedMeshData& mesh = data._meshes[0];
    ASSERT_EQ(mesh._vertexBuffers.getSize(), 2u);
    // A "count" that is no number is 1, as long as the other attribute's: a shorter one would refuse the
    // primitive.
    EXPECT_EQ(mesh._vertexCount, 1u);
    // A "type" that is no text is "SCALAR"; offsets that are no numbers are 0.
    EXPECT_EQ(mesh._inputLayout.getAttribute(0u)->_format, R32_FLOAT);
    EXPECT_EQ(floatsOf(mesh._vertexBuffers[0]), (std::vector<float>{0}));
    EXPECT_EQ(mesh._inputLayout.getAttribute(1u)->_format, R32G32B32_FLOAT);
    // The numeric offset of 12 bytes skips the first position, so the single element is the second
    // one, (1, 0, 0).
    EXPECT_EQ(floatsOf(mesh._vertexBuffers[1]), (std::vector<float>{1, 0, 0}));
}

TEST(GltfDecoder, ThreeComponentSmallIntegersAreWidenedToTheirFourComponentFormat)
{
    // Two elements of three 16-bit values, 12 bytes in the file.
    const std::vector<unsigned char> binary = bytesOfValues(std::vector<uint16_t>{1, 2, 3, 4, 5, 6});
    const DecodedData data = decodeContainer(
        R"({"buffers": [{"byteLength": 12}], "bufferViews": [{"buffer": 0}],
            "accessors": [{"bufferView": 0, "componentType": 5123, "count": 2, "type": "VEC3"}],
            "meshes": [{"primitives": [{"attributes": {"COLOR_0": 0}}]}]})",
        binary);
    ASSERT_EQ(data._meshes.getSize(), 1u);
    EXPECT_EQ(data._meshes[0]._inputLayout.getAttribute(0u)->_format, R16G16B16A16_UINT);
    // A zero follows the three values of an element, so each element grows from 6 to 8 bytes and
    // the buffer from 12 to 16.
    const std::vector<uint16_t> widened = {1, 2, 3, 0, 4, 5, 6, 0};
    ASSERT_EQ(data._meshes[0]._vertexBuffers[0].getSize(), 16u);
    EXPECT_EQ(0, std::memcmp(data._meshes[0]._vertexBuffers[0].getData(), widened.data(), 16));
}

TEST(GltfDecoder, ReferencesOutsideTheDataAreRefusedWithoutReadingThere)
{
    // The buffer holds 36 bytes. Four positions need 48; with a stride of 16 the third position
    // would end at 2 * 16 + 12 = 44. The offset 4294967284 is 2^32 - 12, so adding the 12 bytes of
    // one element in 32 bits would wrap to 0 and seem to fit.
    const char* cases[] = {
        // Count beyond the buffer, by one element and by a huge one.
        R"("bufferViews": [{"buffer": 0}], "accessors": [{"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3"}])",
        R"("bufferViews": [{"buffer": 0}], "accessors": [{"bufferView": 0, "componentType": 5126, "count": 2147483647, "type": "MAT4"}])",
        // Offsets past the end, negative or wrapping when added in 32 bits.
        R"("bufferViews": [{"buffer": 0, "byteOffset": 36}], "accessors": [{"bufferView": 0, "componentType": 5126, "count": 1, "type": "VEC3"}])",
        R"("bufferViews": [{"buffer": 0, "byteOffset": -12}], "accessors": [{"bufferView": 0, "componentType": 5126, "count": 1, "type": "VEC3"}])",
        R"("bufferViews": [{"buffer": 0, "byteOffset": 4294967284}], "accessors": [{"bufferView": 0, "componentType": 5126, "count": 1, "type": "VEC3"}])",
        R"("bufferViews": [{"buffer": 0, "byteOffset": 2147483647}], "accessors": [{"bufferView": 0, "byteOffset": 2147483647, "componentType": 5126, "count": 1}])",
        // A view longer than the buffer, a stride that walks out of it.
        R"("bufferViews": [{"buffer": 0, "byteLength": 48}], "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}])",
        R"("bufferViews": [{"buffer": 0, "byteStride": 16}], "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}])",
        // Records that do not exist.
        R"("bufferViews": [{"buffer": 1}], "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}])",
        R"("bufferViews": [{"buffer": 0}], "accessors": [{"bufferView": 3, "componentType": 5126, "count": 3, "type": "VEC3"}])",
        R"("bufferViews": [{"buffer": 0}], "accessors": [])",
    };
    for (const char* members : cases)
    {
        qvTestSupport::GraphicsLogCapture log;
        const DecodedData data = decodeContainer(
            std::string(R"({"buffers": [{"byteLength": 36}], )") + members +
                R"(, "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}]})",
            triangleBinary());
        // The primitive is skipped; the entity of its mesh stays so that later indices hold.
        EXPECT_EQ(data._meshes.getSize(), 0u) << members;
        EXPECT_EQ(data._entities.getSize(), 1u) << members;
        // rfind with start 0 returns 0 exactly when the message begins with this text, so whatever
        // follows it is left open.
        EXPECT_EQ(log.lastMessage().rfind("Gltf accessor 0 (POSITION) refers to data that the file does not hold", 0), 0u)
            << members << " / got: " << log.lastMessage();
    }

    // Indices pointing outside are refused the same way.
    qvTestSupport::GraphicsLogCapture log;
    // The positions are valid and accessor 5 does not exist, so the indices alone cause the
    // refusal.
    const DecodedData data = decodeContainer(
        withPositions(R"("meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 5}]}])"), triangleBinary());
    EXPECT_EQ(data._meshes.getSize(), 0u);
    // The message names the role of the accessor, here indices in place of an attribute name.
    EXPECT_NE(log.lastMessage().find("(indices)"), std::string::npos);
}

TEST(GltfDecoder, UrisAreConfinedToTheModelFolder)
{
    // A direct step upwards, one hidden behind a subfolder that ends above the model's folder, an
    // absolute path, and a path with a drive letter, which has to be refused on every platform.
    const char* uris[] = {"../interleaved.bin", "sub/../../x.bin", "/etc/hostname", "C:/x.bin"};
    for (const char* uri : uris)
    {
        qvTestSupport::GraphicsLogCapture log;
        GltfDecodeOptions options;
        options._sourceFolder = (fixtureFolder() + "/sub").c_str();
        const std::string json = std::string(R"({"buffers": [{"uri": ")") + uri +
                                 R"("}], "bufferViews": [{"buffer": 0}],
            "accessors": [{"bufferView": 0, "componentType": 5126, "count": 1, "type": "VEC3"}],
            "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}]})";
        const DecodedData data = decodeBytes(bytesOf(json), options);
        // The uri is ignored but the primitive is not: its mesh stays, with a vertex buffer that
        // holds nothing.
        ASSERT_EQ(data._meshes.getSize(), 1u) << uri;
        EXPECT_TRUE(data._meshes[0]._vertexBuffers[0].empty()) << uri;
        EXPECT_TRUE(log.contains(std::string("Gltf uri \"") + uri + "\" names no file inside the model's folder. Ignored.",
                                 "GltfMeshDecoder"))
            << uri;
    }
}

TEST(GltfDecoder, EmbeddedDataUrisAreNotReadAndTheirLineQuotesTheirStartOnly)
{
    // The prefix has 37 characters, so the 64 that are quoted contain 27 of the 4000 payload
    // characters.
    const std::string longPayload = "data:application/octet-stream;base64," + std::string(4000, 'A');
    const struct
    {
        std::string uri;
        // How the uri appears in the log line. The first one has 41 characters and is quoted
        // whole; the second is cut after 64 and marked with dots.
        std::string quoted;
    } cases[] = {
        {"data:application/octet-stream;base64,AAAA", "\"data:application/octet-stream;base64,AAAA\""},
        {longPayload, "\"" + longPayload.substr(0, 64) + "...\""},
    };
    for (const auto& c : cases)
    {
        qvTestSupport::GraphicsLogCapture log;
        const std::string json = R"({"buffers": [{"uri": ")" + c.uri + R"("}], "bufferViews": [{"buffer": 0}],
            "accessors": [{"bufferView": 0, "componentType": 5126, "count": 1, "type": "VEC3"}],
            "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}]})";
        const DecodedData data = decodeBytes(bytesOf(json));
        ASSERT_EQ(data._meshes.getSize(), 1u) << c.quoted;
        EXPECT_TRUE(data._meshes[0]._vertexBuffers[0].empty()) << c.quoted;
        EXPECT_TRUE(log.contains("Gltf uri " + c.quoted + " embeds its data, and embedded data uris are not read. Ignored.",
                                 "GltfMeshDecoder"))
            << log.lastMessage();
        // Goes through the whole log, because another line might quote the uri as well. The limit
        // leaves room for the 64 quoted characters and the sentence around them.
        for (const auto& entry : log.entries)
            EXPECT_LT(entry.message.size(), 200u) << "no line repeats the payload";
    }
}

TEST(GltfDecoder, AMissingBufferFileGivesEmptyVertexData)
{
    qvTestSupport::GraphicsLogCapture log;
    GltfDecodeOptions options;
    options._sourceFolder = fixtureFolder().c_str();
    const DecodedData data = decodeBytes(bytesOf(R"({"buffers": [{"uri": "missing.bin"}], "bufferViews": [{"buffer": 0}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}]})"),
                                         options);
    // A file that cannot be found is treated like a buffer without bytes: the mesh and its layout
    // remain, and the log line tells why there is no data.
    ASSERT_EQ(data._meshes.getSize(), 1u);
    EXPECT_TRUE(data._meshes[0]._vertexBuffers[0].empty());
    EXPECT_TRUE(log.contains("Couldn't find file " + fixtureFolder() + "/missing.bin", "GltfMeshDecoder"));
}

TEST(GltfDecoder, FansAndLoopsWhoseIndicesHoldNoDataAreSkippedWithALine)
{
    // The indices of each case have no bytes behind them, while their accessor still counts four.
    const struct
    {
        const char* name;
        // The second buffer of the file, used for indices. The last variant has no uri, and since
        // the file is plain text there is no BIN chunk to take its place.
        const char* indexBuffer;
    } buffers[] = {
        {"a missing buffer file", R"({"byteLength": 8, "uri": "absent.bin"})"},
        {"an embedded data uri", R"({"byteLength": 8, "uri": "data:application/octet-stream;base64,AAABAAIAAwA="})"},
        {"a buffer without a container", R"({"byteLength": 8})"},
    };
    const struct
    {
        int mode;
        const char* kind;
    } modes[] = {{6, "triangle fan"}, {2, "line loop"}};
    // Three kinds of absent data with two modes make six files. Turning a fan or loop into a list
    // means reading the index values, so empty index data cannot be passed on here as empty vertex
    // data is.
    for (const auto& buffer : buffers)
        for (const auto& mode : modes)
        {
            qvTestSupport::GraphicsLogCapture log;
            GltfDecodeOptions options;
            options._sourceFolder = fixtureFolder().c_str();
            // The positions are read from modes.bin in the fixture folder; a second primitive keeps its mesh.
            const std::string json = std::string(R"({"buffers": [{"byteLength": 56, "uri": "modes.bin"}, )") +
                                     buffer.indexBuffer + R"(],
                "bufferViews": [{"buffer": 0, "byteLength": 48}, {"buffer": 1, "byteLength": 8}],
                "accessors": [{"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3"},
                              {"bufferView": 1, "componentType": 5123, "count": 4}],
                "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "mode": )" +
                                     std::to_string(mode.mode) + R"(}, {"attributes": {"POSITION": 0}}]}]})";
            const DecodedData data = decodeBytes(bytesOf(json), options);
            const std::string what = std::string(mode.kind) + " over " + buffer.name;
            // One mesh is left: the second primitive, which has neither a mode nor indices.
            ASSERT_EQ(data._meshes.getSize(), 1u) << what;
            // A line list here would mean that the loop had been kept in place of the second
            // primitive.
            EXPECT_EQ(data._meshes[0]._topology, PRIMITIVE_TOPOLOGY_TRIANGLELIST) << what;
            EXPECT_EQ(data._meshes[0]._indexCount, 0u) << what;
            ASSERT_EQ(data._entities.getSize(), 1u) << what;
            // The skipped primitive must not leave an index in the entity, since there is no mesh
            // for it to refer to.
            EXPECT_EQ(data._entities[0]._meshIndices.getSize(), 1u) << what;
            EXPECT_TRUE(log.contains(std::string("Gltf ") + mode.kind +
                                         " of 4 indices holds 0 bytes of index data. Skipping its primitive.",
                                     "GltfMeshDecoder"))
                << what;
        }
}

TEST(GltfDecoder, TheModesFixtureDecodesEveryModeAndSkipsTheIndicesItDoesNotHold)
{
    qvTestSupport::GraphicsLogCapture log;
    GltfDecodeOptions options;
    options._sourceFolder = fixtureFolder().c_str();
    const DecodedData data = decodeBytes(readFixture("modes.gltf"), options);
    // Eleven primitives; the fan and the loop over absent.bin are skipped.
    ASSERT_EQ(data._meshes.getSize(), 9u);
    // In the order of the primitives that remain, without a gap for the skipped ones.
    const struct
    {
        PRIMITIVE_TOPOLOGY topology;
        // Fans and loops change their count: four corners become 6 indices as two triangles or 8
        // as four segments. The other indexed modes keep their 4, and the points have none.
        uint32_t indices;
    } expected[] = {{PRIMITIVE_TOPOLOGY_POINTLIST, 0},     {PRIMITIVE_TOPOLOGY_LINELIST, 4},
                    {PRIMITIVE_TOPOLOGY_LINELIST, 8},      {PRIMITIVE_TOPOLOGY_LINESTRIP, 4},
                    {PRIMITIVE_TOPOLOGY_TRIANGLELIST, 4},  {PRIMITIVE_TOPOLOGY_TRIANGLESTRIP, 4},
                    {PRIMITIVE_TOPOLOGY_TRIANGLELIST, 6},  {PRIMITIVE_TOPOLOGY_TRIANGLELIST, 6},
                    {PRIMITIVE_TOPOLOGY_LINELIST, 8}};
    for (size_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ(data._meshes[i]._topology, expected[i].topology) << i;
        EXPECT_EQ(data._meshes[i]._indexCount, expected[i].indices) << i;
        // Converting a fan or loop adds indices, not vertices.
        EXPECT_EQ(data._meshes[i]._vertexCount, 4u) << i;
    }
    EXPECT_TRUE(log.contains("Gltf triangle fan of 4 indices holds 0 bytes of index data. Skipping its primitive.",
                             "GltfMeshDecoder"));
    EXPECT_TRUE(log.contains("Gltf line loop of 4 indices holds 0 bytes of index data. Skipping its primitive.",
                             "GltfMeshDecoder"));
}

TEST(GltfDecoder, AnAttributeShorterThanTheOthersRefusesItsPrimitive)
{
    // Four positions and normals in the fixture's buffer, read as accessors of the counts below.
    const struct
    {
        // The short attribute comes second, then first, and in the last case it is POSITION
        // itself. The refusal must not depend on the order or on which attribute is short, so the
        // vertex count is the largest count among them.
        const char* attributes;
        const char* shortName;
        int shortCount;
    } cases[] = {
        {R"("POSITION": 0, "NORMAL": 1)", "NORMAL", 3},
        {R"("NORMAL": 1, "POSITION": 0)", "NORMAL", 3},
        {R"("POSITION": 1, "TEXCOORD_0": 0)", "POSITION", 3},
    };
    for (const auto& c : cases)
    {
        qvTestSupport::GraphicsLogCapture log;
        GltfDecodeOptions options;
        options._sourceFolder = fixtureFolder().c_str();
        // Accessor 1 reads the first three elements of the same 48 bytes as accessor 0. Its data
        // is fully present, so the lower count is the sole reason for the refusal.
        const std::string json = std::string(R"({"buffers": [{"byteLength": 56, "uri": "modes.bin"}],
            "bufferViews": [{"buffer": 0, "byteLength": 48}],
            "accessors": [{"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3"},
                          {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}],
            "meshes": [{"primitives": [{"attributes": {)") +
                                 c.attributes + R"(}}, {"attributes": {"POSITION": 0}}]}]})";
        const DecodedData data = decodeBytes(bytesOf(json), options);
        // The second primitive uses accessor 0 alone and must survive the refusal of the first.
        ASSERT_EQ(data._meshes.getSize(), 1u) << c.attributes;
        EXPECT_EQ(data._meshes[0]._vertexCount, 4u) << c.attributes;
        // Four positions of 12 bytes, which confirms that the remaining mesh was not cut down to
        // the shorter count.
        EXPECT_EQ(data._meshes[0]._vertexBuffers[0].getSize(), 48u) << c.attributes;
        EXPECT_TRUE(log.contains(std::string("Gltf attribute ") + c.shortName + " holds " + std::to_string(c.shortCount) +
                                     " elements, fewer than the primitive's 4 vertices. Skipping its primitive.",
                                 "GltfMeshDecoder"))
            << c.attributes << " / got: " << log.lastMessage();
    }
}
