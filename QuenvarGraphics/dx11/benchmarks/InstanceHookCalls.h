#pragma once

namespace qvGraphics
{
    class ShaderInstanceCustomSlot;
}

namespace qvBenchmarks
{
    // Writes count instances, stride bytes apart from out on, with one call of the hook each, as the instance
    // feeder does. Defined in a file that knows no hook's type, so that the calls stay indirect, as the
    // library's own are: a compiler that sees the only hook of a file may call it directly, or inline it.
    void callInstanceHook(qvGraphics::ShaderInstanceCustomSlot& hook, unsigned int count, unsigned int stride, unsigned char* out);
}
