/*
 * Binds the DXGI, Direct3D 11 and shader compiler functions at run time and forwards calls to
 * them. Each wrapper looks its function up on its first call and keeps the pointer in a
 * function-local static, so a lookup that failed is not tried again in the same process. Three of
 * the wrappers answer a null pointer with E_NOINTERFACE themselves, while compileHlsl passes its
 * pointer to compileHlslGuarded, null or not.
 */
#include <QuenvarGraphics/dx11/Dx11Api.h>

#include <QuenvarGraphics/winApi/HlslCompileGuard.h>

namespace qvGraphics
{
    namespace dx11
    {
        namespace
        {
            // The modules stay loaded for the life of the process, as an import would keep them.
            template <class Function>
            Function entryPoint(const char* library, const char* name)
            {
                HMODULE module = LoadLibraryA(library);
                // The cast goes through void* because GetProcAddress returns a generic function
                // pointer, and some compilers warn when it is cast straight to another signature.
                return module != nullptr ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                                         : nullptr;
            }

            const char* const compilerLibrary = "d3dcompiler_47.dll";
        }

        HRESULT createDxgiFactory(IDXGIFactory** factory)
        {
            using Create = HRESULT(WINAPI*)(REFIID, void**);
            static const Create create = entryPoint<Create>("dxgi.dll", "CreateDXGIFactory");
            if (create == nullptr)
                return E_NOINTERFACE;
            return create(__uuidof(IDXGIFactory), reinterpret_cast<void**>(factory));
        }

        HRESULT createDevice(D3D_FEATURE_LEVEL level, ID3D11Device** device, ID3D11DeviceContext** context)
        {
            using Create = HRESULT(WINAPI*)(IDXGIAdapter*, D3D_DRIVER_TYPE, HMODULE, UINT, const D3D_FEATURE_LEVEL*, UINT, UINT,
                                            ID3D11Device**, D3D_FEATURE_LEVEL*, ID3D11DeviceContext**);
            static const Create create = entryPoint<Create>("d3d11.dll", "D3D11CreateDevice");
            if (create == nullptr)
                return E_NOINTERFACE;
            // The level array holds only the level asked for, so creation fails instead of falling
            // back to a lower one. A null adapter selects the default one; an explicit adapter
            // would need D3D_DRIVER_TYPE_UNKNOWN in place of HARDWARE.
            return create(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, &level, 1, D3D11_SDK_VERSION, device, nullptr, context);
        }

        HRESULT compileHlsl(const char* text, size_t size, const char* sourceName, const D3D_SHADER_MACRO* defines, const char* entry,
                            const char* target, UINT flags, ID3DBlob** bytecode, ID3DBlob** errors)
        {
            static const pD3DCompile compile = entryPoint<pD3DCompile>(compilerLibrary, "D3DCompile");
            return compileHlslGuarded(compile, text, size, sourceName, defines, entry, target, flags, bytecode, errors);
        }

        HRESULT reflectBytecode(ID3DBlob* bytecode, ID3D11ShaderReflection** reflection)
        {
            using Reflect = HRESULT(WINAPI*)(const void*, SIZE_T, REFIID, void**);
            static const Reflect reflect = entryPoint<Reflect>(compilerLibrary, "D3DReflect");
            if (reflect == nullptr)
                return E_NOINTERFACE;
            // The interface identifier of the version 47 compiler's reflection.
            static const GUID reflectionId = {0x8d536ca1, 0x0cca, 0x4956, {0xa8, 0x37, 0x78, 0x69, 0x63, 0x75, 0x55, 0x84}};
            // bytecode must not be null, as it is dereferenced before the compiler library is
            // reached.
            return reflect(bytecode->GetBufferPointer(), bytecode->GetBufferSize(), reflectionId, reinterpret_cast<void**>(reflection));
        }
    }
}
