#pragma once

#include <qvEditor/viewport/InputDeviceSource.h>

namespace qvEditor
{
    // The program's devices: the input library's keyboard and mouse managers over DirectInput. Without an
    // initialised input system they make no devices and the camera controllers stay still.
    class DirectInputDeviceSource : public InputDeviceSource
    {
    public:
        qvInputs::KeyboardDevice* createOrRetrieveKeyboard(const qvMemory::StringView& name) override;
        qvInputs::MouseDevice* createOrRetrieveMouse(const qvMemory::StringView& name) override;
        void eraseKeyboard(const qvMemory::StringView& name) override;
        void eraseMouse(const qvMemory::StringView& name) override;
    };
}
