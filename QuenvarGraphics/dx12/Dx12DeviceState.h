#pragma once

#include <QuenvarGraphics/dx12/Dx12Api.h>

namespace qvGraphics
{
    namespace dx12
    {
        // The device-wide objects of the back-end. One Direct3D 12 renderer exists at a time; its initialize
        // fills these and its shutdown releases them, and every class of the back-end reaches them directly.
        struct Dx12DeviceState
        {
            ComPtr<ID3D12Device> device;
            // The later device interfaces, each null where the device does not answer for it.
            ComPtr<ID3D12Device1> device1;
            ComPtr<ID3D12Device2> device2;
            ComPtr<ID3D12Device3> device3;
            ComPtr<ID3D12Device4> device4;
            ComPtr<ID3D12Device5> device5;
            ComPtr<ID3D12Device6> device6;
            // Frames and everything the renderer itself records.
            ComPtr<ID3D12CommandQueue> directQueue;
            // The resource engine's own queue, of the direct type too, for uploads, copies and transitions.
            ComPtr<ID3D12CommandQueue> copyQueue;
        };

        QV_GRAPHICS_API Dx12DeviceState& dx12DeviceState();

        inline ID3D12Device* currentDx12Device() { return dx12DeviceState().device.Get(); }
        inline ID3D12CommandQueue* currentDirectQueue() { return dx12DeviceState().directQueue.Get(); }
    }
}
