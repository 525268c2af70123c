/*
 * Checks, on a real D3D12 device, how an upload pool hands out memory inside pages and passes its
 * pagers from frame to frame. The fixture puts a counting page maker in place and builds a fresh
 * pool for each test, so the tests can tell a reused page from a new one. Within a frame,
 * allocations move through the current pager's pages; nextFrame then takes the completed value and
 * the tag for the pager just used, and picks the next current pager. The last test swaps in a
 * maker that fails.
 */
#include "Dx12TestSupport.h"

#include <QuenvarGraphics/dx12/Dx12UploadBufferPool.h>

#include <cstring>
#include <map>
#include <set>

using namespace qvGraphics;
using namespace qvGraphics::dx12;
using namespace qvTestSupport;

namespace
{
    // The page size the tests expect of the pool. The block sizes below depend on it: two blocks
    // of 40000 bytes do not fit in one page, while 512 and 256 bytes do.
    constexpr uint64_t pageSize = 65536;

    // Each pool kind runs every test: one pool template serves both.
    template <class Kind>
    class Dx12UploadBufferPoolTest : public Dx12SharedDeviceTest
    {
    protected:
        using Pool = Dx12UploadBufferPool<Kind>;
        using Pager = Dx12UploadPager<Kind>;

        void SetUp() override
        {
            // A fatal assertion in the base SetUp only returns from that function, so the check
            // below is needed to stop this one as well.
            Dx12SharedDeviceTest::SetUp();
            if (HasFatalFailure())
                return;
            // Counts the pages made while still making them on the device.
            setDx12UploadResourceMaker([this](uint64_t size, ComPtr<ID3D12Resource>& resource) {
                // Counted before the attempt, so a page whose buffer cannot be made is counted
                // too.
                ++made;
                resource = committedBuffer(device, D3D12_HEAP_TYPE_UPLOAD, size);
                return resource ? S_OK : E_FAIL;
            });
            // The kill has to come after the maker is installed: the next getInstanceRef then
            // builds a new pool whose first page goes through the counter. A pool left from before
            // would keep its old pages and made would stay 0.
            Pool::kill();
            pool = &Pool::getInstanceRef();
        }

        void TearDown() override
        {
            // The maker captures this fixture, so it must not stay installed once the test object
            // is gone.
            Pool::kill();
            setDx12UploadResourceMaker(nullptr);
        }

        // As a member it exists before SetUp runs, so it also captures what is logged while a pool
        // is being built.
        GraphicsLogCapture log;
        Pool* pool = nullptr;
        int made = 0;
    };

    using Kinds = ::testing::Types<Dx12ConstantBufferKind, Dx12InstanceBufferKind>;
    // The fixture is a template here, so test bodies reach its members through this-> and its type
    // names through the full Dx12UploadBufferPoolTest<TypeParam> name.
    TYPED_TEST_SUITE(Dx12UploadBufferPoolTest, Kinds);

    TYPED_TEST(Dx12UploadBufferPoolTest, ANewPoolOwnsOnePagerOfOneMappedUploadPageAndItsFirstAllocationIsTheStart)
    {
        EXPECT_EQ(this->pool->getPagerCount(), 1u);
        auto* pager = this->pool->getCurrentPager();
        ASSERT_NE(pager, nullptr);
        ASSERT_EQ(pager->getPageCount(), 1u);
        // No allocation has been asked for yet, so the single page comes from building the pool
        // itself.
        EXPECT_EQ(this->made, 1);
        ID3D12Resource* page = pager->getPage(0).getResource();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(descriptionOf(page).Width, pageSize);
        D3D12_HEAP_PROPERTIES heap = {};
        ASSERT_EQ(page->GetHeapProperties(&heap, nullptr), S_OK);
        EXPECT_EQ(heap.Type, D3D12_HEAP_TYPE_UPLOAD);

        // Constant data of 300 and 20 bytes takes whole 256-byte blocks: 512 and 256.
        const auto first = pager->allocate(512);
        // The first block fills bytes 0 to 511, so this one starts at offset 512. The CPU pointer
        // and the GPU address must move by the same amount, or data written through one would not
        // be found through the other.
        const auto second = pager->allocate(256);
        EXPECT_EQ(first.gpuAddress, page->GetGPUVirtualAddress());
        EXPECT_EQ(second.gpuAddress, page->GetGPUVirtualAddress() + 512);
        ASSERT_NE(first.cpuAddress, nullptr);
        EXPECT_EQ(static_cast<char*>(second.cpuAddress) - static_cast<char*>(first.cpuAddress), 512);
    }

