#pragma once

#include <QuenvarCalverin/CalverinApi.h>

namespace qvGraphics
{
    class Texture;
}

namespace qvCalverin
{
    // Image-based lighting maps for the physically based material, made from an environment map.
    class QV_CALVERIN_API PbsEnvMapFilter
    {
    public:
        PbsEnvMapFilter() = delete;

        // Reads the loaded, uncompressed source back from the GPU and loads into the destination, with the
        // source's size, layout and format, the diffuse irradiance (divided by π) of its nine-coefficient
        // spherical-harmonics projection. Failures are logged and end the call.
        static void requestIrradianceComputing(qvGraphics::Texture* source, qvGraphics::Texture* destination);
    };
}
