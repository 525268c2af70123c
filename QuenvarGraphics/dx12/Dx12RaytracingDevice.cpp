/*
 * Puts the DXR calls behind a replaceable interface. dx12RaytracingDevice() hands out either the
 * replacement that was set or one built-in object, which looks up the current device and the
 * list's newer interface at each call and so holds no state of its own. Where an interface is
 * missing, a call turns into an empty result, an error code or nothing recorded.
 */
#include <QuenvarGraphics/dx12/Dx12RaytracingDevice.h>

#include <QuenvarGraphics/dx12/Dx12DeviceState.h>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            ID3D12Device5* raytracingDevice()
            {
                Dx12DeviceState& state = dx12DeviceState();
                // ID3D12Device6 derives from ID3D12Device5, so either serves. The pointer is
                // borrowed from the device state and is not to be released by the caller.
                if (state.device6)
                    return state.device6.Get();
                return state.device5.Get();
            }

            ComPtr<ID3D12GraphicsCommandList4> raytracingList(ID3D12GraphicsCommandList* list)
            {
                ComPtr<ID3D12GraphicsCommandList4> list4;
                if (list != nullptr)
                    list->QueryInterface(IID_PPV_ARGS(list4.GetAddressOf()));
                return list4;
            }

            class DeviceRaytracing final : public Dx12RaytracingDevice
            {
            public:
                bool isSupported() override
                {
                    ID3D12Device* device = currentDx12Device();
                    if (device == nullptr || raytracingDevice() == nullptr)
                        return false;
                    // The interface comes with the runtime, while the tier depends on the adapter
                    // and its driver, so having ID3D12Device5 is not enough.
                    D3D12_FEATURE_DATA_D3D12_OPTIONS5 options = {};
                    if (FAILED(device->CheckFeatureSupport(D3D12_FEATURE_D3D12_OPTIONS5, &options, sizeof(options))))
                        return false;
                    return options.RaytracingTier != D3D12_RAYTRACING_TIER_NOT_SUPPORTED;
                }

                void getPrebuildInfo(const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS& inputs,
                                     D3D12_RAYTRACING_ACCELERATION_STRUCTURE_PREBUILD_INFO& info) override
                {
                    // Zeroed first so that without a device the sizes stay 0, which the
                    // acceleration structure builds take as a failure.
                    info = {};
                    if (ID3D12Device5* device = raytracingDevice())
                        device->GetRaytracingAccelerationStructurePrebuildInfo(&inputs, &info);
                }

                void buildAccelerationStructure(ID3D12GraphicsCommandList* list,
                                                const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC& description) override
                {
                    if (ComPtr<ID3D12GraphicsCommandList4> list4 = raytracingList(list))
                        list4->BuildRaytracingAccelerationStructure(&description, 0, nullptr);
                }

                HRESULT createStateObject(const D3D12_STATE_OBJECT_DESC& description, ComPtr<ID3D12StateObject>& stateObject) override
                {
                    ID3D12Device5* device = raytracingDevice();
                    if (device == nullptr)
                        return E_NOINTERFACE;
                    // ReleaseAndGetAddressOf drops what the caller's pointer held, so a failed
                    // creation leaves it empty and not with an old object.
                    return device->CreateStateObject(&description, IID_PPV_ARGS(stateObject.ReleaseAndGetAddressOf()));
                }

                // The returned pointer stays good only while the caller keeps the state object
                // alive.
                const void* getShaderIdentifier(ID3D12StateObject* stateObject, const wchar_t* exportName) override
                {
                    if (stateObject == nullptr)
                        return nullptr;
                    ComPtr<ID3D12StateObjectProperties> properties;
                    if (FAILED(stateObject->QueryInterface(IID_PPV_ARGS(properties.GetAddressOf()))))
                        return nullptr;
                    // The identifier lives in the state object, not in the properties interface.
                    return properties->GetShaderIdentifier(exportName);
                }

                void dispatchRays(ID3D12GraphicsCommandList* list, ID3D12StateObject* stateObject,
                                  const D3D12_DISPATCH_RAYS_DESC& description) override
                {
                    ComPtr<ID3D12GraphicsCommandList4> list4 = raytracingList(list);
                    if (!list4 || stateObject == nullptr)
                        return;
                    // The state object has to be set before the dispatch. The root signature and
                    // its arguments are left to the caller.
                    list4->SetPipelineState1(stateObject);
                    list4->DispatchRays(&description);
                }
            };

            Dx12RaytracingDevice*& replacement()
            {
                static Dx12RaytracingDevice* device = nullptr;
                return device;
            }
        }

        void Dx12RaytracingDevice::createAccelerationStructureView(const D3D12_SHADER_RESOURCE_VIEW_DESC& view,
                                                                   D3D12_CPU_DESCRIPTOR_HANDLE destination)
        {
            // Without a device the destination descriptor is left as it was.
            if (ID3D12Device* device = currentDx12Device())
                device->CreateShaderResourceView(nullptr, &view, destination);
        }

        Dx12RaytracingDevice& dx12RaytracingDevice()
        {
            static DeviceRaytracing own;
            Dx12RaytracingDevice* replaced = replacement();
            return replaced != nullptr ? *replaced : own;
        }

        // The slot is shared and has no lock. A replacement must stay alive while it is set, so
        // null is to be passed before it is destroyed.
        void setDx12RaytracingDevice(Dx12RaytracingDevice* device) { replacement() = device; }
    }
}
