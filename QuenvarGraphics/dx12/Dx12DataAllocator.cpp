#include <QuenvarGraphics/dx12/Dx12DataAllocator.h>

#include <QuenvarGraphics/dx12/portable/Dx12ProfilingHelper.h>
#include <QuenvarGraphics/dx12/portable/Dx12Viewport.h>

namespace qvGraphics
{
    namespace dx12
    {
        Viewport* Dx12DataAllocator::createViewport() { return new Dx12Viewport(); }
        ProfilingHelper* Dx12DataAllocator::createProfilingHelper() { return new Dx12ProfilingHelper(); }
    }
}
