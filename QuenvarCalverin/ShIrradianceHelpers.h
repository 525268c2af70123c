#pragma once

// How many helper threads the next large irradiance computation asks for. A computation is short (about half
// a millisecond on one thread), so a helper that the system deschedules in the middle of its part, as a busy
// machine does, keeps the caller waiting for longer than the whole work takes alone. Each computation reports
// how long its caller stood idle, which counts only the sleeps that follow a look longer than a block takes
// (see ShIrradiancePasses.h): after one where that was more than a quarter of the run, the next asks for
// half as many helpers; after CALM runs in a row without that, for one more, up to the pool's size. On an
// idle machine the count stays at the pool's size; on a loaded one it falls to what still pays, and only one
// run in CALM or so tries one more.

#include <algorithm>
#include <atomic>

namespace qvCalverin
{
    class ShIrradianceHelpers
    {
    public:
        explicit ShIrradianceHelpers(unsigned int most) : _most(most), _next(most) {}

        unsigned int next() const { return _next.load(std::memory_order_relaxed); }

        // The caller's idle time (waiting for helpers) and the whole run's, in any one unit.
        void learn(double idle, double run)
        {
            const unsigned int used = _next.load(std::memory_order_relaxed);
            if (idle * 4.0 > run)
            {
                _next.store(used / 2, std::memory_order_relaxed);
                _calm.store(0, std::memory_order_relaxed);
            }
            else if (_calm.fetch_add(1, std::memory_order_relaxed) + 1 >= CALM)
            {
                _next.store(std::min(used + 1, _most), std::memory_order_relaxed);
                _calm.store(0, std::memory_order_relaxed);
            }
        }

    private:
        static constexpr unsigned int CALM = 8;
        unsigned int _most;
        // Computations on several threads at once may race to store: any of their counts will do.
        std::atomic<unsigned int> _next;
        std::atomic<unsigned int> _calm{0};
    };
}
