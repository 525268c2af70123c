#pragma once

#include <QuenvarGraphics/dx12/Dx12Api.h>
#include <QuenvarGraphics/dx12/portable/Dx12RootSignatureLayout.h>

namespace qvGraphics
{
    namespace dx12
    {
        // Whether the device reads a constant buffer through a descriptor table: a 1 x 1 draw into a target of
        // its own returns a constant read through a one-range table, and the pixel is compared. Some devices
        // read zeros there, yet read root constant-buffer views; where the draw cannot be made at all, tables
        // are taken as working. Every object made for it is released before it returns.
        QV_GRAPHICS_API Dx12ConstantBufferBinding probeConstantBufferBinding(ID3D12Device* device, ID3D12CommandQueue* queue);

        // The draw itself, with the constant bound either way: the pixel read back, false when the draw could
        // not be made. A device that reads the constant gives 64, 128, 191, 255.
        QV_GRAPHICS_API bool drawConstantBufferProbe(ID3D12Device* device, ID3D12CommandQueue* queue, Dx12ConstantBufferBinding binding,
                                                     unsigned char pixel[4]);
    }
}
