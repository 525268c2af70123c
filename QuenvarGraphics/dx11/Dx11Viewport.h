/*
 * Instantiates the shared viewport template with Direct3D 11's own viewport structure, adding only
 * a destructor.
 */
#pragma once

#include <QuenvarGraphics/scene/RecordViewport.h>
#include <QuenvarGraphics/dx11/Dx11Api.h>

namespace qvGraphics
{
    namespace dx11
    {
        class QV_GRAPHICS_API Dx11Viewport : public RecordViewport<D3D11_VIEWPORT>
        {
        public:
            ~Dx11Viewport() override;
        };
    }
}
