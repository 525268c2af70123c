#include <QuenvarGraphics/dx11/Dx11Sampler.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx11/Dx11Renderer.h>

#include <cfloat>

namespace qvGraphics
{
    namespace dx11
    {
        bool Dx11Sampler::load()
        {
            unload();
            if (FAILED(currentDevice()->CreateSamplerState(&_description, _state.GetAddressOf())))
            {
                _state.Reset();
                LogManager::getInstanceRef().log("Sampler State creation failed...", "Dx11Sampler");
                return false;
            }
            _loadState = LOADED;
            return true;
        }

        void Dx11Sampler::unload()
        {
            _state.Reset();
            _loadState = UNLOADED;
        }

        void Dx11Sampler::setBorderColor(float r, float g, float b, float a)
        {
            _description.BorderColor[0] = r;
            _description.BorderColor[1] = g;
            _description.BorderColor[2] = b;
            _description.BorderColor[3] = a;
        }

        void Dx11Sampler::setLod(float minLod, float maxLod)
        {
            _description.MinLOD = minLod;
            _description.MaxLOD = maxLod;
        }

        void Dx11Sampler::setMaxAnisotropy(unsigned int value)
        {
            _description.MaxAnisotropy = value == 0 ? 1 : value > 16 ? 16 : value;
        }

        void Dx11Sampler::setDefaultDescription()
        {
            _description = {};
            _description.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
            _description.AddressU = D3D11_TEXTURE_ADDRESS_WRAP;
            _description.AddressV = D3D11_TEXTURE_ADDRESS_WRAP;
            _description.AddressW = D3D11_TEXTURE_ADDRESS_WRAP;
            _description.MipLODBias = 0.f;
            _description.MaxAnisotropy = 4;
            _description.ComparisonFunc = D3D11_COMPARISON_ALWAYS;
            _description.MinLOD = 0.f;
            _description.MaxLOD = FLT_MAX;
        }
    }
}
