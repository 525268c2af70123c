#include <QuenvarGraphics/ResourceSaveLoadCallback.h>

namespace qvGraphics
{
    ResourceSaveLoadCallback::~ResourceSaveLoadCallback() = default;
}
