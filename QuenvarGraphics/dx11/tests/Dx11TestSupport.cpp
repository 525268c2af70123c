/*
 * Gives the Direct3D 11 tests their means to draw into small targets and see the result as plain
 * bytes. GPU memory is read by copying it to a staging resource, mapping that and copying the
 * bytes out. An OffscreenTarget is used in order: bind() or attach(), the draws, readAndSave(),
 * then pixel(), which looks only at the bytes of the last read. The read-back helpers report
 * failure as an empty vector and the shader compiler as a null blob, so callers check the result
 * itself.
 */
#include "Dx11TestSupport.h"

#include <QuenvarGraphics/dx11/Dx11Api.h>
#include <QuenvarGraphics/dx11/Dx11States.h>
#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/resources/RasterStateManager.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace qvTestSupport
{
    // The staging copy keeps the source's format while the row arithmetic assumes four bytes per
    // pixel, so this suits 32-bit formats such as RGBA8.
    std::vector<unsigned char> readBack(ID3D11Device* device, ID3D11DeviceContext* context, ID3D11Resource* texture,
                                        unsigned int subresource)
    {
        qvGraphics::dx11::ComPtr<ID3D11Texture2D> source;
        // The query turns away buffers and 1-D or 3-D textures, which end as an empty result just
        // as null does.
        if (texture == nullptr || FAILED(texture->QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(source.GetAddressOf()))))
            return {};
        D3D11_TEXTURE2D_DESC description;
        source->GetDesc(&description);
        // Direct3D numbers subresources as mip + slice * MipLevels, so the remainder is the mip:
        // with 4 levels, subresource 6 is mip 2 of slice 1. The guard avoids a division by zero.
        const unsigned int mip = subresource % (description.MipLevels != 0 ? description.MipLevels : 1);
        // Each level halves the size but never goes below 1: a 64 x 4 texture at mip 3 is 8 x 1,
        // since 4 >> 3 would give 0.
        const unsigned int width = description.Width >> mip != 0 ? description.Width >> mip : 1;
        const unsigned int height = description.Height >> mip != 0 ? description.Height >> mip : 1;
        // Starting from the source's description carries over its format and sample settings,
        // which the copy needs to match. The size becomes that of the one mip, so the staging
        // texture has a single subresource, 0.
        D3D11_TEXTURE2D_DESC stagingDescription = description;
        stagingDescription.Width = width;
        stagingDescription.Height = height;
        stagingDescription.MipLevels = 1;
        stagingDescription.ArraySize = 1;
        stagingDescription.Usage = D3D11_USAGE_STAGING;
        // Direct3D refuses a staging texture with bind flags. The misc flags go too, because a
        // cube map's flag, for one, demands six slices and this copy has one.
        stagingDescription.BindFlags = 0;
        stagingDescription.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        stagingDescription.MiscFlags = 0;
        qvGraphics::dx11::ComPtr<ID3D11Texture2D> staging;
        if (FAILED(device->CreateTexture2D(&stagingDescription, nullptr, staging.GetAddressOf())))
            return {};
        // The null box copies the whole subresource. No explicit wait is needed, because Map for
        // reading without the do-not-wait flag blocks until the copy is done.
        context->CopySubresourceRegion(staging.Get(), 0, 0, 0, 0, texture, subresource, nullptr);
        D3D11_MAPPED_SUBRESOURCE mapped;
        if (FAILED(context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped)))
            return {};
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
        // The driver may pad its rows, so they are copied one by one: a row 16 pixels wide holds
        // 64 bytes, while RowPitch may be larger. The result has no padding.
        for (unsigned int row = 0; row < height; ++row)
            std::memcpy(pixels.data() + static_cast<size_t>(row) * width * 4, static_cast<unsigned char*>(mapped.pData) + row * mapped.RowPitch,
                        static_cast<size_t>(width) * 4);
        context->Unmap(staging.Get(), 0);
        return pixels;
    }

    // The device and context are borrowed and must outlive this object. If creation fails the view
    // stays null, and a later read then gives an empty vector.
    OffscreenTarget::OffscreenTarget(ID3D11Device* device, ID3D11DeviceContext* context) : _device(device), _context(context)
    {
        const D3D11_TEXTURE2D_DESC description = {
            size, size, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0, 0};
        if (SUCCEEDED(device->CreateTexture2D(&description, nullptr, _texture.GetAddressOf())))
            device->CreateRenderTargetView(_texture.Get(), nullptr, _view.GetAddressOf());
    }

    void OffscreenTarget::bind()
    {
        // With a renderer running, the clear goes through it so that its cached bindings are
        // forgotten along with the device's; otherwise clearing the context is enough.
        if (qvGraphics::dx11::Dx11Renderer* renderer = qvGraphics::dx11::Dx11Renderer::getCurrent())
        {
            renderer->clearDeviceState();
            // What the renderer binds at its start: a cleared context would draw under the device's own defaults,
            // whose front faces are the clockwise ones, where every back-end's default raster state takes the
            // counter-clockwise ones. The pass cache still takes nothing as bound.
            using namespace qvGraphics;
            auto* blend = static_cast<dx11::Dx11BlendState*>(BlendStateManager::getInstanceRef().getDefaultState());
            auto* depth = static_cast<dx11::Dx11DepthStencilState*>(DepthStencilStateManager::getInstanceRef().getDefaultState());
            auto* raster = static_cast<dx11::Dx11RasterState*>(RasterStateManager::getInstanceRef().getDefaultState());
            // A default state that is absent is skipped, which leaves the device's own default in
            // place for that stage.
            if (blend != nullptr)
                _context->OMSetBlendState(blend->getStateObject(), nullptr, dx11::DEFAULT_SAMPLE_MASK);
            if (depth != nullptr)
                _context->OMSetDepthStencilState(depth->getStateObject(), dx11::DEFAULT_STENCIL_REFERENCE);
            if (raster != nullptr)
                _context->RSSetState(raster->getStateObject());
        }
        else
            _context->ClearState();
        // This has to come last, since clearing the state also unbinds render targets and
        // viewports.
        attach();
    }

    void OffscreenTarget::attach()
    {
        const float clear[4] = {0, 0, 0, 0};
        if (_view)
            _context->ClearRenderTargetView(_view.Get(), clear);
        // The one view is passed as an array of length 1. No depth view is bound, so the depth
        // test rejects nothing whatever the depth state says.
        _context->OMSetRenderTargets(1, _view.GetAddressOf(), nullptr);
        const D3D11_VIEWPORT viewport = {0, 0, float(size), float(size), 0, 1};
        _context->RSSetViewports(1, &viewport);
    }

    std::vector<unsigned char> OffscreenTarget::readAndSave(const std::string& artifactName)
    {
        // A failed read replaces the earlier pixels with an empty vector, so pixel() cannot return
        // stale bytes. An artifact is saved only for a full image of 64 * 64 * 4 = 16384 bytes.
        _pixels = readBack(_device, _context, _texture.Get());
        if (_pixels.size() == size_t(size) * size * 4)
            saveArtifact(artifactName, _pixels.data(), size, size);
        return _pixels;
    }

    std::vector<unsigned char> OffscreenTarget::pixel(unsigned int x, unsigned int y) const
    {
        // Rows are packed, so pixel (3, 2) starts at byte (2 * 64 + 3) * 4 = 524. The check
        // against the size also covers a call made before any successful read.
        const size_t at = (size_t(y) * size + x) * 4;
        if (at + 4 > _pixels.size())
            return {};
        return std::vector<unsigned char>(_pixels.begin() + at, _pixels.begin() + at + 4);
    }

    qvGraphics::MeshInputLayoutAttribute meshAttribute(const char* name, qvGraphics::FORMAT format, unsigned int buffer,
                                                       unsigned int offset, unsigned int slots)
    {
        qvGraphics::MeshInputLayoutAttribute result;
        result._name = name;
        result._format = format;
        result._bufferIndex = buffer;
        result._offset = offset;
        result._declarationSlots = slots;
        return result;
    }

    void fillMesh(qvGraphics::Mesh& mesh, const char* name, std::initializer_list<qvGraphics::MeshInputLayoutAttribute> attributes,
                  std::initializer_list<qvMemory::BufferView<unsigned char>> vertexBuffers, unsigned int vertexCount,
                  const qvMemory::BufferView<unsigned char>& indices, qvGraphics::INDEX_FORMAT format, unsigned int indexCount)
    {
        mesh.setResourceName(name);
        qvGraphics::MeshInputLayout layout;
        for (const qvGraphics::MeshInputLayoutAttribute& attribute : attributes)
            layout.addAttribute(attribute);
        mesh.setInputLayout(layout);
        // The views refer to the caller's bytes, so the vectors behind them must stay alive and
        // unresized while the mesh uses them. Stride 0 asks for the automatic one.
        for (const qvMemory::BufferView<unsigned char>& buffer : vertexBuffers)
            mesh.addVertexBuffer(buffer, 0);
        mesh.setVertexCount(vertexCount);
        mesh.setIndexBuffer(indices);
        mesh.setIndexFormat(format);
        mesh.setIndexCount(indexCount);
    }

    qvGraphics::dx11::ComPtr<ID3DBlob> compileStage(const std::string& text, const char* target)
    {
        qvGraphics::dx11::ComPtr<ID3DBlob> code;
        qvGraphics::dx11::ComPtr<ID3DBlob> errors;
        // No macros and no include handler are passed, so the text has to be self-contained. The
        // compiler's messages are dropped; a test sees only whether there is bytecode.
        if (FAILED(D3DCompile(text.data(), text.size(), "test", nullptr, nullptr, "main", target, 0, 0, code.GetAddressOf(),
                              errors.GetAddressOf())))
            code.Reset();
        return code;
    }

    std::vector<unsigned char> readBufferBack(ID3D11Device* device, ID3D11DeviceContext* context, ID3D11Buffer* buffer)
    {
        if (buffer == nullptr)
            return {};
        D3D11_BUFFER_DESC description;
        buffer->GetDesc(&description);
        // CopyResource demands equal sizes, hence the source's ByteWidth. The zero misc flags and
        // structure stride make the copy a plain byte buffer.
        D3D11_BUFFER_DESC stagingDescription = {description.ByteWidth, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0, 0};
        qvGraphics::dx11::ComPtr<ID3D11Buffer> staging;
        if (FAILED(device->CreateBuffer(&stagingDescription, nullptr, staging.GetAddressOf())))
            return {};
        context->CopyResource(staging.Get(), buffer);
        D3D11_MAPPED_SUBRESOURCE mapped;
        if (FAILED(context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped)))
            return {};
        const unsigned char* bytes = static_cast<const unsigned char*>(mapped.pData);
        // The bytes are copied out before Unmap, after which the mapped pointer is no longer
        // valid.
        std::vector<unsigned char> content(bytes, bytes + description.ByteWidth);
        context->Unmap(staging.Get(), 0);
        return content;
    }

    std::vector<unsigned char> drawCentreTriangle(ID3D11Device* device, ID3D11DeviceContext* context,
                                                  ID3D11VertexShader* vertexShader, ID3DBlob* vertexBytecode,
                                                  ID3D11PixelShader* pixelShader, ID3D11Buffer* pixelConstants)
    {
        using qvGraphics::dx11::ComPtr;
        if (vertexBytecode == nullptr)
            return {};
        const D3D11_INPUT_ELEMENT_DESC element = {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
        ComPtr<ID3D11InputLayout> layout;
        // Direct3D checks the element against the input signature in the bytecode, so a vertex
        // stage with an input that POSITION does not supply fails here and gives the empty result.
        if (FAILED(device->CreateInputLayout(&element, 1, vertexBytecode->GetBufferPointer(), vertexBytecode->GetBufferSize(),
                                             layout.GetAddressOf())))
            return {};
        D3D11_TEXTURE2D_DESC targetDescription = {
            drawnSize, drawnSize, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0, 0};
        ComPtr<ID3D11Texture2D> target;
        ComPtr<ID3D11RenderTargetView> targetView;
        device->CreateTexture2D(&targetDescription, nullptr, target.GetAddressOf());
        device->CreateRenderTargetView(target.Get(), nullptr, targetView.GetAddressOf());
        // The points run bottom left, top, bottom right: clockwise on screen, which is the front
        // face under Direct3D's defaults, so back-face culling keeps the triangle. In the 16 x 16
        // target it spans pixels 4 to 12 each way, so the centre is drawn and the corners stay
        // clear.
        const float vertices[] = {-0.5f, -0.5f, 0.f, 0.f, 0.5f, 0.f, 0.5f, -0.5f, 0.f};
        D3D11_BUFFER_DESC vertexDescription = {sizeof(vertices), D3D11_USAGE_IMMUTABLE, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
        D3D11_SUBRESOURCE_DATA vertexData = {vertices, 0, 0};
        ComPtr<ID3D11Buffer> vertexBuffer;
        device->CreateBuffer(&vertexDescription, &vertexData, vertexBuffer.GetAddressOf());

        // Nothing of the engine's bound states (its raster state culls by its own winding) takes part.
        context->ClearState();
        const float clear[4] = {0, 0, 0, 0};
        context->ClearRenderTargetView(targetView.Get(), clear);
        context->OMSetRenderTargets(1, targetView.GetAddressOf(), nullptr);
        D3D11_VIEWPORT viewport = {0, 0, drawnSize, drawnSize, 0, 1};
        context->RSSetViewports(1, &viewport);
        context->IASetInputLayout(layout.Get());
        context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        // Three floats of four bytes each make one vertex.
        const UINT stride = 12;
        const UINT start = 0;
        context->IASetVertexBuffers(0, 1, vertexBuffer.GetAddressOf(), &stride, &start);
        context->VSSetShader(vertexShader, nullptr, 0);
        context->PSSetShader(pixelShader, nullptr, 0);
        // Slot 1 is register b1. A null buffer is allowed and leaves the slot empty, for shaders
        // that read no constants.
        context->PSSetConstantBuffers(1, 1, &pixelConstants);
        context->Draw(3, 0);
        // Unbinds the local resources, so the context keeps no references to them and the target
        // is no longer bound for output when it is read.
        context->ClearState();
        return readBack(device, context, target.Get());
    }

    void waitForGpu(ID3D11Device* device, ID3D11DeviceContext* context)
    {
        D3D11_QUERY_DESC description = {D3D11_QUERY_EVENT, 0};
        qvGraphics::dx11::ComPtr<ID3D11Query> event;
        // ASSERT_EQ returns from the enclosing function, which is why this one returns void; on
        // failure it leaves without waiting and the caller carries on.
        ASSERT_EQ(device->CreateQuery(&description, event.GetAddressOf()), S_OK);
        // An event query has no Begin: End alone marks the point in the command stream that the
        // GPU has to pass.
        context->End(event.Get());
        BOOL done = FALSE;
        // GetData answers S_FALSE while the event is pending. Flags of 0 let it flush the queued
        // commands, without which the GPU might never receive the event being waited for.
        while (context->GetData(event.Get(), &done, sizeof(done), 0) != S_OK)
            Sleep(1);
    }
}
