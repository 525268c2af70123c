#pragma once

#include <QuenvarGraphics/dx11/Dx11Api.h>
#include <QuenvarGraphics/resources/RecordSampler.h>

namespace qvGraphics
{
    namespace dx11
    {
        // The settings are the sampler description itself; load turns them into a sampler state.
        class QV_GRAPHICS_API Dx11Sampler : public RecordSampler<D3D11_SAMPLER_DESC>
        {
        public:
            Dx11Sampler() { setDefaultDescription(); }
            ~Dx11Sampler() override { unload(); }

            bool load() override;
            void unload() override;

            ID3D11SamplerState* getSamplerState() const { return _state.Get(); }

        private:
            ComPtr<ID3D11SamplerState> _state;
        };
    }
}
