/*
 * Loads and frees Windows libraries by name for the shared probe interface, and creates the
 * renderer that matches an API value. The two parts do not call each other.
 */
#include <QuenvarGraphics/core/BackEnds.h>
#include <QuenvarGraphics/dx11/Dx11Renderer.h>
#include <QuenvarGraphics/dx12/Dx12RendererMaker.h>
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
                // LoadLibraryA returns null on failure, so the result of a failed load can be
                // passed back here unchecked.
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

    // The caller gets a raw pointer that nothing here keeps, or null for a value without a case.
    Renderer* createSystemRenderer(RENDERING_API api)
    {
        switch (api)
        {
        case D3D11: return new dx11::Dx11Renderer();
        case D3D12: return dx12::makeDx12Renderer();
        case GLES: return new gles::GlesRenderer();
        default: return nullptr;
        }
    }
}
