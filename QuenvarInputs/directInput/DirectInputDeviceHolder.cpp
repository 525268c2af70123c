/*
 * Creates, acquires, reads and gives up one DirectInput device for the keyboard and mouse classes.
 * The constructor does not acquire; the derived constructors do so once the format is set. Reading
 * and acquiring use m_device unchecked, so callers first test getDirectInputDevice for null.
 */
#include <QuenvarInputs/directInput/DirectInputDeviceHolder.h>

#include <QuenvarInputs/LogManager.h>
#include <QuenvarInputs/directInput/DirectInputInputSystem.h>

#include <cstring>

namespace qvInputs
{
    DirectInputDeviceHolder::DirectInputDeviceHolder(REFGUID kind, LPCDIDATAFORMAT format, const Messages& messages)
    {
        LogManager* logs = LogManager::getInstance();
        DirectInputInputSystem* system = DirectInputInputSystem::getCurrent();
        IDirectInput8A* directInput = system != nullptr ? system->getDirectInput() : nullptr;
        if (directInput == nullptr ||
            FAILED(directInput->CreateDevice(kind, m_device.ReleaseAndGetAddressOf(), nullptr)))
        {
            m_device.Reset();
            logs->log(messages.creationFailure, messages.source);
            return;
        }
        // A refused format is only logged: the device is kept and getDirectInputDevice stays
        // non-null.
        if (FAILED(m_device->SetDataFormat(format)))
            logs->log(messages.formatFailure, messages.source);
    }

    DirectInputDeviceHolder::~DirectInputDeviceHolder()
    {
        // Runs before the member pointer releases the device; null after a failed creation.
        if (m_device)
            m_device->Unacquire();
    }

    HRESULT DirectInputDeviceHolder::acquire() { return m_device->Acquire(); }

    HRESULT DirectInputDeviceHolder::readState(void* state, DWORD size)
    {
        const HRESULT result = getDeviceState(size, state);
        if (SUCCEEDED(result))
            return result;
        std::memset(state, 0, size);
        // Success here still means a zeroed state: after a lost keyboard is reacquired, all 256
        // bytes are 0 until the next read.
        if (result == DIERR_INPUTLOST || result == DIERR_NOTACQUIRED)
            return acquire();
        return result;
    }

    HRESULT DirectInputDeviceHolder::getDeviceState(DWORD size, void* state)
    {
        return m_device->GetDeviceState(size, state);
    }
}
