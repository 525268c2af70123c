/*
 * Finds a sampler by name and, while it is still unloaded, applies the caller's settings and then
 * loads it; the preset record can be passed in as those settings.
 */
#include <QuenvarCalverin/SharedSampler.h>

#include <QuenvarGraphics/resources/Sampler.h>
#include <QuenvarGraphics/resources/SamplerManager.h>

namespace qvCalverin
{
    SharedSamplerSettings pointSamplingOfMipZero()
    {
        // Values follow the field order. The range 0 to 0 pins mip 0, COMPARISON_NEVER is not
        // applied because setComparison is false, and the two omitted keep flags default to false,
        // so filter and clamping are set.
        return {qvGraphics::FILTER_MIN_MAG_MIP_POINT,
                qvGraphics::TEXTURE_ADDRESS_CLAMP,
                qvGraphics::TEXTURE_ADDRESS_CLAMP,
                {0.0f, 0.0f, 0.0f, 0.0f},
                true,
                0.0f,
                0.0f,
                false,
                qvGraphics::COMPARISON_NEVER,
                true};
    }

    qvGraphics::Sampler* prepareSharedSampler(const char* name, const SharedSamplerSettings& settings)
    {
        qvGraphics::Sampler* sampler = qvGraphics::SamplerManager::getInstanceRef().createOrRetrieve(name);
        // Null goes back to the caller. Settings are ignored once the sampler has left the
        // unloaded state, so differing settings need differing names.
        if (sampler == nullptr || !sampler->isUnloaded())
            return sampler;
        sampler->setHidden(settings.hidden);
        if (!settings.keepFilter)
            sampler->setFilter(settings.filter);
        if (!settings.keepAddressing)
        {
            sampler->setAddressModeU(settings.addressU);
            sampler->setAddressModeV(settings.addressV);
        }
        sampler->setBorderColor(settings.border[0], settings.border[1], settings.border[2], settings.border[3]);
        if (settings.setLodRange)
            sampler->setLod(settings.minLod, settings.maxLod);
        if (settings.setComparison)
            sampler->setComparisonFunc(settings.comparison);
        sampler->load();
        return sampler;
    }
}
