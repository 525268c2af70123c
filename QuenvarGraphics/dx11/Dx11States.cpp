#include <QuenvarGraphics/dx11/Dx11States.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx11/Dx11Renderer.h>
#include <QuenvarMemory/String.h>

namespace qvGraphics
{
    namespace dx11
    {
        template <class Base, class Description, class Object>
        bool Dx11StateResource<Base, Description, Object>::load()
        {
            _release();
            if (FAILED((currentDevice()->*_create)(&_description, _state.GetAddressOf())))
            {
                _state.Reset();
                LogManager::getInstanceRef().log(qvMemory::String(_errorText) + this->getResourceName(), _source);
                return false;
            }
            this->_loadState = LOADED;
            return true;
        }

        template class Dx11StateResource<BlendState, D3D11_BLEND_DESC, ID3D11BlendState>;
        template class Dx11StateResource<DepthStencilState, D3D11_DEPTH_STENCIL_DESC, ID3D11DepthStencilState>;
        template class Dx11StateResource<RasterState, D3D11_RASTERIZER_DESC, ID3D11RasterizerState>;

        Dx11BlendState::Dx11BlendState()
        : Dx11StateResource(&ID3D11Device::CreateBlendState, "Blend State Creation Error : ", "Dx11BlendState")
        {
            setToDefaults();
        }

        void Dx11BlendState::setToDefaults()
        {
            _description = {};
            for (D3D11_RENDER_TARGET_BLEND_DESC& target : _description.RenderTarget)
            {
                target.BlendEnable = FALSE;
                target.SrcBlend = D3D11_BLEND_ONE;
                target.DestBlend = D3D11_BLEND_ZERO;
                target.BlendOp = D3D11_BLEND_OP_ADD;
                target.SrcBlendAlpha = D3D11_BLEND_ONE;
                target.DestBlendAlpha = D3D11_BLEND_ZERO;
                target.BlendOpAlpha = D3D11_BLEND_OP_ADD;
                target.RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
            }
        }

        Dx11DepthStencilState::Dx11DepthStencilState()
        : Dx11StateResource(&ID3D11Device::CreateDepthStencilState, "Depth Stencil State Creation Error : ",
                            "Dx11DepthStencilState")
        {
            setToDefaults();
        }

        void Dx11DepthStencilState::setToDefaults()
        {
            _description = {};
            _description.DepthEnable = TRUE;
            _description.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
            _description.DepthFunc = D3D11_COMPARISON_LESS;
            _description.StencilEnable = FALSE;
            _description.StencilReadMask = 0xFF;
            _description.StencilWriteMask = 0xFF;
            _description.FrontFace = {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_INCR, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_ALWAYS};
            _description.BackFace = {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_DECR, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_ALWAYS};
        }

        Dx11RasterState::Dx11RasterState()
        : Dx11StateResource(&ID3D11Device::CreateRasterizerState, "Raster State Creation Error : ", "Dx11RasterState")
        {
            setToDefaults();
        }

        void Dx11RasterState::setToDefaults()
        {
            _description = {};
            _description.FillMode = D3D11_FILL_SOLID;
            _description.CullMode = D3D11_CULL_BACK;
            _description.FrontCounterClockwise = TRUE;
            _description.DepthBias = 0;
            _description.DepthBiasClamp = 0.f;
            _description.SlopeScaledDepthBias = 0.f;
            _description.DepthClipEnable = TRUE;
            _description.ScissorEnable = FALSE;
            _description.MultisampleEnable = FALSE;
            _description.AntialiasedLineEnable = FALSE;
        }
    }
}
