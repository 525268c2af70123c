/*
 * Fills consecutive instance records by calling the hook once per record, always with null as its
 * first argument.
 */
#include "InstanceHookCalls.h"

#include <QuenvarGraphics/resources/ShaderCustomSlots.h>

namespace qvBenchmarks
{
    void callInstanceHook(qvGraphics::ShaderInstanceCustomSlot& hook, unsigned int count, unsigned int stride, unsigned char* out)
    {
        for (unsigned int i = 0; i < count; ++i, out += stride)
            hook.fillDataBuffer(nullptr, out);
    }
}
