/*
 * Reads a nested document and writes it back, checking that 5000000000, too large for 32 bits, is
 * held as a long and that the output is indented by four spaces.
 */
#include <QuenvarExport/JsonExporter.h>
#include <gtest/gtest.h>

TEST(JsonExporterSmoke, NestedDocumentReadsAndWritesBack)
{
    qvExport::ExporterLoadResult r =
        qvExport::JsonExporter::importIntoTree("{\"b\": {\"c\": 5000000000}}");
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(r.root->getMemberValue("b.c")->getNodeValueType(), qvExport::NODE_VALUE_TYPE_LONG);
    qvMemory::String s = qvExport::JsonExporter::exportTreeIntoString(r.root.get());
    EXPECT_EQ(std::string(s.getData(), s.getSize()), "{\n    \"b\": {\n        \"c\": 5000000000\n    }\n}");
}
