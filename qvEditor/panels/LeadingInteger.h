#pragma once

#include <QuenvarMemory/StringView.h>

#include <cstdint>
#include <limits>

namespace qvEditor
{
    // The decimal integer at the start of a text, as the user or a file wrote it: white space skipped, an
    // optional sign, then digits up to the first other character. No digits give 0; a value beyond 32 bits
    // stops growing at the 32-bit limits, so that no text overflows.
    inline int64_t parseLeadingInteger(const qvMemory::StringView& text)
    {
        constexpr int64_t LIMIT = int64_t(std::numeric_limits<uint32_t>::max());
        const char* data = text.getData();
        const size_t size = text.getSize();
        size_t i = 0;
        while (i < size && (data[i] == ' ' || data[i] == '\t' || data[i] == '\n' || data[i] == '\r' ||
                            data[i] == '\f' || data[i] == '\v'))
            ++i;
        bool negative = false;
        if (i < size && (data[i] == '+' || data[i] == '-'))
            negative = data[i++] == '-';
        int64_t value = 0;
        for (; i < size && data[i] >= '0' && data[i] <= '9'; ++i)
            if (value <= LIMIT)
                value = value * 10 + (data[i] - '0');
        if (value > LIMIT)
            value = LIMIT;
        return negative ? -value : value;
    }
}
