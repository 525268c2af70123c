#pragma once

#include <QuenvarGraphics/resources/BlendState.h>
#include <QuenvarGraphics/resources/DepthStencilState.h>
#include <QuenvarGraphics/resources/RasterState.h>
#include <QuenvarGraphics/dx11/Dx11Api.h>

namespace qvGraphics
{
    namespace dx11
    {
        // How every pass and command binds a state: no blend factor, sample mask 0xF, stencil reference 1.
        constexpr UINT DEFAULT_SAMPLE_MASK = 0xF;
        constexpr UINT DEFAULT_STENCIL_REFERENCE = 1;

        // A render state whose settings are the Direct3D description itself, turned into an immutable state
        // object by load. A changed setting reaches the GPU at the next load.
        template <class Base, class Description, class Object>
        class Dx11StateResource : public Base
        {
        public:
            using CreateFunction = HRESULT (STDMETHODCALLTYPE ID3D11Device::*)(const Description*, Object**);

            ~Dx11StateResource() override { _release(); }

            bool load() override;
            void unload() override { _release(); }

            Object* getStateObject() const { return _state.Get(); }
            const Description& getDescription() const { return _description; }

        protected:
            Dx11StateResource(CreateFunction create, const char* errorText, const char* source)
            : _create(create), _errorText(errorText), _source(source)
            {
            }

            void _release()
            {
                _state.Reset();
                this->_loadState = UNLOADED;
            }

            Description _description = {};
            ComPtr<Object> _state;

        private:
            CreateFunction _create;
            const char* _errorText;
            const char* _source;
        };

        class QV_GRAPHICS_API Dx11BlendState
        : public Dx11StateResource<BlendState, D3D11_BLEND_DESC, ID3D11BlendState>
        {
        public:
            Dx11BlendState();

            bool getAlphaToCoverage() const override { return _description.AlphaToCoverageEnable != 0; }
            bool getIndependentBlend() const override { return _description.IndependentBlendEnable != 0; }
            bool getBlendEnabled(unsigned int target) const override { return _target(target).BlendEnable != 0; }
            BLEND getSrcBlend(unsigned int target) const override { return static_cast<BLEND>(_target(target).SrcBlend); }
            BLEND getDestBlend(unsigned int target) const override { return static_cast<BLEND>(_target(target).DestBlend); }
            BLEND_OP getBlendOp(unsigned int target) const override { return static_cast<BLEND_OP>(_target(target).BlendOp); }
            BLEND getSrcBlendAlpha(unsigned int target) const override { return static_cast<BLEND>(_target(target).SrcBlendAlpha); }
            BLEND getDestBlendAlpha(unsigned int target) const override { return static_cast<BLEND>(_target(target).DestBlendAlpha); }
            BLEND_OP getBlendOpAlpha(unsigned int target) const override { return static_cast<BLEND_OP>(_target(target).BlendOpAlpha); }
            COLOR_WRITE_ENABLE getWriteMask(unsigned int target) const override
            {
                return static_cast<COLOR_WRITE_ENABLE>(_target(target).RenderTargetWriteMask);
            }
            void setAlphaToCoverage(bool value) override { _description.AlphaToCoverageEnable = value ? 1 : 0; }
            void setIndependentBlend(bool value) override { _description.IndependentBlendEnable = value ? 1 : 0; }
            void setBlendEnabled(bool value, unsigned int target) override { _target(target).BlendEnable = value ? 1 : 0; }
            void setSrcBlend(BLEND value, unsigned int target) override { _target(target).SrcBlend = static_cast<D3D11_BLEND>(value); }
            void setDestBlend(BLEND value, unsigned int target) override { _target(target).DestBlend = static_cast<D3D11_BLEND>(value); }
            void setBlendOp(BLEND_OP value, unsigned int target) override { _target(target).BlendOp = static_cast<D3D11_BLEND_OP>(value); }
            void setSrcBlendAlpha(BLEND value, unsigned int target) override
            {
                _target(target).SrcBlendAlpha = static_cast<D3D11_BLEND>(value);
            }
            void setDestBlendAlpha(BLEND value, unsigned int target) override
            {
                _target(target).DestBlendAlpha = static_cast<D3D11_BLEND>(value);
            }
            void setBlendOpAlpha(BLEND_OP value, unsigned int target) override
            {
                _target(target).BlendOpAlpha = static_cast<D3D11_BLEND_OP>(value);
            }
            void setWriteMask(COLOR_WRITE_ENABLE value, unsigned int target) override
            {
                _target(target).RenderTargetWriteMask = static_cast<UCHAR>(value);
            }
            void setToDefaults() override;

        private:
            // An index above 7 addresses target 7.
            static unsigned int _clamped(unsigned int target) { return target < TARGET_COUNT ? target : TARGET_COUNT - 1; }
            const D3D11_RENDER_TARGET_BLEND_DESC& _target(unsigned int target) const { return _description.RenderTarget[_clamped(target)]; }
            D3D11_RENDER_TARGET_BLEND_DESC& _target(unsigned int target) { return _description.RenderTarget[_clamped(target)]; }
        };

