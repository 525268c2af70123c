#pragma once

#include <qvEditor/viewport/NamedDeviceHandler.h>

#include <QuenvarInputs/MouseDevice.h>

namespace qvEditor
{
    // Turns the view's render camera about the world origin with the mouse, keeping it facing the same
    // way relative to the origin (the material preview's orbit).
    class OrbitalController : public NamedDeviceHandler<OrbitalController, qvInputs::MouseDevice>
    {
        friend class qvCommon::SingletonClass<OrbitalController>;

    public:
        static constexpr const char* DEVICE_NAME = "qvEditor_orbital";
        // Radians per unit of mouse movement.
        static constexpr float ORBIT_FACTOR = 0.0015f;

        void step(qvInputs::MouseDevice& mouse);

    private:
        OrbitalController() = default;
    };
}
