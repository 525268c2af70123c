#pragma once

// The two passes of one large irradiance computation, shared out in blocks of rows among the calling thread
// and helper threads: every block is projected; after the last, the irradiance is worked out once; then
// every block is evaluated. Whoever projected a block evaluates it too where it can: a core that writes the
// lines another core has just read takes about three times as long over them as over lines of its own,
// which made an evaluation by whoever came first slower on many threads than on one.

#include <QuenvarCalverin/CalverinApi.h>

#include <chrono>
#include <cstdint>
#include <functional>

namespace qvCalverin
{
    struct ShIrradiancePassWork
    {
        std::function<void(uint32_t block)> project;
        // Once, after the last projection and before the first evaluation.
        std::function<void()> between;
        std::function<void(uint32_t block)> evaluate;
    };

    // Hands a helper's share (a function to run once) to a thread other than the caller.
    using ShIrradianceStartHelper = std::function<void(std::function<void()> share)>;

    // Runs the work over `blocks` blocks on the caller and up to `helpers` helpers, and returns once every
    // block is evaluated, with the time the caller slept waiting for the others (for the irradiance and at
    // the end): a waiter looks for longer than a block takes before it sleeps, so that it sleeps only when
    // someone was held up, as a descheduled helper is. Helpers that start after the run has returned find
    // nothing left and touch none of the caller's data.
    QV_CALVERIN_API std::chrono::steady_clock::duration runShIrradiancePasses(uint32_t blocks, uint32_t helpers,
                                                                              const ShIrradianceStartHelper& startHelper,
                                                                              const ShIrradiancePassWork& work);
}
