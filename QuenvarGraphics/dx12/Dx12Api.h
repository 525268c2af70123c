#pragma once

// The Direct3D 12, DXGI and shader-compiler declarations every Windows class of this back-end uses, the COM
// holder, and the platform functions bound by name.
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/dx12/portable/Dx12Headers.h>
#include <QuenvarGraphics/dx12/portable/Dx12ValueCalls.h>

#include <dxgi1_6.h>
// MinGW's compiler header brings its own copy of the shader reflection declarations: that copy is the only
// one included, the DirectX headers' would clash with it.
#include <d3dcompiler.h>
#include <wrl/client.h>

// wingdi.h's RELATIVE would clash with the UI toolkit's layout names.
#ifdef RELATIVE
#  undef RELATIVE
#endif

namespace qvGraphics
{
    namespace dx12
    {
        template <class T>
        using ComPtr = Microsoft::WRL::ComPtr<T>;

        // d3d12.dll, dxgi.dll, d3dcompiler_47.dll and dxcompiler.dll are bound at their first use, so that the
        // renderer library also loads where one is missing. The address of the entry point, or null after one
        // log line naming what is missing; the library stays loaded for the life of the process.
        QV_GRAPHICS_API void* bindPlatformEntry(const char* library, const char* entryPoint);

        // Each returns E_NOINTERFACE when its library or entry point is missing.
        QV_GRAPHICS_API HRESULT createDxgiFactory(UINT flags, REFIID interfaceId, void** factory);
        QV_GRAPHICS_API HRESULT createDevice(IUnknown* adapter, D3D_FEATURE_LEVEL minimumLevel, REFIID interfaceId, void** device);
        QV_GRAPHICS_API HRESULT serializeRootSignature(const D3D12_VERSIONED_ROOT_SIGNATURE_DESC* description, ID3DBlob** blob,
                                                       ID3DBlob** errors);
        QV_GRAPHICS_API HRESULT compileHlsl(const char* text, size_t size, const char* sourceName, const D3D_SHADER_MACRO* defines,
                                            const char* entryPoint, const char* target, UINT flags, ID3DBlob** bytecode,
                                            ID3DBlob** errors);
        QV_GRAPHICS_API HRESULT reflectShader(const void* bytecode, size_t size, ID3D12ShaderReflection** reflection);
        QV_GRAPHICS_API HRESULT createDxcInstance(REFCLSID classId, REFIID interfaceId, void** instance);
    }
}
