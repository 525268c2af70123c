#pragma once

#include <QuenvarGraphics/dx12/Dx12Api.h>

#include <cstdint>

namespace qvGraphics
{
    namespace dx12
    {
        // The raytracing calls of the device and the command list, in one place: the device's own go through
        // ID3D12Device5 and ID3D12GraphicsCommandList4, asked for at each call, so that a device and lists without
        // them (no raytracing) are never called. Tests put their own in place.
        class QV_GRAPHICS_API Dx12RaytracingDevice
        {
        public:
            virtual ~Dx12RaytracingDevice() = default;

            // The device has the interfaces and a raytracing tier.
            virtual bool isSupported() = 0;
            virtual void getPrebuildInfo(const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS& inputs,
                                         D3D12_RAYTRACING_ACCELERATION_STRUCTURE_PREBUILD_INFO& info) = 0;
            virtual void buildAccelerationStructure(ID3D12GraphicsCommandList* list,
                                                    const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC& description) = 0;
            virtual HRESULT createStateObject(const D3D12_STATE_OBJECT_DESC& description, ComPtr<ID3D12StateObject>& stateObject) = 0;
            // The 32 bytes of the export's identifier inside the state object; null when it has none.
            virtual const void* getShaderIdentifier(ID3D12StateObject* stateObject, const wchar_t* exportName) = 0;
            virtual void dispatchRays(ID3D12GraphicsCommandList* list, ID3D12StateObject* stateObject,
                                      const D3D12_DISPATCH_RAYS_DESC& description) = 0;
            // A shader resource view of an acceleration structure (the view names it by address, with no
            // resource), which a device without raytracing refuses.
            virtual void createAccelerationStructureView(const D3D12_SHADER_RESOURCE_VIEW_DESC& view,
                                                         D3D12_CPU_DESCRIPTOR_HANDLE destination);
            // The state acceleration-structure buffers are created in. A device without raytracing refuses
            // that state, so a stand-in running on such a device names another.
            virtual uint32_t accelerationStructureState() { return D3D12_RESOURCE_STATE_RAYTRACING_ACCELERATION_STRUCTURE; }
        };

        // The one in use: the current device's own unless a test replaced it.
        QV_GRAPHICS_API Dx12RaytracingDevice& dx12RaytracingDevice();
        // Null puts the device's own back. Not owned.
        QV_GRAPHICS_API void setDx12RaytracingDevice(Dx12RaytracingDevice* device);
    }
}
