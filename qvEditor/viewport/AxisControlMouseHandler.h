#pragma once

#include <qvEditor/viewport/NamedDeviceHandler.h>

#include <QuenvarInputs/MouseDevice.h>

namespace qvEditor
{
    // Drags the transform gizmo's held handle with the mouse and shows each new transform of the selected
    // node in the scene-graph panel.
    class AxisControlMouseHandler : public NamedDeviceHandler<AxisControlMouseHandler, qvInputs::MouseDevice>
    {
        friend class qvCommon::SingletonClass<AxisControlMouseHandler>;

    public:
        static constexpr const char* DEVICE_NAME = "qvEditor_axis";

        void step(qvInputs::MouseDevice& mouse);

    private:
        AxisControlMouseHandler() = default;
    };
}
