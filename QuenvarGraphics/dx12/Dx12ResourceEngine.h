#pragma once

#include <QuenvarGraphics/dx12/Dx12ResourceEngineRequest.h>
#include <QuenvarGraphics/dx12/portable/Dx12DeferredReleases.h>
#include <QuenvarGraphics/dx12/portable/Dx12MemoryTypes.h>
#include <QuenvarGraphics/resources/MapDescriptors.h>
#include <QuenvarMemory/SingletonClass.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace qvGraphics
{
    namespace dx12
    {
        class Dx12Buffer;
        class Dx12ResourceEngine;
    }
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::dx12::Dx12ResourceEngine);

namespace qvGraphics
{
    namespace dx12
    {
        // A resource requests name by handle: null until it exists. A description of size 0 marks a buffer its
        // caller owns.
        struct Dx12ResourceHandleEntry
        {
            Dx12Buffer* resource = nullptr;
            Dx12ManagedBufferRequest description;
        };

        // Carries out the GPU work on resources that belongs to no frame (uploads, copies, transitions, the
        // release of objects the GPU may still use) as requests in four queues: two recorded on one command
        // list per pass each, on the engine's own queue and on the renderer's direct queue, and two run on the
        // CPU once a fence has reached a value. At most one batch per record queue is in flight. Used from the
        // rendering thread only.
        class QV_GRAPHICS_API Dx12ResourceEngine : public qvCommon::SingletonClass<Dx12ResourceEngine>
        {
            friend class qvCommon::SingletonClass<Dx12ResourceEngine>;

        public:
            // Requests still queued are deleted; entries of the handle table are not looked at.
            ~Dx12ResourceEngine() override;

            void queueOnCopy(Dx12ResourceEngineRequest* request);
            void queueOnDirect(Dx12ResourceEngineRequest* request);
            void queueAfterCopyFence(uint64_t value, Dx12ResourceEngineRequest* request);
            void queueAfterDirectFence(uint64_t value, Dx12ResourceEngineRequest* request);
            // The value of the engine's last copy signal; its next batch signals this + 1.
            uint64_t getCopyFenceValue() const;
            uint64_t getDirectBatchFenceValue() const { return _directBatchFenceValue; }

            // A handle whose buffer the engine makes, as described, when the copy queue reaches it, and owns.
            int createResourceHandle(const Dx12ManagedBufferRequest& description);
            // A handle for a buffer its caller owns and keeps alive; no request is queued.
            int registerResourceHandle(Dx12Buffer* resource);
            // Null, logged, for a handle not in the table.
            Dx12Buffer* getHandleResource(int handle) const;
            bool hasResourceHandle(int handle) const { return _handles.count(handle) != 0; }
            // A write-discard map of a staging resource's first subresource, for the copy requests that fill
            // it; a kind of resource that cannot be mapped here is logged and gives an empty result.
            MapResult mapResource(Dx12Buffer& resource);
            // Ends such a map: a texture's through the texture.
            void unmapResource(Dx12Buffer& resource);
            // The device resource and description of a buffer (a texture's holder among them); another kind is
            // logged and gives null.
            ID3D12Resource* retrieveResource(Dx12Buffer& resource);
            const D3D12_RESOURCE_DESC* retrieveResourceDesc(Dx12Buffer& resource);
            // Removes the entry once the copy work queued before has completed; an unknown handle is logged.
            void releaseResourceHandle(int handle);
            // Removes the entry now, deleting the buffer the engine made for it; a caller's buffer is left alone.
            void eraseResourceHandle(int handle);
            // The entry, or null for a handle not in the table.
            Dx12ResourceHandleEntry* findResourceHandle(int handle);

            // Signals the next copy value on the engine's queue and returns it.
            uint64_t signalCopyQueue(ID3D12Fence* fence);
            // One pass over the four queues; never waits on the CPU.
            void updateRequests();
            // Passes, waiting for both queues, until every queue is empty; one full pass even when idle. A
            // request that holds its queue up through FLUSH_PASS_LIMIT passes in a row is logged and dropped.
            void flushRequests();
            static constexpr unsigned int FLUSH_PASS_LIMIT = 64;
            // For a buffer being deleted: the requests that hold it are dropped (what they would do to it is moot
            // now), and the handles registered for it name no buffer any more, so the copies through them skip.
            void forgetBuffer(Dx12Buffer* buffer);
            // For the shut-down, with the GPU idle: runs the after-direct-fence queue front to back whatever the
            // values, stopping at the first request not ready.
            void drainAfterDirectFence();

            // Where the copy batches run: the engine's own queue, or the direct queue when it could not be made.
            ID3D12CommandQueue* getCopyBatchQueue() const;
            size_t getQueuedCount() const;

        private:
            using Queue = std::deque<Dx12ResourceEngineRequest*>;
            using FenceQueue = std::deque<std::pair<uint64_t, Dx12ResourceEngineRequest*>>;

            Dx12ResourceEngine();

            // Records the queue's requests on one list, executes it on the queue and returns the list and the
            // allocator; the signal is the caller's.
            template <class Record>
            ID3D12CommandAllocator* _recordBatch(Queue& queue, ID3D12CommandQueue* target, Record record);
            template <class Run>
            void _runAfterFence(FenceQueue& queue, uint64_t completed, Run run);
            // Allocators of copy batches go back to their pool only once their batch has completed.
            void _returnCopyAllocators(uint64_t completed);
            // The queue fronts and the count: unchanged through a pass when nothing moved.
            struct Progress
            {
                const void* fronts[4];
                size_t queued;
                bool operator==(const Progress& other) const;
            };
            Progress _progress() const;
            // Logs and deletes the request holding the first waiting queue up.
            void _dropBlockingRequest();

            std::unordered_map<int, Dx12ResourceHandleEntry> _handles;
            Queue _copyRecord;
            Queue _directRecord;
            FenceQueue _afterCopyFence;
            FenceQueue _afterDirectFence;
            uint64_t _copyFenceValue = 0;
            uint64_t _directBatchFenceValue = 0;
            mutable std::mutex _copySignalMutex;
            Dx12DeferredReleases<ID3D12CommandAllocator> _copyBatchAllocators;
        };
    }
}
