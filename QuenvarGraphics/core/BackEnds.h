#pragma once

#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/core/GraphicsApi.h>

#include <functional>

namespace qvGraphics
{
    class Renderer;

    // Loads a graphics library by name to see whether the machine has it; null when it has not.
    class QV_GRAPHICS_API GraphicsLibraryProbe
    {
    public:
        virtual ~GraphicsLibraryProbe() = default;
        virtual void* load(const char* libraryName) = 0;
        virtual void release(void* handle) = 0;

        // The platform's own: the system's library loader on Windows; natively no graphics library exists.
        static GraphicsLibraryProbe& getSystemProbe();
    };

    // Makes the back-end renderer of an API (D3D11, D3D12 or GLES); null when this build has none.
    using RendererFactory = std::function<Renderer*(RENDERING_API)>;

    // The back-end renderers this build carries.
    QV_GRAPHICS_API Renderer* createSystemRenderer(RENDERING_API api);
}
