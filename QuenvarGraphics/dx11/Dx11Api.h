#pragma once

// The Direct3D 11 and DXGI declarations every class of this back-end uses, and its COM holder.
#include <QuenvarGraphics/core/GraphicsApi.h>

#include <d3d11.h>
#include <d3d11shader.h>
#include <d3dcompiler.h>
#include <dxgi.h>
#include <wrl/client.h>

// wingdi.h's RELATIVE would clash with the UI toolkit's layout names.
#ifdef RELATIVE
#  undef RELATIVE
#endif

namespace qvGraphics
{
    namespace dx11
    {
        template <class T>
        using ComPtr = Microsoft::WRL::ComPtr<T>;

        // d3d11.dll and dxgi.dll are bound at their first use, so that the renderer library also loads where
        // they are absent. Both return E_NOINTERFACE when the library or its entry point is missing.
        HRESULT createDxgiFactory(IDXGIFactory** factory);
        HRESULT createDevice(D3D_FEATURE_LEVEL level, ID3D11Device** device, ID3D11DeviceContext** context);
        // The shader compiler, d3dcompiler_47.dll, is bound the same way.
        HRESULT compileHlsl(const char* text, size_t size, const char* sourceName, const D3D_SHADER_MACRO* defines, const char* entryPoint,
                            const char* target, UINT flags, ID3DBlob** bytecode, ID3DBlob** errors);
        QV_GRAPHICS_API HRESULT reflectBytecode(ID3DBlob* bytecode, ID3D11ShaderReflection** reflection);
    }
}
