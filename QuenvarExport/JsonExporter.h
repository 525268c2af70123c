#pragma once

#include <QuenvarExport/ExportApi.h>
#include <QuenvarExport/Exportable.h>
#include <QuenvarExport/ExporterLoadResult.h>
#include <QuenvarExport/Node.h>
#include <QuenvarMemory/String.h>
#include <QuenvarMemory/StringView.h>

namespace qvExport
{
    // The one road between serialisation trees and JSON text. Keeps no state: every call is re-entrant.
    class QV_EXPORT_API JsonExporter
    {
    public:
        JsonExporter() = default;
        JsonExporter(const JsonExporter&) = default;
        JsonExporter& operator=(const JsonExporter&) { return *this; }

        // The tree as pretty-printed JSON (four-space indent, no final line feed); empty for a null node.
        static qvMemory::String exportTreeIntoString(Node* node);
        // The object written into a temporary tree, then as exportTreeIntoString; empty for a null object.
        static qvMemory::String exportObjectIntoString(Exportable* object);
        // Reads JSON text (up to the view's end or its first NUL byte) into a new tree. On failure the
        // result is flagged and carries "Empty tree sources" or "Parsing error" with a report that quotes
        // the text around the error.
        static ExporterLoadResult importIntoTree(const qvMemory::StringView& text);
    };
}
