/*
 * The default hook does nothing, so a host overrides it only when needed.
 */
#include <QuenvarCalverin/ResourceDeclAugmentCallback.h>

namespace qvCalverin
{
    void ResourceDeclAugmentCallback::onMaterial(Material*, qvExport::Node*)
    {
    }
}
