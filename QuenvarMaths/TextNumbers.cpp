#include <QuenvarMaths/TextNumbers.h>

#include <QuenvarMemory/String.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace qvMaths
{
    namespace
    {
        bool isBlank(char c)
        {
            return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
        }

        // Calls convert(tokenStart) for the first `count` tokens of a terminated copy of the text, so that a
        // conversion that runs to the end of its token stops at the copy's NUL rather than past the view.
        template<typename Convert>
        size_t forTokens(const qvMemory::StringView& text, size_t count, Convert convert)
        {
            const qvMemory::String copy(text.getData(), text.getSize());
            const char* cursor = copy.getData();
            const char* end = cursor + copy.getSize();
            size_t found = 0;
            while (found < count)
            {
                while (cursor != end && isBlank(*cursor))
                    ++cursor;
                if (cursor == end)
                    break;
                convert(found, cursor);
                ++found;
                while (cursor != end && !isBlank(*cursor))
                    ++cursor;
            }
            return found;
        }
    }

    size_t TextNumbers::readFloats(const qvMemory::StringView& text, float* out, size_t count)
    {
        return forTokens(text, count, [out](size_t index, const char* token) {
            out[index] = static_cast<float>(std::strtod(token, nullptr));
        });
    }

    size_t TextNumbers::readInts(const qvMemory::StringView& text, int* out, size_t count)
    {
        return forTokens(text, count, [out](size_t index, const char* token) {
            // atoi leaves out-of-range values undefined; saturate them instead.
            const long long value = std::strtoll(token, nullptr, 10);
            out[index] = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
        });
    }

    qvMemory::String TextNumbers::formatFour(float a, float b, float c, float d)
    {
        // The widest float in "%f" takes 47 characters: four of them and the separators fit.
        char text[256];
        const int size = std::snprintf(text, sizeof text, "%f, %f, %f, %f", a, b, c, d);
        if (size < 0)
            return qvMemory::String();
        return qvMemory::String(text, static_cast<size_t>(size) < sizeof text ? size : sizeof text - 1);
    }
}
