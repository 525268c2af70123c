#pragma once

#include <QuenvarInputs/DataAllocator.h>
#include <QuenvarInputs/InputSystem.h>
#include <QuenvarInputs/LogManager.h>
#include <QuenvarInputs/MainSystem.h>
#include <QuenvarMemory/NamedRegistry.h>
#include <QuenvarMemory/SingletonClass.h>
#include <QuenvarMemory/String.h>

namespace qvInputs
{
    // The registry of one device kind: devices by name, created through the input system's factory and
    // owned until erased or until the manager goes. Manager names itself in LOG_SOURCE.
    template <class Device, class Manager, Device* (DataAllocator::*Create)()>
    class DeviceManager : public qvCommon::SingletonClass<Manager>
    {
    public:
        // Null while the main system is not initialised.
        Device* createOrRetrieve(const qvMemory::StringView& name)
        {
            if (Device* found = m_devices.get(name))
                return found;
            InputSystem* system = MainSystem::getInstance()->getInputSystem();
            if (system == nullptr)
                return nullptr;
            Device* device = (system->getDataAllocator()->*Create)();
            m_devices.add(name, device);
            return device;
        }

        Device* get(const qvMemory::StringView& name) const { return m_devices.get(name); }

        void rename(const qvMemory::StringView& oldName, const qvMemory::StringView& newName)
        {
            if (m_devices.rename(oldName, newName) == qvCommon::RENAME_RESULT::NAME_TAKEN)
                LogManager::getInstance()->log(qvMemory::StringView("Cannot rename '") + oldName + "' to '" +
                                                   newName + "': that name is already registered.",
                                               Manager::LOG_SOURCE);
        }

        // Deletes the device, which releases its platform device.
        void erase(const qvMemory::StringView& name) { m_devices.erase(name); }

    protected:
        DeviceManager() = default;

    private:
        qvCommon::NamedRegistry<Device> m_devices;
    };
}
