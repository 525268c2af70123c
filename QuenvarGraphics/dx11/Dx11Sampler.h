#pragma once

#include <QuenvarGraphics/resources/Sampler.h>
#include <QuenvarGraphics/dx11/Dx11Api.h>

namespace qvGraphics
{
    namespace dx11
    {
        // The settings are the sampler description itself; load turns them into a sampler state.
        class QV_GRAPHICS_API Dx11Sampler : public Sampler
        {
        public:
            Dx11Sampler() { setDefaultDescription(); }
            ~Dx11Sampler() override { unload(); }

            bool load() override;
            void unload() override;

            FILTER getFilter() const override { return static_cast<FILTER>(_description.Filter); }
            TEXTURE_ADDRESS_MODE getAddressModeU() const override { return static_cast<TEXTURE_ADDRESS_MODE>(_description.AddressU); }
            TEXTURE_ADDRESS_MODE getAddressModeV() const override { return static_cast<TEXTURE_ADDRESS_MODE>(_description.AddressV); }
            TEXTURE_ADDRESS_MODE getAddressModeW() const override { return static_cast<TEXTURE_ADDRESS_MODE>(_description.AddressW); }
            COMPARISON_FUNC getComparisonFunc() const override { return static_cast<COMPARISON_FUNC>(_description.ComparisonFunc); }
            float getMipLodBias() const override { return _description.MipLODBias; }
            unsigned int getMaxAnisotropy() const override { return _description.MaxAnisotropy; }
            float getMinLod() const override { return _description.MinLOD; }
            float getMaxLod() const override { return _description.MaxLOD; }
            float getBorderColorR() const override { return _description.BorderColor[0]; }
            float getBorderColorG() const override { return _description.BorderColor[1]; }
            float getBorderColorB() const override { return _description.BorderColor[2]; }
            float getBorderColorA() const override { return _description.BorderColor[3]; }
            void setBorderColor(float r, float g, float b, float a) override;
            void setBorderColorR(float value) override { _description.BorderColor[0] = value; }
            void setBorderColorG(float value) override { _description.BorderColor[1] = value; }
            void setBorderColorB(float value) override { _description.BorderColor[2] = value; }
            void setBorderColorA(float value) override { _description.BorderColor[3] = value; }
            void setLod(float minLod, float maxLod) override;
            // Clamped to 1..16.
            void setMaxAnisotropy(unsigned int value) override;
            void setMipLodBias(float value) override { _description.MipLODBias = value; }
            void setFilter(FILTER filter) override { _description.Filter = static_cast<D3D11_FILTER>(filter); }
            void setAddressModeU(TEXTURE_ADDRESS_MODE mode) override { _description.AddressU = static_cast<D3D11_TEXTURE_ADDRESS_MODE>(mode); }
            void setAddressModeV(TEXTURE_ADDRESS_MODE mode) override { _description.AddressV = static_cast<D3D11_TEXTURE_ADDRESS_MODE>(mode); }
            void setAddressModeW(TEXTURE_ADDRESS_MODE mode) override { _description.AddressW = static_cast<D3D11_TEXTURE_ADDRESS_MODE>(mode); }
            void setComparisonFunc(COMPARISON_FUNC func) override
            {
                _description.ComparisonFunc = static_cast<D3D11_COMPARISON_FUNC>(func);
            }
            // Trilinear, wrapping, anisotropy 4, every level.
            void setDefaultDescription() override;

            ID3D11SamplerState* getSamplerState() const { return _state.Get(); }

        private:
            D3D11_SAMPLER_DESC _description = {};
            ComPtr<ID3D11SamplerState> _state;
        };
    }
}
