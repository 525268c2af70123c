/*
 * Binds the device registry to keyboards: createKeyboardDevice is the factory member that
 * createOrRetrieve calls for an unknown name.
 */
#pragma once

#include <QuenvarInputs/DeviceManager.h>
#include <QuenvarInputs/KeyboardDevice.h>

namespace qvInputs
{
    class KeyboardDeviceManager;
}
QV_EXTERN_SINGLETON(QV_INPUTS_API, qvInputs::KeyboardDeviceManager);

namespace qvInputs
{
    class QV_INPUTS_API KeyboardDeviceManager
    : public DeviceManager<KeyboardDevice, KeyboardDeviceManager, &DataAllocator::createKeyboardDevice>
    {
        /* The singleton base needs this to reach the private constructor. */
        friend class qvCommon::SingletonClass<KeyboardDeviceManager>;

    public:
        /* Passed as the log source when rename is refused. */
        static constexpr const char* LOG_SOURCE = "KeyboardDeviceManager";

    private:
        KeyboardDeviceManager() = default;
    };
}
