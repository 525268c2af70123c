#include <QuenvarGraphics/Viewport.h>

namespace qvGraphics
{
    Viewport::~Viewport() = default;
}
