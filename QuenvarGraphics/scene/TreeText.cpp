/*
 * Formats the three components of a vector as one line of text.
 */
#include <QuenvarGraphics/scene/TreeText.h>

#include <cstdio>

namespace qvGraphics
{
    qvMemory::String formatVec3(const qvMaths::Vector& v)
    {
        // At six digits a number takes at most 13 characters, so three of them with separators and
        // terminator need 44 bytes.
        char text[64];
        const int size = std::snprintf(text, sizeof text, "%g, %g, %g", v.x, v.y, v.z);
        return qvMemory::String(text, size > 0 ? static_cast<size_t>(size) : 0);
    }
}
