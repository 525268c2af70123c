#pragma once

#include <QuenvarMemory/String.h>
#include <QuenvarMemory/StringView.h>

#include <string>

namespace qvTestSupport
{
    // An engine string's text as a std::string, for comparisons and failure messages.
    inline std::string textOf(const qvMemory::StringView& text)
    {
        return std::string(text.getData() != nullptr ? text.getData() : "", text.getSize());
    }

    // A view of a std::string's text; the string must outlive it.
    inline qvMemory::StringView viewOf(const std::string& text) { return qvMemory::StringView(text.data(), text.size()); }
}