    TYPED_TEST(Dx12UploadBufferPoolTest, BytesWrittenAtAPoolAddressAreWhatAGpuCopyOfThePageReads)
    {
        auto* pager = this->pool->getCurrentPager();
        // Moves the tested block away from the start of the page, so that an address that ignored
        // the offset would show: the pattern has to land in bytes 256 to 555.
        pager->allocate(256);
        const auto allocation = pager->allocate(300);
        ASSERT_NE(allocation.cpuAddress, nullptr);
        unsigned char pattern[300];
        // Values wrap at 256: index 19 gives 248 and index 20 gives 261, stored as 5. As 13 is
        // odd, the values repeat only after 256 bytes, so data shifted by less than that cannot
        // match.
        for (unsigned int index = 0; index < 300; ++index)
            pattern[index] = static_cast<unsigned char>(index * 13 + 1);
        std::memcpy(allocation.cpuAddress, pattern, sizeof(pattern));

        ComPtr<ID3D12Resource> readback = committedBuffer(this->device, D3D12_HEAP_TYPE_READBACK, pageSize);
        Recording recording(this->device);
        // The whole page is copied from offset 0, so offsets in the readback buffer equal offsets
        // in the page.
        recording.list()->CopyBufferRegion(readback.Get(), 0, pager->getPage(0).getResource(), 0, pageSize);
        recording.submit(*this->renderer);
        const std::vector<unsigned char> bytes = mappedBytes(readback.Get(), pageSize);
        ASSERT_EQ(bytes.size(), pageSize);
        EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 256, bytes.begin() + 556), std::vector<unsigned char>(pattern, pattern + 300));
    }

    TYPED_TEST(Dx12UploadBufferPoolTest, PagesAFrameAddedAreReusedByLaterFramesWithoutNewBuffers)
    {
        auto* big = this->pool->getCurrentPager();
        // Each block starts a page of its own.
        for (size_t block = 0; block < 3; ++block)
        {
            // After one block 65536 - 40000 = 25536 bytes are left, too few for the next. Block 0
            // uses the page made with the pool, and blocks 1 and 2 each add one, which gives three
            // pages made in all.
            const auto allocation = big->allocate(40000);
            ASSERT_EQ(big->getPageCount(), block + 1);
            EXPECT_EQ(allocation.gpuAddress, big->getPage(block).getResource()->GetGPUVirtualAddress());
        }
        EXPECT_EQ(big->getPageCount(), 3u);
        EXPECT_EQ(this->made, 3);
        // Tags the big pager with 1 while the completed value is still 0, so it cannot be handed
        // out again yet.
        this->pool->nextFrame(0, 1);
        // Frame 1 still runs: a second pager, of one page.
        EXPECT_NE(this->pool->getCurrentPager(), big);
        EXPECT_EQ(this->made, 4);
        // The completed value 1 reaches the big pager's tag, so it becomes current again, while
        // the second pager now waits with tag 2.
        this->pool->nextFrame(1, 2);
        ASSERT_EQ(this->pool->getCurrentPager(), big);
        // The pager comes back rewound but with its three pages kept. The same three blocks
        // therefore land on pages 0, 1 and 2 again, and the count of made pages stays at 4.
        EXPECT_EQ(big->getOffset(), 0u);
        for (size_t block = 0; block < 3; ++block)
        {
            const auto allocation = big->allocate(40000);
            EXPECT_EQ(allocation.gpuAddress, big->getPage(block).getResource()->GetGPUVirtualAddress());
        }
        EXPECT_EQ(big->getPageCount(), 3u);
        EXPECT_EQ(this->made, 4);
    }

    // Frames 1 and 2 complete nothing, so each adds a pager to the one the pool began with. In
    // frame 3 the completed value is 1, which releases the pager tagged 1, and from then on each
    // frame frees one pager as it tags another.
    TYPED_TEST(Dx12UploadBufferPoolTest, WithTheGpuTwoFramesBehindThreePagersCirculateAndNoneReturnsBeforeItsTag)
    {
        std::map<void*, uint64_t> tags;
        std::set<void*> seen;
        for (uint64_t frame = 1; frame <= 12; ++frame)
        {
            // The condition also guards the subtraction: in frame 1 the unsigned frame - 2 would
            // wrap to a huge value and make every tag look completed.
            const uint64_t completed = frame >= 3 ? frame - 2 : 0;
            // Recorded before nextFrame, which gives this tag to the pager in use and then
            // replaces it as the current one. A pager that is used again gets its newer tag here.
            tags[this->pool->getCurrentPager()] = frame;
            this->pool->nextFrame(completed, frame);
            void* current = this->pool->getCurrentPager();
            seen.insert(current);
            // A pager seen for the first time has no tag to compare. Looking it up with the index
            // operator would insert a 0, which passes the check below whatever the pool did.
            if (tags.count(current) != 0)
            {
                EXPECT_LE(tags[current], completed) << "frame " << frame;
            }
        }
        EXPECT_EQ(this->pool->getPagerCount(), 3u);
        EXPECT_EQ(seen.size(), 3u);
        EXPECT_EQ(this->made, 3);
    }

    TYPED_TEST(Dx12UploadBufferPoolTest, ACompletedValueBelowEveryTagTakesANewPagerAndTheFlushFreesAllButTheCurrent)
    {
        auto* first = this->pool->getCurrentPager();
        this->pool->nextFrame(0, 10);
        auto* second = this->pool->getCurrentPager();
        // The first pager waits for 10 and only 5 is completed, so a third pager is needed. The
        // second one now waits for 11, which makes two pending.
        this->pool->nextFrame(5, 11);
        auto* third = this->pool->getCurrentPager();
        EXPECT_NE(second, first);
        EXPECT_NE(third, first);
        EXPECT_NE(third, second);
        EXPECT_FALSE(this->pool->isFree(first));
        EXPECT_EQ(this->pool->getPendingCount(), 2u);

        // Takes no completed value: both waiting pagers become free although their tags 10 and 11
        // were never reached. The third is in use rather than pending, so it stays current.
        this->pool->flushPendingReleases();
        EXPECT_EQ(this->pool->getPendingCount(), 0u);
        EXPECT_TRUE(this->pool->isFree(first));
        EXPECT_TRUE(this->pool->isFree(second));
        EXPECT_FALSE(this->pool->isFree(third));
        EXPECT_EQ(this->pool->getCurrentPager(), third);
    }

    TYPED_TEST(Dx12UploadBufferPoolTest, APageWhoseBufferFailsIsLoggedAndHandsOutNothing)
    {
        // SetUp has already built a pool with a working page. It has to go first, so that the next
        // one makes its page through the failing maker.
        Dx12UploadBufferPoolTest<TypeParam>::Pool::kill();
        setDx12UploadResourceMaker([](uint64_t, ComPtr<ID3D12Resource>&) { return E_OUTOFMEMORY; });
        auto& failing = Dx12UploadBufferPoolTest<TypeParam>::Pool::getInstanceRef();
        const std::string expected = std::string(TypeParam::word) + " creation failure for MemorySpace of size 65536. Memory space will be unusable.";
        // Compares the complete list of messages, so a second message from the same source would
        // fail the test too.
        EXPECT_EQ(this->log.messagesFrom(TypeParam::spaceName), std::vector<std::string>{expected});
        // The pool still has a current pager after the failure. Callers learn of it from the null
        // CPU pointer and the zero GPU address.
        const auto allocation = failing.getCurrentPager()->allocate(256);
        EXPECT_EQ(allocation.cpuAddress, nullptr);
        EXPECT_EQ(allocation.gpuAddress, 0u);
    }
}
