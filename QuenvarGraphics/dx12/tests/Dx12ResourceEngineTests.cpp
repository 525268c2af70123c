/*
 * Drives the Dx12 resource engine pass by pass and checks when queued requests are recorded, held
 * back, deleted or allowed to free what they name. updateRequests makes one pass over the queues,
 * while flushRequests makes as many as the queued work needs, up to a limit, and waits for the
 * GPU. Scripted requests write each call into a journal with the fence values of that moment,
 * which shows both the order and the GPU's progress. A gate fence can hold a queue on the GPU, so
 * that a batch is submitted but unfinished; it must be opened before a test waits for that batch.
 * The engine deletes its requests, and they write to the journal even then, so the journal must
 * outlive them.
 */
#include "Dx12TestSupport.h"

#include <QuenvarGraphics/dx12/Dx12Buffer.h>
#include <QuenvarGraphics/dx12/Dx12CommandAllocatorPool.h>
#include <QuenvarGraphics/dx12/Dx12DeviceSeams.h>
#include <QuenvarGraphics/dx12/Dx12FenceManager.h>
#include <QuenvarGraphics/dx12/Dx12MemoryManager.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngine.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngineRequests.h>
#include <QuenvarGraphics/resources/Resource.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx12;
using namespace qvTestSupport;

namespace
{
    // What ran, and how far each fence had come on the GPU at that moment.
    struct Step
    {
        // The request's name and the slot that ran, as in "A recordOnCopy", or the name and
        // "deleted".
        std::string what;
        // Null for the fence slots and for deletions. It is kept to compare addresses, not to be
        // used after the call.
        ID3D12GraphicsCommandList* list;
        // Both values are read when the call starts. A deletion writes zeros here without asking
        // the fences, so its values say nothing about the GPU.
        uint64_t copyCompleted;
        uint64_t directCompleted;
    };
    using Journal = std::vector<Step>;

    // A request that answers a programmed sequence of results (done once it runs out) and writes each call
    // into the journal; a slot may instead run an action of the test.
    class ScriptedRequest : public Dx12ResourceEngineRequest
    {
    public:
        using Action = std::function<REQUEST_RESULT(ScriptedRequest&, ID3D12GraphicsCommandList*)>;

        // The answers are used up from the front, one for each call. With none given, the request
        // is done at its first call.
        ScriptedRequest(std::string name, Journal& journal, std::deque<REQUEST_RESULT> answers = {})
        : name(std::move(name))
        , _journal(journal)
        , _answers(std::move(answers))
        {
        }
        // The entry makes the moment visible at which the engine deletes the request, so tests can
        // tell a finished request from one still queued.
        ~ScriptedRequest() override { _journal.push_back({name + " deleted", nullptr, 0, 0}); }

        REQUEST_RESULT recordOnCopy(ID3D12GraphicsCommandList* list) override
        {
            return _run("recordOnCopy", onCopy, list);
        }
        REQUEST_RESULT recordOnDirect(ID3D12GraphicsCommandList* list) override
        {
            return _run("recordOnDirect", onDirect, list);
        }
        // The slots that run after a fence have no command list to record into, so the journal
        // gets a null one.
        REQUEST_RESULT afterCopyFence() override { return _run("afterCopyFence", afterCopy, nullptr); }
        REQUEST_RESULT afterDirectFence() override { return _run("afterDirectFence", afterDirect, nullptr); }

        std::string name;
        // A slot with an action ignores the programmed answers and leaves them unused.
        Action onCopy, onDirect, afterCopy, afterDirect;

