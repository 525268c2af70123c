#include <QuenvarGraphics/core/BackEnds.h>
#include <QuenvarGraphics/dx11/Dx11Renderer.h>
#include <QuenvarGraphics/gles/wgl/GlesRenderer.h>

#include <windows.h>

namespace qvGraphics
{
    namespace
    {
        class WindowsLibraryProbe : public GraphicsLibraryProbe
        {
        public:
            void* load(const char* libraryName) override { return reinterpret_cast<void*>(LoadLibraryA(libraryName)); }
            void release(void* handle) override
            {
                if (handle != nullptr)
                    FreeLibrary(static_cast<HMODULE>(handle));
            }
        };
    }

    GraphicsLibraryProbe& GraphicsLibraryProbe::getSystemProbe()
    {
        static WindowsLibraryProbe probe;
        return probe;
    }

    // Each back-end folder adds its renderer here as it lands.
    Renderer* createSystemRenderer(RENDERING_API api)
    {
        switch (api)
        {
        case D3D11: return new dx11::Dx11Renderer();
        case GLES: return new gles::GlesRenderer();
        default: return nullptr;
        }
    }
}
