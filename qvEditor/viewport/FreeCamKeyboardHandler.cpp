/*
 * Moves the free camera from the keys held at each step, scaled by the time since the previous
 * one, so that the distance covered does not depend on the frame rate.
 */
#include <qvEditor/viewport/FreeCamKeyboardHandler.h>

#include <qvEditor/viewport/ViewCamera.h>

#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarMaths/Vector.h>

#include <chrono>

namespace qvEditor
{
    int64_t FreeCamKeyboardHandler::steadyNanoseconds()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    void FreeCamKeyboardHandler::step(qvInputs::KeyboardDevice& keyboard)
    {
        qvMaths::Vector direction(0.0f, 0.0f, 0.0f, 0.0f);
        // Opposite keys cancel out: W and S together leave z at 0.
        if (keyboard.isKeyDown(KEY_W))
            direction.z += speed;
        if (keyboard.isKeyDown(KEY_S))
            direction.z -= speed;
        if (keyboard.isKeyDown(KEY_A))
            direction.x -= speed;
        if (keyboard.isKeyDown(KEY_D))
            direction.x += speed;
        if (keyboard.isKeyDown(KEY_LEFT_SHIFT))
            direction *= SHIFT_FACTOR;

        // Fractional milliseconds: at more than a thousand frames a second whole ones would all be zero
        // and the camera would never move.
        const int64_t now = m_clock();
        // For example, 16,000,000 ns give 16 ms, and W at speed 2 then moves the camera 0.032
        // units, or 0.32 with Shift.
        const double elapsedMilliseconds = double(now - m_lastUpdate) / 1'000'000.0;
        // Stored even when no camera is found, so that time is not added to a later move.
        m_lastUpdate = now;

        if (qvGraphics::Camera* camera = renderCameraOf(*this))
            camera->translateRelative(direction * float(elapsedMilliseconds * 0.001));
    }
}
