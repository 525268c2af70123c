/*
 * Checks how pooled descriptor heaps, command allocators and command lists are lent out, taken
 * back and lent again. A heap or allocator given back is tied to a fence value and stays pending
 * until processPendingReleases is told that value is completed; the tests signal the fence and
 * pass in completed values to step over that border. A list goes back at once, while the allocator
 * it recorded on has to wait. The pools are reached through single instances, so exact object
 * counts rely on the fixture starting each test afresh.
 */
#include "Dx12TestSupport.h"

#include <QuenvarGraphics/dx12/Dx12CommandAllocatorPool.h>
#include <QuenvarGraphics/dx12/Dx12DescriptorHeapPool.h>
#include <QuenvarGraphics/dx12/Dx12DeviceSeams.h>
#include <QuenvarGraphics/dx12/Dx12FenceManager.h>
#include <QuenvarGraphics/dx12/Dx12ProgramHeaps.h>

#include <map>
#include <utility>

using namespace qvGraphics;
using namespace qvGraphics::dx12;
using namespace qvTestSupport;

namespace
{
    // A fresh renderer each time: the tests count its signals from 0.
    class Dx12PoolTest : public Dx12Test
    {
    protected:
        void SetUp() override
        {
            Dx12Test::SetUp();
            if (HasFatalFailure())
                return;
            // A raw pointer to the direct queue's fence, fetched after the base SetUp; the fixture
            // does not own it.
            fence = Dx12FenceManager::getInstanceRef().getFence(Dx12FenceManager::DIRECT_QUEUE_SLOT);
            ASSERT_NE(fence, nullptr);
        }

        void TearDown() override
        {
            // The seam is reached through a global function, so a replacement left in it would
            // also refuse allocators in later tests. Clearing it here works even when a test stops
            // early at an assertion, and is done before the base class tears down.
            dx12DeviceSeams().createCommandAllocator = nullptr;
            Dx12Test::TearDown();
        }

        // Brings the renderer's next signal to that value.
        void signalUpTo(uint64_t next)
        {
            // Does nothing when the value is already reached. The loop ends only because each
            // added signal raises the renderer's value.
            while (renderer->getCurrentFenceValue() < next)
                renderer->addGpuSignal(fence);
        }

        // An allocator that records a recognisable command: after Reset the list it backs starts empty.
        ComPtr<ID3D12GraphicsCommandList> listOn(ID3D12CommandAllocator* allocator)
        {
            // The new list is open for recording, so the caller must close it before the allocator
            // can be reset. The check is an EXPECT because a fatal assertion cannot be used in a
            // function that returns a value.
            ComPtr<ID3D12GraphicsCommandList> list;
            EXPECT_EQ(device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocator, nullptr,
                                                IID_PPV_ARGS(list.GetAddressOf())),
                      S_OK);
            return list;
        }

