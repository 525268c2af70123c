#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/dx12/portable/Dx12CommandSequence.h>

#include <unordered_map>
#include <vector>

namespace qvGraphics
{
    class Pass;
    class Resource;
    class Shader;
    class TargetOperations;
    class Texture;

    namespace dx12
    {
        // The state a resource's next use needs, and the record of the command of that use.
        struct TrackedUse
        {
            Resource* resource;
            D3D12_RESOURCE_STATES state;
            CommandBarriers* next;
        };

        // The uses of one top-level analysis; a pass's nested sequence adds to its caller's.
        struct QV_GRAPHICS_API Dx12ResourceTracking
        {
            Dx12ResourceTracking() { uses.reserve(20); }

            // Empty for the next analysis, keeping the storage.
            void clear()
            {
                uses.clear();
                index.clear();
            }

            std::vector<TrackedUse> uses;
            std::unordered_map<const Resource*, size_t> index;
        };

        // What the analysis needs of the device side: the native resources and tracked states of buffers and
        // textures, the context's targets, the resource engine and the scene passes' own sequences.
        class QV_GRAPHICS_API Dx12ResourceAccess
        {
        public:
            virtual ~Dx12ResourceAccess() = default;

            // Only called for buffers (acceleration structures among them) and textures.
            virtual ID3D12Resource* resourceOf(Resource* resource) = 0;
            virtual D3D12_RESOURCE_STATES trackedStateOf(Resource* resource) = 0;
            // Runs the resource engine's pending work to completion, for a resource that may not be deferred.
            virtual void finishPendingUploads() = 0;
            // The active context's, or null.
            virtual Texture* backBuffer() = 0;
            virtual Texture* depthBuffer() = 0;
            // Clears and re-records a render-scene or mono-material pass's own sequence from its render queue,
            // with the pass's cameras active; null when the pass has none.
            virtual Dx12CommandSequence* recordPassSequence(Pass* pass) = 0;
        };

        // Works out the split transitions of one command sequence and the state updates that leave every
        // resource's tracked state equal to its state after the sequence.
        class QV_GRAPHICS_API Dx12ResourceHelper
        {
        public:
            explicit Dx12ResourceHelper(Dx12ResourceAccess& access) : _access(access) {}

            // Walks the records from the last to the first; without shared tables the walk has its own.
            void prepareFrameBarriers(Dx12CommandSequence& list, Dx12ResourceTracking* shared = nullptr);

            void addSplitTransition(BarrierBatch& begins, BarrierBatch& ends, Resource* resource, D3D12_RESOURCE_STATES before,
                                    D3D12_RESOURCE_STATES after);
            void trackResourceUse(Resource* resource, D3D12_RESOURCE_STATES state, CommandBarriers& record,
                                  Dx12ResourceTracking& tracking);
            void trackShaderResources(Shader* shader, CommandBarriers& record, Dx12ResourceTracking& tracking);
            // COMMON for what is neither a buffer, an acceleration structure nor a texture (logged).
            D3D12_RESOURCE_STATES getResourceState(Resource* resource);
            // Shader reads leave it in its state: an acceleration structure.
            bool keepsItsState(Resource* resource);

            // The texture a colour slot of the operations renders to, or null.
            Texture* colorSlotTexture(const TargetOperations& operations, unsigned int slot);
            Texture* depthTexture(const TargetOperations& operations);

        private:
            void _targetsSetup(const TargetOperations& operations, CommandBarriers& record, Dx12ResourceTracking& tracking);
            void _targetsEnd(const TargetOperations& operations, CommandBarriers& record, Dx12ResourceTracking& tracking);
            void _pass(Pass* pass, CommandBarriers& record, Dx12ResourceTracking& tracking);
            void _chainBegin(CommandBarriers& record, Dx12ResourceTracking& tracking);
            // A target bound by TARGETS_SETUP: TARGETS_END already began its change to its next use.
            void _trackTarget(Texture* texture, D3D12_RESOURCE_STATES state, CommandBarriers& record, Dx12ResourceTracking& tracking);
            void _endTarget(Texture* texture, D3D12_RESOURCE_STATES state, CommandBarriers& record, Dx12ResourceTracking& tracking);

            Dx12ResourceAccess& _access;
        };
    }
}
