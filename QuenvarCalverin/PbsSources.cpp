#include <QuenvarCalverin/PbsSources.h>
#include <QuenvarCalverin/ShadowMappingLib.h>
#include <QuenvarCalverin/shaderSources/ShaderPiece.h>
#include <QuenvarMemory/String.h>

namespace qvCalverin
{
    qvMemory::StringView PbsSources::vertex()
    {
        return shaderSources::PBS_VERTEX.view();
    }

    qvMemory::StringView PbsSources::pixel()
    {
        // Joined on first use: the pieces are constant data, so no other file's initialisation order matters,
        // and the function-local static is made once even when threads race to it.
        static const qvMemory::String joined = qvMemory::String(shaderSources::PBS_PIXEL_DECLARATIONS.view()) +
                                               "\n#ifdef SHADOW_TEXTURE" + ShadowMappingLib::qvShadowMap() + "\n#endif\n" +
                                               shaderSources::PBS_PIXEL_FUNCTIONS.view();
        return joined;
    }
}
