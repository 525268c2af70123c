/*
 * Tests how the format of a model is recognised from its bytes alone and which decoder then gets
 * it. A table compares the glTF and OBJ tests with the composite one, and a second test follows
 * the choice through to decoding, including data that both accept and data that neither does.
 */
#include "MeshFixtures.h"

#include <QuenvarGraphics/meshes/MeshCompositeEncoder.h>
#include <testSupport/GraphicsLogCapture.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphicsTests;

TEST(MeshDecoderChoice, AcceptanceTable)
{
    const std::string longComments = std::string(600, '#') + "\n# more\n\n";
    const struct
    {
        // A std::string rather than a character pointer, so that the zero byte appended to "glTF"
        // in the second row counts. Four bytes alone are refused, five are accepted.
        std::string data;
        bool gltf;
        bool obj;
    } cases[] = {
        {"glTF", false, false},
        {std::string("glTF") + '\0', true, false},
        {"  {\"asset\": {}}\n", true, false},
        {"[{\"a\": 1}]", false, false},
        {"\xEF\xBB\xBF{\"a\": 1}", false, false},
        {"{\"a\": 1", false, false},
        {"v 1 2 3\nf 1 1 1\n", false, false},
        {"# comment\nv 1 2 3\n", false, true},
        {"o A\n\tv 1 2 3\n", false, true},
        // A long comment header does not hide the first vertex.
        {longComments + "v 1 2 3\n", false, true},
        {"o A\n" + std::string(300, 'x') + "\nv 1 2 3\n", false, false},
        {"{\n\"a\": \"\nv x\"}", true, true},
        {"", false, false},
    };
    for (const auto& c : cases)
    {
        std::vector<unsigned char> bytes = bytesOf(c.data);
        EXPECT_EQ(GltfEncoder::canDecode(viewOf(bytes)), c.gltf) << c.data;
        EXPECT_EQ(ObjEncoder::canDecode(viewOf(bytes)), c.obj) << c.data;
        // The composite test must accept exactly what at least one of the two accepts.
        EXPECT_EQ(CompositeEncoder::canDecode(viewOf(bytes)), c.gltf || c.obj) << c.data;
    }
}

TEST(MeshDecoderChoice, GltfIsTriedFirstAndNeitherGivesAnEmptyResult)
{
    // Accepted by both tests (a vertex statement can only stand inside a JSON string): decoded as glTF,
    // whose parser refuses the raw line feed, rather than as the OBJ triangle it also looks like.
    std::vector<unsigned char> both = bytesOf("{\"x\": \"\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n\"}");
    CompositeDecodeOptions options;
    {
        qvTestSupport::GraphicsLogCapture log;
        const DecodedData asGltf = CompositeEncoder::decode(viewOf(both), options);
        EXPECT_TRUE(asGltf._meshes.empty());
        EXPECT_TRUE(log.contains("Error while parsing the Json part of the glTF sources :", "JsonEncoder"));
    }

    std::vector<unsigned char> obj = bytesOf("# c\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    // The same options object serves both formats, and here the OBJ decoder is reached because the
    // glTF test refuses the data.
    EXPECT_EQ(CompositeEncoder::decode(viewOf(obj), options)._meshes.getSize(), 1u);

    // Started only now, so that it holds nothing from the decodes above. Unrecognised data must
    // give an empty result without any log entry.
    qvTestSupport::GraphicsLogCapture log;
    std::vector<unsigned char> neither = bytesOf("plain text");
    const DecodedData none = CompositeEncoder::decode(viewOf(neither), options);
    EXPECT_TRUE(none._entities.empty() && none._meshes.empty() && none._nodes.empty());
    EXPECT_TRUE(log.entries.empty());
}
