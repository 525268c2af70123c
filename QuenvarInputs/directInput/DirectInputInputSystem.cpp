/*
 * Creates the DirectInput object and publishes its owner as the current system, where device
 * holders look it up. The constructor does not throw on a DirectInput failure: it logs, leaves the
 * pointer null and does not become current.
 */
#include <QuenvarInputs/directInput/DirectInputInputSystem.h>

#include <QuenvarInputs/LogManager.h>
#include <QuenvarInputs/directInput/DirectInputDataAllocator.h>

namespace qvInputs
{
    namespace
    {
        // Not owning; set at the end of a successful construction and cleared by the destructor.
        DirectInputInputSystem* s_current = nullptr;

        void log(const char* message, const char* source) { LogManager::getInstance()->log(message, source); }
    }

    // The allocator is made first, so getDataAllocator works even when DirectInput fails.
    DirectInputInputSystem::DirectInputInputSystem()
    : m_dataAllocator(new DirectInputDataAllocator())
    {
        log("", "x");
        log("--------------- Input System initialisation... ---------------", "DirectInputInputSystem");
        const HRESULT result = DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                                  reinterpret_cast<void**>(m_directInput.ReleaseAndGetAddressOf()),
                                                  nullptr);
        if (FAILED(result))
        {
            m_directInput.Reset();
            log("Error while creating the DirectInput input system...", "DirectInputInputSystem");
            return;
        }
        log("--------------- Input System initialisation done ---------------", "DirectInputInputSystem");
        log("", "x");
        s_current = this;
    }

    DirectInputInputSystem::~DirectInputInputSystem()
    {
        // With systems A then B created, destroying A leaves B current; destroying B leaves none,
        // even if A lives.
        if (s_current == this)
            s_current = nullptr;
    }

    DataAllocator* DirectInputInputSystem::getDataAllocator() { return m_dataAllocator.get(); }

    DirectInputInputSystem* DirectInputInputSystem::getCurrent() { return s_current; }
}
