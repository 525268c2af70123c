/*
 * Turns a signature mask into a root signature: a known mask returns its stored record, a new one
 * is laid out, serialised, created and then stored with its register indices. The binding of
 * constant buffers exists twice, as a device-wide value and as the copy each manager takes when
 * constructed, and the manager's copy decides the layout. The device-wide value therefore has to
 * be set before the manager is made, or the manager told directly.
 */
#include <QuenvarGraphics/dx12/Dx12RootSignatureManager.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx12/Dx12BlobText.h>
#include <QuenvarGraphics/dx12/Dx12DeviceState.h>

#include <string>

QV_DEFINE_SINGLETON(qvGraphics::dx12::Dx12RootSignatureManager);

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            void logDx12RootSignatureManager(const qvMemory::StringView& message)
            {
                LogManager::getInstanceRef().log(message, "Dx12RootSignatureManager");
            }

            // The device's highest root-signature version, 1.1 unless it cannot say.
            bool deviceTakesVersion11(ID3D12Device* device)
            {
                D3D12_FEATURE_DATA_ROOT_SIGNATURE query = {D3D_ROOT_SIGNATURE_VERSION_1_1};
                return SUCCEEDED(device->CheckFeatureSupport(D3D12_FEATURE_ROOT_SIGNATURE, &query, sizeof(query)));
            }
        }

        namespace
        {
            Dx12ConstantBufferBinding& deviceBinding()
            {
                // Being local to the function, the value is initialised on first use, whatever the
                // order in which other statics are set up. It belongs to no manager, so it
                // outlasts them.
                static Dx12ConstantBufferBinding binding = Dx12ConstantBufferBinding::DESCRIPTOR_TABLE;
                return binding;
            }
        }

        Dx12RootSignatureManager::Dx12RootSignatureManager() : _constantBuffers(deviceBinding()) {}

        // A manager that already exists keeps the copy it took; setConstantBufferBinding changes
        // that one.
        void Dx12RootSignatureManager::setDeviceConstantBufferBinding(Dx12ConstantBufferBinding binding) { deviceBinding() = binding; }

        Dx12ConstantBufferBinding Dx12RootSignatureManager::getDeviceConstantBufferBinding() { return deviceBinding(); }

        // The map holds plain owning pointers. Deleting a record also releases its root signature
        // reference, and pointers handed out by getOrCreate are invalid afterwards.
        Dx12RootSignatureManager::~Dx12RootSignatureManager()
        {
            for (auto& entry : _records)
                delete entry.second;
        }

        Dx12RootSignature* Dx12RootSignatureManager::getOrCreate(const Dx12SignatureMask& mask)
        {
            // The mask alone is the key. A mask first built with DESCRIPTOR_TABLE returns that
            // same record after a switch to ROOT_VIEW, so callers must go by the record's own
            // constantBuffersAsRootViews.
            const auto found = _records.find(mask);
            if (found != _records.end())
                return found->second;
            auto* record = new Dx12RootSignature();
            if (!_buildRootSignature(*record, mask))
            {
                logDx12RootSignatureManager("Error while creating Root Signature for signature mask. Aborting");
                delete record;
                return nullptr;
            }
            // Stored only after a successful build, so a failed mask leaves no entry and a later
            // lookup never finds a half-filled record.
            _records.emplace(mask, record);
            return record;
        }

        bool Dx12RootSignatureManager::_buildRootSignature(Dx12RootSignature& record, const Dx12SignatureMask& mask)
        {
            ID3D12Device* device = currentDx12Device();
            if (device == nullptr)
                return false;
            // Not const, because its index tables are moved into the record at the end. It must
            // stay intact until serialisation is over.
            Dx12RootSignatureLayout layout = buildRootSignatureLayout(mask, _constantBuffers);
            ComPtr<ID3DBlob> serialised;
            ComPtr<ID3DBlob> errors;
            HRESULT result;
            if (deviceTakesVersion11(device))
            {
                const D3D12_VERSIONED_ROOT_SIGNATURE_DESC description = layout.description();
                result = serializeRootSignature(&description, serialised.GetAddressOf(), errors.GetAddressOf());
            }
            else
            {
                // The 1.0 form is derived from the same layout, so the register indices taken from
                // it below serve both versions.
                const Dx12RootSignatureLayout10 layout10(layout);
                const D3D12_VERSIONED_ROOT_SIGNATURE_DESC description = layout10.description();
                result = serializeRootSignature(&description, serialised.GetAddressOf(), errors.GetAddressOf());
            }
            if (FAILED(result) || !serialised)
            {
                logDx12RootSignatureManager("Failed Root Signature serialization. Aborting. Dx log : ");
                logDx12RootSignatureManager(textOfBlob(errors.Get()));
                return false;
            }
            // A creation function set through setCreateSeam takes the device's place and gets the
            // same serialised bytes. The node mask 0 is D3D12's value for a single adapter.
            const HRESULT created =
                _create ? _create(serialised->GetBufferPointer(), serialised->GetBufferSize(), record.rootSignature)
                        : device->CreateRootSignature(0, serialised->GetBufferPointer(), serialised->GetBufferSize(),
                                                      IID_PPV_ARGS(record.rootSignature.ReleaseAndGetAddressOf()));
            if (FAILED(created) || !record.rootSignature)
            {
                // The creation function may have filled the pointer and still reported failure, so
                // it is cleared before leaving.
                record.rootSignature.Reset();
                logDx12RootSignatureManager("Device failed Root Signature creation. Aborting.");
                return false;
            }
            // The indices are moved only now that nothing can fail any more; the layout is not
            // read after this.
            record.cbvIndices = std::move(layout.cbvIndices);
            record.srvIndices = std::move(layout.srvIndices);
            record.uavIndices = std::move(layout.uavIndices);
            record.samplerIndices = std::move(layout.samplerIndices);
            // A raytracing mask gives false even under ROOT_VIEW, so its cbvIndices are read as
            // table indices; any other mask gives true under ROOT_VIEW.
            record.constantBuffersAsRootViews = _constantBuffers == Dx12ConstantBufferBinding::ROOT_VIEW && !mask.isRaytracing;
            return true;
        }
    }
}
