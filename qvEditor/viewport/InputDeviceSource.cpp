/*
 * Holds the installed device source and gives keyboard and mouse the same function names, so that
 * the NamedDeviceHandler template can obtain, refresh and erase either kind without knowing which
 * it has.
 */
#include <qvEditor/viewport/InputDeviceSource.h>

#include <QuenvarInputs/KeyboardDevice.h>
#include <QuenvarInputs/MouseDevice.h>

#include <atomic>

namespace qvEditor
{
    namespace
    {
        std::atomic<InputDeviceSource*> g_source{nullptr};
    }

    // A handler reads the source once, in its constructor, and uses it again in its destructor. A
    // new source therefore reaches only handlers made later, and the old one must outlive those
    // made from it.
    void InputDeviceSource::install(InputDeviceSource* source) { g_source = source; }
    InputDeviceSource* InputDeviceSource::installed() { return g_source; }

    void refreshDevice(qvInputs::KeyboardDevice& device) { device.updateDevice(); }
    void refreshDevice(qvInputs::MouseDevice& device) { device.updateDevice(); }

    // The unnamed pointer only selects the overload by its type; callers pass null.
    qvInputs::KeyboardDevice* createOrRetrieveDevice(InputDeviceSource& source, const qvMemory::StringView& name,
                                                     qvInputs::KeyboardDevice*)
    {
        return source.createOrRetrieveKeyboard(name);
    }
    qvInputs::MouseDevice* createOrRetrieveDevice(InputDeviceSource& source, const qvMemory::StringView& name,
                                                  qvInputs::MouseDevice*)
    {
        return source.createOrRetrieveMouse(name);
    }
    void eraseDevice(InputDeviceSource& source, const qvMemory::StringView& name, qvInputs::KeyboardDevice*)
    {
        source.eraseKeyboard(name);
    }
    void eraseDevice(InputDeviceSource& source, const qvMemory::StringView& name, qvInputs::MouseDevice*)
    {
        source.eraseMouse(name);
    }
}
