#pragma once

#include <QuenvarGraphics/resources/Enums.h>

namespace qvGraphics
{
    class Sampler;
}

namespace qvCalverin
{
    // The settings of a sampler that every object of a kind shares by name.
    struct SharedSamplerSettings
    {
        qvGraphics::FILTER filter;
        qvGraphics::TEXTURE_ADDRESS_MODE addressU;
        qvGraphics::TEXTURE_ADDRESS_MODE addressV;
        float border[4];
        // Left at the sampler's defaults when not set.
        bool setLodRange;
        float minLod;
        float maxLod;
        bool setComparison;
        qvGraphics::COMPARISON_FUNC comparison;
        bool hidden;
        // Addressing left at the sampler's defaults, addressU and addressV unused.
        bool keepAddressing = false;
        // The filter left at the sampler's default, filter unused.
        bool keepFilter = false;
    };

    // Point sampling of mip 0 only, clamped, transparent black border, hidden: a pass that reads one texel per
    // pixel, or the nearest one into a target of another size.
    SharedSamplerSettings pointSamplingOfMipZero();

    // The sampler of that name, configured and loaded by its first user; later users take it unchanged.
    qvGraphics::Sampler* prepareSharedSampler(const char* name, const SharedSamplerSettings& settings);
}
