#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/dx11/Dx11Api.h>

#include <memory>
#include <vector>

namespace qvGraphics
{
    namespace dx11
    {
        // A view of one resource: the Direct3D view, its own description and the resource it is made on (not
        // owned). The owner writes the format and the dimension straight into the description; the other
        // fields go through the setters, which refuse fields the dimension does not have.
        template <class View, class Description>
        struct Dx11ViewRecord
        {
            ComPtr<View> _view;
            Description _description = {};
            ID3D11Resource* _resource = nullptr;
            // Lets Direct3D derive the description from the resource (external textures).
            bool _useDefaultDescription = false;

            View* getView() const { return _view.Get(); }
        };

        struct QV_GRAPHICS_API Dx11ShaderResourceView : Dx11ViewRecord<ID3D11ShaderResourceView, D3D11_SHADER_RESOURCE_VIEW_DESC>
        {
            void setMipFirst(unsigned int value);
            void setMipCount(unsigned int value);
            void setElementOffset(unsigned int value);
            void setElementWidth(unsigned int value);
            // Every mip and, for arrays, every slice.
            void setWholeResource();
            bool create();
        };

        struct QV_GRAPHICS_API Dx11RenderTargetView : Dx11ViewRecord<ID3D11RenderTargetView, D3D11_RENDER_TARGET_VIEW_DESC>
        {
            // Fields the dimension lacks are ignored without a message.
            void setMipSlice(unsigned int value);
            void setFirstArraySlice(unsigned int value);
            void setArraySize(unsigned int value);
            bool create();
        };

        struct QV_GRAPHICS_API Dx11DepthStencilView : Dx11ViewRecord<ID3D11DepthStencilView, D3D11_DEPTH_STENCIL_VIEW_DESC>
        {
            void setMipFirst(unsigned int value);
            bool create();
        };

        struct QV_GRAPHICS_API Dx11UnorderedAccessView : Dx11ViewRecord<ID3D11UnorderedAccessView, D3D11_UNORDERED_ACCESS_VIEW_DESC>
        {
            void setFirstElement(unsigned int value);
            void setElementNumber(unsigned int value);
            // Always with its description.
            bool create();
        };

        // The views of one buffer or texture. Textures: shader-resource entry 0 plain, entry 1 sRGB; one
        // render-target view per array slice and mip, slice major; one depth-stencil view. Buffers: entry 0
        // of the shader-resource and unordered-access lists.
        class QV_GRAPHICS_API Dx11ResourceViews
        {
        public:
            Dx11ResourceViews() = default;
            Dx11ResourceViews(const Dx11ResourceViews&) = delete;
            Dx11ResourceViews& operator=(const Dx11ResourceViews&) = delete;
            ~Dx11ResourceViews() { releaseAll(); }

            Dx11ShaderResourceView* addShaderResourceView() { return _append(_shaderResourceViews); }
            Dx11RenderTargetView* addRenderTargetView() { return _append(_renderTargetViews); }
            Dx11DepthStencilView* addDepthStencilView() { return _append(_depthStencilViews); }
            Dx11UnorderedAccessView* addUnorderedAccessView() { return _append(_unorderedAccessViews); }
            // Empties the four lists; the mips per array slice stay.
            void releaseAll();

            unsigned int getMipsPerArraySlice() const { return _mipsPerArraySlice; }
            void setMipsPerArraySlice(unsigned int mips) { _mipsPerArraySlice = mips; }

            const std::vector<std::unique_ptr<Dx11ShaderResourceView>>& getShaderResourceViews() const { return _shaderResourceViews; }
            const std::vector<std::unique_ptr<Dx11RenderTargetView>>& getRenderTargetViews() const { return _renderTargetViews; }
            const std::vector<std::unique_ptr<Dx11DepthStencilView>>& getDepthStencilViews() const { return _depthStencilViews; }
            const std::vector<std::unique_ptr<Dx11UnorderedAccessView>>& getUnorderedAccessViews() const { return _unorderedAccessViews; }

            // What the binding code reads; null when the entry is missing or its view was not created.
            ID3D11ShaderResourceView* getShaderResourceView(unsigned int entry) const { return _viewAt(_shaderResourceViews, entry); }
            ID3D11RenderTargetView* getRenderTargetView(unsigned int arraySlice, unsigned int mip) const
            {
                return _viewAt(_renderTargetViews, arraySlice * _mipsPerArraySlice + mip);
            }
            ID3D11DepthStencilView* getDepthStencilView() const { return _viewAt(_depthStencilViews, 0); }
            ID3D11UnorderedAccessView* getUnorderedAccessView() const { return _viewAt(_unorderedAccessViews, 0); }

        private:
            template <class Record>
            static Record* _append(std::vector<std::unique_ptr<Record>>& list)
            {
                list.push_back(std::make_unique<Record>());
                return list.back().get();
            }

            template <class Record>
            static auto _viewAt(const std::vector<std::unique_ptr<Record>>& list, unsigned int entry) -> decltype(list[0]->getView())
            {
                return entry < list.size() ? list[entry]->getView() : nullptr;
            }

            unsigned int _mipsPerArraySlice = 1;
            std::vector<std::unique_ptr<Dx11DepthStencilView>> _depthStencilViews;
            std::vector<std::unique_ptr<Dx11RenderTargetView>> _renderTargetViews;
            std::vector<std::unique_ptr<Dx11ShaderResourceView>> _shaderResourceViews;
            std::vector<std::unique_ptr<Dx11UnorderedAccessView>> _unorderedAccessViews;
        };
    }
}
