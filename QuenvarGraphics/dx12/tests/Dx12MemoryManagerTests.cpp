/*
 * Checks how the memory manager hands out places in Direct3D 12 heaps: which heap a request lands
 * in, the offsets and indices it gets, and what is logged when a type, a release or a heap
 * creation fails. Each test starts from a newly made manager, so the first place of a heap type
 * and resource class can be expected at index 1 and offset 0. Two logs are watched: the graphics
 * log for the manager and its memory spaces, and the memory log for the pager beneath them. Heaps
 * come from the real device except where a test replaces the createHeap seam.
 */
#include "Dx12TestSupport.h"

#include <QuenvarGraphics/dx12/Dx12DeviceSeams.h>
#include <QuenvarGraphics/dx12/Dx12MemoryManager.h>
#include <QuenvarMemory/LogManager.h>

#include <testSupport/CapturingLogger.h>

using namespace qvGraphics;
using namespace qvGraphics::dx12;
using namespace qvTestSupport;

namespace
{
    class Dx12MemoryManagerTest : public Dx12SharedDeviceTest
    {
    protected:
        // The base's fatal assertions return from the base's SetUp alone, so the failure has to be
        // asked for here before going on. Killing the manager first drops the pages of earlier
        // tests, which would otherwise shift the expected indices and offsets.
        void SetUp() override
        {
            Dx12SharedDeviceTest::SetUp();
            if (HasFatalFailure())
                return;
            Dx12MemoryManager::kill();
            manager = &Dx12MemoryManager::getInstanceRef();
            qvMemory::LogManager::getInstance()->setReceiver(&memoryLog);
        }

        void TearDown() override
        {
            // The receiver points at a member of this fixture, so it is taken away before the
            // fixture is destroyed.
            qvMemory::LogManager::getInstance()->setReceiver(nullptr);
            Dx12MemoryManager::kill();
            dx12DeviceSeams().createHeap = nullptr;
        }

        GraphicsLogCapture log;
        CapturingLogger memoryLog;
        Dx12MemoryManager* manager = nullptr;
    };

    TEST_F(Dx12MemoryManagerTest, TheFirstBufferPlaceMakesA64MiBBufferOnlyDefaultHeapAndTheNextFollowsInIt)
    {
        // A request of 256 bytes aligned to 65536.
        const Dx12MemoryAllocation first = manager->allocateDefaultHeapMemory(ALLOCATION_BUFFER, 256, 65536);
        ASSERT_NE(first.heap, nullptr);
        EXPECT_EQ(first.offset, 0u);
        EXPECT_EQ(first.index, 1u);
        EXPECT_EQ(first.type, ALLOCATION_BUFFER);
        const D3D12_HEAP_DESC description = descriptionOf(first.heap);
        // 64 * 1024 * 1024 bytes.
        EXPECT_EQ(description.SizeInBytes, 67108864u);
        EXPECT_EQ(description.Properties.Type, D3D12_HEAP_TYPE_DEFAULT);
        EXPECT_EQ(description.Alignment, 4194304u);
        // The constant combines several deny bits, so the masked value is compared with all of it;
        // a test for nonzero would pass with just one of them set.
        EXPECT_EQ(description.Flags & D3D12_HEAP_FLAG_ALLOW_ONLY_BUFFERS, D3D12_HEAP_FLAG_ALLOW_ONLY_BUFFERS);

        const Dx12MemoryAllocation second = manager->allocateDefaultHeapMemory(ALLOCATION_BUFFER, 256, 65536);
        EXPECT_EQ(second.heap, first.heap);
        // The first place ends at byte 256, and the next multiple of 65536 after that is 65536.
        EXPECT_EQ(second.offset, 65536u);
        EXPECT_EQ(second.index, 2u);

        // A buffer really can be placed there: the device takes the place.
        const D3D12_RESOURCE_DESC buffer = bufferDescriptionOf(256);
        ComPtr<ID3D12Resource> placed;
        EXPECT_EQ(device->CreatePlacedResource(second.heap, second.offset, &buffer, D3D12_RESOURCE_STATE_COMMON,
                                               nullptr, IID_PPV_ARGS(placed.GetAddressOf())),
                  S_OK);
    }

