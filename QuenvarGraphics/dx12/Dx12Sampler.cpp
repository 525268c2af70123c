/*
 * Keeps one sampler descriptor in a heap of its own and publishes its place through a heap record.
 * While unloaded, a sampler shows the shared default record; load() swaps in a record it owns, and
 * unload() swaps the default back and queues the heap for a deferred release. The default record
 * is a plain static pointer, read at construction and at unload.
 */
#include <QuenvarGraphics/dx12/Dx12Sampler.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx12/Dx12DeviceState.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngine.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngineRequests.h>

#include <string>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            const Dx12SamplerHeapRecord* s_defaultRecord = nullptr;

            void logDx12Sampler(const std::string& message)
            {
                LogManager::getInstanceRef().log(qvMemory::StringView(message.data(), message.size()), "Dx12Sampler");
            }

            // The MINIMUM_ and MAXIMUM_ filter families.
            constexpr unsigned int FIRST_REDUCING_FILTER = 256;
        }

        // Samplers take the pointer over when they are constructed or unloaded, so a new default
        // does not reach those that already exist and stay as they are.
        void Dx12Sampler::setDefaultHeapRecord(const Dx12SamplerHeapRecord* record) { s_defaultRecord = record; }

        Dx12Sampler::Dx12Sampler() : _heapRecord(s_defaultRecord)
        {
            _resourceType = SAMPLER;
            setDefaultDescription();
        }

        Dx12Sampler::~Dx12Sampler()
        {
            // This must come before unload(), which deletes the record and then reads
            // s_defaultRecord again. Otherwise samplers constructed later would start with a
            // pointer to freed memory.
            if (_ownRecord != nullptr && s_defaultRecord == _ownRecord)
                s_defaultRecord = nullptr;
            unload();
        }

        bool Dx12Sampler::load()
        {
            // A reload gives up the old heap and record first, since _ownRecord is overwritten
            // below and would be the last pointer to them.
            if (_loadState != UNLOADED)
                unload();
            const qvMemory::StringView nameView = getResourceName();
            const std::string name(nameView.getData(), nameView.getSize());
            ID3D12Device* device = currentDx12Device();
            if (device == nullptr)
                return false;
            // D3D12 numbers the minimum filters from 0x100 and the maximum filters from 0x180, so
            // one comparison catches both. The comparison filters end at 0xd5 and pass untouched.
            if (static_cast<unsigned int>(_description.Filter) >= FIRST_REDUCING_FILTER)
            {
                D3D12_FEATURE_DATA_D3D12_OPTIONS options = {};
                // The options start zeroed, so a query that fails without writing reads as tier 0
                // and takes the linear fallback.
                device->CheckFeatureSupport(D3D12_FEATURE_D3D12_OPTIONS, &options, sizeof(options));
                if (options.TiledResourcesTier < D3D12_TILED_RESOURCES_TIER_2)
                {
                    logDx12Sampler(
                        "Sampler '" + name +
                        "' requesting a MINIMUM / MAXIMUM filtering, but device doesn't support it (TiledResourceTier "
                        "< 2). Defaulting to a "
                        "simple LINEAR one.");
                    // This replaces the stored setting itself, so a later load() starts from the
                    // linear filter and does not log again.
                    _description.Filter = D3D12_FILTER_MIN_MAG_MIP_LINEAR;
                }
            }
            D3D12_DESCRIPTOR_HEAP_DESC heapDescription = {};
            heapDescription.Type = D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER;
            heapDescription.NumDescriptors = 1;
            // Descriptor copies need a source heap that is not shader-visible, and this heap
            // serves as such a source.
            heapDescription.Flags = D3D12_DESCRIPTOR_HEAP_FLAG_NONE;
            ComPtr<ID3D12DescriptorHeap> heap;
            if (FAILED(device->CreateDescriptorHeap(&heapDescription, IID_PPV_ARGS(heap.GetAddressOf()))) || !heap)
            {
                logDx12Sampler("Sampler heap creation failure for sampler '" + name + "'. Aborting.");
                return false;
            }
            device->CreateSampler(&_description, cpuHeapStart(heap.Get()));
            _ownRecord = new Dx12SamplerHeapRecord();
            // Detach passes the reference on to the record; without it the local ComPtr would
            // release the heap on return.
            _ownRecord->heap = heap.Detach();
            _heapRecord = _ownRecord;
            _loadState = LOADED;
            return true;
        }

        void Dx12Sampler::unload()
        {
            // The request takes the heap pointer before the record that holds it is deleted.
            if (_loadState == LOADED && _ownRecord != nullptr)
            {
                // The frames in flight may still sample through it.
                Dx12ResourceEngine::getInstanceRef().queueOnCopy(new Dx12FreeDxResourceRequest(_ownRecord->heap));
                delete _ownRecord;
                _ownRecord = nullptr;
                _heapRecord = s_defaultRecord;
            }
            _loadState = UNLOADED;
        }
    }
}
