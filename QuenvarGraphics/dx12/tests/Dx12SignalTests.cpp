/*
 * Pins down how fence values are issued, waited for and completed. Values count up from 0 and
 * getCurrentFenceValue gives the next one to be issued, so after a flush the fence has completed
 * exactly one less than that. Dx12FenceManager supplies a fence and an event for each slot, while
 * the renderer signals and waits on them through addGpuSignal, cpuWaitFor and flushSystem. The
 * exact numbers hold because each test starts with nothing signalled. Events are probed with a
 * zero timeout, which reads their state without blocking.
 */
#include "Dx12TestSupport.h"

#include <QuenvarGraphics/dx12/Dx12FenceManager.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx12;

namespace
{
    using Dx12SignalTest = qvTestSupport::Dx12Test;

    // Holds a kernel event for one test.
    struct EventHolder
    {
        // The event starts unsignalled. Manual reset keeps it set once it fires, while an
        // auto-reset event is cleared by the first wait that succeeds.
        explicit EventHolder(bool manualReset) : handle(CreateEventA(nullptr, manualReset, FALSE, nullptr)) {}
        ~EventHolder()
        {
            // CreateEventA returns null on failure, and then there is nothing to close.
            if (handle != nullptr)
                CloseHandle(handle);
        }
        HANDLE handle;
    };

