/*
 * Creates the Direct3D blend, depth-stencil and rasterizer state objects from the descriptions
 * their classes hold. The shared load is a template that calls whichever device method the
 * constructor stored, and the constructors also fill in default settings, so a new state can be
 * loaded at once.
 */
#include <QuenvarGraphics/dx11/Dx11States.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx11/Dx11Renderer.h>
#include <QuenvarMemory/String.h>

namespace qvGraphics
{
    namespace dx11
    {
        template <class Accessors, class Description, class Object>
        bool Dx11StateResource<Accessors, Description, Object>::load()
        {
            // GetAddressOf below hands out the pointer's address without releasing what it holds,
            // so the old object has to go first or its reference would leak on a reload.
            _release();
            if (FAILED((currentDevice()->*_create)(&this->_description, _state.GetAddressOf())))
            {
                _state.Reset();
                LogManager::getInstanceRef().log(qvMemory::String(_errorText) + this->getResourceName(), _source);
                return false;
            }
            this->_loadState = LOADED;
            return true;
        }

        // The body of load is visible only in this source file, so each combination used elsewhere
        // must be instantiated here; another state type without its own line would fail to link.
        template class Dx11StateResource<BlendAccessors<BlendState, D3D11_BLEND_DESC>, D3D11_BLEND_DESC, ID3D11BlendState>;
        template class Dx11StateResource<DepthStencilAccessors<DepthStencilState, D3D11_DEPTH_STENCIL_DESC>, D3D11_DEPTH_STENCIL_DESC,
                                         ID3D11DepthStencilState>;
        template class Dx11StateResource<RasterAccessors<RasterState, D3D11_RASTERIZER_DESC>, D3D11_RASTERIZER_DESC,
                                         ID3D11RasterizerState>;

        Dx11BlendState::Dx11BlendState()
        : Dx11StateResource(&ID3D11Device::CreateBlendState, "Blend State Creation Error : ", "Dx11BlendState")
        {
            // Virtual dispatch already reaches this class's override here, since the base
            // constructors have finished.
            setToDefaults();
        }

        Dx11DepthStencilState::Dx11DepthStencilState()
        : Dx11StateResource(&ID3D11Device::CreateDepthStencilState, "Depth Stencil State Creation Error : ",
                            "Dx11DepthStencilState")
        {
            setToDefaults();
        }

        Dx11RasterState::Dx11RasterState()
        : Dx11StateResource(&ID3D11Device::CreateRasterizerState, "Raster State Creation Error : ", "Dx11RasterState")
        {
            setToDefaults();
        }
    }
}
