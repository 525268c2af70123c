/*
 * The base shader's defaults: it feeds no instance semantic, and loading succeeds at once.
 */
#include <QuenvarGraphics/Shader.h>

namespace qvGraphics
{
    bool Shader::hasInstanceSlotSemanticName(const qvMemory::StringView&) const
    {
        return false;
    }

    bool Shader::load()
    {
        _loadState = LOADED;
        return true;
    }
}
