/*
 * Holds the state of two controls with a range: an integer scroll bar with a movable window, and a
 * float slider with a single value. The defaults and getters live here, while the setters are
 * virtual so that a back-end can extend them. ScrollBar stays abstract because step scrolling is
 * left to the derived class.
 */
#pragma once

#include <QuenvarWinUi/Component.h>

#include <functional>

namespace qvWinUi
{
    // A range [min, max] with a visible window [currentMin, currentMax] inside it. The model's operations
    // keep the window inside the range and call no callback; the back-end's also redraw and notify.
    class QV_WINUI_API ScrollBar : public Component
    {
    public:
        using ScrollCallback = std::function<void(ScrollBar*)>;

        explicit ScrollBar(MainSystem* system) : Component(system) { _componentType = SCROLL_BAR; }
        void setScrollCallback(ScrollCallback callback) { _scrollCallback = std::move(callback); }
        ScrollCallback getScrollCallback() const { return _scrollCallback; }
        int32_t getMin() const { return _min; }
        int32_t getMax() const { return _max; }
        int32_t getCurrentMin() const { return _currentMin; }
        int32_t getCurrentMax() const { return _currentMax; }

        // Raises the window's edges where they fall below the new minimum, which can narrow it;
        // the maximum is not adjusted.
        virtual void setMin(int32_t value);
        virtual void setMax(int32_t value);
        // Sets the window's width, keeping its start where there is room.
        virtual void setActiveRange(int32_t range);
        // Shifts the window to the start of the range with its width unchanged; does nothing if it
        // is already there.
        virtual void scrollToMin();
        virtual void scrollToMax();
        virtual void setScrollStep(float step) = 0;
        // Places the window's start, stopping at the ends of the range so that the width survives.
        virtual void moveCurrentMinTo(int32_t value);
        virtual void moveCurrentMaxTo(int32_t value);
        virtual void scrollBySteps(float steps) = 0;

    protected:
        ScrollCallback _scrollCallback;
        int32_t _min = 0;
        int32_t _max = 100;
        // The window starts out as wide as the range, so there is nothing to scroll until
        // setActiveRange narrows it.
        int32_t _currentMin = 0;
        int32_t _currentMax = 100;
    };

    // A float value between a minimum and a maximum, stored without clamping.
    class QV_WINUI_API Slider : public Component
    {
    public:
        using ValueChangeCallback = std::function<void(Slider*, float)>;

        explicit Slider(MainSystem* system) : Component(system) { _componentType = SLIDER; }
        void exportIntrospection(qvExport::Node* node) override;
        void importClassFromTree(qvExport::Node* node) override;
        float getMin() const { return _min; }
        float getMax() const { return _max; }
        float getCurrent() const { return _current; }
        SLIDER_DIRECTION getDisplayDirection() const { return _displayDirection; }
        ValueChangeCallback getValueChangeCallback() const { return _valueChangeCallback; }

        // Leaves the current value alone, so a caller who needs it inside the limits has to check
        // that itself.
        virtual void setMin(float value) { _min = value; }
        virtual void setMax(float value) { _max = value; }
        virtual void setCurrent(float value) { _current = value; }
        // Only stores the callback; the setters in this class do not call it.
        virtual void setValueChangeCallback(ValueChangeCallback callback) { _valueChangeCallback = std::move(callback); }
        virtual void setDisplayDirection(SLIDER_DIRECTION direction) { _displayDirection = direction; }

    protected:
        ValueChangeCallback _valueChangeCallback;
        float _min = 0.f;
        float _max = 1.f;
        float _current = 0.5f;
        // Not part of what exportIntrospection adds, so a reader of the description sees only the
        // three numbers.
        SLIDER_DIRECTION _displayDirection = SLIDER_AUTOMATIC;
    };
}