    TEST_F(Dx12MemoryManagerTest, EachHeapTypeAndResourceClassHasItsOwnHeaps)
    {
        // The allocator is a pointer to member, so one loop can run the default, upload and
        // readback entry points, which share a signature.
        struct Case
        {
            Dx12MemoryAllocation (Dx12MemoryManager::*allocate)(DX12_ALLOCATION_TYPE, uint64_t, uint64_t);
            DX12_ALLOCATION_TYPE type;
            D3D12_HEAP_TYPE heapType;
            D3D12_HEAP_FLAGS flags;
        };
        const Case cases[] = {
            {&Dx12MemoryManager::allocateDefaultHeapMemory, ALLOCATION_TARGET, D3D12_HEAP_TYPE_DEFAULT,
             D3D12_HEAP_FLAG_ALLOW_ONLY_RT_DS_TEXTURES},
            {&Dx12MemoryManager::allocateDefaultHeapMemory, ALLOCATION_TEXTURE, D3D12_HEAP_TYPE_DEFAULT,
             D3D12_HEAP_FLAG_ALLOW_ONLY_NON_RT_DS_TEXTURES},
            {&Dx12MemoryManager::allocateUploadHeapMemory, ALLOCATION_BUFFER, D3D12_HEAP_TYPE_UPLOAD,
             D3D12_HEAP_FLAG_ALLOW_ONLY_BUFFERS},
            {&Dx12MemoryManager::allocateReadbackHeapMemory, ALLOCATION_BUFFER, D3D12_HEAP_TYPE_READBACK,
             D3D12_HEAP_FLAG_ALLOW_ONLY_BUFFERS},
        };
        // Heaps seen so far. Each new one is compared with all before it, so the four cases are
        // compared pairwise.
        std::vector<ID3D12Heap*> heaps;
        for (const Case& test : cases)
        {
            const Dx12MemoryAllocation place = (manager->*test.allocate)(test.type, 65536, 65536);
            ASSERT_NE(place.heap, nullptr);
            // Index 1 each time: indices are counted per heap type and resource class, not across
            // the manager.
            EXPECT_EQ(place.index, 1u);
            const D3D12_HEAP_DESC description = descriptionOf(place.heap);
            EXPECT_EQ(description.Properties.Type, test.heapType);
            EXPECT_EQ(description.Flags & test.flags, test.flags);
            for (ID3D12Heap* other : heaps)
                EXPECT_NE(other, place.heap);
            heaps.push_back(place.heap);
        }
    }

    TEST_F(Dx12MemoryManagerTest, UnknownAllocationTypesGiveNoPlaceAndChangeNothing)
    {
        // 3 is a value the manager does not recognise as an allocation type. The refused place
        // still carries the type it was asked for, while index 0 sets it apart from real places,
        // whose indices start at 1.
        const Dx12MemoryAllocation place =
            manager->allocateDefaultHeapMemory(static_cast<DX12_ALLOCATION_TYPE>(3), 256, 65536);
        EXPECT_EQ(place.heap, nullptr);
        EXPECT_EQ(place.index, 0u);
        EXPECT_EQ(place.type, 3u);
        EXPECT_TRUE(log.contains("Requested allocation of unknown allocation type. Aborting.", "Dx12MemoryManager"));

        // A live index goes to the three releases, so in the upload family a release that
        // disregarded the bad type could really free something.
        const Dx12MemoryAllocation kept = manager->allocateUploadHeapMemory(ALLOCATION_BUFFER, 256, 256);
        manager->releaseUploadHeapMemory(static_cast<DX12_ALLOCATION_TYPE>(3), kept.index);
        EXPECT_TRUE(log.contains("Requested a upload heap memory release with an unknown allocation type. Aborting.",
                                 "Dx12MemoryManager"));
        manager->releaseDefaultHeapMemory(static_cast<DX12_ALLOCATION_TYPE>(3), kept.index);
        EXPECT_TRUE(log.contains("Requested a default heap memory release with an unknown allocation type. Aborting.",
                                 "Dx12MemoryManager"));
        manager->releaseReadbackHeapMemory(static_cast<DX12_ALLOCATION_TYPE>(3), kept.index);
        EXPECT_TRUE(log.contains("Requested a readback heap memory release with an unknown allocation type. Aborting.",
                                 "Dx12MemoryManager"));
        // The upload place survived, and the empty memory log shows the calls ended before they
        // reached the pager.
        EXPECT_EQ(manager->getUploadFamily().buffers.getLiveCount(), 1u);
        EXPECT_TRUE(memoryLog.entries.empty());
    }

