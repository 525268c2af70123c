#pragma once

#include <QuenvarMemory/StringView.h>

#include <cstddef>

namespace qvMaths
{
    // The text forms of the maths types: numbers separated by runs of white space. Internal to the library.
    class TextNumbers
    {
    public:
        // Converts the first `count` tokens as atof does (the longest leading part that reads as a number,
        // 0 otherwise) into out[0..count); entries without a token are left as they are. Returns how many
        // tokens were read. The text is bounded by the view's size: it needs no terminator.
        static size_t readFloats(const qvMemory::StringView& text, float* out, size_t count);
        // The same with integers read as atoi does (sign and leading digits), saturated to the int range.
        static size_t readInts(const qvMemory::StringView& text, int* out, size_t count);
        // The four floats as "%f, %f, %f, %f".
        static qvMemory::String formatFour(float a, float b, float c, float d);
    };
}
