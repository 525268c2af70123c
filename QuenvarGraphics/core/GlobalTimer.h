#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

#include <cstdint>

namespace qvGraphics
{
    // Where timers read the time. The wall clock gives frame times; the steady clock gives the deltas, so
    // that setting the system clock back never turns a delta into a huge unsigned value.
    class QV_GRAPHICS_API TimeSource
    {
    public:
        virtual ~TimeSource() = default;
        // Milliseconds since 1970-01-01 UTC.
        virtual uint64_t getWallMilliseconds() const = 0;
        // Milliseconds from an arbitrary origin, never going back.
        virtual uint64_t getSteadyMilliseconds() const = 0;

        static const TimeSource& getSystemSource();
    };

    // Frame time of one render context: the time of the current frame, the time since the previous one, and
    // a modulo time that wraps at a settable period (passed to shaders).
    class QV_GRAPHICS_API GlobalTimer
    {
    public:
        // The source must outlive the timer.
        explicit GlobalTimer(const TimeSource& source = TimeSource::getSystemSource());

        void updateFrameTime();
        // At least 1; the modulo time follows at the next update.
        void setModuloTime(uint64_t period);

        uint64_t getFrameTime() const { return _frameTime; }
        uint64_t getDeltaTime() const { return _deltaTime; }
        uint64_t getCurrentModulo() const { return _moduloTime; }
        uint64_t getCurrentModuloTime() const { return _currentModuloTime; }
        bool getLoopedSinceLastTime() const { return _loopedSinceLastTime; }

        // Local date and time at the call, not at the frame.
        int getCurrentYear() const;
        int getCurrentMonth() const;
        int getCurrentDay() const;
        int getCurrentHour() const;
        int getCurrentMin() const;
        int getCurrentSec() const;

    private:
        const TimeSource* _source;
        uint64_t _frameTime;
        uint64_t _deltaTime = 0;
        uint64_t _currentModuloTime;
        uint64_t _moduloTime = 100;
        bool _loopedSinceLastTime = false;
        uint64_t _steadyTime;
    };
}
