/*
 * Anchors the hook interface by defining its virtual destructor out of line.
 */
#include <QuenvarGraphics/declarations/ResourceDeclAugmentCallback.h>

namespace qvGraphics
{
    ResourceDeclAugmentCallback::~ResourceDeclAugmentCallback() = default;
}
