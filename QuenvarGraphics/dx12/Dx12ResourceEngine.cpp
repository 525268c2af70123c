/*
 * Carries out resource work in step with the GPU. Requests enter one of four first-in, first-out
 * queues: two are recorded into command list batches, for the copy and the direct queue, and two
 * hold steps that must wait for a fence value. updateRequests() moves them on without blocking,
 * while flushRequests() repeats it between waits until nothing is left. The engine owns a request
 * while it is queued. A table of integer handles maps to buffers the engine either owns or merely
 * references. The mutex guards the copy fence value alone, so calls that touch the queues or
 * handles must not overlap.
 */
#include <QuenvarGraphics/dx12/Dx12ResourceEngine.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx12/Dx12Buffer.h>
#include <QuenvarGraphics/dx12/Dx12BufferMapper.h>
#include <QuenvarGraphics/dx12/Dx12Texture.h>
#include <QuenvarGraphics/dx12/Dx12TextureMapper.h>
#include <QuenvarGraphics/dx12/Dx12CommandAllocatorPool.h>
#include <QuenvarGraphics/dx12/Dx12DeviceSeams.h>
#include <QuenvarGraphics/dx12/Dx12DeviceState.h>
#include <QuenvarGraphics/dx12/Dx12FenceManager.h>
#include <QuenvarGraphics/dx12/Dx12MemoryManager.h>
#include <QuenvarGraphics/dx12/Dx12MipGenerator.h>
#include <QuenvarGraphics/dx12/Dx12Renderer.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngineRequests.h>
#include <QuenvarGraphics/dx12/portable/Dx12DeferredReleases.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cxxabi.h>
#include <iterator>
#include <string>
#include <typeinfo>

