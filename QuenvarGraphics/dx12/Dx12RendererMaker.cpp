/*
 * Creates the DirectX 12 renderer on the heap; the caller owns it.
 */
#include <QuenvarGraphics/dx12/Dx12RendererMaker.h>

#include <QuenvarGraphics/dx12/Dx12Renderer.h>

namespace qvGraphics
{
    namespace dx12
    {
        Renderer* makeDx12Renderer() { return new Dx12Renderer(); }
    }
}
