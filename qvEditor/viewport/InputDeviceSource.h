#pragma once

#include <QuenvarMemory/String.h>

namespace qvInputs
{
    class KeyboardDevice;
    class MouseDevice;
}

namespace qvEditor
{
    // Where the camera controllers get their named devices: the input library's device managers in the
    // program, scripted devices in tests. A device is obtained by name when its handler is made and erased
    // by the same name when the handler goes.
    class InputDeviceSource
    {
    public:
        virtual ~InputDeviceSource() = default;
        // Null when the source cannot make the device (the input system is not running).
        virtual qvInputs::KeyboardDevice* createOrRetrieveKeyboard(const qvMemory::StringView& name) = 0;
        virtual qvInputs::MouseDevice* createOrRetrieveMouse(const qvMemory::StringView& name) = 0;
        virtual void eraseKeyboard(const qvMemory::StringView& name) = 0;
        virtual void eraseMouse(const qvMemory::StringView& name) = 0;

        // Not owned; null (the default) leaves every handler without a device, so it moves nothing.
        static void install(InputDeviceSource* source);
        static InputDeviceSource* installed();
    };

    // The two ways a handler refreshes its device, one name for both kinds.
    void refreshDevice(qvInputs::KeyboardDevice& device);
    void refreshDevice(qvInputs::MouseDevice& device);
    qvInputs::KeyboardDevice* createOrRetrieveDevice(InputDeviceSource& source, const qvMemory::StringView& name,
                                                     qvInputs::KeyboardDevice*);
    qvInputs::MouseDevice* createOrRetrieveDevice(InputDeviceSource& source, const qvMemory::StringView& name,
                                                  qvInputs::MouseDevice*);
    void eraseDevice(InputDeviceSource& source, const qvMemory::StringView& name, qvInputs::KeyboardDevice*);
    void eraseDevice(InputDeviceSource& source, const qvMemory::StringView& name, qvInputs::MouseDevice*);
}
