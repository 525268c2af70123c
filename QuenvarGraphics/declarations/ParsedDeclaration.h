#pragma once

#include <QuenvarExport/ExporterLoadResult.h>
#include <QuenvarMemory/StringView.h>

namespace qvGraphics
{
    namespace declaration
    {
        // Declaration text as parsed, before any object is made from it: the tree (none when the text did not
        // parse, which is logged) and whether the root is an empty list, which the tree alone does not tell.
        struct ParsedDeclaration
        {
            qvExport::ExporterLoadResult parsed;
            bool emptyList = false;
        };
    }
}