        ID3D12Fence* fence = nullptr;
    };

    // Two heaps of 8 share one pool for that count, and asking for 4 opens a second, so a request
    // is not served from a larger heap. The other pools are then asked for 2 each to compare type
    // and visibility.
    TEST_F(Dx12PoolTest, DescriptorHeapsComeInExactCountsFromOnePoolPerCountWithThePoolsTypeAndFlags)
    {
        Dx12ShaderSrvHeapPool& pool = Dx12ShaderSrvHeapPool::getInstanceRef();
        ID3D12DescriptorHeap* first = pool.acquire(8);
        ID3D12DescriptorHeap* second = pool.acquire(8);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first, second);
        for (ID3D12DescriptorHeap* heap : {first, second})
        {
            const D3D12_DESCRIPTOR_HEAP_DESC description = descriptionOf(heap);
            EXPECT_EQ(description.NumDescriptors, 8u);
            EXPECT_EQ(description.Type, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
            EXPECT_EQ(description.Flags, D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE);
        }
        EXPECT_EQ(pool.getCountPoolCount(), 1u);
        ID3D12DescriptorHeap* small = pool.acquire(4);
        ASSERT_NE(small, nullptr);
        EXPECT_EQ(descriptionOf(small).NumDescriptors, 4u);
        EXPECT_EQ(pool.getCountPoolCount(), 2u);
        EXPECT_EQ(pool.getHeapCount(8), 2u);
        EXPECT_EQ(pool.getHeapCount(4), 1u);

        struct Case
        {
            ID3D12DescriptorHeap* heap;
            D3D12_DESCRIPTOR_HEAP_TYPE type;
            D3D12_DESCRIPTOR_HEAP_FLAGS flags;
        };
        // The heaps are acquired while the array is being built, so a refused one shows up as null
        // in the loop.
        const Case others[] = {
            {Dx12RtvHeapPool::getInstanceRef().acquire(2), D3D12_DESCRIPTOR_HEAP_TYPE_RTV,
             D3D12_DESCRIPTOR_HEAP_FLAG_NONE},
            {Dx12SrvHeapPool::getInstanceRef().acquire(2), D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV,
             D3D12_DESCRIPTOR_HEAP_FLAG_NONE},
            {Dx12SamplerHeapPool::getInstanceRef().acquire(2), D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER,
             D3D12_DESCRIPTOR_HEAP_FLAG_NONE},
            {Dx12ShaderSamplerHeapPool::getInstanceRef().acquire(2), D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER,
             D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE},
        };
        for (const Case& test : others)
        {
            ASSERT_NE(test.heap, nullptr);
            const D3D12_DESCRIPTOR_HEAP_DESC description = descriptionOf(test.heap);
            EXPECT_EQ(description.NumDescriptors, 2u);
            EXPECT_EQ(description.Type, test.type);
            EXPECT_EQ(description.Flags, test.flags);
        }
    }

    // The heap goes back while the next signal is 10: completing 9 leaves it pending, completing
    // 10 frees it. Two heaps are asked for in between and must be new ones, so the pool ends with
    // three, and the fourth request gets the first heap again.
    TEST_F(Dx12PoolTest, AHeapGivenBackWaitsForItsSignalValueWhileNewRequestsGetOtherHeaps)
    {
        Dx12ShaderSrvHeapPool& pool = Dx12ShaderSrvHeapPool::getInstanceRef();
        ID3D12DescriptorHeap* heap = pool.acquire(8);
        signalUpTo(10);
        pool.releaseDeferred(heap);
        EXPECT_EQ(pool.getPendingCount(), 1u);

        ID3D12DescriptorHeap* meanwhile = pool.acquire(8);
        EXPECT_NE(meanwhile, heap);
        pool.processPendingReleases(9);
        EXPECT_EQ(pool.getPendingCount(), 1u);
        ID3D12DescriptorHeap* still = pool.acquire(8);
        EXPECT_NE(still, heap);
        pool.processPendingReleases(10);
        EXPECT_EQ(pool.getPendingCount(), 0u);
        EXPECT_EQ(pool.acquire(8), heap);
        EXPECT_EQ(pool.getHeapCount(8), 3u);

        // One not from this pool is refused.
        ComPtr<ID3D12DescriptorHeap> foreign = descriptorHeap(device, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 8, true);
        // This heap has the same type, count and visibility as the pool's own, so only the pool's
        // record of what it lent out can tell it apart.
        pool.releaseDeferred(foreign.Get());
        EXPECT_EQ(pool.getPendingCount(), 0u);
        EXPECT_TRUE(
            log.contains("Asked a deferred release of a descriptor heap this pool does not have out. Ignoring it.",
                         "Dx12DescriptorHeapPool"));
    }

    // A return made at value 0 must not be tied to 0, because a new fence already reads 0 and the
    // object would be free at once. It is tied to 1 instead, which the allocator pool shows as its
    // first pending value. Completing 0 therefore frees nothing, and the flush, which brings the
    // fence to at least 1, frees both.
    TEST_F(Dx12PoolTest, BeforeTheFirstSignalAReturnWaitsForTheSignalAfterItAsANewFenceReportsTheFirstAlready)
    {
        // The GPU may still run work submitted before the first signal: the fence already reads 0.
        ASSERT_EQ(renderer->getCurrentFenceValue(), 0u);
        ASSERT_EQ(fence->GetCompletedValue(), 0u);
        Dx12SrvHeapPool& pool = Dx12SrvHeapPool::getInstanceRef();
        ID3D12DescriptorHeap* heap = pool.acquire(3);
        pool.releaseDeferred(heap);
        pool.processPendingReleases(fence->GetCompletedValue());
        EXPECT_EQ(pool.getPendingCount(), 1u);
        // This request makes a second heap, so getting the first one back after the flush shows
        // that it was really released.
        EXPECT_NE(pool.acquire(3), heap);

        Dx12CommandAllocatorPool& allocators = Dx12CommandAllocatorPool::getInstanceRef();
        ID3D12CommandAllocator* allocator = allocators.acquire();
        allocators.releaseDeferred(allocator);
        EXPECT_EQ(allocators.getFirstPendingValue(), 1u);
        allocators.processPendingReleases(fence->GetCompletedValue());
        EXPECT_EQ(allocators.getPendingCount(), 1u);

        renderer->flushSystem();
        ASSERT_GE(fence->GetCompletedValue(), 1u);
        pool.processPendingReleases(fence->GetCompletedValue());
        allocators.processPendingReleases(fence->GetCompletedValue());
        EXPECT_EQ(pool.acquire(3), heap);
        EXPECT_EQ(allocators.acquire(), allocator);
    }

    TEST_F(Dx12PoolTest, AnAllocatorIsResetOnceWhenItsValueIsCompletedAndOnlyThenHandedOutAgain)
    {
        Dx12CommandAllocatorPool& pool = Dx12CommandAllocatorPool::getInstanceRef();
        ID3D12CommandAllocator* allocator = pool.acquire();
        ASSERT_NE(allocator, nullptr);
        // Something recorded with it, which its reset throws away.
        ComPtr<ID3D12GraphicsCommandList> list = listOn(allocator);
        ASSERT_TRUE(list);
        // An allocator cannot be reset while a list is still recording on it, so the list is
        // closed before the allocator goes back.
        ASSERT_EQ(list->Close(), S_OK);
        // The return is tied to 5, so completing 4 keeps the allocator out of reach and completing
        // 5 resets it and makes it available.
        signalUpTo(5);
        pool.releaseDeferred(allocator);
        EXPECT_EQ(pool.getFirstPendingValue(), 5u);
        pool.processPendingReleases(4);
        EXPECT_EQ(pool.getPendingCount(), 1u);
        ID3D12CommandAllocator* other = pool.acquire();
        EXPECT_NE(other, allocator);
        pool.processPendingReleases(5);
        EXPECT_EQ(pool.getPendingCount(), 0u);
        EXPECT_EQ(pool.acquire(), allocator);
        // Reset: a list can record on it again from the start.
        EXPECT_EQ(list->Reset(allocator, nullptr), S_OK);
        EXPECT_EQ(list->Close(), S_OK);

        // This one is also still tied to a signal value, but flushPendingReleases frees it without
        // being given a completed value. Two allocators were made in all; the other requests
        // reused them.
        pool.releaseDeferred(other);
        pool.flushPendingReleases();
        EXPECT_EQ(pool.getPendingCount(), 0u);
        EXPECT_EQ(pool.acquire(), other);
        EXPECT_EQ(pool.getObjectCount(), 2u);
    }

    // A list needs an allocator just to be created, and that one is left pending afterwards. The
    // test then records on an allocator of its own, submits a small copy and checks that the same
    // list is lent again.
    TEST_F(Dx12PoolTest, ANewListIsClosedLeavesOneAllocatorPendingAndComesBackAfterASubmission)
    {
        Dx12CommandAllocatorPool& allocators = Dx12CommandAllocatorPool::getInstanceRef();
        Dx12CommandListPool& lists = Dx12CommandListPool::getInstanceRef();
        ID3D12GraphicsCommandList* list = lists.acquire();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(allocators.getPendingCount(), 1u);
        // Closed already: closing again is refused.
        EXPECT_NE(list->Close(), S_OK);

        ID3D12CommandAllocator* allocator = allocators.acquire();
        ASSERT_EQ(list->Reset(allocator, nullptr), S_OK);
        // Upload buffers are created readable and readback buffers as copy destinations, so the
        // copy needs no barriers.
        ComPtr<ID3D12Resource> source = committedBuffer(device, D3D12_HEAP_TYPE_UPLOAD, 256);
        ComPtr<ID3D12Resource> target = committedBuffer(device, D3D12_HEAP_TYPE_READBACK, 256);
        const unsigned char bytes[4] = {1, 2, 3, 4};
        ASSERT_TRUE(writeBytes(source.Get(), bytes, sizeof(bytes)));
        list->CopyBufferRegion(target.Get(), 0, source.Get(), 0, 4);
        ASSERT_EQ(list->Close(), S_OK);
        ID3D12CommandList* submitted[] = {list};
        queue->ExecuteCommandLists(1, submitted);
        // A list may be reset as soon as it has been submitted, so it goes straight back. Its
        // allocator holds the commands the GPU is still running and must wait for the fence.
        lists.release(list);
        allocators.releaseDeferred(allocator);
        // Waits for the copy; read any earlier, the target might not hold the four bytes yet.
        renderer->flushSystem();
        EXPECT_EQ(mappedBytes(target.Get(), 4), std::vector<unsigned char>(bytes, bytes + 4));

        EXPECT_EQ(lists.acquire(), list);
        EXPECT_EQ(lists.getObjectCount(), 1u);
        // Below the first pending value nothing moves.
        const size_t pending = allocators.getPendingCount();
        allocators.processPendingReleases(allocators.getFirstPendingValue() - 1);
        EXPECT_EQ(allocators.getPendingCount(), pending);
    }

    TEST_F(Dx12PoolTest, AnAllocatorTheDeviceRefusesIsLoggedAndPooledAsNullAndNoListIsMadeWithIt)
    {
        // Stands in for the device call: it returns a failure code and leaves the pointer it was
        // given untouched.
        dx12DeviceSeams().createCommandAllocator = [](ComPtr<ID3D12CommandAllocator>&) { return E_OUTOFMEMORY; };
        EXPECT_EQ(Dx12CommandAllocatorPool::getInstanceRef().acquire(), nullptr);
        EXPECT_TRUE(log.contains("Failed Allocator creation. Aborting.", "Dx12CommandAllocatorPool"));
        // The list pool needs an allocator first, so the same refusal means that no list is made
        // either.
        EXPECT_EQ(Dx12CommandListPool::getInstanceRef().acquire(), nullptr);
    }

    // A heap's size is the number of table entries: two constant buffers, one shader resource and
    // one unordered access make 4, and two samplers make 2. The flag chooses between the
    // shader-visible and the plain pool.
    TEST_F(Dx12PoolTest, AProgramsHeapsCountItsSlotsAndComeFromThePoolOfTheirVisibility)
    {
        // A root-signature record as the programs keep it: slot tables by (space, register).
        struct Record
        {
            // A type local to this test can be passed to the heap functions only because they are
            // templates, so these member names have to match the ones they read.
            std::map<std::pair<int, int>, int> cbvIndices, srvIndices, uavIndices, samplerIndices;
        };
        Record record;
        // The slots run on across the three view tables, 0 for the shader resource, 1 and 2 for
        // the constant buffers and 3 for the unordered access, since they share one heap. Samplers
        // count from 0 again in their own.
        record.cbvIndices = {{{0, 0}, 1}, {{0, 1}, 2}};
        record.srvIndices = {{{0, 0}, 0}};
        record.uavIndices = {{{0, 0}, 3}};
        record.samplerIndices = {{{0, 0}, 0}, {{0, 1}, 1}};
        struct Case
        {
            ID3D12DescriptorHeap* heap;
            uint32_t count;
            D3D12_DESCRIPTOR_HEAP_TYPE type;
            D3D12_DESCRIPTOR_HEAP_FLAGS flags;
        };
        const Case cases[] = {
            {acquireCbvSrvUavHeap(record, true), 4, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV,
             D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE},
            {acquireCbvSrvUavHeap(record, false), 4, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV,
             D3D12_DESCRIPTOR_HEAP_FLAG_NONE},
            {acquireSamplerHeap(record, true), 2, D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER,
             D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE},
            {acquireSamplerHeap(record, false), 2, D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER, D3D12_DESCRIPTOR_HEAP_FLAG_NONE},
        };
        for (const Case& test : cases)
        {
            ASSERT_NE(test.heap, nullptr);
            const D3D12_DESCRIPTOR_HEAP_DESC description = descriptionOf(test.heap);
            EXPECT_EQ(description.NumDescriptors, test.count);
            EXPECT_EQ(description.Type, test.type);
            EXPECT_EQ(description.Flags, test.flags);
        }
        // Each pool made one heap of 4, so the two requests with different visibility did not
        // share one.
        EXPECT_EQ(Dx12ShaderSrvHeapPool::getInstanceRef().getHeapCount(4), 1u);
        EXPECT_EQ(Dx12SrvHeapPool::getInstanceRef().getHeapCount(4), 1u);
    }
}
