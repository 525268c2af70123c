/*
 * Condenses the effect settings into 64-bit ids, one generator for the sky program and one for the
 * look-up tables. Shadow details enter the sky id only when shadows are in use, so changing them
 * with shadows off gives the same id.
 */
#include <QuenvarCalverin/AtmosphereEffect.h>
#include <QuenvarCalverin/ProgramIdHash.h>

namespace qvCalverin
{
    uint64_t AtmosphereProgramIdGenerator::operator()(const AtmosphereEffectInfo& info) const
    {
        uint64_t flags = info._sourceDepthTexture != nullptr ? 1u : 0u;
        if (info._sourceColorTexture != nullptr)
            flags |= SOURCE_COLOR_BIT;
        // Taken before the shadow bits are added; without shadows these raw source flags are the
        // seed.
        uint64_t seed = flags;
        if (info.usesShadows())
        {
            flags |= 1u << 1;
            switch (info._shadowSamplingMethod)
            {
            case SHADOW_MAP_PCF_4_TAP:
                flags |= 1u << 2;
                break;
            case SHADOW_MAP_PCF_9_TAP:
                flags |= 1u << 3;
                break;
            case SHADOW_MAP_PCF_16_TAP:
                flags |= 1u << 4;
                break;
            default:
                break;
            }
            if (info._shadowDebug)
                flags |= 1u << 5;
            // The flags now include the source bits too, so this seed replaces the earlier one
            // without losing them.
            seed = combineHash(fnv1a64Of(flags), fnv1a64Of(floatHashBits(info._shadowDepthBias)));
        }
        return combineHash(seed, fnv1a64Of(info._raymarchSampleCount));
    }

    uint64_t AtmosphereLutProgramIdGenerator::operator()(const AtmosphereEffectInfo& info) const
    {
        // The march count enters unhashed.
        const uint64_t seed = combineHash(info._sunTransmittanceSampleCount, info._multiScatteringMarchSampleCount);
        return combineHash(seed, fnv1a64Of(info._multiScatteringSphereSampleCount));
    }
}
