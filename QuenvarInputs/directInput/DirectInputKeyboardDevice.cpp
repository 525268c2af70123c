/*
 * Keeps a snapshot of the key states, refreshed by updateDevice and queried by isKeyDown without
 * touching the hardware.
 */
#include <QuenvarInputs/directInput/DirectInputKeyboardDevice.h>

namespace qvInputs
{
    namespace
    {
        const DirectInputDeviceHolder::Messages MESSAGES = {
            "Erreur lors de l'initialisation d'un device clavier DirectInput...",
            "Erreur lors du changement de format des donnees du clavier...", "KeyboardDevice"};
    }

    DirectInputKeyboardDevice::DirectInputKeyboardDevice()
    : DirectInputDeviceHolder(GUID_SysKeyboard, &c_dfDIKeyboard, MESSAGES)
    {
        // A failed first acquisition is made good by the next update.
        if (getDirectInputDevice() != nullptr)
            acquire();
    }

    // The range test comes first, so it guards the index: KEY_W reads m_state[17], while a code of
    // 256 gives false.
    bool DirectInputKeyboardDevice::isKeyDown(KEY_CODE key) const { return key < STATE_SIZE && m_state[key] != 0; }

    void DirectInputKeyboardDevice::updateDevice()
    {
        if (getDirectInputDevice() != nullptr)
            readState(m_state, STATE_SIZE);
    }
}
