#pragma once

#include <QuenvarInputs/InputsApi.h>
#include <QuenvarInputs/directInput/DirectInputHeaders.h>

namespace qvInputs
{
    // The DirectInput device behind a keyboard or a mouse device: created from the current DirectInput
    // system with its data format, unacquired and released with its holder. No cooperative level is set, so
    // DirectInput's default applies and focus changes do not take the device away.
    class QV_INPUTS_API DirectInputDeviceHolder
    {
    public:
        // What a holder logs when its device cannot be made.
        struct Messages
        {
            const char* creationFailure;
            const char* formatFailure;
            const char* source;
        };

        DirectInputDeviceHolder(const DirectInputDeviceHolder&) = delete;
        DirectInputDeviceHolder& operator=(const DirectInputDeviceHolder&) = delete;

        // Null when its creation failed.
        IDirectInputDevice8A* getDirectInputDevice() const { return m_device.Get(); }

    protected:
        DirectInputDeviceHolder(REFGUID kind, LPCDIDATAFORMAT format, const Messages& messages);
        virtual ~DirectInputDeviceHolder();

        HRESULT acquire();

        // Reads size bytes of device state. A failed read leaves the state zeroed, so that no key stays down
        // and no movement repeats; a lost or unacquired device is acquired again and the acquisition's
        // result is returned, the read's otherwise.
        HRESULT readState(void* state, DWORD size);

        // The one read of the hardware.
        virtual HRESULT getDeviceState(DWORD size, void* state);

    private:
        Microsoft::WRL::ComPtr<IDirectInputDevice8A> m_device;
    };
}
