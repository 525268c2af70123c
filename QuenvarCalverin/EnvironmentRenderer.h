#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarGraphics/resources/Format.h>

namespace qvGraphics
{
    class Shader;
    class Texture;
}

namespace qvCalverin
{
    // Environment maps made on the GPU for host programs: a shader rendered into the six faces of a cube, and a
    // cube map unrolled into an equirectangular map. Each renders one frame at once, into a context over the
    // destination made for it, and generates the destination's mips.
    class QV_CALVERIN_API EnvironmentRenderer
    {
    public:
        EnvironmentRenderer() = delete;

        // Reconfigures the cube map as a size × size cube render target of the format; each face sees the
        // shader as a full-screen pass from its own camera.
        static void renderCubemap(qvGraphics::Texture* cubemap, qvGraphics::Shader* shader, unsigned int size,
                                  qvGraphics::FORMAT format);
        // Reconfigures the spherical map as a width × height render target holding the loaded cube map's
        // equirectangular projection: +X at the centre, +Y along the top row.
        static void cubemapToSphericalMap(qvGraphics::Texture* sphericalMap, qvGraphics::Texture* cubemap,
                                          unsigned int width, unsigned int height);
    };
}