QV_DEFINE_SINGLETON(qvGraphics::dx12::Dx12ResourceEngine);

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // Never reused, never 0.
            int s_nextHandle = 1;

            void logDx12ResourceEngine(const std::string& message)
            {
                LogManager::getInstanceRef().log(qvMemory::StringView(message.data(), message.size()),
                                                 "Dx12ResourceEngine");
            }

            ID3D12Fence* fenceOf(int slot) { return Dx12FenceManager::getInstanceRef().getFence(slot); }

            // Blocks the CPU with no timeout until the slot's fence reaches the value. Without a
            // fence or a current renderer it returns at once, having waited for nothing.
            void waitFor(int slot, uint64_t value)
            {
                ID3D12Fence* fence = fenceOf(slot);
                Dx12Renderer* renderer = Dx12Renderer::getCurrent();
                if (fence != nullptr && renderer != nullptr)
                    renderer->cpuWaitFor(fence, Dx12FenceManager::getInstanceRef().getEvent(slot), value, INFINITE);
            }

            // A direct signal that a wait can rely on: a fence already reports the first value, 0, so a batch
            // signalled with it would count as finished before it ran.
            uint64_t signalDirectAfterWork(Dx12Renderer& renderer, ID3D12Fence* fence)
            {
                const uint64_t value = renderer.addGpuSignal(fence);
                // If the first signal returned 0, a second one follows it and its value is used
                // instead. It sits behind the same work, so waiting for it covers that work too.
                return value != 0 ? value : renderer.addGpuSignal(fence);
            }

            // What a pass works with; nothing is done without all three.
            struct EngineFences
            {
                Dx12Renderer* renderer = nullptr;
                ID3D12Fence* copy = nullptr;
                ID3D12Fence* direct = nullptr;

                bool ready() const { return renderer != nullptr && copy != nullptr && direct != nullptr; }
            };

            EngineFences currentEngineFences()
            {
                EngineFences fences;
                // Without a direct queue the set stays empty and ready() is false, which makes
                // updateRequests() and flushRequests() return before they touch a request.
                if (currentDirectQueue() == nullptr)
                    return fences;
                fences.renderer = Dx12Renderer::getCurrent();
                fences.copy = fenceOf(Dx12FenceManager::COPY_QUEUE_SLOT);
                fences.direct = fenceOf(Dx12FenceManager::DIRECT_QUEUE_SLOT);
                return fences;
            }

            // Applies a step's result to the front of the queue it came from; false when the queue waits.
            template <class Queue>
            bool settleFront(Queue& queue, Dx12ResourceEngineRequest* request, REQUEST_RESULT result)
            {
                // The request keeps its place at the front and those behind it wait as well, so
                // that a queue is worked strictly in order.
                if (result == REQUEST_NOT_READY)
                    return false;
                queue.pop_front();
                // Any result other than these two takes the request off this queue without
                // deleting it, so something else must own it by then, such as another queue it was
                // put on.
                if (result == REQUEST_DONE)
                    delete request;
                return true;
            }

            // The request's class, as its type information names it.
            std::string requestName(const Dx12ResourceEngineRequest& request)
            {
                const char* mangled = typeid(request).name();
                int status = 0;
                // The demangler allocates its result with malloc, hence the free() below, which
                // comes after the text is copied into the string and also accepts null. If
                // demangling fails, the mangled name is used.
                char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
                std::string name = status == 0 && readable != nullptr ? readable : mangled;
                std::free(readable);
                return name;
            }

            // Deletes the requests without running them. The queue is cleared so that no pointer
            // to a deleted request stays behind.
            void deleteAll(std::deque<Dx12ResourceEngineRequest*>& queue)
            {
                for (Dx12ResourceEngineRequest* request : queue)
                    delete request;
                queue.clear();
            }

            void deleteAll(std::deque<std::pair<uint64_t, Dx12ResourceEngineRequest*>>& queue)
            {
                for (auto& entry : queue)
                    delete entry.second;
                queue.clear();
            }
        }

        Dx12ResourceEngine::Dx12ResourceEngine() : _handles(8)
        {
            D3D12_COMMAND_QUEUE_DESC description = {};
            // A direct-type queue although it carries the copy batches: a list must match the type
            // of its queue, and _recordBatch() draws lists for both targets from the same pool.
            description.Type = D3D12_COMMAND_LIST_TYPE_DIRECT;
            ComPtr<ID3D12CommandQueue> queue;
            if (FAILED(createDx12CommandQueue(description, queue)) || !queue)
            {
                LogManager::getInstanceRef().log("Dx12 Resource Copy Command Queue creation failure...",
                                                 "Dx12ResourceManager");
                // A null queue is a valid state from here on: getCopyBatchQueue() then sends the
                // copy batches to the direct queue.
                queue.Reset();
            }
            dx12DeviceState().copyQueue = queue;
        }

        Dx12ResourceEngine::~Dx12ResourceEngine()
        {
            // Requests still queued are dropped here, not carried out. Whoever needs them done has
            // to call flushRequests() first.
            deleteAll(_copyRecord);
            deleteAll(_directRecord);
            deleteAll(_afterCopyFence);
            deleteAll(_afterDirectFence);
            // The renderer flushes before it destroys the engine: every batch has completed.
            if (Dx12CommandAllocatorPool* pool = Dx12CommandAllocatorPool::getInstanceIfExisting())
                _copyBatchAllocators.giveBackAll(
                    [pool](ID3D12CommandAllocator* allocator) { pool->releaseDeferred(allocator); });
        }

        // The queue takes over the pointer and with it the duty to delete the request.
        void Dx12ResourceEngine::queueOnCopy(Dx12ResourceEngineRequest* request) { _copyRecord.push_back(request); }
        void Dx12ResourceEngine::queueOnDirect(Dx12ResourceEngineRequest* request) { _directRecord.push_back(request); }

        // The request's afterCopyFence() step runs once the copy fence has reached the value.
        // Entries are not sorted, so one with a low value still waits behind an earlier one with a
        // higher value.
        void Dx12ResourceEngine::queueAfterCopyFence(uint64_t value, Dx12ResourceEngineRequest* request)
        {
            _afterCopyFence.emplace_back(value, request);
        }

        // The same for the direct queue's fence and afterDirectFence().
        void Dx12ResourceEngine::queueAfterDirectFence(uint64_t value, Dx12ResourceEngineRequest* request)
        {
            _afterDirectFence.emplace_back(value, request);
        }

        // The last value signalled, which the GPU may not have reached yet. The lock keeps the
        // read from overlapping an increment in signalCopyQueue().
        uint64_t Dx12ResourceEngine::getCopyFenceValue() const
        {
            std::lock_guard<std::mutex> lock(_copySignalMutex);
            return _copyFenceValue;
        }

        // Gives out the handle at once, with a null resource, and leaves the rest to a queued
        // request. The description's size must not be 0, since that marks an entry whose buffer
        // the engine does not own.
        int Dx12ResourceEngine::createResourceHandle(const Dx12ManagedBufferRequest& description)
        {
            const int handle = s_nextHandle++;
            Dx12ResourceHandleEntry& entry = _handles[handle];
            entry.resource = nullptr;
            entry.description = description;
            queueOnCopy(new Dx12ResourceHandleRequest(handle));
            return handle;
        }

        // Reports an unknown handle by null alone; getHandleResource() logs it too.
        Dx12ResourceHandleEntry* Dx12ResourceEngine::findResourceHandle(int handle)
        {
            const auto found = _handles.find(handle);
            return found == _handles.end() ? nullptr : &found->second;
        }

        // Enters a buffer that belongs to someone else. The engine takes a reference instead of
        // ownership, and a null buffer is accepted and gives a handle without a resource.
        int Dx12ResourceEngine::registerResourceHandle(Dx12Buffer* resource)
        {
            const int handle = s_nextHandle++;
            Dx12ResourceHandleEntry& entry = _handles[handle];
            entry.resource = resource;
            entry.description = Dx12ManagedBufferRequest();
            // Size 0 is the mark of a borrowed buffer: eraseResourceHandle() will not delete it,
            // and forgetBuffer() looks for it.
            entry.description.size = 0;
            if (resource != nullptr)
                resource->addEngineReference();
            return handle;
        }

        // Null has two meanings: the handle is unknown, which is logged, or it is known but has no
        // resource at present, which is not.
        Dx12Buffer* Dx12ResourceEngine::getHandleResource(int handle) const
        {
            const auto found = _handles.find(handle);
            if (found == _handles.end())
            {
                logDx12ResourceEngine("Requested the resource of handle " + std::to_string(handle) +
                                      " but it is non existent. Ignoring the request.");
                return nullptr;
            }
            return found->second.resource;
        }

        // Only queues the release, so the handle stays in the table until eraseResourceHandle()
        // removes it.
        void Dx12ResourceEngine::releaseResourceHandle(int handle)
        {
            if (_handles.count(handle) == 0)
            {
                logDx12ResourceEngine("Requested a release for resource handle " + std::to_string(handle) +
                                      " but it is non existent. Something is off.");
                return;
            }
            // Goes on the same queue as the request from createResourceHandle(), so a release
            // cannot overtake the creation of its handle there.
            queueOnCopy(new Dx12ResourceHandleReleaseRequest(handle));
        }

        // Takes the entry out of the table at once. A handle that is already gone is ignored, so
        // erasing twice does nothing the second time.
        void Dx12ResourceEngine::eraseResourceHandle(int handle)
        {
            const auto found = _handles.find(handle);
            if (found == _handles.end())
                return;
            // A size other than 0 means the engine owns the buffer, so it is unloaded and deleted.
            // With size 0 only the reference taken in registerResourceHandle() is given up.
            if (found->second.description.size != 0 && found->second.resource != nullptr)
            {
                found->second.resource->unload();
                delete found->second.resource;
            }
            else if (found->second.resource != nullptr)
                found->second.resource->dropEngineReference();
            _handles.erase(found);
        }

        // Looked up on each call, so the batches and signalCopyQueue() agree on the queue. A
        // signal on another queue would not tell when a batch is finished.
        ID3D12CommandQueue* Dx12ResourceEngine::getCopyBatchQueue() const
        {
            ID3D12CommandQueue* own = dx12DeviceState().copyQueue.Get();
            return own != nullptr ? own : currentDirectQueue();
        }

        // Increment and signal happen under one lock, so the values reach the queue in rising
        // order. With a last value of 7, this call signals and returns 8.
        uint64_t Dx12ResourceEngine::signalCopyQueue(ID3D12Fence* fence)
        {
            std::lock_guard<std::mutex> lock(_copySignalMutex);
            ++_copyFenceValue;
            if (ID3D12CommandQueue* queue = getCopyBatchQueue())
                queue->Signal(fence, _copyFenceValue);
            return _copyFenceValue;
        }

        // Counts waiting requests, not GPU work: one that was done as soon as it was recorded is
        // no longer counted, though its batch may still be running.
        size_t Dx12ResourceEngine::getQueuedCount() const
        {
            return _copyRecord.size() + _directRecord.size() + _afterCopyFence.size() + _afterDirectFence.size();
        }

        template <class Record>
        ID3D12CommandAllocator* Dx12ResourceEngine::_recordBatch(Queue& queue, ID3D12CommandQueue* target,
                                                                 Record record)
        {
            // The allocator is returned to the caller, because its memory is in use until the GPU
            // has finished the batch. Only the caller knows which fence value marks that.
            ID3D12CommandAllocator* allocator = Dx12CommandAllocatorPool::getInstanceRef().acquire();
            Dx12CommandListPool& lists = Dx12CommandListPool::getInstanceRef();
            ID3D12GraphicsCommandList* list = lists.acquire();
            const bool recording =
                allocator != nullptr && list != nullptr && SUCCEEDED(list->Reset(allocator, nullptr));
            while (!queue.empty())
            {
                Dx12ResourceEngineRequest* request = queue.front();
                // When there is nothing to record on, the front counts as not ready. The loop then
                // ends at once and no request is lost.
                if (!settleFront(queue, request, recording ? record(request, list) : REQUEST_NOT_READY))
                    break;
            }
            if (recording)
            {
                // The list must be closed before it is executed. It holds the requests up to the
                // first one that was not ready; that one opens the next batch.
                list->Close();
                ID3D12CommandList* lists_[] = {list};
                target->ExecuteCommandLists(1, lists_);
            }
            else
            {
                LogManager::getInstanceRef().log(
                    "No command list to record resource requests on. They wait for the next pass.",
                    "Dx12ResourceEngine");
            }
            // Unlike the allocator, a list may be reset and reused as soon as it has been
            // submitted, so it goes back right away.
            lists.release(list);
            return allocator;
        }

        template <class Run>
        void Dx12ResourceEngine::_runAfterFence(FenceQueue& queue, uint64_t completed, Run run)
        {
            // Stops at the first entry whose value is not reached. With 5 completed and entries
            // for 4, 5, 7 and 3, the first two run, and 3 waits behind 7.
            while (!queue.empty() && queue.front().first <= completed)
            {
                Dx12ResourceEngineRequest* request = queue.front().second;
                if (!settleFront(queue, request, run(request)))
                    break;
            }
        }

        // Hands back the allocators whose own copy batch has finished, judged by the copy fence
        // value they were stored with.
        void Dx12ResourceEngine::_returnCopyAllocators(uint64_t completed)
        {
            Dx12CommandAllocatorPool& pool = Dx12CommandAllocatorPool::getInstanceRef();
            _copyBatchAllocators.giveBackCompleted(
                completed, [&pool](ID3D12CommandAllocator* allocator) { pool.releaseDeferred(allocator); });
        }

        // Records new batches first, then runs the steps whose fence value has been reached. It
        // does not wait: a queue that cannot go on is left for the next call.
        void Dx12ResourceEngine::updateRequests()
        {
            const EngineFences fences = currentEngineFences();
            if (!fences.ready())
                return;
            Dx12Renderer* renderer = fences.renderer;
            ID3D12Fence* copyFence = fences.copy;
            ID3D12Fence* directFence = fences.direct;

            if (!_copyBatchAllocators.empty())
                _returnCopyAllocators(copyFence->GetCompletedValue());

            // Keeps one copy batch in flight at a time. If 7 was signalled last, the next batch is
            // recorded once the fence shows 7, is followed by signal 8, and its allocator is kept
            // under 8.
            if (!_copyRecord.empty() && copyFence->GetCompletedValue() >= getCopyFenceValue())
            {
                ID3D12CommandAllocator* allocator =
                    _recordBatch(_copyRecord, getCopyBatchQueue(),
                                 [](Dx12ResourceEngineRequest* request, ID3D12GraphicsCommandList* list) {
                                     return request->recordOnCopy(list);
                                 });
                // The allocator waits for the copy fence value of its own batch, not for the direct queue.
                const uint64_t value = signalCopyQueue(copyFence);
                if (allocator != nullptr)
                    _copyBatchAllocators.add(allocator, value);
            }

            // The same rule for the direct queue, but measured against the last batch made here
            // and not against each signal on that queue, so other direct work does not hold it
            // back.
            if (!_directRecord.empty() && directFence->GetCompletedValue() >= _directBatchFenceValue)
            {
                ID3D12CommandAllocator* allocator =
                    _recordBatch(_directRecord, currentDirectQueue(),
                                 [](Dx12ResourceEngineRequest* request, ID3D12GraphicsCommandList* list) {
                                     return request->recordOnDirect(list);
                                 });
                // Signalled after the batch was submitted, so that reaching the value proves the
                // batch has run.
                _directBatchFenceValue = signalDirectAfterWork(*renderer, directFence);
                if (allocator != nullptr)
                    Dx12CommandAllocatorPool::getInstanceRef().releaseDeferred(allocator);
            }

            // The fence is read afresh, so steps queued while the batches above were recorded can
            // already run if the GPU has got that far.
            if (!_afterCopyFence.empty())
                _runAfterFence(_afterCopyFence, copyFence->GetCompletedValue(),
                               [](Dx12ResourceEngineRequest* request) { return request->afterCopyFence(); });
            if (!_afterDirectFence.empty())
                _runAfterFence(_afterDirectFence, directFence->GetCompletedValue(),
                               [](Dx12ResourceEngineRequest* request) { return request->afterDirectFence(); });
        }

        // Treats each fence value as reached and waits for nothing itself, so the GPU must already
        // be done with the work concerned. A request that reports not ready still stops the loop
        // and stays queued.
        void Dx12ResourceEngine::drainAfterDirectFence()
        {
            _runAfterFence(_afterDirectFence, UINT64_MAX,
                           [](Dx12ResourceEngineRequest* request) { return request->afterDirectFence(); });
        }

        // Blocks until the four queues are empty and the mip generator has nothing actionable
        // left. A request that never gets ready is dropped after a limited number of passes, so an
        // empty queue does not prove that each request succeeded.
        void Dx12ResourceEngine::flushRequests()
        {
            const EngineFences fences = currentEngineFences();
            if (!fences.ready())
                return;
            // Not made here: the shut-down flushes after the generator is gone.
            Dx12MipGenerator* mips = Dx12MipGenerator::getInstanceIfExisting();
            unsigned int stalled = 0;
            do
            {
                const Progress before = _progress();
                if (mips != nullptr)
                    mips->processNextRequest();
                // Once the direct queue has caught up, the pass below can record the next direct
                // batch and run the steps that waited for the direct fence.
                waitFor(Dx12FenceManager::DIRECT_QUEUE_SLOT, signalDirectAfterWork(*fences.renderer, fences.direct));
                updateRequests();
                // Covers a copy batch recorded just above, so the second pass can run its
                // after-copy steps. A request that needs both stages can thus finish within one
                // round.
                waitFor(Dx12FenceManager::COPY_QUEUE_SLOT, signalCopyQueue(fences.copy));
                updateRequests();
                // Both queues were waited for: a queue whose front did not move was held up by that request.
                stalled = getQueuedCount() != 0 && _progress() == before ? stalled + 1 : 0;
                // Only rounds without progress in a row count. One drop starts the count again, so
                // the requests behind it get the full number of rounds too.
                if (stalled == FLUSH_PASS_LIMIT)
                {
                    _dropBlockingRequest();
                    stalled = 0;
                }
                // A texture whose mips the generator still has to draw is not finished either.
            } while (getQueuedCount() != 0 || (mips != nullptr && mips->getActionableCount() != 0));
        }

        // Two snapshots are equal only if the count and the four fronts match. With the same
        // fronts, a count going from 3 to 4 still counts as progress.
        bool Dx12ResourceEngine::Progress::operator==(const Progress& other) const
        {
            return queued == other.queued && std::equal(std::begin(fronts), std::end(fronts), std::begin(other.fronts));
        }

        // An empty queue is shown by a null front. The pointers are only compared, so it does not
        // matter if a request has been deleted since.
        Dx12ResourceEngine::Progress Dx12ResourceEngine::_progress() const
        {
            return Progress{{_copyRecord.empty() ? nullptr : _copyRecord.front(),
                             _directRecord.empty() ? nullptr : _directRecord.front(),
                             _afterCopyFence.empty() ? nullptr : _afterCopyFence.front().second,
                             _afterDirectFence.empty() ? nullptr : _afterDirectFence.front().second},
                            getQueuedCount()};
        }

        // Removes one request, the front of the first queue that is not empty, in the order copy
        // record, direct record, after copy fence, after direct fence. It is called when no front
        // has moved, so whichever queue comes first is stuck.
        void Dx12ResourceEngine::_dropBlockingRequest()
        {
            Dx12ResourceEngineRequest* request = nullptr;
            const char* queue = nullptr;
            if (!_copyRecord.empty())
            {
                request = _copyRecord.front();
                _copyRecord.pop_front();
                queue = "copy-record";
            }
            else if (!_directRecord.empty())
            {
                request = _directRecord.front();
                _directRecord.pop_front();
                queue = "direct-record";
            }
            else if (!_afterCopyFence.empty())
            {
                request = _afterCopyFence.front().second;
                _afterCopyFence.pop_front();
                queue = "after-copy-fence";
            }
            else if (!_afterDirectFence.empty())
            {
                request = _afterDirectFence.front().second;
                _afterDirectFence.pop_front();
                queue = "after-direct-fence";
            }
            if (request == nullptr)
                return;
            // The name is read from the live object, so the message has to be written before the
            // delete.
            logDx12ResourceEngine(std::string("Request ") + requestName(*request) + " of the " + queue +
                                  " queue was not ready through " + std::to_string(FLUSH_PASS_LIMIT) +
                                  " passes of a flush. Dropping it; the requests behind it go on.");
            delete request;
        }

        // Removes a buffer from the engine's books: borrowed handles let go of it and queued
        // requests that name it are deleted without being run. The buffer must still exist, since
        // its references are dropped through it.
        void Dx12ResourceEngine::forgetBuffer(Dx12Buffer* buffer)
        {
            if (buffer == nullptr)
                return;
            // A buffer registered twice has two entries and gives up a reference for each. The
            // handles stay valid but lead to null, so erasing them later will not touch the
            // buffer. Entries the engine owns are left alone.
            for (auto& entry : _handles)
                if (entry.second.description.size == 0 && entry.second.resource == buffer)
                {
                    entry.second.resource->dropEngineReference();
                    entry.second.resource = nullptr;
                }
            const auto holds = [buffer](Dx12ResourceEngineRequest* request) { return request->namesBuffer(buffer); };
            // remove_if tests each element exactly once, so deleting inside the test cannot delete
            // a request twice. The leftover pointers at the end are cut off by erase() without
            // being followed.
            for (Queue* queue : {&_copyRecord, &_directRecord})
                queue->erase(std::remove_if(queue->begin(), queue->end(),
                                            [&holds](Dx12ResourceEngineRequest* request) {
                                                if (!holds(request))
                                                    return false;
                                                delete request;
                                                return true;
                                            }),
                             queue->end());
            for (FenceQueue* queue : {&_afterCopyFence, &_afterDirectFence})
                queue->erase(std::remove_if(queue->begin(), queue->end(),
                                            [&holds](const std::pair<uint64_t, Dx12ResourceEngineRequest*>& entry) {
                                                if (!holds(entry.second))
                                                    return false;
                                                delete entry.second;
                                                return true;
                                            }),
                             queue->end());
        }

        // A carried texture is looked for first and decides the mapper, whatever the resource's
        // type name. A resource that is neither that nor a BUFFER is logged and gives an empty
        // MapResult.
        MapResult Dx12ResourceEngine::mapResource(Dx12Buffer& resource)
        {
            if (Dx12Texture* texture = resource.getCarriedTexture())
                return Dx12TextureMapper::map(*texture, MapRequestDescriptor(MAP_WRITE_DISCARD, 0, 0));
            if (resource.getResourceTypeName() == BUFFER)
                return Dx12BufferMapper::map(resource, MapRequestDescriptor(MAP_WRITE_DISCARD, 0));
            const qvMemory::StringView name = resource.getResourceName();
            logDx12ResourceEngine("Error, can't map for resource type of '" +
                                  std::string(name.getData(), name.getSize()) + "'. Returning nullptr, beware.");
            return MapResult();
        }

        // Picks the mapper by the same texture test as mapResource(), so a mapping is ended by the
        // mapper that made it.
        void Dx12ResourceEngine::unmapResource(Dx12Buffer& resource)
        {
            if (Dx12Texture* texture = resource.getCarriedTexture())
                Dx12TextureMapper::unmap(*texture, UnmapRequestDescriptor());
            else
                Dx12BufferMapper::unmap(resource, UnmapRequestDescriptor());
        }

        // Serves resources of type BUFFER only; others are logged and give null, so callers have
        // to check the result.
        ID3D12Resource* Dx12ResourceEngine::retrieveResource(Dx12Buffer& resource)
        {
            if (resource.getResourceTypeName() == BUFFER)
                return resource.getResource();
            const qvMemory::StringView name = resource.getResourceName();
            logDx12ResourceEngine("Error, can't retrieve resource for resource type of '" +
                                  std::string(name.getData(), name.getSize()) + "'. Returning nullptr, beware.");
            return nullptr;
        }

        const D3D12_RESOURCE_DESC* Dx12ResourceEngine::retrieveResourceDesc(Dx12Buffer& resource)
        {
            // Gives the address of the buffer's own description and not a copy, so the pointer
            // should not be kept longer than the buffer.
            if (resource.getResourceTypeName() == BUFFER)
                return &resource.getDescription();
            const qvMemory::StringView name = resource.getResourceName();
            logDx12ResourceEngine("Error, can't retrieve resource desc for resource type of '" +
                                  std::string(name.getData(), name.getSize()) + "'. Returning nullptr, beware.");
            return nullptr;
        }
    }
}
