/*
 * Gives the wrapper a load that succeeds and an empty unload.
 */
#include <QuenvarGraphics/declarations/ResourceNodeWrapper.h>

namespace qvGraphics
{
    bool ResourceNodeWrapper::load() { return true; }

    void ResourceNodeWrapper::unload() {}
}
