/*
 * Starts and stops the input library by creating and deleting the DirectInput back-end. While
 * m_inputSystem is empty, the device managers get no factory and create nothing.
 */
#include <QuenvarInputs/MainSystem.h>

#include <QuenvarInputs/KeyboardDeviceManager.h>
#include <QuenvarInputs/LogManager.h>
#include <QuenvarInputs/MouseDeviceManager.h>
#include <QuenvarInputs/directInput/DirectInputInputSystem.h>

#include <new>

QV_DEFINE_SINGLETON(qvInputs::MainSystem);

namespace qvInputs
{
    namespace
    {
        void log(const char* message) { LogManager::getInstance()->log(message, "System"); }
    }

    MainSystem::~MainSystem() { shutdown(); }

    bool MainSystem::initialize()
    {
        // A second call changes nothing and logs nothing; false here does not mean that the
        // library is unusable.
        if (isInitialized())
            return false;
        log("Launching System...");
        // A failure of DirectInput itself leaves a complete input system behind: the devices report it.
        InputSystem* system = new (std::nothrow) DirectInputInputSystem();
        if (system == nullptr)
        {
            log("System launch failure, could not allocate the input system. Aborting...");
            // m_inputSystem is still empty, so a later call can try again.
            return false;
        }
        m_inputSystem.reset(system);
        return true;
    }

    void MainSystem::shutdown()
    {
        log("Erasing the KeyboardDeviceManager...");
        KeyboardDeviceManager::kill();
        log("Erasing the MouseDeviceManager...");
        MouseDeviceManager::kill();
        m_inputSystem.reset();
    }
}
