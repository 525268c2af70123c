#include <QuenvarGraphics/dx11/Dx11Api.h>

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
                return module != nullptr ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                                         : nullptr;
            }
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
            return create(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, &level, 1, D3D11_SDK_VERSION, device, nullptr, context);
        }
    }
}
