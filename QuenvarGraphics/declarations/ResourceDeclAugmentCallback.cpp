#include <QuenvarGraphics/ResourceDeclAugmentCallback.h>

namespace qvGraphics
{
    ResourceDeclAugmentCallback::~ResourceDeclAugmentCallback() = default;
}