        class QV_GRAPHICS_API Dx11DepthStencilState
        : public Dx11StateResource<DepthStencilState, D3D11_DEPTH_STENCIL_DESC, ID3D11DepthStencilState>
        {
        public:
            Dx11DepthStencilState();

            bool getDepthEnabled() const override { return _description.DepthEnable != 0; }
            DEPTH_WRITE_MASK getDepthWriteMask() const override { return static_cast<DEPTH_WRITE_MASK>(_description.DepthWriteMask); }
            COMPARISON_FUNC getDepthFunc() const override { return static_cast<COMPARISON_FUNC>(_description.DepthFunc); }
            bool getStencilEnabled() const override { return _description.StencilEnable != 0; }
            unsigned char getStencilReadMask() const override { return _description.StencilReadMask; }
            unsigned char getStencilWriteMask() const override { return _description.StencilWriteMask; }
            STENCIL_OP getFrontFaceFailOp() const override { return static_cast<STENCIL_OP>(_description.FrontFace.StencilFailOp); }
            STENCIL_OP getFrontFaceDepthFailOp() const override
            {
                return static_cast<STENCIL_OP>(_description.FrontFace.StencilDepthFailOp);
            }
            STENCIL_OP getFrontFacePassOp() const override { return static_cast<STENCIL_OP>(_description.FrontFace.StencilPassOp); }
            COMPARISON_FUNC getFrontFaceFunc() const override { return static_cast<COMPARISON_FUNC>(_description.FrontFace.StencilFunc); }
            STENCIL_OP getBackFaceFailOp() const override { return static_cast<STENCIL_OP>(_description.BackFace.StencilFailOp); }
            STENCIL_OP getBackFaceDepthFailOp() const override
            {
                return static_cast<STENCIL_OP>(_description.BackFace.StencilDepthFailOp);
            }
            STENCIL_OP getBackFacePassOp() const override { return static_cast<STENCIL_OP>(_description.BackFace.StencilPassOp); }
            COMPARISON_FUNC getBackFaceFunc() const override { return static_cast<COMPARISON_FUNC>(_description.BackFace.StencilFunc); }
            void setDepthEnabled(bool value) override { _description.DepthEnable = value ? 1 : 0; }
            void setDepthWriteMask(DEPTH_WRITE_MASK value) override
            {
                _description.DepthWriteMask = static_cast<D3D11_DEPTH_WRITE_MASK>(value);
            }
            void setDepthFunc(COMPARISON_FUNC value) override { _description.DepthFunc = static_cast<D3D11_COMPARISON_FUNC>(value); }
            void setStencilEnabled(bool value) override { _description.StencilEnable = value ? 1 : 0; }
            void setStencilReadMask(unsigned char value) override { _description.StencilReadMask = value; }
            void setStencilWriteMask(unsigned char value) override { _description.StencilWriteMask = value; }
            void setFrontFaceFailOp(STENCIL_OP value) override { _description.FrontFace.StencilFailOp = static_cast<D3D11_STENCIL_OP>(value); }
            void setFrontFaceDepthFailOp(STENCIL_OP value) override
            {
                _description.FrontFace.StencilDepthFailOp = static_cast<D3D11_STENCIL_OP>(value);
            }
            void setFrontFacePassOp(STENCIL_OP value) override { _description.FrontFace.StencilPassOp = static_cast<D3D11_STENCIL_OP>(value); }
            void setFrontFaceFunc(COMPARISON_FUNC value) override
            {
                _description.FrontFace.StencilFunc = static_cast<D3D11_COMPARISON_FUNC>(value);
            }
            void setBackFaceFailOp(STENCIL_OP value) override { _description.BackFace.StencilFailOp = static_cast<D3D11_STENCIL_OP>(value); }
            void setBackFaceDepthFailOp(STENCIL_OP value) override
            {
                _description.BackFace.StencilDepthFailOp = static_cast<D3D11_STENCIL_OP>(value);
            }
            void setBackFacePassOp(STENCIL_OP value) override { _description.BackFace.StencilPassOp = static_cast<D3D11_STENCIL_OP>(value); }
            void setBackFaceFunc(COMPARISON_FUNC value) override
            {
                _description.BackFace.StencilFunc = static_cast<D3D11_COMPARISON_FUNC>(value);
            }
            void setToDefaults() override;
        };

