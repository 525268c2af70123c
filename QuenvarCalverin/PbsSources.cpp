#include <QuenvarCalverin/PbsSources.h>
#include <QuenvarCalverin/ShadowMappingLib.h>
#include <QuenvarCalverin/shaderSources/ShaderPiece.h>
#include <QuenvarMemory/String.h>

namespace qvCalverin
{
    // Both texts are joined on first use: the pieces are constant data, so no other file's initialisation order
    // matters, and a function-local static is made once even when threads race to it.
    qvMemory::StringView PbsSources::vertex()
    {
        static const qvMemory::String joined =
            qvMemory::String(shaderSources::PBS_STAGE_INTERFACE.view()) + shaderSources::PBS_VERTEX.view();
        return joined;
    }

    qvMemory::StringView PbsSources::pixel()
    {
        static const qvMemory::String joined = qvMemory::String(shaderSources::PBS_STAGE_INTERFACE.view()) +
                                               shaderSources::PBS_PIXEL_DECLARATIONS.view() +
                                               "\n#ifdef SHADOW_TEXTURE" + ShadowMappingLib::qvShadowMap() +
                                               "\n#endif\n" + shaderSources::PBS_PIXEL_FUNCTIONS.view();
        return joined;
    }
}
