/*
 * Hands out keyboards and mice by name through the input system's two device managers. Creating
 * asks for the manager with getInstance, while erasing uses getInstanceIfExisting and does nothing
 * when the manager is gone.
 */
#include <qvEditor/program/DirectInputDeviceSource.h>

#include <QuenvarInputs/KeyboardDeviceManager.h>
#include <QuenvarInputs/MouseDeviceManager.h>

namespace qvEditor
{
    qvInputs::KeyboardDevice* DirectInputDeviceSource::createOrRetrieveKeyboard(const qvMemory::StringView& name)
    {
        return qvInputs::KeyboardDeviceManager::getInstance()->createOrRetrieve(name);
    }

    qvInputs::MouseDevice* DirectInputDeviceSource::createOrRetrieveMouse(const qvMemory::StringView& name)
    {
        return qvInputs::MouseDeviceManager::getInstance()->createOrRetrieve(name);
    }

    // The input system's shut-down may have deleted the managers with their devices already.
    void DirectInputDeviceSource::eraseKeyboard(const qvMemory::StringView& name)
    {
        if (qvInputs::KeyboardDeviceManager* keyboards = qvInputs::KeyboardDeviceManager::getInstanceIfExisting())
            keyboards->erase(name);
    }

    void DirectInputDeviceSource::eraseMouse(const qvMemory::StringView& name)
    {
        // The pointer is null once the manager is gone, so the test must stay ahead of the call.
        if (qvInputs::MouseDeviceManager* mice = qvInputs::MouseDeviceManager::getInstanceIfExisting())
            mice->erase(name);
    }
}
