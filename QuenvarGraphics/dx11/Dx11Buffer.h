#pragma once

#include <QuenvarGraphics/resources/Buffer.h>
#include <QuenvarGraphics/dx11/Dx11Api.h>
#include <QuenvarGraphics/dx11/Dx11MapState.h>
#include <QuenvarGraphics/dx11/Dx11ResourceViews.h>

#include <memory>

namespace qvGraphics
{
    namespace dx11
    {
        // One ID3D11Buffer made from the engine settings, with a shader-resource and an unordered-access view
        // when shaders or compute work use it. Maps that its own usage cannot serve go through a staging copy.
        // Also the building block of meshes, constant buffers and instance data.
        class QV_GRAPHICS_API Dx11Buffer : public Buffer
        {
        public:
            // A default vertex or index buffer of at least this many bytes is created empty and its CPU data
            // sent in slices of the second size.
            static constexpr UINT SLICED_UPLOAD_MIN_BYTES = 1u << 20;
            static constexpr UINT SLICED_UPLOAD_SLICE_BYTES = 1u << 18;

            Dx11Buffer() = default;
            ~Dx11Buffer() override;

            bool load() override;
            void unload() override;

            BUFFER_USAGE getUsage() const override { return static_cast<BUFFER_USAGE>(_description.Usage); }
            BUFFER_BIND_FLAG getBindFlags() const override { return static_cast<BUFFER_BIND_FLAG>(_description.BindFlags); }
            BUFFER_CPU_ACCESS_FLAG getCpuAccessFlags() const override
            {
                return static_cast<BUFFER_CPU_ACCESS_FLAG>(_description.CPUAccessFlags);
            }
            RESOURCE_MISC_FLAG getMiscFlags() const override { return static_cast<RESOURCE_MISC_FLAG>(_description.MiscFlags); }
            // Sizes, uses and the whole description of another Dx11Buffer.
            void copyParams(const Buffer& other) override;
            void setUsage(BUFFER_USAGE usage) override { _description.Usage = static_cast<D3D11_USAGE>(usage); }
            void setBindFlags(BUFFER_BIND_FLAG flags) override { _description.BindFlags = flags; }
            void setCpuAccessFlags(BUFFER_CPU_ACCESS_FLAG flags) override { _description.CPUAccessFlags = flags; }
            void setMiscFlags(RESOURCE_MISC_FLAG flags) override { _description.MiscFlags = flags; }
            MapResult map(const MapRequestDescriptor& request) override;
            void unmap(const UnmapRequestDescriptor& request) override;
            void copyFrom(Buffer* source, const ResourceGpuCopyDescriptor& descriptor) override;
            // A switch changed on a loaded buffer rebuilds it from its CPU data.
            void prepareForShaderResourceUsage(bool value) override;
            void prepareForComputeResourceUsage(bool value) override;
            void prepareForOutputStreamUsage(bool value) override;

            // The loaded dynamic buffer mapped for writing it whole; null when the device refuses.
            unsigned char* mapStore();
            // False when nothing was mapped.
            bool unmapStore();

            ID3D11Buffer* getApiBuffer() const { return _buffer.Get(); }
            const D3D11_BUFFER_DESC& getDescription() const { return _description; }
            const Dx11ResourceViews& getViews() const { return _views; }

        private:
            // Ends a map, releases the views and the buffer.
            void _release();
            // The description load creates from; false, logged, when the settings cannot make a buffer.
            bool _completeDescription();
            bool _createViews();
            bool _takesSlicedUpload() const;
            void _uploadInSlices(const unsigned char* data);
            void _switchUsage(bool& use, bool value, UINT bindFlag, const char* reloadMessage);

            D3D11_BUFFER_DESC _description = {};
            ComPtr<ID3D11Buffer> _buffer;
            Dx11MapState<Dx11Buffer> _map;
            Dx11ResourceViews _views;
        };
    }
}
