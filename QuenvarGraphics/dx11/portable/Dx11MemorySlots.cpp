/*
 * Hands the destination to the slot, whose fillDataBuffer does the writing.
 */
#include <QuenvarGraphics/dx11/portable/Dx11MemorySlots.h>

namespace qvGraphics
{
    namespace dx11
    {
        void writePassSlotData(ShaderPassMemorySlot& slot, void* destination) { slot.fillDataBuffer(destination); }
    }
}
