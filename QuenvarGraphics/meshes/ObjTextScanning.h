#pragma once

#include <cstddef>
#include <cstdint>

// Reading numbers and words in place from OBJ and MTL text, which carries no terminator: every routine is
// bounded by an end pointer and moves its cursor past what it consumed.
namespace qvGraphics::ObjTextScanning
{
    inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

    inline void skipBlanks(const char*& p, const char* end)
    {
        while (p < end && isBlank(*p))
            ++p;
    }

    // The end of the line that starts at p (its line feed, or the end of the text).
    inline const char* lineEnd(const char* p, const char* end)
    {
        while (p < end && *p != '\n')
            ++p;
        return p;
    }

    // The line without the blanks and carriage return that end it.
    inline const char* trimmedEnd(const char* begin, const char* end)
    {
        while (end > begin && isBlank(end[-1]))
            --end;
        return end;
    }

    // A decimal number with optional sign, fraction and exponent ("1e-5" is one number), after blanks.
    // False, with the cursor where it was, when no digit is found.
    bool readFloat(const char*& p, const char* end, float& out);

    // Up to `count` numbers into out; missing ones leave their entry unchanged. Returns how many were read.
    inline unsigned int readFloats(const char*& p, const char* end, float* out, unsigned int count)
    {
        unsigned int read = 0;
        while (read < count && readFloat(p, end, out[read]))
            ++read;
        return read;
    }

    // A signed decimal integer (no blanks skipped), saturated to the 64-bit range it is compared in.
    bool readInteger(const char*& p, const char* end, int64_t& out);
}
