#include <QuenvarGraphics/gles/GlesViewport.h>

namespace qvGraphics::gles
{
    // Out of line so that the library, which exports the class, holds its virtual table.
    GlesViewport::~GlesViewport() = default;
}
