/*
 * Holds the out-of-line definition of the viewport base class's virtual destructor.
 */
#include <QuenvarGraphics/scene/Viewport.h>

namespace qvGraphics
{
    Viewport::~Viewport() = default;
}
