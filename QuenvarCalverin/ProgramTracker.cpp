/*
 * Builds program names from a prefix and a number.
 */
#include <QuenvarCalverin/ProgramTracker.h>

#include <cinttypes>
#include <cstdio>

namespace qvCalverin
{
    qvMemory::String makeProgramName(const char* prefix, uint64_t id)
    {
        // The largest id has 20 digits, so it fits with its terminator.
        char digits[24];
        std::snprintf(digits, sizeof(digits), "%" PRIu64, id);
        return qvMemory::String(prefix) + digits;
    }
}
