/*
 * Reaches the DXGI, Direct3D 12 and shader-compiler entry points by name at run time. Each wrapper
 * keeps its function pointer in a local static: the first call loads the library and looks the
 * name up, and later calls use the stored result, even when it is null. A failed lookup is
 * therefore logged once per wrapper and not tried again. compileHlsl hands its pointer to a
 * guarded compile helper, while the others go through one shared null check.
 */
#include <QuenvarGraphics/dx12/Dx12Api.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/winApi/HlslCompileGuard.h>

#include <string>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // A function whose library or entry point is missing answers that it has no such interface.
            template <class Function, class... Arguments>
            HRESULT callBound(Function function, Arguments... arguments)
            {
                // Arguments are taken by value, so an interface id arrives as a copy that lives
                // until the call returns.
                return function != nullptr ? function(arguments...) : E_NOINTERFACE;
            }

            template <class Function>
            Function bound(const char* library, const char* entryPoint)
            {
                // The cast checks nothing: Function must match the export's parameters and its
                // WINAPI calling convention.
                return reinterpret_cast<Function>(bindPlatformEntry(library, entryPoint));
            }

            const char* const compilerLibrary = "d3dcompiler_47.dll";
        }

        void* bindPlatformEntry(const char* library, const char* entryPoint)
        {
            // No FreeLibrary matches this load, which keeps the function pointers in the wrappers'
            // statics valid.
            HMODULE module = LoadLibraryA(library);
            void* address = module != nullptr ? reinterpret_cast<void*>(GetProcAddress(module, entryPoint)) : nullptr;
            if (address == nullptr)
            {
                const std::string message = module == nullptr
                                                ? std::string("Could not load ") + library + ": " + entryPoint + " is unavailable."
                                                : std::string("Could not find ") + entryPoint + " in " + library + ".";
                // The view points into message, which has to live until log returns.
                LogManager::getInstanceRef().log(qvMemory::StringView(message.data(), message.size()), "Dx12Api");
            }
            return address;
        }

        HRESULT createDxgiFactory(UINT flags, REFIID interfaceId, void** factory)
        {
            using Create = HRESULT(WINAPI*)(UINT, REFIID, void**);
            // C++ runs the initialiser of a local static once, so threads arriving together wait
            // for a single lookup.
            static const Create create = bound<Create>("dxgi.dll", "CreateDXGIFactory2");
            return callBound(create, flags, interfaceId, factory);
        }

        HRESULT createDevice(IUnknown* adapter, D3D_FEATURE_LEVEL minimumLevel, REFIID interfaceId, void** device)
        {
            // By name: under Wine the export of ordinal 101 is this same entry.
            static const PFN_D3D12_CREATE_DEVICE create = bound<PFN_D3D12_CREATE_DEVICE>("d3d12.dll", "D3D12CreateDevice");
            return callBound(create, adapter, minimumLevel, interfaceId, device);
        }

        HRESULT serializeRootSignature(const D3D12_VERSIONED_ROOT_SIGNATURE_DESC* description, ID3DBlob** blob, ID3DBlob** errors)
        {
            static const PFN_D3D12_SERIALIZE_VERSIONED_ROOT_SIGNATURE serialize =
                bound<PFN_D3D12_SERIALIZE_VERSIONED_ROOT_SIGNATURE>("d3d12.dll", "D3D12SerializeVersionedRootSignature");
            return callBound(serialize, description, blob, errors);
        }

        HRESULT compileHlsl(const char* text, size_t size, const char* sourceName, const D3D_SHADER_MACRO* defines, const char* entryPoint,
                            const char* target, UINT flags, ID3DBlob** bytecode, ID3DBlob** errors)
        {
            static const pD3DCompile compile = bound<pD3DCompile>(compilerLibrary, "D3DCompile");
            // compile may be null here; it is passed on as it is, so that case is answered by the
            // guard.
            return compileHlslGuarded(compile, text, size, sourceName, defines, entryPoint, target, flags, bytecode, errors);
        }

        HRESULT reflectShader(const void* bytecode, size_t size, ID3D12ShaderReflection** reflection)
        {
            using Reflect = HRESULT(WINAPI*)(const void*, SIZE_T, REFIID, void**);
            static const Reflect reflect = bound<Reflect>(compilerLibrary, "D3DReflect");
            // The interface id comes from the same declaration as the out pointer, so the object
            // returned fits the type the caller uses.
            return callBound(reflect, bytecode, static_cast<SIZE_T>(size), __uuidof(ID3D12ShaderReflection), reinterpret_cast<void**>(reflection));
        }

        HRESULT createDxcInstance(REFCLSID classId, REFIID interfaceId, void** instance)
        {
            using Create = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
            static const Create create = bound<Create>("dxcompiler.dll", "DxcCreateInstance");
            return callBound(create, classId, interfaceId, instance);
        }
    }
}
