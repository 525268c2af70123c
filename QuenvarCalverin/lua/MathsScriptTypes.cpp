/*
 * Formats float arrays as text for the script types.
 */
#include <QuenvarCalverin/lua/MathsScriptTypes.h>

#include <cstdio>

namespace qvCalverin
{
    namespace lua
    {
        qvMemory::String fixedList(const float* values, size_t count)
        {
            qvMemory::String text;
            // Room for every finite float: the longest takes 50 bytes with separator, sign, 39
            // digits, point, six decimals and terminator.
            char number[64];
            for (size_t i = 0; i < count; ++i)
            {
                std::snprintf(number, sizeof number, i == 0 ? "%f" : ", %f", static_cast<double>(values[i]));
                text += number;
            }
            return text;
        }
    }
}
