#pragma once

// A decode-time guard of the model fuzz targets: a document of at most 64 KB must decode well within a
// second of processor time, so that work growing faster than the input (a list reallocated per element)
// shows as a finding rather than as a slow run. Processor time rather than the wall clock: a busy machine
// slows every input alike and must not make findings of its own.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace qvGraphicsFuzz
{
    template <class Decode>
    void decodeWithinTime(size_t size, Decode decode)
    {
        constexpr size_t GUARDED_SIZE = 64 * 1024;
        // Generous for a sanitized, instrumented build; a quadratic decode of such a document takes
        // several times longer.
        constexpr double LIMIT_SECONDS = 1.0;
        const std::clock_t start = std::clock();
        decode();
        const double spent = double(std::clock() - start) / CLOCKS_PER_SEC;
        if (size <= GUARDED_SIZE && spent > LIMIT_SECONDS)
        {
            std::fprintf(stderr, "decode of %zu bytes took %.3f s of processor time\n", size, spent);
            std::abort();
        }
    }
}
