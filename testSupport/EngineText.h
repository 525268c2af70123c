#pragma once

#include <QuenvarMemory/String.h>
#include <QuenvarMemory/StringView.h>

#include <string>
#include <vector>

namespace qvTestSupport
{
    // An engine string's text as a std::string, for comparisons and failure messages.
    inline std::string textOf(const qvMemory::StringView& text)
    {
        return std::string(text.getData() != nullptr ? text.getData() : "", text.getSize());
    }

    inline std::vector<std::string> textsOf(const std::vector<qvMemory::String>& texts)
    {
        std::vector<std::string> result;
        for (const qvMemory::String& text : texts)
            result.push_back(textOf(text));
        return result;
    }

    // A view of a std::string's text; the string must outlive it.
    inline qvMemory::StringView viewOf(const std::string& text) { return qvMemory::StringView(text.data(), text.size()); }
}
