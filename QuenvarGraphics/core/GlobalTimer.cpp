/*
 * Implements the system clocks and the per-context frame timer. Each update reads the steady clock
 * for the delta and the wall clock for the frame time and its modulo, while the calendar getters
 * ask the system afresh on each call.
 */
#include <QuenvarGraphics/core/GlobalTimer.h>

#include <chrono>
#include <ctime>

namespace qvGraphics
{
    namespace
    {
        class SystemTimeSource : public TimeSource
        {
        public:
            uint64_t getWallMilliseconds() const override
            {
                using namespace std::chrono;
                return static_cast<uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
            }

            uint64_t getSteadyMilliseconds() const override
            {
                using namespace std::chrono;
                return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
            }
        };

        std::tm localNow()
        {
            const std::time_t now = std::time(nullptr);
            // The two platform variants below take their arguments in opposite order.
            std::tm local{};
#if defined(_WIN32)
            localtime_s(&local, &now);
#else
            localtime_r(&now, &local);
#endif
            return local;
        }
    }

    const TimeSource& TimeSource::getSystemSource()
    {
        static const SystemTimeSource source;
        return source;
    }

    // The modulo uses 100, the initial _moduloTime, so the first values agree with the default
    // period.
    GlobalTimer::GlobalTimer(const TimeSource& source)
    : _source(&source)
    , _frameTime(source.getWallMilliseconds())
    , _currentModuloTime(_frameTime % 100)
    , _steadyTime(source.getSteadyMilliseconds())
    {
    }

    void GlobalTimer::updateFrameTime()
    {
        const uint64_t steadyNow = _source->getSteadyMilliseconds();
        // A steady reading that has not advanced gives 0 instead of an unsigned wrap-around.
        _deltaTime = steadyNow > _steadyTime ? steadyNow - _steadyTime : 0;
        _steadyTime = steadyNow;
        // Needs the previous frame's modulo time, so it comes before the update below: 80 + a
        // delta of 30 = 110, past 100, gives true.
        _loopedSinceLastTime = _deltaTime + _currentModuloTime > _moduloTime;
        _frameTime = _source->getWallMilliseconds();
        _currentModuloTime = _frameTime % _moduloTime;
    }

    // A period of 0 would make the modulo in updateFrameTime() divide by zero.
    void GlobalTimer::setModuloTime(uint64_t period) { _moduloTime = period > 1 ? period : 1; }

    // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
    int GlobalTimer::getCurrentYear() const { return localNow().tm_year + 1900; }
    int GlobalTimer::getCurrentMonth() const { return localNow().tm_mon + 1; }
    int GlobalTimer::getCurrentDay() const { return localNow().tm_mday; }
    int GlobalTimer::getCurrentHour() const { return localNow().tm_hour; }
    int GlobalTimer::getCurrentMin() const { return localNow().tm_min; }
    int GlobalTimer::getCurrentSec() const { return localNow().tm_sec; }
}
