/*
 * Anchors the callback interface by defining its virtual destructor out of line.
 */
#include <QuenvarGraphics/declarations/ResourceSaveLoadCallback.h>

namespace qvGraphics
{
    ResourceSaveLoadCallback::~ResourceSaveLoadCallback() = default;
}
