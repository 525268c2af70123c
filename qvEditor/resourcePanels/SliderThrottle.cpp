/*
 * Decides whether an offered change runs at once or replaces the held one, timed against the last
 * change that ran.
 */
#include <qvEditor/resourcePanels/SliderThrottle.h>

namespace qvEditor
{
    void SliderThrottle::offer(std::function<void()> change)
    {
        const auto now = m_clock();
        // The cast drops fractions: 100.9 ms counts as 100 and is held, while 101 ms passes.
        const bool due = !m_anyPassed ||
                         std::chrono::duration_cast<std::chrono::milliseconds>(now - m_lastPassed) > INTERVAL;
        if (!due)
        {
            m_held = std::move(change);
            return;
        }
        // The held change is older than this one, which supersedes it.
        m_held = {};
        m_lastPassed = now;
        pass(std::move(change));
    }

    void SliderThrottle::release()
    {
        if (!m_held)
            return;
        // Moved out before it runs, so a change offered from inside it can be held without being
        // cleared here.
        std::function<void()> held = std::move(m_held);
        m_held = {};
        m_lastPassed = m_clock();
        pass(std::move(held));
    }

    void SliderThrottle::reset()
    {
        m_held = {};
        m_anyPassed = false;
    }

    void SliderThrottle::pass(std::function<void()> change)
    {
        m_anyPassed = true;
        if (change)
            change();
    }
}
