/*
 * Builds Direct3D 11 views from descriptions that the setters fill in beforehand. Each description
 * holds a union with one member per dimension, so the owner first writes the resource, format and
 * dimension, then calls the setters, which test the dimension before they write, and calls create
 * last. The create methods share one template that drops the old view, asks the current renderer's
 * device for a new one and logs a failure. A changed description reaches Direct3D only at the next
 * create.
 */
#include <QuenvarGraphics/dx11/Dx11ResourceViews.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx11/Dx11Renderer.h>

namespace qvGraphics
{
    namespace dx11
    {
        namespace
        {
            void logViews(const char* message, const char* source)
            {
                LogManager::getInstanceRef().log(message, source);
            }

            // As a mip or slice count, Direct3D 11 takes this value as everything from the first
            // one given to the last.
            constexpr UINT EVERY = 0xFFFFFFFFu;

            // These dimensions have no mip fields. A mip written there would land on other data in
            // the union, such as the first element of a buffer or the first slice of a
            // multisampled array.
            bool isBufferOrMultisampled(D3D11_SRV_DIMENSION dimension)
            {
                return dimension == D3D11_SRV_DIMENSION_BUFFER || dimension == D3D11_SRV_DIMENSION_TEXTURE2DMS ||
                       dimension == D3D11_SRV_DIMENSION_TEXTURE2DMSARRAY || dimension == D3D11_SRV_DIMENSION_BUFFEREX;
            }

            bool isBuffer(D3D11_SRV_DIMENSION dimension)
            {
                return dimension == D3D11_SRV_DIMENSION_BUFFER || dimension == D3D11_SRV_DIMENSION_BUFFEREX;
            }

            // Create points to the ID3D11Device method that fits the record's view type, so one
            // body serves all four kinds. After a failure the record holds a null view, which
            // getView then returns.
            template <class Record, class Create>
            bool createView(Record& record, Create create, const char* message, const char* source, bool withDefault = true)
            {
                // A null description makes Direct3D derive one from the resource's own format and
                // size. With withDefault false the record's flag has no effect.
                const auto* description = withDefault && record._useDefaultDescription ? nullptr : &record._description;
                // GetAddressOf hands out the pointer without releasing what it holds, so a second
                // create would leak the old view without this line.
                record._view.Reset();
                if (SUCCEEDED((currentDevice()->*create)(record._resource, description, record._view.GetAddressOf())))
                    return true;
                record._view.Reset();
                logViews(message, source);
                return false;
            }
        }

        // Every mip-carrying dimension of the description starts with (most detailed mip, mip levels), and
        // both buffer forms with (first element, element count): one member of each shape serves them all.
        void Dx11ShaderResourceView::setMipFirst(unsigned int value)
        {
            if (isBufferOrMultisampled(_description.ViewDimension))
                return logViews("Error while setting MipFirst : format doesn't allow this (Multi Sampled or Buffer)",
                                "ShaderResourceView");
            // On a Texture2DArray, a 2 written through Texture1D becomes the array's own
            // MostDetailedMip, as both fields share the first position of the union.
            _description.Texture1D.MostDetailedMip = value;
        }

        void Dx11ShaderResourceView::setMipCount(unsigned int value)
        {
            if (isBufferOrMultisampled(_description.ViewDimension))
                return logViews("Error while setting MipFirst : format doesn't allow this (Multi Sampled or Buffer)",
                                "ShaderResourceView");
            // Counted from the most detailed mip of the view: first mip 2 with count 3 covers mips
            // 2, 3 and 4.
            _description.Texture1D.MipLevels = value;
        }

        // The offset is in elements, not bytes: with 16-byte elements, a value of 4 starts the
        // view 64 bytes into the buffer.
        void Dx11ShaderResourceView::setElementOffset(unsigned int value)
        {
            if (!isBuffer(_description.ViewDimension))
                return logViews("Error while setting Element Offset : format doesn't allow this (no Buffer)",
                                "ShaderResourceView");
            _description.Buffer.FirstElement = value;
        }

        // Despite the name, the value is the number of elements in the view, not the size of one.
        void Dx11ShaderResourceView::setElementWidth(unsigned int value)
        {
            if (!isBuffer(_description.ViewDimension))
                return logViews("Error while setting Element Width : format doesn't allow this (no Buffer)",
                                "ShaderResourceView");
            _description.Buffer.NumElements = value;
        }

        void Dx11ShaderResourceView::setWholeResource()
        {
            setMipFirst(0);
            setMipCount(EVERY);
            switch (_description.ViewDimension)
            {
            case D3D11_SRV_DIMENSION_TEXTURE1DARRAY:
                _description.Texture1DArray.FirstArraySlice = 0;
                _description.Texture1DArray.ArraySize = EVERY;
                break;
            case D3D11_SRV_DIMENSION_TEXTURE2DARRAY:
                _description.Texture2DArray.FirstArraySlice = 0;
                _description.Texture2DArray.ArraySize = EVERY;
                break;
            case D3D11_SRV_DIMENSION_TEXTURE2DMSARRAY:
                _description.Texture2DMSArray.FirstArraySlice = 0;
                _description.Texture2DMSArray.ArraySize = EVERY;
                break;
            default:
                break;
            }
        }

