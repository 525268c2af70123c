#pragma once

// Number forms shared by the report formatters. Internal to the library.

#include <QuenvarMemory/String.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace qvDebug
{
    namespace detail
    {
        // "%f" of a microsecond count scaled in single precision, as the reports print durations.
        inline std::string scaledTime(uint64_t microS, bool toSeconds)
        {
            const float value = toSeconds ? static_cast<float>(microS) * 1e-6f : static_cast<float>(microS) / 1000.0f;
            char text[64];
            std::snprintf(text, sizeof(text), "%f", static_cast<double>(value));
            return text;
        }

        inline std::string textOf(const qvMemory::StringView& view)
        {
            return std::string(view.getData() != nullptr ? view.getData() : "", view.getSize());
        }

        inline qvMemory::String toString(const std::string& text) { return qvMemory::String(text.data(), text.size()); }
    }
}
