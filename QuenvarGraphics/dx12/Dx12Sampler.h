#pragma once

#include <QuenvarGraphics/dx12/Dx12Api.h>
#include <QuenvarGraphics/resources/RecordSampler.h>

namespace qvGraphics
{
    namespace dx12
    {
        // Where a sampler's descriptor is: the first CPU descriptor of the heap.
        struct Dx12SamplerHeapRecord
        {
            ID3D12DescriptorHeap* heap = nullptr;
        };

        // The settings are the sampler description itself; load writes one sampler descriptor into a
        // CPU-only heap of its own, which the shader binding copies into a pass's visible heap. Unloaded, it
        // points at the default sampler's record (null until the defaults exist).
        class QV_GRAPHICS_API Dx12Sampler : public RecordSampler<D3D12_SAMPLER_DESC>
        {
        public:
            Dx12Sampler();
            ~Dx12Sampler() override;

            bool load() override;
            void unload() override;

            const Dx12SamplerHeapRecord* getHeapRecord() const { return _heapRecord; }

            // The record unloaded samplers point at; the renderer's defaults publish theirs.
            static void setDefaultHeapRecord(const Dx12SamplerHeapRecord* record);

        private:
            const Dx12SamplerHeapRecord* _heapRecord;
            Dx12SamplerHeapRecord* _ownRecord = nullptr;
        };
    }
}
