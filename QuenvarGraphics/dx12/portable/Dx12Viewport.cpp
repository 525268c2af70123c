#include <QuenvarGraphics/dx12/portable/Dx12Viewport.h>

namespace qvGraphics
{
    namespace dx12
    {
        // Out of line so that the library, which exports the class, holds its virtual table.
        Dx12Viewport::~Dx12Viewport() = default;
    }
}