    TEST_F(Dx12SignalTest, TheFirstSignalIsZeroAndAReachedValueIsNotWaitedFor)
    {
        ID3D12Fence* fence = Dx12FenceManager::getInstanceRef().getFence(Dx12FenceManager::DIRECT_QUEUE_SLOT);
        ASSERT_NE(fence, nullptr);
        EXPECT_EQ(renderer->getCurrentFenceValue(), 0u);
        // The value returned is the one just signalled, and the counter then stands one higher.
        EXPECT_EQ(renderer->addGpuSignal(fence), 0u);
        EXPECT_EQ(renderer->getCurrentFenceValue(), 1u);

        // A manual-reset event keeps the trace of an arming: SetEventOnCompletion of a reached value would
        // set it at once and leave it set.
        EventHolder event(true);
        ASSERT_NE(event.handle, nullptr);
        // The fence starts at 0, so value 0 counts as reached even if the queue has not run the
        // signal yet. The infinite timeout would hang the test if the wait went to an event that
        // was never armed.
        renderer->cpuWaitFor(fence, event.handle, 0, INFINITE);
        EXPECT_EQ(WaitForSingleObject(event.handle, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    }

    TEST_F(Dx12SignalTest, AWaitForAValueNotReachedArmsTheEventAndGivesUpAfterItsTime)
    {
        ComPtr<ID3D12Fence> fence;
        // A fence of the test's own that starts at 5. Nothing signals it to 9 until the test does,
        // so the wait below has to run out.
        ASSERT_EQ(device->CreateFence(5, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(fence.GetAddressOf())), S_OK);
        EventHolder event(true);
        const DWORD start = GetTickCount();
        renderer->cpuWaitFor(fence.Get(), event.handle, 9, 50);
        // GetTickCount moves in steps of about 10 to 16 ms, so a wait of 50 may measure a little
        // short. The unsigned difference stays right even if the counter wraps.
        EXPECT_GE(GetTickCount() - start, 40u);
        EXPECT_EQ(WaitForSingleObject(event.handle, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        // The armed event fires once the fence gets there.
        ASSERT_EQ(fence->Signal(9), S_OK);
        EXPECT_EQ(WaitForSingleObject(event.handle, 2000), static_cast<DWORD>(WAIT_OBJECT_0));
    }

    TEST_F(Dx12SignalTest, TwoThreadsSignallingGetDistinctValuesAndTheFlushCompletesTheLast)
    {
        ID3D12Fence* fence = Dx12FenceManager::getInstanceRef().getFence(Dx12FenceManager::DIRECT_QUEUE_SLOT);
        ASSERT_NE(fence, nullptr);
        constexpr int perThread = 1000;
        // Each thread fills its own vector, so the renderer's counter is the only thing the two
        // contend for.
        std::vector<uint64_t> first;
        std::vector<uint64_t> second;
        auto signal = [&](std::vector<uint64_t>& values) {
            for (int index = 0; index < perThread; ++index)
                values.push_back(renderer->addGpuSignal(fence));
        };
        // std::thread copies its arguments, so std::ref is needed for the values to end up in
        // these vectors.
        std::thread one(signal, std::ref(first));
        std::thread two(signal, std::ref(second));
        one.join();
        two.join();
        // A set drops duplicates, so a value handed to both threads would make it smaller than
        // 2000. With 0 as the least and 1999 as the greatest, 2000 distinct values also leave no
        // gap.
        std::set<uint64_t> all(first.begin(), first.end());
        all.insert(second.begin(), second.end());
        EXPECT_EQ(all.size(), 2u * perThread);
        EXPECT_EQ(*all.begin(), 0u);
        EXPECT_EQ(*all.rbegin(), 2u * perThread - 1);
        // Each thread saw its own values grow.
        EXPECT_TRUE(std::is_sorted(first.begin(), first.end()));
        EXPECT_TRUE(std::is_sorted(second.begin(), second.end()));

        // The flush signals 2000, the next value after the threads' 0 to 1999, and returns once
        // the fence has reached it. The counter then stands at 2001.
        renderer->flushSystem();
        // The flush's own signal is the last value issued, and the fence has completed it.
        EXPECT_EQ(renderer->getCurrentFenceValue(), 2u * perThread + 1);
        EXPECT_EQ(fence->GetCompletedValue(), 2u * perThread);
    }

    TEST_F(Dx12SignalTest, TheFirstFlushWaitsForASignalOfItsOwnNotForTheFencesStartingValue)
    {
        // A new fence already reads 0, so waiting for value 0 would return before the queue had
        // done anything. The first flush therefore uses up values 0 and 1 and waits for 1, which
        // leaves the counter at 2.
        renderer->flushSystem();
        ID3D12Fence* fence = Dx12FenceManager::getInstanceRef().getFence(Dx12FenceManager::DIRECT_QUEUE_SLOT);
        ASSERT_NE(fence, nullptr);
        EXPECT_EQ(renderer->getCurrentFenceValue(), 2u);
        EXPECT_EQ(fence->GetCompletedValue(), 1u);
        // Later flushes signal once each.
        renderer->flushSystem();
        EXPECT_EQ(renderer->getCurrentFenceValue(), 3u);
        EXPECT_EQ(fence->GetCompletedValue(), 2u);
    }

    TEST_F(Dx12SignalTest, EachSlotHasItsOwnFenceAndEventKeptAcrossRequests)
    {
        Dx12FenceManager& fences = Dx12FenceManager::getInstanceRef();
        ID3D12Fence* direct = fences.getFence(Dx12FenceManager::DIRECT_QUEUE_SLOT);
        ID3D12Fence* copy = fences.getFence(Dx12FenceManager::COPY_QUEUE_SLOT);
        ASSERT_NE(direct, nullptr);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(direct, copy);
        // Asking again must return the same fence. A new one would start at 0 and lose the values
        // already signalled on the old.
        EXPECT_EQ(fences.getFence(Dx12FenceManager::DIRECT_QUEUE_SLOT), direct);
        EXPECT_EQ(direct->GetCompletedValue(), 0u);
        HANDLE directEvent = fences.getEvent(Dx12FenceManager::DIRECT_QUEUE_SLOT);
        HANDLE copyEvent = fences.getEvent(Dx12FenceManager::COPY_QUEUE_SLOT);
        ASSERT_NE(directEvent, nullptr);
        ASSERT_NE(copyEvent, nullptr);
        EXPECT_NE(directEvent, copyEvent);
        EXPECT_EQ(fences.getEvent(Dx12FenceManager::COPY_QUEUE_SLOT), copyEvent);
        // Auto-reset and not signalled at first.
        EXPECT_EQ(WaitForSingleObject(directEvent, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        SetEvent(directEvent);
        // The wait that succeeds also resets the event, so the same wait right after it times out.
        // A stale signal cannot end a later wait early.
        EXPECT_EQ(WaitForSingleObject(directEvent, 0), static_cast<DWORD>(WAIT_OBJECT_0));
        EXPECT_EQ(WaitForSingleObject(directEvent, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    }

    // Fails every creation and counts the attempts.
    class FailingFenceSource : public Dx12FenceSource
    {
    public:
        ComPtr<ID3D12Fence> createFence() override
        {
            ++fenceAttempts;
            return nullptr;
        }
        HANDLE createEvent() override
        {
            ++eventAttempts;
            return nullptr;
        }
        int fenceAttempts = 0;
        int eventAttempts = 0;
    };

    TEST_F(Dx12SignalTest, CreationFailuresAreLoggedAFailedFenceIsRetriedAndAFailedEventKept)
    {
        FailingFenceSource failing;
        Dx12FenceManager& fences = Dx12FenceManager::getInstanceRef();
        // The manager now holds a pointer to a local object, so the source is set back to null
        // before the test ends.
        fences.setSource(&failing);
        EXPECT_EQ(fences.getFence(3), nullptr);
        EXPECT_EQ(fences.getFence(3), nullptr);
        // A failed fence is not remembered: both requests reached the source, and each logs its
        // own message.
        EXPECT_EQ(failing.fenceAttempts, 2);
        EXPECT_EQ(fences.getEvent(3), nullptr);
        EXPECT_EQ(fences.getEvent(3), nullptr);
        // A failed event is remembered: the second request returns null without asking the source,
        // so only one event message is logged.
        EXPECT_EQ(failing.eventAttempts, 1);
        const std::vector<std::string> expected = {"Could not create Fence. Aborting.", "Could not create Fence. Aborting.",
                                                   "Could not create System Event for fencing. Aborting."};
        EXPECT_EQ(log.messagesFrom("Dx12FenceManager"), expected);

        // The device's own source makes the fence the failed one could not.
        fences.setSource(nullptr);
        // The slot that failed twice is asked for again, which works because no failure was stored
        // for it.
        EXPECT_NE(fences.getFence(3), nullptr);
    }
}
