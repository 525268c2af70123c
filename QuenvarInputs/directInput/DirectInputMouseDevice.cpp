/*
 * Keeps the last relative mouse state and cursor position, both refreshed by updateDevice.
 */
#include <QuenvarInputs/directInput/DirectInputMouseDevice.h>

namespace qvInputs
{
    namespace
    {
        const DirectInputDeviceHolder::Messages MESSAGES = {
            "Erreur lors de l'initialisation d'un device souris DirectInput...",
            "Erreur lors du changement de format des donnees de la souris...", "MouseDevice"};
    }

    DirectInputMouseDevice::DirectInputMouseDevice()
    : DirectInputDeviceHolder(GUID_SysMouse, &c_dfDIMouse, MESSAGES)
    {
        // The state stays zero until the first update; only the cursor is read here.
        if (getDirectInputDevice() != nullptr && acquire() == DI_OK)
            updateCursorPosition();
    }

    void DirectInputMouseDevice::updateDevice()
    {
        // Without a device the cursor is not refreshed here either, though updateCursorPosition
        // can still be called directly.
        if (getDirectInputDevice() == nullptr)
            return;
        // The cursor is read only while the device reads (or was just acquired again) without a hitch.
        if (readState(&m_state, sizeof(m_state)) == DI_OK)
            updateCursorPosition();
    }

    void DirectInputMouseDevice::updateCursorPosition()
    {
        POINT cursor;
        // On failure the previous position is kept.
        if (GetCursorPos(&cursor))
            m_cursor = cursor;
    }
}
