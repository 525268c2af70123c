/*
 * Turns exportable objects into text and back, so that tests can compare a declaration with a
 * literal. Export copies the exporter's string into a std::string, and import parses the text into
 * a tree whose root is handed to the object. The key listing stops at the tree and never makes
 * text.
 */
#pragma once

#include <QuenvarExport/Exportable.h>
#include <QuenvarExport/JsonExporter.h>
#include <QuenvarExport/Node.h>

#include <gtest/gtest.h>

#include <string>

namespace qvGraphicsTests
{
    inline std::string jsonOf(qvExport::Exportable& object)
    {
        const qvMemory::String text = qvExport::JsonExporter::exportObjectIntoString(&object);
        return std::string(text.getData(), text.getSize());
    }

    // JSON text without the white space outside strings, to compare with a literal.
    inline std::string compactJson(const std::string& json)
    {
        std::string compact;
        bool inString = false;
        for (size_t i = 0; i < json.size(); ++i)
        {
            const char c = json[i];
            // Inside a string, a backslash and the character after it are copied as a pair.
            // Otherwise an escaped quote would flip inString and the spaces after it would be
            // dropped.
            if (inString && c == '\\' && i + 1 < json.size())
            {
                compact += c;
                compact += json[++i];
                continue;
            }
            if (c == '"')
                inString = !inString;
            if (inString || (c != ' ' && c != '\n' && c != '\r' && c != '\t'))
                compact += c;
        }
        return compact;
    }

    inline std::string compactJsonOf(qvExport::Exportable& object) { return compactJson(jsonOf(object)); }

    // Reads JSON text (as a declaration file holds it) into the object.
    inline void importJson(qvExport::Exportable& object, const std::string& json)
    {
        qvExport::ExporterLoadResult loaded = qvExport::JsonExporter::importIntoTree(qvMemory::StringView(json.data(), json.size()));
        // A fatal check in a helper leaves only this function: the object stays as it was and the
        // calling test goes on, marked as failed.
        ASSERT_FALSE(loaded.failed) << json;
        object.importClassFromTree(loaded.root.get());
    }

    // Member keys of an exported object, in order.
    inline std::string keysOf(qvExport::Exportable& object)
    {
        qvExport::Node node;
        object.exportClassToTree(&node);
        std::string keys;
        for (unsigned int i = 0; i < node.getMemberCount(); ++i)
        {
            const qvMemory::StringView key = node.getMemberKey(i);
            keys += (i == 0 ? "" : " ") + std::string(key.getData(), key.getSize());
        }
        return keys;
    }
}
