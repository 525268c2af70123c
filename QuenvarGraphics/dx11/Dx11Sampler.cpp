/*
 * Turns the sampler description into a Direct3D sampler state; a changed description takes effect
 * at the next load.
 */
#include <QuenvarGraphics/dx11/Dx11Sampler.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx11/Dx11Renderer.h>


namespace qvGraphics
{
    namespace dx11
    {
        bool Dx11Sampler::load()
        {
            // Releases the earlier state, which GetAddressOf would not do, and leaves UNLOADED set
            // should the creation fail.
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
    }
}
