/*
 * Turns objects and node trees into JSON text and reads such text back into a tree. Export goes
 * from object to temporary tree to writer. Import streams the text through a RapidJSON reader,
 * whose events a builder turns into nodes. Its outcome comes back as a result holding either the
 * tree or the failure texts.
 */
#include <QuenvarExport/JsonExporter.h>

#include <QuenvarExport/LogManager.h>
#include <QuenvarExport/json/JsonParseReport.h>
#include <QuenvarExport/json/JsonTreeBuilder.h>
#include <QuenvarExport/json/JsonTreeWriter.h>

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <climits>
#include <string>

namespace qvExport
{
    qvMemory::String JsonExporter::exportTreeIntoString(Node* node)
    {
        if (node == nullptr)
            return qvMemory::String();
        rapidjson::StringBuffer buffer;
        JsonTreeWriter::Writer writer(buffer);
        JsonTreeWriter(writer).write(*node);
        return qvMemory::String(buffer.GetString(), buffer.GetSize());
    }

    qvMemory::String JsonExporter::exportObjectIntoString(Exportable* object)
    {
        if (object == nullptr)
            return qvMemory::String();
        // The tree lives only for this call: the object fills it, and it is gone once the text has
        // been made.
        Node tree;
        object->exportClassToTree(&tree);
        return exportTreeIntoString(&tree);
    }

    ExporterLoadResult JsonExporter::importIntoTree(const qvMemory::StringView& text)
    {
        ExporterLoadResult result;
        if (text.empty())
        {
            // This failure has a message but no report, and its offset stays 0.
            result.failed = true;
            result.message = "Empty tree sources";
            return result;
        }

        // The memory stream reads NUL past the view's end, so the text ends there or at its first NUL.
        rapidjson::MemoryStream stream(text.getData(), text.getSize());
        // Owned here until the parse succeeds, so a half-built tree is freed on failure and never
        // reaches the caller.
        qvMemory::UniquePtr<Node> root = qvMemory::makeUnique<Node>();
        JsonTreeBuilder builder(*root);
        // The builder must be given the same stream the reader consumes, before parsing starts.
        builder.readDoublesFrom(stream);
        rapidjson::Reader reader;
        // With the default flags, comments, trailing commas and further text after the first value
        // are errors.
        const rapidjson::ParseResult parsed = reader.Parse<rapidjson::kParseDefaultFlags>(stream, builder);
        if (!parsed.IsError())
        {
            result.root = std::move(root);
            return result;
        }

        const size_t offset = parsed.Offset();
        // RapidJSON reports a stop by its handler only as a termination, so the depth limit is
        // logged here as the actual reason.
        if (builder.tooDeep())
        {
            const std::string line = "JSON text nested deeper than " + std::to_string(JsonTreeBuilder::kMaxDepth) +
                                     " levels at offset " + std::to_string(offset) + ": refused";
            LogManager::getInstanceRef().log(qvMemory::StringView(line.data(), line.size()), "JsonExporter");
        }
        result.failed = true;
        result.message = "Parsing error";
        // Offsets beyond 2147483647 are capped to fit the field, while the report below gets the
        // full offset.
        result.errorOffset = offset > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(offset);
        result.report = buildParseReport(text, offset, rapidjson::GetParseError_En(parsed.Code()));
        return result;
    }
}