    private:
        // All four slots come through here. The call is written down before its result is known,
        // so a call answered with not ready is counted too. With the answers {REQUEST_NOT_READY,
        // REQUEST_DONE} the first call holds the request back and the second finishes it.
        REQUEST_RESULT _run(const char* slot, const Action& action, ID3D12GraphicsCommandList* list)
        {
            Dx12FenceManager& fences = Dx12FenceManager::getInstanceRef();
            _journal.push_back({name + " " + slot, list,
                                fences.getFence(Dx12FenceManager::COPY_QUEUE_SLOT)->GetCompletedValue(),
                                fences.getFence(Dx12FenceManager::DIRECT_QUEUE_SLOT)->GetCompletedValue()});
            if (action)
                return action(*this, list);
            if (_answers.empty())
                return REQUEST_DONE;
            const REQUEST_RESULT answer = _answers.front();
            _answers.pop_front();
            return answer;
        }

        // A reference to the fixture's journal, shared by the requests of a test so that their
        // steps appear in one common order.
        Journal& _journal;
        std::deque<REQUEST_RESULT> _answers;
    };

    // Keeps only the names, in order and with repeats, for tests that compare the sequence and not
    // the lists or fence values.
    std::vector<std::string> namesOf(const Journal& journal)
    {
        std::vector<std::string> names;
        for (const Step& step : journal)
            names.push_back(step.what);
        return names;
    }

    // A resource kind of no post-load.
    class PlainResource : public Resource
    {
    public:
        // The type is set freely by the test, which lets a resource reach the engine with a type
        // its post-load does not handle.
        explicit PlainResource(RESOURCE_TYPE type) { _resourceType = type; }
        bool load() override { return true; }
        void unload() override {}
    };

    // Adds the gate and the journal to a fixture that supplies the renderer, the device, a fresh
    // engine and the two queue fences.
    class Dx12ResourceEngineTest : public Dx12FreshEngineTest
    {
    protected:
        void SetUp() override
        {
            Dx12FreshEngineTest::SetUp();
            // A fatal assertion leaves only the function it stands in, so the base's failure has
            // to be asked for here before the device is used.
            if (HasFatalFailure())
                return;
            ASSERT_EQ(device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(gate.GetAddressOf())), S_OK);
        }

        // Runs even when a test stopped at a failed assertion with the gate closed. The gate is
        // therefore opened before the base's TearDown, with a value no smaller than any that
        // closeGate waits for.
        void TearDown() override
        {
            // Nothing may stay blocked behind the gate.
            if (gate)
                gate->Signal(UINT64_MAX);
            // The seam is global and one test replaces it. Left in place, it would make the
            // engines of later tests fail to create their own queue.
            dx12DeviceSeams().createCommandQueue = nullptr;
            Dx12FreshEngineTest::TearDown();
        }

        // The queue holds every later batch until the test opens the gate.
        void closeGate(ID3D12CommandQueue* target) { ASSERT_EQ(target->Wait(gate.Get(), ++gateValue), S_OK); }
        // Signals the value of the latest closeGate, which also meets the earlier ones. After one
        // close and open the fence stands at 1, so the next close waits for 2 and holds again.
        void openGate() { ASSERT_EQ(gate->Signal(gateValue), S_OK); }

        // Blocks the test until the copy fence reaches the value. With the gate closed on the copy
        // queue the value cannot be reached, so openGate has to come first.
        void waitForCopy(uint64_t value)
        {
            renderer->cpuWaitFor(
                copyFence, Dx12FenceManager::getInstanceRef().getEvent(Dx12FenceManager::COPY_QUEUE_SLOT), value, 5000);
        }

