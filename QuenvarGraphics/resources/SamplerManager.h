/*
 * Declares the singleton that creates samplers through DataAllocator::createSampler and finds them
 * again by name; the UnloadingFactoryManager template does the work under the given manager name.
 */
#pragma once

#include <QuenvarGraphics/core/FactoryManager.h>
#include <QuenvarGraphics/resources/Sampler.h>

namespace qvGraphics
{
    class SamplerManager;
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::SamplerManager);

namespace qvGraphics
{
    class QV_GRAPHICS_API SamplerManager : public UnloadingFactoryManager<SamplerManager, Sampler, &DataAllocator::createSampler>
    {
        friend class qvCommon::SingletonClass<SamplerManager>;

    private:
        SamplerManager() : UnloadingFactoryManager("SamplerManager") {}
    };
}
