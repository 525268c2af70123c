#pragma once

#include <qvEditor/viewport/NamedDeviceHandler.h>

#include <QuenvarInputs/MouseDevice.h>

namespace qvEditor
{
    // Free camera, mouse side: a horizontal move turns the view's render camera about the world's y axis,
    // a vertical one about its own x axis.
    class FreeCamMouseHandler : public NamedDeviceHandler<FreeCamMouseHandler, qvInputs::MouseDevice>
    {
        friend class qvCommon::SingletonClass<FreeCamMouseHandler>;

    public:
        static constexpr const char* DEVICE_NAME = "qvEditor_free";

        void step(qvInputs::MouseDevice& mouse);

        // Radians per unit of mouse movement.
        float rotationFactor = 0.0034888889f;

    private:
        FreeCamMouseHandler() = default;
    };
}
