#pragma once

#include <QuenvarGraphics/dx12/Dx12Api.h>
#include <QuenvarGraphics/dx12/Dx12MemoryManager.h>
#include <QuenvarGraphics/resources/Buffer.h>

#include <cstdint>
#include <vector>

namespace qvGraphics
{
    namespace dx12
    {
        class Dx12Buffer;
        class Dx12Texture;

        // A map in progress: what is mapped (the buffer itself or a staging buffer), where, and how.
        struct Dx12MapState
        {
            Dx12Buffer* target = nullptr;
            unsigned char* pointer = nullptr;
            uint32_t subresource = 0;
            MAP type = MAP_READ;
            // A depth-stencil texture's map: both planes interleaved, four bytes a texel; no target.
            uint32_t mip = 0;
            std::vector<unsigned char> planarImage;
        };

        // The back-end's buffer, and the one place that makes and frees device resources for resources:
        // meshes, textures and acceleration structures hold theirs through it. It places its resource in the
        // memory manager's heaps when it can (a committed resource otherwise), and every release goes through
        // the resource engine, so nothing the GPU may still read is freed at once.
        class QV_GRAPHICS_API Dx12Buffer : public Buffer
        {
        public:
            Dx12Buffer();
            ~Dx12Buffer() override;

            bool load() override;
            void unload() override;

            BUFFER_USAGE getUsage() const override { return static_cast<BUFFER_USAGE>(_usage); }
            BUFFER_BIND_FLAG getBindFlags() const override { return static_cast<BUFFER_BIND_FLAG>(_bindFlags); }
            BUFFER_CPU_ACCESS_FLAG getCpuAccessFlags() const override
            {
                return static_cast<BUFFER_CPU_ACCESS_FLAG>(_cpuAccessFlags);
            }
            RESOURCE_MISC_FLAG getMiscFlags() const override { return static_cast<RESOURCE_MISC_FLAG>(_miscFlags); }
            void copyParams(const Buffer& other) override;
            void setUsage(BUFFER_USAGE usage) override { _usage = usage; }
            void setBindFlags(BUFFER_BIND_FLAG flags) override { _bindFlags = flags; }
            void setCpuAccessFlags(BUFFER_CPU_ACCESS_FLAG flags) override { _cpuAccessFlags = flags; }
            void setMiscFlags(RESOURCE_MISC_FLAG flags) override { _miscFlags = flags; }
            // Through Dx12BufferMapper: a default-heap buffer is mapped through a staging buffer.
            MapResult map(const MapRequestDescriptor& request) override;
            void unmap(const UnmapRequestDescriptor& request) override;
            // A whole copy from another buffer, finished on return; partial copies are refused for now.
            void copyFrom(Buffer* source, const ResourceGpuCopyDescriptor& descriptor) override;
            // A change on a loaded buffer reloads it, which loses its GPU data unless CPU data is still there.
            void prepareForShaderResourceUsage(bool value) override;
            void prepareForComputeResourceUsage(bool value) override;
            void prepareForOutputStreamUsage(bool value) override;

            // Shares the other buffer's resource and views without owning them.
            void _adoptResource(Dx12Buffer& other);

            ID3D12Resource* getResource() const { return _resource; }
            ID3D12DescriptorHeap* getShaderResourceViewHeap() const { return _srvHeap; }
            ID3D12DescriptorHeap* getUnorderedAccessViewHeap() const { return _uavHeap; }
            const D3D12_RESOURCE_DESC& getDescription() const { return _description; }
            D3D12_RESOURCE_DESC& getDescription() { return _description; }
            const D3D12_HEAP_PROPERTIES& getHeapProperties() const { return _heapProperties; }
            const Dx12MemoryAllocation& getPlacedAllocation() const { return _placed; }
            uint32_t getCurrentState() const { return _currentState; }
            void setCurrentState(uint32_t state) { _currentState = state; }
            uint32_t getUsageState() const { return _usageState; }
            void setUsageState(uint32_t state) { _usageState = state; }
            bool isBorrowed() const { return _borrowed; }
            void setWidthFromElements(bool value) { _widthFromElements = value; }
            void setUploadCpuDataAtLoad(bool value) { _uploadCpuDataAtLoad = value; }
            // Texture mode: a default heap whatever the usage, the owner's usage state, texture memory, no
            // buffer views; target memory places it among render and depth targets.
            void setTextureMode(bool value) { _textureMode = value; }
            bool isTextureMode() const { return _textureMode; }
            void setTargetMemory(bool value) { _targetMemory = value; }
            // The shader resource view is a raytracing acceleration-structure view.
            void setAccelerationStructureView(bool value) { _accelerationStructureView = value; }
            bool isAccelerationStructureView() const { return _accelerationStructureView; }
            // A raytracing acceleration structure: its resource type and its view say so.
            void markAccelerationStructure()
            {
                _resourceType = ACCELERATION_STRUCTURE;
                _accelerationStructureView = true;
            }
            // After a swap: loaded exactly when it holds a resource now.
            void markLoaded() { _loadState = _resource != nullptr ? LOADED : UNLOADED; }
            // Trades the GPU side with the other buffer: the resource type, the resource and its views, the
            // description, heap, states, clear value, placed memory, map state and flags. Element sizes, CPU
            // data, usage preparations, names and load states stay with each buffer.
            void swap(Dx12Buffer& other);
            // The texture whose memory this buffer carries; null for a buffer of its own.
            void setCarriedTexture(Dx12Texture* texture) { _carriedTexture = texture; }
            Dx12Texture* getCarriedTexture() const { return _carriedTexture; }
            // The value render and depth targets are created to be cleared to; none by default.
            void setClearValue(const D3D12_CLEAR_VALUE* value);
            // What copies lay out and count: the created resource's sizes and mips, with this buffer's format.
            D3D12_RESOURCE_DESC copyableDescription() const;
            // Borrows a resource it never releases, with the resource's own description: a swap chain's buffer.
            void _borrowResource(ID3D12Resource* resource, uint32_t currentState);
            Dx12MapState& getMapState() { return _map; }
            // The engine's requests and handles that hold this buffer, so that its deletion looks for them
            // only while there are some.
            void addEngineReference() { ++_engineReferences; }
            void dropEngineReference() { _engineReferences -= _engineReferences != 0 ? 1 : 0; }
            uint32_t getEngineReferenceCount() const { return _engineReferences; }

        private:
            void _createViews();
            void _switchUsage(bool& use, bool value, const char* message);

            ID3D12Resource* _resource = nullptr;
            ID3D12DescriptorHeap* _srvHeap = nullptr;
            ID3D12DescriptorHeap* _uavHeap = nullptr;
            D3D12_RESOURCE_DESC _description;
            uint32_t _bindFlags = 0;
            uint32_t _cpuAccessFlags = 0;
            uint32_t _usage = 0;
            uint32_t _miscFlags = 0;
            D3D12_HEAP_PROPERTIES _heapProperties;
            uint32_t _currentState = 0;
            uint32_t _usageState = 0;
            Dx12MemoryAllocation _placed;
            Dx12MapState _map;
            bool _borrowed = false;
            bool _widthFromElements = true;
            bool _uploadCpuDataAtLoad = true;
            Dx12Texture* _carriedTexture = nullptr;
            bool _textureMode = false;
            bool _targetMemory = false;
            bool _accelerationStructureView = false;
            bool _hasClearValue = false;
            D3D12_CLEAR_VALUE _clearValue = {};
            uint32_t _engineReferences = 0;
        };
    }
}
