/*
 * Turns decimal text into floats and integers straight from the bytes between a cursor and an end
 * pointer. Both readers advance a local copy of the cursor and store it back only on success, so a
 * failed read consumes nothing and leaves the output as it was. A float is gathered as an integer
 * mantissa and a power of ten, which are combined once at the end.
 */
#include <QuenvarGraphics/meshes/ObjTextScanning.h>

#include <cmath>

namespace qvGraphics::ObjTextScanning
{
    namespace
    {
        // Powers of ten that a double holds exactly, so that short decimal numbers round only once.
        constexpr double EXACT_POWERS[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

        bool isDigit(char c) { return c >= '0' && c <= '9'; }
    }

    bool readFloat(const char*& cursor, const char* end, float& out)
    {
        const char* p = cursor;
        skipBlanks(p, end);
        bool negative = false;
        if (p < end && (*p == '-' || *p == '+'))
            negative = *p++ == '-';

        uint64_t mantissa = 0;
        int exponent = 0;
        int digits = 0;
        for (; p < end && isDigit(*p); ++p, ++digits)
        {
            // The limit keeps the mantissa below 10^19, which fits 64 bits. Further integer digits
            // are dropped but still raise the exponent, so the magnitude survives; further
            // fraction digits have no effect.
            if (mantissa < 1000000000000000000ull)
                mantissa = mantissa * 10 + uint64_t(*p - '0');
            else
                ++exponent;
        }
        if (p < end && *p == '.')
        {
            for (++p; p < end && isDigit(*p); ++p, ++digits)
            {
                if (mantissa < 1000000000000000000ull)
                {
                    mantissa = mantissa * 10 + uint64_t(*p - '0');
                    --exponent;
                }
            }
        }
        if (digits == 0)
            return false;
        if (p < end && (*p == 'e' || *p == 'E'))
        {
            // A separate pointer leaves an e without digits unread: "2e" gives 2 and the cursor
            // stops at the e.
            const char* q = p + 1;
            bool negativeExponent = false;
            if (q < end && (*q == '-' || *q == '+'))
                negativeExponent = *q++ == '-';
            if (q < end && isDigit(*q))
            {
                int value = 0;
                for (; q < end && isDigit(*q); ++q)
                    if (value < 100000)
                        value = value * 10 + (*q - '0');
                exponent += negativeExponent ? -value : value;
                p = q;
            }
        }

        double value = double(mantissa);
        // Zero skips the scaling, since with a huge exponent it would be multiplied by infinity
        // and become NaN.
        if (mantissa != 0)
        {
            // "12.5e-1" arrives as 125 with exponent -2 and becomes 125 / 100 = 1.25; dividing
            // avoids 10^-2, which no double holds exactly.
            if (exponent >= 0 && exponent <= 22)
                value *= EXACT_POWERS[exponent];
            else if (exponent < 0 && exponent >= -22)
                value /= EXACT_POWERS[-exponent];
            else
                value *= std::pow(10.0, double(exponent));
        }
        out = float(negative ? -value : value);
        cursor = p;
        return true;
    }

    bool readInteger(const char*& cursor, const char* end, int64_t& out)
    {
        const char* p = cursor;
        bool negative = false;
        if (p < end && (*p == '-' || *p == '+'))
            negative = *p++ == '-';
        if (p == end || !isDigit(*p))
            return false;
        int64_t value = 0;
        // Digits past 2^40 are consumed but not added, so the value cannot overflow.
        for (; p < end && isDigit(*p); ++p)
            if (value < (int64_t(1) << 40))
                value = value * 10 + (*p - '0');
        out = negative ? -value : value;
        cursor = p;
        return true;
    }
}
