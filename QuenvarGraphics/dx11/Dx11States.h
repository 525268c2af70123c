/*
 * Declares the three render state classes and the template they share. Each object keeps its
 * settings in a Direct3D description, edited through the accessors it inherits, and owns at most
 * one state object made from it. Setters touch only the description, so the order is to set, then
 * load, then bind what getStateObject returns.
 */
#pragma once

#include <QuenvarGraphics/dx11/Dx11Api.h>
#include <QuenvarGraphics/dx11/portable/Dx11StateAccessors.h>

namespace qvGraphics
{
    namespace dx11
    {
        // How every pass and command binds a state: no blend factor, sample mask 0xF, stencil reference 1.
        constexpr UINT DEFAULT_SAMPLE_MASK = 0xF;
        // Stencil tests compare against this value and a replace operation writes it; it has no
        // effect while the bound state leaves stencil off.
        constexpr UINT DEFAULT_STENCIL_REFERENCE = 1;

        // A render state whose settings are the Direct3D description itself, turned into an immutable state
        // object by load. A changed setting reaches the GPU at the next load.
        template <class Accessors, class Description, class Object>
        class Dx11StateResource : public Accessors
        {
        public:
            using CreateFunction = HRESULT (STDMETHODCALLTYPE ID3D11Device::*)(const Description*, Object**);

            // Calls the non-virtual _release, because a virtual unload would not reach a derived
            // class from a destructor.
            ~Dx11StateResource() override { _release(); }

            bool load() override;
            void unload() override { _release(); }

            // Null before the first load, after unload and after a failed load. No reference is
            // added, so the pointer must not be kept across a reload.
            Object* getStateObject() const { return _state.Get(); }

        protected:
            // The two texts are kept as pointers, not copied, so they must outlive the object;
            // string literals do.
            Dx11StateResource(CreateFunction create, const char* errorText, const char* source)
            : _create(create), _errorText(errorText), _source(source)
            {
            }

            void _release()
            {
                _state.Reset();
                this->_loadState = UNLOADED;
            }

            ComPtr<Object> _state;

        private:
            // Set once by the constructor and used at every load, it is what lets one load body
            // serve the three kinds of state.
            CreateFunction _create;
            const char* _errorText;
            const char* _source;
        };

        using Dx11BlendBase = Dx11StateResource<BlendAccessors<BlendState, D3D11_BLEND_DESC>, D3D11_BLEND_DESC, ID3D11BlendState>;
        using Dx11DepthStencilBase = Dx11StateResource<DepthStencilAccessors<DepthStencilState, D3D11_DEPTH_STENCIL_DESC>,
                                                       D3D11_DEPTH_STENCIL_DESC, ID3D11DepthStencilState>;
        using Dx11RasterBase =
            Dx11StateResource<RasterAccessors<RasterState, D3D11_RASTERIZER_DESC>, D3D11_RASTERIZER_DESC, ID3D11RasterizerState>;

        class QV_GRAPHICS_API Dx11BlendState : public Dx11BlendBase
        {
        public:
            Dx11BlendState();
            void setToDefaults() override { fillDefaultBlend(_description); }
        };

        class QV_GRAPHICS_API Dx11DepthStencilState : public Dx11DepthStencilBase
        {
        public:
            Dx11DepthStencilState();
            void setToDefaults() override { fillDefaultDepthStencil(_description); }
        };

        class QV_GRAPHICS_API Dx11RasterState : public Dx11RasterBase
        {
        public:
            Dx11RasterState();

            bool getScissor() const override { return _description.ScissorEnable != 0; }
            // Settings of another back-end.
            unsigned int getForcedSampleCount() const override { return 0; }
            // The setters for these settings discard their value, so the getters give the same
            // answer whatever was set before.
            bool getConservativeRaster() const override { return false; }
            void setScissor(bool value) override { _description.ScissorEnable = value ? 1 : 0; }
            void setForcedSampleCount(unsigned int) override {}
            void setConservativeRaster(bool) override {}
            void setToDefaults() override { fillDefaultRaster(_description); }
        };
    }
}
