#pragma once

#include <QuenvarInputs/InputsApi.h>
#include <QuenvarMemory/SingletonClass.h>
#include <QuenvarMemory/UniquePtr.h>

namespace qvInputs
{
    class MainSystem;
    class InputSystem;
}
QV_EXTERN_SINGLETON(QV_INPUTS_API, qvInputs::MainSystem);

namespace qvInputs
{
    // Entry object of the input library: creates and owns the input back-end. Devices can be created only
    // while it is initialised. No lock: its callers serialise every call.
    class QV_INPUTS_API MainSystem : public qvCommon::SingletonClass<MainSystem>
    {
        friend class qvCommon::SingletonClass<MainSystem>;

    public:
        ~MainSystem() override;

        // True when this call created the input system.
        bool initialize();
        // Deletes both device managers with their devices, then the input system. Safe at any time.
        void shutdown();

        bool isInitialized() const { return m_inputSystem.get() != nullptr; }
        InputSystem* getInputSystem() const { return m_inputSystem.get(); }

    private:
        MainSystem() = default;

        qvMemory::UniquePtr<InputSystem> m_inputSystem;
    };
}