        class QV_GRAPHICS_API Dx11RasterState
        : public Dx11StateResource<RasterState, D3D11_RASTERIZER_DESC, ID3D11RasterizerState>
        {
        public:
            Dx11RasterState();

            FILL_MODE getFillMode() const override { return static_cast<FILL_MODE>(_description.FillMode); }
            CULL_MODE getCullMode() const override { return static_cast<CULL_MODE>(_description.CullMode); }
            bool getFrontCounterClockwise() const override { return _description.FrontCounterClockwise != 0; }
            int getDepthBias() const override { return _description.DepthBias; }
            float getDepthBiasClamp() const override { return _description.DepthBiasClamp; }
            float getSlopeScaledDepthBias() const override { return _description.SlopeScaledDepthBias; }
            bool getDepthClip() const override { return _description.DepthClipEnable != 0; }
            bool getScissor() const override { return _description.ScissorEnable != 0; }
            bool getMultiSample() const override { return _description.MultisampleEnable != 0; }
            bool getAntiAliasedLine() const override { return _description.AntialiasedLineEnable != 0; }
            // Settings of another back-end.
            unsigned int getForcedSampleCount() const override { return 0; }
            bool getConservativeRaster() const override { return false; }
            void setFillMode(FILL_MODE value) override { _description.FillMode = static_cast<D3D11_FILL_MODE>(value); }
            void setCullMode(CULL_MODE value) override { _description.CullMode = static_cast<D3D11_CULL_MODE>(value); }
            void setFrontCounterClockwise(bool value) override { _description.FrontCounterClockwise = value ? 1 : 0; }
            void setDepthBias(int value) override { _description.DepthBias = value; }
            void setDepthBiasClamp(float value) override { _description.DepthBiasClamp = value; }
            void setSlopeScaledDepthBias(float value) override { _description.SlopeScaledDepthBias = value; }
            void setDepthClip(bool value) override { _description.DepthClipEnable = value ? 1 : 0; }
            void setScissor(bool value) override { _description.ScissorEnable = value ? 1 : 0; }
            void setMultiSample(bool value) override { _description.MultisampleEnable = value ? 1 : 0; }
            void setAntiAliasedLine(bool value) override { _description.AntialiasedLineEnable = value ? 1 : 0; }
            void setForcedSampleCount(unsigned int) override {}
            void setConservativeRaster(bool) override {}
            void setToDefaults() override;
        };
    }
}
