#pragma once

#include <QuenvarInputs/InputSystem.h>
#include <QuenvarInputs/directInput/DirectInputHeaders.h>
#include <QuenvarMemory/UniquePtr.h>

namespace qvInputs
{
    class DirectInputDataAllocator;

    // The DirectInput 8 back-end. Its DirectInput object is what the DirectInput devices are created from,
    // through the current system: the last one whose DirectInput object was created.
    class QV_INPUTS_API DirectInputInputSystem : public InputSystem
    {
    public:
        DirectInputInputSystem();
        ~DirectInputInputSystem() override;
        DirectInputInputSystem(const DirectInputInputSystem&) = delete;
        DirectInputInputSystem& operator=(const DirectInputInputSystem&) = delete;

        DataAllocator* getDataAllocator() override;

        // Null when its creation failed.
        IDirectInput8A* getDirectInput() const { return m_directInput.Get(); }

        // Null until a DirectInput object was created, and after that system is destroyed.
        static DirectInputInputSystem* getCurrent();

    private:
        qvMemory::UniquePtr<DirectInputDataAllocator> m_dataAllocator;
        Microsoft::WRL::ComPtr<IDirectInput8A> m_directInput;
    };
}