        ComPtr<ID3D12Fence> gate;
        // The last value a queue was told to wait for. It is raised before use because a new fence
        // already reports 0 and a wait for 0 would hold nothing.
        uint64_t gateValue = 0;
        Journal journal;
    };

    TEST_F(Dx12ResourceEngineTest, HandlesKeepGrowingFromOneAndAnUnknownOneIsLoggedOnReleaseWithoutQueueing)
    {
        const int first = engine->registerResourceHandle(nullptr);
        const int second = engine->registerResourceHandle(nullptr);
        EXPECT_GE(first, 1);
        EXPECT_EQ(second, first + 1);
        EXPECT_TRUE(engine->hasResourceHandle(first));

        // A release is only queued here: the entry goes away in a later pass, as the count of 1
        // and the check after the flush show.
        engine->releaseResourceHandle(first);
        EXPECT_EQ(engine->getQueuedCount(), 1u);
        engine->flushRequests();
        EXPECT_FALSE(engine->hasResourceHandle(first));
        EXPECT_TRUE(engine->hasResourceHandle(second));

        // Released already, and never issued.
        for (const int handle : {first, second + 1000})
        {
            // Both handles are unknown by now, so each release is logged and nothing is queued for
            // it.
            engine->releaseResourceHandle(handle);
            EXPECT_TRUE(log.contains("Requested a release for resource handle " + std::to_string(handle) +
                                         " but it is non existent. Something is off.",
                                     "Dx12ResourceEngine"));
        }
        EXPECT_EQ(engine->getQueuedCount(), 0u);
        EXPECT_EQ(engine->getHandleResource(first), nullptr);
        EXPECT_TRUE(log.contains("Requested the resource of handle " + std::to_string(first) +
                                     " but it is non existent. Ignoring the request.",
                                 "Dx12ResourceEngine"));
        // A handle once released is never issued again.
        EXPECT_EQ(engine->registerResourceHandle(nullptr), second + 1);
    }

    TEST_F(Dx12ResourceEngineTest, APassOverEmptyQueuesTakesNoAllocatorAndSignalsNothing)
    {
        // Both counts are read before the pass, because the fixture's start may already have
        // signalled fences or created allocators.
        const uint64_t direct = renderer->getCurrentFenceValue();
        const size_t allocators = Dx12CommandAllocatorPool::getInstanceRef().getObjectCount();
        engine->updateRequests();
        EXPECT_EQ(renderer->getCurrentFenceValue(), direct);
        EXPECT_EQ(engine->getCopyFenceValue(), 0u);
        // The object count shows that no allocator was created, and the count in use that none was
        // borrowed.
        EXPECT_EQ(Dx12CommandAllocatorPool::getInstanceRef().getObjectCount(), allocators);
        EXPECT_EQ(Dx12CommandAllocatorPool::getInstanceRef().getInUseCount(), 0u);
    }

    TEST_F(Dx12ResourceEngineTest, ACopyBatchWaitsForThePreviousOneAndItsAllocatorForItsOwnCopyValue)
    {
        // The gate may only hold the engine's own queue. Were it the direct queue, the flushSystem
        // below would wait for work that cannot finish.
        ASSERT_NE(engine->getCopyBatchQueue(), currentDirectQueue());
        closeGate(engine->getCopyBatchQueue());
        engine->queueOnCopy(new ScriptedRequest("A", journal));
        engine->updateRequests();
        // The request is deleted as soon as it reports done, although the GPU has not run its
        // commands yet.
        EXPECT_EQ(namesOf(journal), (std::vector<std::string>{"A recordOnCopy", "A deleted"}));
        EXPECT_EQ(engine->getCopyFenceValue(), 1u);
        // The signal of value 1 is submitted behind the gate, so the fence still reports less.
        EXPECT_LT(copyFence->GetCompletedValue(), 1u);

        // The batch's allocator is not the direct queue's to free: even with the direct queue done it stays out.
        Dx12CommandAllocatorPool& allocators = Dx12CommandAllocatorPool::getInstanceRef();
        // Finishes the direct queue while the copy queue is still held, so that the two fences
        // clearly disagree.
        renderer->flushSystem();
        allocators.processPendingReleases(directFence->GetCompletedValue());
        EXPECT_EQ(allocators.getInUseCount(), 1u);

        engine->queueOnCopy(new ScriptedRequest("B", journal));
        engine->updateRequests();
        // The journal still holds only the two steps of A: B stays queued, because a new copy
        // batch is not begun before the previous one has finished.
        EXPECT_EQ(journal.size(), 2u);
        EXPECT_EQ(engine->getCopyFenceValue(), 1u);

        openGate();
        waitForCopy(1);
        // Reaching the fence value starts nothing by itself; it takes another pass to record B and
        // to return the first allocator.
        engine->updateRequests();
        ASSERT_EQ(journal.size(), 4u);
        EXPECT_EQ(journal[2].what, "B recordOnCopy");
        EXPECT_GE(journal[2].copyCompleted, 1u);
        EXPECT_EQ(engine->getCopyFenceValue(), 2u);
        // The first batch's allocator went back once its copy value was reached.
        EXPECT_GE(allocators.getPendingCount(), 1u);
    }

    TEST_F(Dx12ResourceEngineTest, ARequestNotReadyAtTheFrontStillSendsItsEmptyListAndHoldsTheOnesBehindIt)
    {
        // A is held back once and is done at its second call, while B would be done at once if it
        // were asked.
        engine->queueOnCopy(new ScriptedRequest("A", journal, {REQUEST_NOT_READY, REQUEST_DONE}));
        engine->queueOnCopy(new ScriptedRequest("B", journal));
        engine->updateRequests();
        // B is not called at all: requests run in the order they were queued, and one that is not
        // ready stops the pass there.
        EXPECT_EQ(namesOf(journal), std::vector<std::string>{"A recordOnCopy"});
        // The copy value rises to 1 although no request finished, since the opened list is still
        // closed and submitted.
        EXPECT_EQ(engine->getCopyFenceValue(), 1u);
        waitForCopy(1);
        EXPECT_EQ(copyFence->GetCompletedValue(), 1u);

        engine->updateRequests();
        EXPECT_EQ(namesOf(journal), (std::vector<std::string>{"A recordOnCopy", "A recordOnCopy", "A deleted",
                                                              "B recordOnCopy", "B deleted"}));
        // Step 1 is the second call of A and step 3 the call of B. The same list shows that both
        // went into one batch.
        EXPECT_EQ(journal[1].list, journal[3].list);
        EXPECT_EQ(engine->getCopyFenceValue(), 2u);
    }

    TEST_F(Dx12ResourceEngineTest, ARequestHandedOverAfterItsCopyBatchRunsOnlyOnceTheGpuFinishedThatBatch)
    {
        uint64_t handedAt = 0;
        auto* request = new ScriptedRequest("A", journal);
        request->onCopy = [&](ScriptedRequest& self, ID3D12GraphicsCommandList*) {
            // During recording the batch has not raised the value yet, so its own signal will be
            // the current value plus one: 1 for the first batch.
            handedAt = engine->getCopyFenceValue() + 1;
            // The hand-over moves the request to the queue behind the copy fence, so the engine
            // must not delete it after this call.
            return handOverAfterCopy(&self);
        };
        closeGate(engine->getCopyBatchQueue());
        engine->queueOnCopy(request);
        engine->updateRequests();
        // No deletion appears yet: the request lives on and waits for the batch held by the gate.
        EXPECT_EQ(namesOf(journal), std::vector<std::string>{"A recordOnCopy"});
        EXPECT_EQ(handedAt, engine->getCopyFenceValue());

        openGate();
        engine->flushRequests();
        ASSERT_EQ(namesOf(journal), (std::vector<std::string>{"A recordOnCopy", "A afterCopyFence", "A deleted"}));
        // The fence value written down at the call proves that the GPU had finished the batch
        // before afterCopyFence ran.
        EXPECT_GE(journal[1].copyCompleted, handedAt);
    }

    TEST_F(Dx12ResourceEngineTest, DirectRequestsRunOnTheDirectQueueOneBatchAtATime)
    {
        engine->queueOnDirect(new ScriptedRequest("A", journal));
        // The value the next signal on the direct queue will use, read before the pass so that the
        // batch's own value can be compared with it.
        const uint64_t before = renderer->getCurrentFenceValue();
        engine->updateRequests();
        EXPECT_EQ(namesOf(journal), (std::vector<std::string>{"A recordOnDirect", "A deleted"}));
        // A signal that a wait can rely on: never the first value, which a new fence already reports.
        EXPECT_GT(engine->getDirectBatchFenceValue(), 0u);
        EXPECT_GE(engine->getDirectBatchFenceValue(), before);
        // Direct work leaves the copy side alone: no copy batch is submitted for it.
        EXPECT_EQ(engine->getCopyFenceValue(), 0u);
    }

    TEST_F(Dx12ResourceEngineTest, AFlushOfAnIdleEngineMakesOnePassWaitingForBothQueues)
    {
        const uint64_t direct = renderer->getCurrentFenceValue();
        engine->flushRequests();
        // Unlike a plain pass over empty queues, a flush submits a copy batch even without
        // requests, so that there is a value to wait for.
        EXPECT_EQ(engine->getCopyFenceValue(), 1u);
        EXPECT_EQ(copyFence->GetCompletedValue(), 1u);
        EXPECT_GT(renderer->getCurrentFenceValue(), direct);
        // The current fence value is the next one to be signalled, so the last one sent is one
        // less: at 5, the fence must have reached 4.
        EXPECT_GE(directFence->GetCompletedValue(), renderer->getCurrentFenceValue() - 1);
        EXPECT_GT(directFence->GetCompletedValue(), 0u);
    }

    TEST_F(Dx12ResourceEngineTest, AHandleReleaseAfterCopiesRemovesTheEntryOnlyOnceThoseCopiesAreDone)
    {
        // The copy goes from upload to readback memory, so the test can write the source and read
        // the target from the CPU without further copies.
        ComPtr<ID3D12Resource> source = committedBuffer(device, D3D12_HEAP_TYPE_UPLOAD, 256);
        ComPtr<ID3D12Resource> target = committedBuffer(device, D3D12_HEAP_TYPE_READBACK, 256);
        const unsigned char bytes[8] = {9, 8, 7, 6, 5, 4, 3, 2};
        ASSERT_TRUE(writeBytes(source.Get(), bytes, sizeof(bytes)));
        const int handle = engine->registerResourceHandle(nullptr);
        auto* copy = new ScriptedRequest("copy", journal);
        // The action refers to locals of the test, so the request has to run before the test
        // returns.
        copy->onCopy = [&](ScriptedRequest&, ID3D12GraphicsCommandList* list) {
            list->CopyBufferRegion(target.Get(), 0, source.Get(), 0, sizeof(bytes));
            return REQUEST_DONE;
        };
        // Closed before anything is queued, so the copy is submitted but cannot run until the test
        // has looked at the handle and the target.
        closeGate(engine->getCopyBatchQueue());
        engine->queueOnCopy(copy);
        engine->releaseResourceHandle(handle);
        engine->updateRequests();
        // The release was queued behind the copy, and the entry has to stay for as long as the GPU
        // may still use the resource.
        EXPECT_TRUE(engine->hasResourceHandle(handle));
        // Not copied yet. The target's first bytes are not compared with zeros: Wine does not always hand a
        // new readback buffer out cleared.
        EXPECT_NE(mappedBytes(target.Get(), sizeof(bytes)), std::vector<unsigned char>(bytes, bytes + sizeof(bytes)));

        openGate();
        waitForCopy(engine->getCopyFenceValue());
        // The entry is removed by a pass and not by the fence itself, so one more is needed after
        // the wait.
        engine->updateRequests();
        EXPECT_FALSE(engine->hasResourceHandle(handle));
        EXPECT_EQ(mappedBytes(target.Get(), sizeof(bytes)), std::vector<unsigned char>(bytes, bytes + sizeof(bytes)));
    }

    TEST_F(Dx12ResourceEngineTest, ADeviceObjectIsReleasedOnlyOnceTheDirectQueuePassedTheSignalAfterTheNextOne)
    {
        ComPtr<ID3D12Resource> watched = committedBuffer(device, D3D12_HEAP_TYPE_UPLOAD, 256);
        // This second reference is the one the request will release. The ComPtr keeps the first,
        // so the object can still be examined afterwards.
        watched->AddRef();
        // AddRef followed by Release leaves the count as it was and returns it, which is how the
        // current number of references is read.
        auto references = [&]() {
            watched->AddRef();
            return watched->Release();
        };
        ASSERT_EQ(references(), 2u);
        engine->queueOnCopy(new Dx12FreeDxResourceRequest(watched.Get()));
        // The direct value still to be signalled at the hand-over. If it is 5, the object must
        // survive the fence reaching 5 and may go only at 6.
        const uint64_t pendingAtHandOver = renderer->getCurrentFenceValue();
        engine->updateRequests();
        EXPECT_EQ(references(), 2u);

        // The signal pending at the hand-over is not enough.
        while (renderer->getCurrentFenceValue() <= pendingAtHandOver)
            renderer->addGpuSignal(directFence);
        // The signals added above go just far enough for the pending value to be sent, so this
        // wait can end without going past the boundary under test.
        renderer->cpuWaitFor(directFence, Dx12FenceManager::getInstanceRef().getEvent(0), pendingAtHandOver, 5000);
        engine->updateRequests();
        EXPECT_EQ(references(), 2u);

        renderer->flushSystem();
        // Makes sure that the fence has passed the needed value, so a count still at 2 below could
        // not be blamed on a slow GPU.
        ASSERT_GE(directFence->GetCompletedValue(), pendingAtHandOver + 1);
        engine->updateRequests();
        EXPECT_EQ(references(), 1u);
        EXPECT_EQ(engine->getQueuedCount(), 0u);
    }

    TEST_F(Dx12ResourceEngineTest, FreeAndHeapReturnRequestsActAfterTheDirectQueueAndTheirEmptyFormsDoNothing)
    {
        Dx12MemoryManager& memory = Dx12MemoryManager::getInstanceRef();
        // Needed so that a real allocation is live: the heap return requests below are judged by
        // whether this count changes.
        const Dx12MemoryAllocation place = memory.allocateDefaultHeapMemory(ALLOCATION_BUFFER, 65536, 65536);
        ASSERT_EQ(memory.getDefaultFamily().buffers.getLiveCount(), 1u);
        // Counts its deletions in a variable of the test, which can still be read once the object
        // is gone.
        struct Counted
        {
            explicit Counted(int& count) : count(count) {}
            ~Counted() { ++count; }
            int& count;
        };
        int deleted = 0;
        // With 3 as its second argument the request finds nothing to give back, and the live count
        // stays at 1 even after the flush. The later request with 0 does return the allocation.
        engine->queueOnCopy(new Dx12ReturnHeapRequest(place.index, 3, ALLOCATION_BUFFER));
        // A null pointer is accepted and deletes nothing; the cast only gives the request a
        // pointer type to work with.
        engine->queueOnCopy(new Dx12FreeResourceRequest(static_cast<Counted*>(nullptr)));
        engine->queueOnDirect(new Dx12FreeResourceRequest(new Counted(deleted)));
        engine->updateRequests();
        // A single pass does not delete the object yet, since the request has to wait for the
        // direct queue. The flush below waits for it.
        EXPECT_EQ(deleted, 0);
        engine->flushRequests();
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(memory.getDefaultFamily().buffers.getLiveCount(), 1u);

        engine->queueOnCopy(new Dx12ReturnHeapRequest(place.index, 0, ALLOCATION_BUFFER));
        engine->updateRequests();
        // The heap place is also kept until the direct queue has passed, because commands already
        // submitted may still refer to it.
        EXPECT_EQ(memory.getDefaultFamily().buffers.getLiveCount(), 1u);
        engine->flushRequests();
        EXPECT_EQ(memory.getDefaultFamily().buffers.getLiveCount(), 0u);
    }

    TEST_F(Dx12ResourceEngineTest, APostLoadOfAResourceNeitherMeshNorTextureIsLoggedAndDropped)
    {
        // The resource lives on the stack, so the flush has to finish its request before the test
        // returns.
        PlainResource resource(BLEND_STATE);
        resource.setResourceName("plain");
        engine->queueOnCopy(new Dx12ResourcePostLoadRequest(&resource));
        engine->flushRequests();
        // The message prints the type as a number, so the 3 in the expected text is BLEND_STATE.
        EXPECT_TRUE(log.contains("ResourcePostLoadRequest's resource type value 3 unknown in updateRequests method. "
                                 "Requested for resources 'plain for "
                                 "post loading. Ignoring entry.",
                                 "Dx12ResourceEngine"));
        EXPECT_EQ(engine->getQueuedCount(), 0u);
    }

    TEST_F(Dx12ResourceEngineTest, WithoutItsOwnQueueTheEngineRecordsItsCopiesOnTheDirectQueue)
    {
        // The engine creates its queue when it is made, so the old one has to go before the
        // failing seam can have an effect.
        Dx12ResourceEngine::kill();
        dx12DeviceSeams().createCommandQueue = [](const D3D12_COMMAND_QUEUE_DESC&, ComPtr<ID3D12CommandQueue>&) {
            return E_OUTOFMEMORY;
        };
        // The fixture's pointer still names the killed engine and has to be replaced before its
        // next use.
        engine = &Dx12ResourceEngine::getInstanceRef();
        EXPECT_TRUE(log.contains("Dx12 Resource Copy Command Queue creation failure...", "Dx12ResourceManager"));
        // After the failure the engine goes on with the direct queue, and the rest of the test
        // shows that copies and hand-overs still work there.
        EXPECT_EQ(engine->getCopyBatchQueue(), currentDirectQueue());

        ComPtr<ID3D12Resource> source = committedBuffer(device, D3D12_HEAP_TYPE_UPLOAD, 256);
        ComPtr<ID3D12Resource> target = committedBuffer(device, D3D12_HEAP_TYPE_READBACK, 256);
        const unsigned char bytes[4] = {11, 22, 33, 44};
        ASSERT_TRUE(writeBytes(source.Get(), bytes, sizeof(bytes)));
        auto* copy = new ScriptedRequest("copy", journal);
        copy->onCopy = [&](ScriptedRequest& self, ID3D12GraphicsCommandList* list) {
            list->CopyBufferRegion(target.Get(), 0, source.Get(), 0, sizeof(bytes));
            // Handing the request over proves that the copy fence is signalled on the shared queue
            // too: otherwise afterCopyFence would not run.
            return handOverAfterCopy(&self);
        };
        engine->queueOnCopy(copy);
        engine->flushRequests();
        EXPECT_EQ(namesOf(journal),
                  (std::vector<std::string>{"copy recordOnCopy", "copy afterCopyFence", "copy deleted"}));
        EXPECT_EQ(mappedBytes(target.Get(), sizeof(bytes)), std::vector<unsigned char>(bytes, bytes + sizeof(bytes)));
    }

    TEST_F(Dx12ResourceEngineTest, AFlushDropsARequestThatHoldsItsQueueUpThroughSixtyFourPassesAndGoesOn)
    {
        // Ready only long after the flush's limit of passes: the flush does not wait for it.
        constexpr unsigned int LIMIT = 64;
        // The request has 8 * 64 = 512 answers of not ready, far more than a flush has patience
        // for, and it stands in front of the second one.
        engine->queueOnCopy(new ScriptedRequest("stuck", journal, std::deque<REQUEST_RESULT>(8 * LIMIT, REQUEST_NOT_READY)));
        engine->queueOnCopy(new ScriptedRequest("behind", journal));
        engine->flushRequests();
        EXPECT_EQ(engine->getQueuedCount(), 0u);
        const std::vector<std::string> names = namesOf(journal);
        const auto dropped = std::find(names.begin(), names.end(), "stuck deleted");
        ASSERT_NE(dropped, names.end());
        // Fewer than 512 calls before the deletion mean that the request was dropped, and did not
        // simply run out of answers and finish.
        EXPECT_LT(size_t(std::count(names.begin(), dropped, "stuck recordOnCopy")), size_t(8 * LIMIT));
        // The search starts at the deletion, so the request behind must have been recorded after
        // the drop and not before it.
        EXPECT_NE(std::find(dropped, names.end(), "behind recordOnCopy"), names.end());
        const std::vector<std::string> lines = log.messagesFrom("Dx12ResourceEngine");
        // The text contains the request's type name with its namespace, so renaming or moving
        // ScriptedRequest changes the expected line.
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "Request (anonymous namespace)::ScriptedRequest of the copy-record queue was not ready "
                            "through 64 passes of a flush. Dropping it; the requests behind it go on."),
                  lines.end())
            << (lines.empty() ? std::string("no line") : lines.back());
    }

    TEST_F(Dx12ResourceEngineTest, ABufferDeletedWhileRequestsNameItLeavesNoneOfThemItsAddress)
    {
        auto* buffer = new Dx12Buffer();
        const int handle = engine->registerResourceHandle(buffer);
        // Stands between the two transitions of the buffer, so that removing them has to leave a
        // neighbour in the queue untouched.
        auto* behind = new ScriptedRequest("behind", journal);
        engine->queueOnCopy(new Dx12StateTransitionRequest(buffer, D3D12_RESOURCE_STATE_COMMON, D3D12_RESOURCE_STATE_COPY_DEST));
        engine->queueOnCopy(behind);
        engine->queueOnCopy(new Dx12StateTransitionRequest(buffer, D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_COMMON));
        ASSERT_EQ(engine->getQueuedCount(), 3u);
        // Two transitions and one handle refer to the buffer, which makes three. The scripted
        // request does not name it.
        EXPECT_EQ(buffer->getEngineReferenceCount(), 3u);
        delete buffer;

        // The transitions are dropped, the request between them stays, and the handle names no buffer.
        EXPECT_EQ(engine->getQueuedCount(), 1u);
        // Deleting the buffer clears what the handle points to but not the handle itself, which
        // still has to be released by its owner.
        EXPECT_TRUE(engine->hasResourceHandle(handle));
        EXPECT_EQ(engine->getHandleResource(handle), nullptr);
        engine->flushRequests();
        EXPECT_EQ(namesOf(journal), (std::vector<std::string>{"behind recordOnCopy", "behind deleted"}));
        // The absence of this line shows that the transitions were taken out of the queue, and not
        // left to run without a buffer.
        EXPECT_FALSE(log.contains("State transition requested for a buffer without resource. Ignoring it.", "Dx12ResourceEngine"));
        engine->releaseResourceHandle(handle);
        engine->flushRequests();
        EXPECT_FALSE(engine->hasResourceHandle(handle));

        // Once its requests and handles are done, a buffer is held by none, and its deletion looks for none.
        Dx12Buffer kept;
        // This buffer stays alive through the flush, so its references are given back by the
        // finished requests and not by its deletion.
        const int keptHandle = engine->registerResourceHandle(&kept);
        engine->queueOnCopy(new Dx12StateTransitionRequest(&kept, D3D12_RESOURCE_STATE_COMMON, D3D12_RESOURCE_STATE_COMMON));
        engine->releaseResourceHandle(keptHandle);
        engine->flushRequests();
        // One transition and one handle were counted, and both must have been subtracted again; a
        // count left over would make the destructor search the engine for nothing.
        EXPECT_EQ(kept.getEngineReferenceCount(), 0u);
    }
}
