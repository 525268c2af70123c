/*
 * Prints numbers as text for shader defines, using local buffers sized for the longest value.
 */
#include <QuenvarCalverin/DefineText.h>

#include <cstdio>

namespace qvCalverin
{
    qvMemory::String defineSixDecimals(float value)
    {
        // The longest finite value takes 47 characters: sign, 39 digits, point and six decimals.
        char text[64];
        std::snprintf(text, sizeof(text), "%f", static_cast<double>(value));
        return text;
    }

    qvMemory::String defineUnsigned(uint32_t value)
    {
        char text[16];
        std::snprintf(text, sizeof(text), "%uu", static_cast<unsigned int>(value));
        return text;
    }
}
