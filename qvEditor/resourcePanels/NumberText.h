#pragma once

#include <QuenvarMemory/String.h>

#include <cstdint>

namespace qvEditor
{
    // Numbers typed into the panels' edit boxes, read as the C conversions read a leading number (white
    // space, sign, digits; no number gives 0) but clamped to the target type, so that no text overflows.
    int32_t readInt32(const qvMemory::StringView& text);
    uint32_t readUint32(const qvMemory::StringView& text);
    // Out-of-range magnitudes give the largest finite float of their sign.
    float readFloat(const qvMemory::StringView& text);

    // As the panels show numbers: "%d", "%u", "%f" and "%g".
    qvMemory::String writeInt32(int32_t value);
    qvMemory::String writeUint32(uint32_t value);
    qvMemory::String writeFloatFixed(float value);
    qvMemory::String writeFloatShort(float value);
    // "%f" without the zeros that end its fraction, and without the point when nothing is left after it:
    // 1 as "1", 2.25 as "2.25"; the integer digits are never cut.
    qvMemory::String writeFloatTrimmed(float value);
}
