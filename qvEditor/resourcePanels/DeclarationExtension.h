#pragma once

#include <QuenvarMemory/String.h>

namespace qvEditor
{
    // The path a save dialog gave, ending in the kind's extension (".qvpr"): kept when its first occurrence
    // of the extension ends the path, else the extension is appended ("p.qvpr.bak" gives "p.qvpr.bak.qvpr").
    qvMemory::String withDeclarationExtension(const qvMemory::StringView& path, const char* extension);

    // The sampler's rule: kept when the path ends with the extension (case-sensitive), else appended.
    qvMemory::String withExtensionAtEnd(const qvMemory::StringView& path, const char* extension);
}
