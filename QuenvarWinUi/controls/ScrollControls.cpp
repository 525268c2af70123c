/*
 * Does the window arithmetic of a scroll bar and reads and writes a slider's values. The range
 * setters shrink the window to fit, setActiveRange changes its width, and the scroll and move
 * methods shift it with its width kept. Sums that could leave the 32-bit range are made in 64 bits
 * before they are clamped.
 */
#include <QuenvarWinUi/controls/ScrollControls.h>

#include <QuenvarWinUi/DescriptionKeys.h>

namespace qvWinUi
{
    // A window wholly below the new minimum collapses onto it: [0, 10] with setMin(20) becomes
    // [20, 20].
    void ScrollBar::setMin(int32_t value)
    {
        _min = value;
        if (_currentMin < value)
        {
            _currentMin = value;
            if (_currentMax < value)
                _currentMax = value;
        }
    }

    // Mirrors setMin: [50, 80] with setMax(30) becomes [30, 30].
    void ScrollBar::setMax(int32_t value)
    {
        _max = value;
        if (value < _currentMax)
        {
            _currentMax = value;
            if (value < _currentMin)
                _currentMin = value;
        }
    }

    void ScrollBar::setActiveRange(int32_t range)
    {
        // A range wider than the whole bar shows everything.
        if (int64_t(_max) - _min < range)
        {
            _currentMin = _min;
            _currentMax = _max;
        }
        else if (int64_t(_max) - _currentMin < range)
        {
            // Too little room above the window's start, so the start moves down. In [0, 100] with
            // the start at 80, a range of 30 gives [70, 100].
            _currentMin = _max - range;
            _currentMax = _max;
        }
        else
            _currentMax = _currentMin + range;
    }

    void ScrollBar::scrollToMin()
    {
        if (_min < _currentMin)
        {
            const int32_t window = _currentMax - _currentMin;
            _currentMin = _min;
            _currentMax = _min + window;
        }
    }

    void ScrollBar::scrollToMax()
    {
        if (_currentMax < _max)
        {
            const int32_t window = _currentMax - _currentMin;
            _currentMax = _max;
            _currentMin = _max - window;
        }
    }

    // In [0, 100], the window [20, 50] moved to 90 would end at 120, so it stops at [70, 100].
    void ScrollBar::moveCurrentMinTo(int32_t value)
    {
        const int32_t window = _currentMax - _currentMin;
        int64_t start = value;
        if (start < _min)
            start = _min;
        if (start + window > _max)
            start = int64_t(_max) - window;
        _currentMin = int32_t(start);
        _currentMax = int32_t(start + window);
    }

    // The value is the window's end. In [0, 100], moving the end of [20, 50] to 10 would start it
    // at -20, so it stops at [0, 30].
    void ScrollBar::moveCurrentMaxTo(int32_t value)
    {
        const int32_t window = _currentMax - _currentMin;
        int64_t end = value;
        if (end - window < _min)
            end = int64_t(_min) + window;
        else if (end > _max)
            end = _max;
        _currentMax = int32_t(end);
        _currentMin = int32_t(end - window);
    }

    void Slider::exportIntrospection(qvExport::Node* node)
    {
        Component::exportIntrospection(node);
        node->addMember("min")->setAsFloat(_min);
        node->addMember("max")->setAsFloat(_max);
        node->addMember("current")->setAsFloat(_current);
    }

    // Goes through the virtual setters, so a back-end's overrides take part. A value that is not
    // found keeps its current setting.
    void Slider::importClassFromTree(qvExport::Node* node)
    {
        Component::importClassFromTree(node);
        if (qvExport::Node* value = readNumber(node, "min"))
            setMin(value->getValueAsFloat());
        if (qvExport::Node* value = readNumber(node, "max"))
            setMax(value->getValueAsFloat());
        if (qvExport::Node* value = readNumber(node, "current"))
            setCurrent(value->getValueAsFloat());
    }
}