    TEST_F(Dx12MemoryManagerTest, ASecondReleaseOfOneIndexOnlyLogsThePagersUnknownIndexLine)
    {
        const Dx12MemoryAllocation first = manager->allocateReadbackHeapMemory(ALLOCATION_TEXTURE, 65536, 65536);
        const Dx12MemoryAllocation second = manager->allocateReadbackHeapMemory(ALLOCATION_TEXTURE, 65536, 65536);
        manager->releaseReadbackHeapMemory(ALLOCATION_TEXTURE, first.index);
        EXPECT_TRUE(memoryLog.entries.empty());
        manager->releaseReadbackHeapMemory(ALLOCATION_TEXTURE, first.index);
        // The whole list is compared, so the first, valid release must have logged nothing.
        EXPECT_EQ(memoryLog.messagesFrom("FreeListPager"),
                  std::vector<std::string>{"Trying to free an allocation with an unknown index (" +
                                           std::to_string(first.index) + "). Aborting."});
        // Two places were taken and one was freed; the repeated release must not lower the count
        // to 0.
        EXPECT_EQ(manager->getReadbackFamily().textures.getLiveCount(), 1u);
        // The freed place is the first taken again.
        EXPECT_EQ(manager->allocateReadbackHeapMemory(ALLOCATION_TEXTURE, 65536, 65536).offset, first.offset);
        EXPECT_NE(second.offset, first.offset);
    }

    TEST_F(Dx12MemoryManagerTest, AHeapTheDeviceRefusesIsLoggedWithItsReasonAndItsPlacesCarryNoHeap)
    {
        // Each case uses another heap type, so none of them meets a page left by the one before,
        // and the index starts at 1 again.
        struct Case
        {
            HRESULT answer;
            Dx12MemoryAllocation (Dx12MemoryManager::*allocate)(DX12_ALLOCATION_TYPE, uint64_t, uint64_t);
            const char* source;
            const char* message;
        };
        const Case cases[] = {
            {E_OUTOFMEMORY, &Dx12MemoryManager::allocateUploadHeapMemory, "Dx12UploadHeapBufferMemorySpace",
             "Failed in creating an upload heap of size 67108864 for a MemorySpace. Reason : Out of memory."},
            {E_FAIL, &Dx12MemoryManager::allocateDefaultHeapMemory, "Dx12DefaultHeapBufferMemorySpace",
             "Failed in creating a default heap of size 67108864 for a MemorySpace. Reason : Unknown."},
            {E_OUTOFMEMORY, &Dx12MemoryManager::allocateReadbackHeapMemory, "Dx12ReadbackHeapBufferMemorySpace",
             "Failed in creating a readback heap of size 67108864 for a MemorySpace. Reason : Out of memory."},
        };
        for (const Case& test : cases)
        {
            // Answers with the failure and leaves the heap pointer untouched. The lambda refers to
            // the loop's case, so it must not be called once the loop is over; TearDown clears it.
            dx12DeviceSeams().createHeap = [&test](const D3D12_HEAP_DESC&, ComPtr<ID3D12Heap>&) { return test.answer; };
            const Dx12MemoryAllocation place = (manager->*test.allocate)(ALLOCATION_BUFFER, 256, 65536);
            EXPECT_TRUE(log.contains(test.message, test.source)) << test.source;
            EXPECT_EQ(place.heap, nullptr);
            // The page keeps its bookkeeping: the place is real and its index frees it.
            EXPECT_EQ(place.index, 1u);
            // The second request continues in the same page at the next multiple of 65536,
            // although that page has no heap.
            EXPECT_EQ((manager->*test.allocate)(ALLOCATION_BUFFER, 256, 65536).offset, 65536u);
        }
    }
}
