/*
 * Makes the DirectInput devices. A device whose DirectInput part failed is still returned, not
 * null, and reports no input.
 */
#include <QuenvarInputs/directInput/DirectInputDataAllocator.h>

#include <QuenvarInputs/directInput/DirectInputKeyboardDevice.h>
#include <QuenvarInputs/directInput/DirectInputMouseDevice.h>

namespace qvInputs
{
    KeyboardDevice* DirectInputDataAllocator::createKeyboardDevice() { return new DirectInputKeyboardDevice(); }

    MouseDevice* DirectInputDataAllocator::createMouseDevice() { return new DirectInputMouseDevice(); }
}
