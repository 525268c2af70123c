#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>

namespace qvGraphics
{
    namespace dx12
    {
        // The fence value an object given back now waits for, from the value the next signal will carry. A
        // fence starts at 0, the first value signalled: a tag of 0 would count as reached at once, before the
        // work submitted ahead of that first signal has run, so such an object waits for the signal after it.
        inline uint64_t deferredReleaseTag(uint64_t nextSignal) { return nextSignal == 0 ? 1 : nextSignal; }

        // Objects the GPU may still use, each with the fence value after which it is free, in the order they
        // came back. Tags never decrease from front to back, so the walk stops at the first one not reached.
        template <class T>
        class Dx12DeferredReleases
        {
        public:
            void add(T* object, uint64_t tag) { _pending.emplace_back(object, tag); }

            // Hands every object whose tag is at most completed to giveBack, oldest first; returns how many.
            template <class GiveBack>
            size_t giveBackCompleted(uint64_t completed, GiveBack&& giveBack)
            {
                size_t count = 0;
                while (!_pending.empty() && _pending.front().second <= completed)
                {
                    T* object = _pending.front().first;
                    _pending.pop_front();
                    giveBack(object);
                    ++count;
                }
                return count;
            }

            // Whatever the tags: for a shut-down, once the GPU is idle.
            template <class GiveBack>
            void giveBackAll(GiveBack&& giveBack)
            {
                giveBackCompleted(UINT64_MAX, giveBack);
            }

            bool empty() const { return _pending.empty(); }
            size_t size() const { return _pending.size(); }
            uint64_t frontTag() const { return _pending.empty() ? 0 : _pending.front().second; }
            bool holds(const T* object) const
            {
                for (const auto& entry : _pending)
                    if (entry.first == object)
                        return true;
                return false;
            }

        private:
            std::deque<std::pair<T*, uint64_t>> _pending;
        };
    }
}
