#pragma once

#include <qvEditor/core/InputTracker.h>
#include <qvEditor/viewport/InputDeviceSource.h>

#include <QuenvarMemory/SingletonClass.h>

namespace qvEditor
{
    // A device handler that exists at most once (Self) and owns one named device of the device source:
    // obtained by Self::DEVICE_NAME when the handler is made, erased by that name when it goes. Each step
    // refreshes the device first, so that an unbound handler still keeps up with the hardware.
    //
    // Self supplies: static constexpr const char* DEVICE_NAME;   void step(Device& device);
    template <class Self, class Device>
    class NamedDeviceHandler : public DeviceHandler, public qvCommon::SingletonClass<Self>
    {
    public:
        ~NamedDeviceHandler() override
        {
            if (m_source != nullptr)
                eraseDevice(*m_source, Self::DEVICE_NAME, static_cast<Device*>(nullptr));
        }

        void update() final
        {
            updateDevice();
            if (getRenderContext() == nullptr || m_device == nullptr)
                return;
            static_cast<Self*>(this)->step(*m_device);
        }

        void updateDevice() final
        {
            if (m_device != nullptr)
                refreshDevice(*m_device);
        }

        Device* getDevice() const { return m_device; }

    protected:
        NamedDeviceHandler() : m_source(InputDeviceSource::installed())
        {
            if (m_source != nullptr)
                m_device = createOrRetrieveDevice(*m_source, Self::DEVICE_NAME, static_cast<Device*>(nullptr));
        }

    private:
        InputDeviceSource* m_source;
        Device* m_device = nullptr;
    };
}
