#include <QuenvarTasks/TakerLimit.h>

#include <algorithm>

namespace qvTasks
{
    namespace
    {
        // A span longer than this took fewer than two million tasks a second: tasks that long, or a pool idle
        // for a while, gain nothing from one taker.
        constexpr auto kLongSpan = std::chrono::milliseconds(2);
        // How much faster the tried level must take to be kept: the spans' rates vary a little on their own.
        constexpr double kGain = 1.25;
    }

    void TakerLimit::setLevel(bool oneTaker) { m_oneTaker.store(oneTaker, std::memory_order_relaxed); }

    void TakerLimit::settle(unsigned spansBeforeTry)
    {
        m_phase = Phase::settled;
        m_settledSpans = 0;
        m_spansBeforeTry = spansBeforeTry;
    }

    void TakerLimit::undoTry()
    {
        setLevel(!oneTaker());
        settle(std::min(2 * m_spansBeforeTry, kMostSpansBeforeTry));
    }

    void TakerLimit::hold(bool oneTaker)
    {
        m_held.store(true, std::memory_order_relaxed);
        setLevel(oneTaker);
    }

    void TakerLimit::check(size_t position, std::chrono::steady_clock::time_point now)
    {
        if (m_held.load(std::memory_order_relaxed) || !m_lock.try_lock())
            return;
        // Another thread checked this span first, after a later take.
        if (position < m_nextCheck.load(std::memory_order_relaxed))
        {
            m_lock.unlock();
            return;
        }
        const auto elapsed = now - m_spanStart;
        const bool longSpan = m_spanStart == std::chrono::steady_clock::time_point{} || elapsed > kLongSpan;
        if (longSpan && m_phase == Phase::settled)
        {
            // A new burst, or tasks too long to gain: tries come again, sooner than after the last failure.
            setLevel(false);
            settle(std::max(kFirstSpansBeforeTry, m_spansBeforeTry / 2));
        }
        else
        {
            const double rate = double(position - m_spanPosition) / std::chrono::duration<double>(elapsed).count();
            switch (m_phase)
            {
            case Phase::switching:
                // Already far slower while the threads change over: the try is given up at once.
                if (longSpan || rate * 2 < m_settledRate)
                    undoTry();
                else
                    m_phase = Phase::trying;
                break;
            case Phase::trying:
                if (!longSpan && rate > m_settledRate * kGain)
                    settle(kFirstSpansBeforeTry);
                else
                    undoTry();
                break;
            case Phase::settled:
                if (++m_settledSpans >= m_spansBeforeTry)
                {
                    m_settledRate = rate;
                    setLevel(!oneTaker());
                    m_phase = Phase::switching;
                }
                break;
            }
        }
        m_spanStart = now;
        m_spanPosition = position;
        const size_t span = m_phase == Phase::settled ? kSpan : m_phase == Phase::switching ? kSwitchSpan : kTrySpan;
        m_nextCheck.store(position + span, std::memory_order_relaxed);
        m_lock.unlock();
    }
}
