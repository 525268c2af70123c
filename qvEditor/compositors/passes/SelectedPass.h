#pragma once

#include <QuenvarMemory/String.h>

#include <cstdint>
#include <optional>

namespace qvEditor
{
    // The pass a compositor panel edits, read anew from its four lists at every event: the selected
    // compositor's name and the selection positions of the node, operations and pass lists.
    struct SelectedPass
    {
        qvMemory::String compositor;
        uint32_t node = 0;
        uint32_t operations = 0;
        uint32_t pass = 0;
    };

    // None unless every one of the four lists is there and has a selected entry.
    std::optional<SelectedPass> selectedPass(const qvMemory::StringView& baseName);
}
