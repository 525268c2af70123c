/*
 * Converts between the text header of a Radiance picture and its fields. parse moves one offset
 * through variable lines up to a blank one, then splits the resolution line, whose axis tokens go
 * through parseAxis. Its true result only says that both parts were found: an unknown axis is left
 * as NONE and an unusable size as 0, so callers have to test those fields.
 */
#include <QuenvarImages/hdr/HdrHeader.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qvImages
{
    std::string HdrHeader::write() const
    {
        // The largest float prints 39 digits before the point, so two of them plus the fixed text
        // stay within 256 bytes.
        char text[256];
        // The axes are fixed in the text and firstAxis and secondAxis are ignored, so firstSize
        // must hold the height and secondSize the width.
        std::snprintf(text, sizeof(text), "GAMMA=%.6f\nEXPOSURE=%.6f\nFORMAT=%s\n\n-Y %u +X %u\n",
                      static_cast<double>(gamma), static_cast<double>(exposure),
                      dataFormat == XYZE ? "32-bit_rle_xyze" : "32-bit_rle_rgbe", firstSize, secondSize);
        return text;
    }

    HDR_AXIS HdrHeader::parseAxis(const char* token, size_t size)
    {
        if (size != 2 || (token[0] != '-' && token[0] != '+'))
            return NONE;
        const bool minus = token[0] == '-';
        if (token[1] == 'X')
            return minus ? MINUS_X : PLUS_X;
        if (token[1] == 'Y')
            return minus ? MINUS_Y : PLUS_Y;
        return NONE;
    }

    bool HdrHeader::parse(const char* text, size_t size)
    {
        *this = HdrHeader();
        size_t at = 0;
        // Header lines up to one of zero or one character.
        for (;;)
        {
            const void* found = std::memchr(text + at, '\n', size - at);
            if (found == nullptr)
                return false;
            const size_t end = static_cast<size_t>(static_cast<const char*>(found) - text);
            const std::string line(text + at, end - at);
            at = end + 1;
            // A lone carriage return also counts as the blank line.
            if (line.size() <= 1)
                break;
            const size_t equals = line.find('=');
            if (equals == std::string::npos)
                continue;
            const std::string key = line.substr(0, equals);
            const std::string value = line.substr(equals + 1);
            // A repeated GAMMA replaces the earlier value, while EXPOSURE multiplies: lines of 2
            // and 3 give 6.
            if (key == "GAMMA")
                gamma = static_cast<float>(std::atof(value.c_str()));
            else if (key == "EXPOSURE")
                exposure = static_cast<float>(exposure * std::atof(value.c_str()));
            else if (key == "FORMAT")
                dataFormat = value == "32-bit_rle_xyze" ? XYZE : RGBE;
        }

        const void* found = std::memchr(text + at, '\n', size - at);
        if (found == nullptr)
            return false;
        const size_t end = static_cast<size_t>(static_cast<const char*>(found) - text);
        const std::string line(text + at, end - at);
        size_t tokenStart[4] = {};
        size_t tokenEnd[4] = {};
        size_t position = 0;
        // "-Y 480 +X 640" splits into [0,2), [3,6), [7,9) and [10,13). Tokens missing from a short
        // line come out empty.
        for (int t = 0; t < 4; ++t)
        {
            tokenStart[t] = position;
            size_t space = t < 3 ? line.find(' ', position) : line.size();
            if (space == std::string::npos)
                space = line.size();
            tokenEnd[t] = space;
            position = space < line.size() ? space + 1 : line.size();
        }
        const auto token = [&](int t) { return line.substr(tokenStart[t], tokenEnd[t] - tokenStart[t]); };
        // Digits are read up to the first other character, so a trailing carriage return does no
        // harm. Zero, negative, non-numeric and larger than 0x7FFFFFFF all give 0.
        const auto sizeOf = [&](int t) -> std::uint32_t {
            const std::string digits = token(t);
            char* stop = nullptr;
            const long long value = std::strtoll(digits.c_str(), &stop, 10);
            return value > 0 && value <= 0x7FFFFFFF ? static_cast<std::uint32_t>(value) : 0;
        };
        firstAxis = parseAxis(line.data() + tokenStart[0], tokenEnd[0] - tokenStart[0]);
        firstSize = sizeOf(1);
        secondAxis = parseAxis(line.data() + tokenStart[2], tokenEnd[2] - tokenStart[2]);
        secondSize = sizeOf(3);
        dataOffset = end + 1;
        return true;
    }
}
