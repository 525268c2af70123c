/*
 * Binds the shared record-based viewport template to D3D12_VIEWPORT and exports the result, adding
 * only an out-of-line destructor.
 */
#pragma once

#include <QuenvarGraphics/scene/RecordViewport.h>
#include <QuenvarGraphics/dx12/portable/Dx12Headers.h>

namespace qvGraphics
{
    namespace dx12
    {
        // Its record is what RSSetViewports takes.
        class QV_GRAPHICS_API Dx12Viewport : public RecordViewport<D3D12_VIEWPORT>
        {
        public:
            ~Dx12Viewport() override;
        };
    }
}
