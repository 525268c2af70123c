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

        // Fills the destination, made a size × size cube map whose smallest mip is 4 × 4, with the source
        // (a loaded spherical map or cube map) convolved with the GGX distribution: roughness 0 at mip 0 up to
        // 1 at the last mip. Renders at once through a hidden compositor kept for later calls.
        static void requestEnvMapFiltering(qvGraphics::Texture* source, qvGraphics::Texture* destination,
                                           unsigned int size);
        // Reads the loaded, uncompressed source back from the GPU and loads into the destination, with the
        // source's size, layout and format, the diffuse irradiance (divided by π) of its nine-coefficient
        // spherical-harmonics projection. Failures are logged and end the call.
        static void requestIrradianceComputing(qvGraphics::Texture* source, qvGraphics::Texture* destination);
    };
}
