#include <QuenvarGraphics/dx11/Dx11Viewport.h>

namespace qvGraphics
{
    namespace dx11
    {
        // Out of line so that the library, which exports the class, holds its virtual table.
        Dx11Viewport::~Dx11Viewport() = default;
    }
}
