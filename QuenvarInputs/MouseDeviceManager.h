/*
 * Binds the device registry to mice: createMouseDevice is the factory member that createOrRetrieve
 * calls for an unknown name.
 */
#pragma once

#include <QuenvarInputs/DeviceManager.h>
#include <QuenvarInputs/MouseDevice.h>

namespace qvInputs
{
    class MouseDeviceManager;
}
QV_EXTERN_SINGLETON(QV_INPUTS_API, qvInputs::MouseDeviceManager);

namespace qvInputs
{
    class QV_INPUTS_API MouseDeviceManager
    : public DeviceManager<MouseDevice, MouseDeviceManager, &DataAllocator::createMouseDevice>
    {
        /* The singleton base needs this to reach the private constructor. */
        friend class qvCommon::SingletonClass<MouseDeviceManager>;

    public:
        /* Passed as the log source when rename is refused. */
        static constexpr const char* LOG_SOURCE = "MouseDeviceManager";

    private:
        MouseDeviceManager() = default;
    };
}
