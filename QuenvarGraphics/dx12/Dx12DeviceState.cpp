/*
 * Holds the single device record, built empty on first use.
 */
#include <QuenvarGraphics/dx12/Dx12DeviceState.h>

namespace qvGraphics
{
    namespace dx12
    {
        Dx12DeviceState& dx12DeviceState()
        {
            static Dx12DeviceState state;
            return state;
        }
    }
}