        bool Dx11ShaderResourceView::create()
        {
            return createView(*this, &ID3D11Device::CreateShaderResourceView, "ShaderResourceView creation error...",
                              "Dx11ShaderResourceView");
        }

        void Dx11RenderTargetView::setMipSlice(unsigned int value)
        {
            const D3D11_RTV_DIMENSION dimension = _description.ViewDimension;
            if (dimension == D3D11_RTV_DIMENSION_BUFFER || dimension == D3D11_RTV_DIMENSION_TEXTURE2DMS ||
                dimension == D3D11_RTV_DIMENSION_TEXTURE2DMSARRAY)
                return;
            // Mip slice leads every other dimension.
            _description.Texture1D.MipSlice = value;
        }

        void Dx11RenderTargetView::setFirstArraySlice(unsigned int value)
        {
            // Each array form needs its own case: the first slice comes after the mip slice in 1D
            // and 2D arrays, but leads the multisampled array, which has no mip field.
            switch (_description.ViewDimension)
            {
            case D3D11_RTV_DIMENSION_TEXTURE1DARRAY: _description.Texture1DArray.FirstArraySlice = value; break;
            case D3D11_RTV_DIMENSION_TEXTURE2DARRAY: _description.Texture2DArray.FirstArraySlice = value; break;
            case D3D11_RTV_DIMENSION_TEXTURE2DMSARRAY: _description.Texture2DMSArray.FirstArraySlice = value; break;
            default: break;
            }
        }

        // Counted from the first array slice: a view of slice 3 alone takes first slice 3 and size
        // 1.
        void Dx11RenderTargetView::setArraySize(unsigned int value)
        {
            switch (_description.ViewDimension)
            {
            case D3D11_RTV_DIMENSION_TEXTURE1DARRAY: _description.Texture1DArray.ArraySize = value; break;
            case D3D11_RTV_DIMENSION_TEXTURE2DARRAY: _description.Texture2DArray.ArraySize = value; break;
            case D3D11_RTV_DIMENSION_TEXTURE2DMSARRAY: _description.Texture2DMSArray.ArraySize = value; break;
            default: break;
            }
        }

        bool Dx11RenderTargetView::create()
        {
            return createView(*this, &ID3D11Device::CreateRenderTargetView, "RenderTargetView creation error...", "Dx11RenderTargetView");
        }

        void Dx11DepthStencilView::setMipFirst(unsigned int value)
        {
            // A multisampled texture has a single mip and so no field for it; in the array form
            // this write would change the first slice instead.
            const D3D11_DSV_DIMENSION dimension = _description.ViewDimension;
            if (dimension == D3D11_DSV_DIMENSION_TEXTURE2DMS || dimension == D3D11_DSV_DIMENSION_TEXTURE2DMSARRAY)
                return logViews("Error while setting MipFirst : format doesn't allow this (Multi Sampled)",
                                "DepthStencilView");
            _description.Texture1D.MipSlice = value;
        }

        bool Dx11DepthStencilView::create()
        {
            return createView(*this, &ID3D11Device::CreateDepthStencilView, "DepthStencilView creation error...", "Dx11DepthStencilView");
        }

        void Dx11UnorderedAccessView::setFirstElement(unsigned int value)
        {
            // In the texture forms the same position of the union holds the mip slice, which a
            // write meant for a buffer would overwrite.
            if (_description.ViewDimension != D3D11_UAV_DIMENSION_BUFFER)
                return logViews("Error while setting First Element : format doesn't allow this (not Buffer)",
                                "UnorderedAccessView");
            _description.Buffer.FirstElement = value;
        }

        void Dx11UnorderedAccessView::setElementNumber(unsigned int value)
        {
            if (_description.ViewDimension != D3D11_UAV_DIMENSION_BUFFER)
                return logViews("Error while setting Element Number : format doesn't allow this (not Buffer)",
                                "UnorderedAccessView");
            _description.Buffer.NumElements = value;
        }

        bool Dx11UnorderedAccessView::create()
        {
            // The last argument keeps the description in use even when the record asks for the
            // default one, so the owner must have filled it in.
            return createView(*this, &ID3D11Device::CreateUnorderedAccessView, "Unordered Access View creation error...",
                              "UnorderedAccessView", false);
        }

        // Destroys the records and with them their view references, so record pointers handed out
        // by the add methods dangle afterwards. The getters that return a Direct3D view then give
        // null, because the lists are empty.
        void Dx11ResourceViews::releaseAll()
        {
            // Depth-stencil, render-target, shader-resource, unordered-access: each record releases its view.
            _depthStencilViews.clear();
            _renderTargetViews.clear();
            _shaderResourceViews.clear();
            _unorderedAccessViews.clear();
        }
    }
}
