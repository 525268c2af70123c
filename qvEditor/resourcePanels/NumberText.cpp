/*
 * Converts between edit box text and numbers. Reading goes through a terminated copy and a wider
 * type, long long or double, and narrows only after clamping, so that no finite value reaches a
 * cast it does not fit. Writing formats into a local buffer or a std::string and copies the result
 * into a qvMemory::String.
 */
#include <qvEditor/resourcePanels/NumberText.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace qvEditor
{
    namespace
    {
        // strtol and strtod need a terminated text.
        std::string terminated(const qvMemory::StringView& text) { return std::string(text.getData(), text.getSize()); }

        // Base 10 only, and what follows the number is ignored: "12abc" reads as 12 and "0x10" as
        // 0.
        long long readLong(const qvMemory::StringView& text)
        {
            const std::string copy = terminated(text);
            errno = 0;
            // Saturates at the long long limits on overflow, far outside 32 bits.
            return std::strtoll(copy.c_str(), nullptr, 10);
        }

        // Comparing as long long keeps the sign, so T's limits must fit in that type: as uint32_t,
        // "-5" gives 0 instead of wrapping, and "5000000000" gives 4294967295.
        template <class T>
        T clampTo(long long value)
        {
            if (value < (long long)std::numeric_limits<T>::min())
                return std::numeric_limits<T>::min();
            if (value > (long long)std::numeric_limits<T>::max())
                return std::numeric_limits<T>::max();
            return T(value);
        }

        // The format must take exactly one double. A float's longest "%f" text has 47 characters
        // (sign, 39 digits, point, 6 decimals), so the buffer never cuts it.
        qvMemory::String formatted(const char* format, double value)
        {
            char text[512];
            const int length = std::snprintf(text, sizeof(text), format, value);
            return qvMemory::String(qvMemory::StringView(text, length > 0 ? size_t(length) : 0));
        }
    }

    int32_t readInt32(const qvMemory::StringView& text) { return clampTo<int32_t>(readLong(text)); }

    uint32_t readUint32(const qvMemory::StringView& text) { return clampTo<uint32_t>(readLong(text)); }

    float readFloat(const qvMemory::StringView& text)
    {
        const std::string copy = terminated(text);
        const double value = std::strtod(copy.c_str(), nullptr);
        // NaN fails both comparisons below, so it is passed on here unclamped.
        if (std::isnan(value))
            return std::numeric_limits<float>::quiet_NaN();
        // "1e39" fits a double but no float, and "inf" ends here too.
        if (value > double(FLT_MAX))
            return FLT_MAX;
        if (value < -double(FLT_MAX))
            return -FLT_MAX;
        return float(value);
    }

    qvMemory::String writeInt32(int32_t value) { return qvMemory::String(std::to_string(value).c_str()); }

    qvMemory::String writeUint32(uint32_t value) { return qvMemory::String(std::to_string(value).c_str()); }

    qvMemory::String writeFloatFixed(float value) { return formatted("%f", double(value)); }

    qvMemory::String writeFloatShort(float value) { return formatted("%g", double(value)); }

    qvMemory::String writeFloatTrimmed(float value)
    {
        char text[512];
        const int written = std::snprintf(text, sizeof(text), "%f", double(value));
        std::string fixed(text, written > 0 ? size_t(written) : 0);
        const size_t point = fixed.rfind('.');
        // "inf" and "nan" have no point and stay whole.
        if (fixed.size() >= 3 && point != std::string::npos)
        {
            // "2.250000" is cut after the 5. In "10.000000" the last nonzero digit stands before
            // the point, and "0.000000" has none, so both are cut at the point, to "10" and "0".
            const size_t lastSignificant = fixed.find_last_of("123456789");
            fixed.erase(lastSignificant != std::string::npos && lastSignificant > point ? lastSignificant + 1 : point);
        }
        return qvMemory::String(fixed.c_str());
    }
}
