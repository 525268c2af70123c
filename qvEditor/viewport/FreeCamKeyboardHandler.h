#pragma once

#include <qvEditor/viewport/NamedDeviceHandler.h>

#include <QuenvarInputs/KeyboardDevice.h>

#include <cstdint>
#include <functional>

namespace qvEditor
{
    // Free camera, keyboard side: W/S move the view's render camera along its own z, A/D along its x, at
    // the speed in units per second, ten times faster with left Shift.
    class FreeCamKeyboardHandler : public NamedDeviceHandler<FreeCamKeyboardHandler, qvInputs::KeyboardDevice>
    {
        friend class qvCommon::SingletonClass<FreeCamKeyboardHandler>;

    public:
        static constexpr const char* DEVICE_NAME = "qvEditor_free";
        // Scan codes of the keys read.
        static constexpr qvInputs::KEY_CODE KEY_W = qvInputs::KEY_CODE(17);
        static constexpr qvInputs::KEY_CODE KEY_A = qvInputs::KEY_CODE(30);
        static constexpr qvInputs::KEY_CODE KEY_S = qvInputs::KEY_CODE(31);
        static constexpr qvInputs::KEY_CODE KEY_D = qvInputs::KEY_CODE(32);
        static constexpr qvInputs::KEY_CODE KEY_LEFT_SHIFT = qvInputs::KEY_CODE(42);
        static constexpr float SHIFT_FACTOR = 10.0f;

        // Steady nanoseconds; tests drive it.
        using Clock = std::function<int64_t()>;
        static int64_t steadyNanoseconds();

        void step(qvInputs::KeyboardDevice& keyboard);
        // Counts the next step's time from now, so that entering the free camera does not move the camera
        // by the time it was idle.
        void restartTiming() { m_lastUpdate = m_clock(); }
        void setClock(Clock clock)
        {
            m_clock = std::move(clock);
            restartTiming();
        }

        float speed = 2.0f;

    private:
        FreeCamKeyboardHandler() { restartTiming(); }

        Clock m_clock = &FreeCamKeyboardHandler::steadyNanoseconds;
        int64_t m_lastUpdate = 0;
    };
}
