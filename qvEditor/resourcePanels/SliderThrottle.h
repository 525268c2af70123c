#pragma once

#include <chrono>
#include <functional>
#include <utility>

namespace qvEditor
{
    // Keeps a slider drag from flooding the graphics thread: a change passes when it is the first or when
    // more than the interval (in whole milliseconds) went by since the last one that passed; a change held
    // back waits, replaced by any later one, until the drag ends or a later change passes. So the drag's
    // last value always arrives. UI thread only.
    class SliderThrottle
    {
    public:
        using Clock = std::function<std::chrono::steady_clock::time_point()>;

        static constexpr std::chrono::milliseconds INTERVAL{100};

        explicit SliderThrottle(Clock clock = &std::chrono::steady_clock::now) : m_clock(std::move(clock)) {}

        // Runs the change now or holds it.
        void offer(std::function<void()> change);
        // The drag ended: a held change runs.
        void release();

        bool isHolding() const { return static_cast<bool>(m_held); }
        void setClock(Clock clock) { m_clock = std::move(clock); }
        // As before the first change.
        void reset();

    private:
        void pass(std::function<void()> change);

        Clock m_clock;
        std::function<void()> m_held;
        std::chrono::steady_clock::time_point m_lastPassed;
        bool m_anyPassed = false;
    };
}
