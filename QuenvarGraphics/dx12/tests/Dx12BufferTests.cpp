/*
 * Checks the life of a Direct3D 12 buffer: how its settings choose heap, state and views, how CPU
 * data reaches it, and when its memory is given back. Tests configure a buffer, load it, and
 * compare the real resource's description, heap and reference count with what the buffer reports.
 * Uploads to default heaps, handle creation and releases pass through the engine's request queue,
 * so their effect is visible after a flush, while upload heaps are written at once. The manager's
 * live block counts and the captured log show whether failures and unloads leave anything behind.
 */
#include "Dx12TestSupport.h"

#include <QuenvarGraphics/dx12/Dx12Buffer.h>
#include <QuenvarGraphics/dx12/Dx12BufferCopier.h>
#include <QuenvarGraphics/dx12/Dx12MemoryManager.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngine.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngineRequests.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx12;
using namespace qvTestSupport;

namespace
{
    using Dx12BufferTest = Dx12FreshEngineTest;

    // Asks the resource itself, so the answer does not depend on what the buffer wrapper has
    // stored.
    D3D12_HEAP_TYPE heapTypeOf(ID3D12Resource* resource)
    {
        D3D12_HEAP_PROPERTIES heap = {};
        resource->GetHeapProperties(&heap, nullptr);
        return heap.Type;
    }

    // Release returns the count that remains, so a matched AddRef and Release reads the current
    // count without changing it.
    ULONG referencesOf(IUnknown* object)
    {
        object->AddRef();
        return object->Release();
    }

    // Returns a configured but unloaded buffer of size times count bytes. Further flags have to be
    // set before load, since the resource is created from the settings present at that moment.
    std::unique_ptr<Dx12Buffer> bufferOf(const char* name, BUFFER_USAGE usage, BUFFER_CPU_ACCESS_FLAG access,
                                         unsigned int size, unsigned int count)
    {
        auto buffer = std::make_unique<Dx12Buffer>();
        buffer->setResourceName(name);
        buffer->setUsage(usage);
        buffer->setCpuAccessFlags(access);
        buffer->setElementByteSize(size);
        buffer->setElementCount(count);
        return buffer;
    }

    TEST_F(Dx12BufferTest, TheUsageChoosesTheHeapAndTheInitialState)
    {
        struct Case
        {
            BUFFER_USAGE usage;
            BUFFER_CPU_ACCESS_FLAG access;
            BUFFER_BIND_FLAG bind;
            D3D12_HEAP_TYPE heap;
            uint32_t state;
        };
        // The two staging cases differ in CPU access alone: with read access the heap is readback,
        // with write access it is upload.
        const Case cases[] = {
            {USAGE_DYNAMIC, CPU_ACCESS_WRITE, BIND_SHADER_RESOURCE, D3D12_HEAP_TYPE_UPLOAD,
             D3D12_RESOURCE_STATE_GENERIC_READ},
            {USAGE_STAGING, CPU_ACCESS_READ_WRITE, BIND_NONE, D3D12_HEAP_TYPE_READBACK, D3D12_RESOURCE_STATE_COPY_DEST},
            {USAGE_STAGING, CPU_ACCESS_WRITE, BIND_NONE, D3D12_HEAP_TYPE_UPLOAD, D3D12_RESOURCE_STATE_GENERIC_READ},
            {USAGE_DEFAULT, CPU_ACCESS_NONE, BIND_VERTEX_BUFFER, D3D12_HEAP_TYPE_DEFAULT,
             D3D12_RESOURCE_STATE_VERTEX_AND_CONSTANT_BUFFER},
        };
        for (const Case& test : cases)
        {
            auto buffer = bufferOf("heap", test.usage, test.access, 16, 4);
            buffer->setBindFlags(test.bind);
            // The same state is requested in each case, yet the default heap is the one that keeps
            // it. Direct3D 12 requires upload heap resources to stay in GENERIC_READ and readback
            // ones in COPY_DEST, so the load has to replace the request there.
            buffer->setUsageState(D3D12_RESOURCE_STATE_VERTEX_AND_CONSTANT_BUFFER);
            ASSERT_TRUE(buffer->load()) << test.usage;
            EXPECT_EQ(buffer->getLoadState(), LOADED);
            ASSERT_NE(buffer->getResource(), nullptr);
            EXPECT_EQ(heapTypeOf(buffer->getResource()), test.heap) << test.usage;
            EXPECT_EQ(buffer->getCurrentState(), test.state) << test.usage;
            // The stored usage state is corrected too; otherwise a later return to it would ask
            // for a transition the heap forbids.
            EXPECT_EQ(buffer->getUsageState(), test.state) << test.usage;
            EXPECT_EQ(descriptionOf(buffer->getResource()).Width, 64u);
        }

        // No element still makes a one-byte buffer.
        auto empty = bufferOf("empty", USAGE_DEFAULT, CPU_ACCESS_NONE, 16, 0);
        // 16 times 0 gives a width of 0, which Direct3D 12 does not accept for a buffer, so the
        // size is raised to 1.
        ASSERT_TRUE(empty->load());
        EXPECT_EQ(descriptionOf(empty->getResource()).Width, 1u);
    }

    TEST_F(Dx12BufferTest, ComputeUseMakesAnUnorderedAccessResourceWithoutChangingTheStoredFlags)
    {
        auto buffer = bufferOf("compute", USAGE_DEFAULT, CPU_ACCESS_NONE, 4, 16);
        buffer->setBindFlags(BIND_SHADER_RESOURCE);
        buffer->setMiscFlags(RESOURCE_MISC_BUFFER_STRUCTURED);
        // Both preparations come before the load, so the views are created with the resource and
        // no reload is needed.
        buffer->prepareForShaderResourceUsage(true);
        buffer->prepareForComputeResourceUsage(true);
        ASSERT_TRUE(buffer->load());
        EXPECT_NE(descriptionOf(buffer->getResource()).Flags & D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS, 0);
        // The unordered access flag is added for the creation and is absent from the stored
        // description, so the settings stay as the caller gave them.
        EXPECT_EQ(buffer->getDescription().Flags & D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS, 0);
        EXPECT_EQ(buffer->getBindFlags(), BIND_SHADER_RESOURCE);
        EXPECT_EQ(buffer->getMiscFlags(), RESOURCE_MISC_BUFFER_STRUCTURED);
        // Both views exist, each in a heap of one descriptor the CPU writes.
        for (ID3D12DescriptorHeap* heap : {buffer->getShaderResourceViewHeap(), buffer->getUnorderedAccessViewHeap()})
        {
            ASSERT_NE(heap, nullptr);
            EXPECT_EQ(descriptionOf(heap).NumDescriptors, 1u);
            // Without the shader-visible flag the heap is for CPU-side descriptors, which can
            // serve as a source for descriptor copies.
            EXPECT_EQ(descriptionOf(heap).Flags, D3D12_DESCRIPTOR_HEAP_FLAG_NONE);
        }

        // Stream output and unordered access exclude each other, so the settings check stops the
        // load before a resource exists.
        auto both = bufferOf("streamed", USAGE_DEFAULT, CPU_ACCESS_NONE, 4, 16);
        both->prepareForOutputStreamUsage(true);
        both->prepareForComputeResourceUsage(true);
        EXPECT_FALSE(both->load());
        EXPECT_EQ(both->getResource(), nullptr);
        EXPECT_TRUE(log.contains("Resource incorrect setting for creation. If it can be used as a stream output, it "
                                 "cannot be used as a UAV. [streamed]",
                                 "ResourceSettingsChecker"));
    }

    TEST_F(Dx12BufferTest, AUsageChangeOnALoadedBufferReloadsItOnce)
    {
        auto buffer = bufferOf("reloaded", USAGE_DEFAULT, CPU_ACCESS_NONE, 4, 16);
        ASSERT_TRUE(buffer->load());
        ID3D12Resource* before = buffer->getResource();
        buffer->prepareForShaderResourceUsage(true);
        // The repeated call finds the setting already made and must not reload again.
        buffer->prepareForShaderResourceUsage(true);
        // Comparing the complete message list proves a single reload: a second one would add a
        // second entry.
        EXPECT_EQ(log.messagesFrom("Dx12Buffer"),
                  std::vector<std::string>{"Shader resource usage preparation : Buffer is loaded and is not well set. "
                                           "Reloading it, data may be lost."});
        EXPECT_EQ(buffer->getLoadState(), LOADED);
        // Comparing addresses is meaningful because an unloaded resource is kept for the GPU until
        // later engine passes, so its address is not yet free for the new one.
        EXPECT_NE(buffer->getResource(), before);
        EXPECT_NE(buffer->getShaderResourceViewHeap(), nullptr);
    }

    TEST_F(Dx12BufferTest, ADefaultBufferSitsInTheManagersBufferHeapAndEverythingGoesBackOnlyAfterTheGpu)
    {
        auto buffer = bufferOf("placed", USAGE_DEFAULT, CPU_ACCESS_NONE, 256, 4);
        buffer->prepareForShaderResourceUsage(true);
        ASSERT_TRUE(buffer->load());
        // A reference, so the counts read further down are the manager's current ones.
        const auto& pager = Dx12MemoryManager::getInstanceRef().getDefaultFamily().buffers;
        ASSERT_EQ(pager.getPageCount(), 1u);
        EXPECT_EQ(pager.getLiveCount(), 1u);
        EXPECT_EQ(buffer->getPlacedAllocation().heap, pager.getPage(0).space.getHeap());
        // These pointers keep the objects alive after the buffer lets go, which makes their counts
        // readable. Two references are then expected: the buffer's and this one.
        ComPtr<ID3D12Resource> resource = buffer->getResource();
        ComPtr<ID3D12DescriptorHeap> view = buffer->getShaderResourceViewHeap();
        EXPECT_EQ(referencesOf(resource.Get()), 2u);

        buffer->unload();
        EXPECT_EQ(buffer->getLoadState(), UNLOADED);
        EXPECT_EQ(buffer->getResource(), nullptr);
        // One ordinary update is not enough to free anything: the GPU might still use the
        // resource, so both its place in the heap and its reference must be held.
        engine->updateRequests();
        EXPECT_EQ(pager.getLiveCount(), 1u);
        EXPECT_EQ(referencesOf(resource.Get()), 2u);
        engine->flushRequests();
        // The counts are read after two complete flushes, by which time the deferred release has
        // run and the one reference left is the test's own.
        engine->flushRequests();
        EXPECT_EQ(pager.getLiveCount(), 0u);
        EXPECT_EQ(referencesOf(resource.Get()), 1u);
        EXPECT_EQ(referencesOf(view.Get()), 1u);
    }

    TEST_F(Dx12BufferTest, UnloadingABorrowedBufferReleasesNothing)
    {
        auto owner = bufferOf("owner", USAGE_DEFAULT, CPU_ACCESS_NONE, 4, 4);
        ASSERT_TRUE(owner->load());
        // Taken before the borrowing, so the final comparison shows that borrowing and unloading
        // together left the count as it was.
        const ULONG references = referencesOf(owner->getResource());
        Dx12Buffer borrower;
        borrower._adoptResource(*owner);
        EXPECT_TRUE(borrower.isBorrowed());
        EXPECT_EQ(borrower.getResource(), owner->getResource());
        // The description is taken over with the resource: 4 bytes times 4 elements of the owner.
        EXPECT_EQ(borrower.getDescription().Width, 16u);
        borrower.unload();
        // A buffer that owns its resource would queue a deferred release here; an empty queue
        // shows that the borrower asked for none.
        EXPECT_EQ(engine->getQueuedCount(), 0u);
        engine->flushRequests();
        EXPECT_EQ(referencesOf(owner->getResource()), references);
    }

    TEST_F(Dx12BufferTest, AFailedCreationIsLoggedWithItsSizesAndGivesItsPlaceBack)
    {
        // 0x40000000 is 2^30, and times 1024 that makes 2^40 = 1099511627776 bytes. The product
        // must be computed in 64 bits: in 32 bits it would wrap to 0 and the request would no
        // longer look too large.
        auto huge = bufferOf("huge", USAGE_DEFAULT, CPU_ACCESS_NONE, 0x40000000u, 1024);
        EXPECT_FALSE(huge->load());
        EXPECT_EQ(huge->getLoadState(), UNLOADED);
        EXPECT_TRUE(log.contains(
            "Failed buffer creation : huge. Buffer description : \n\t- Size : 1099511627776x1x1\nAborting.",
            "Dx12Buffer"));

        // A placed creation the device refuses (a buffer cannot be multisampled) leaves no block taken.
        auto invalid = bufferOf("invalid", USAGE_DEFAULT, CPU_ACCESS_NONE, 4, 4);
        // The stored description can be edited before the load and is used for the creation, which
        // lets the test provoke a refusal by the device itself.
        invalid->getDescription().SampleDesc.Count = 4;
        EXPECT_FALSE(invalid->load());
        // The block is reserved before the device is asked, so a refusal has to return it or the
        // heap would lose that space.
        EXPECT_EQ(Dx12MemoryManager::getInstanceRef().getDefaultFamily().buffers.getLiveCount(), 0u);
    }

    TEST_F(Dx12BufferTest, TheMemoryManagerMakesLoadedBuffersOfItsMemoryTypes)
    {
        std::unique_ptr<Dx12Buffer> upload(Dx12MemoryManager::getInstanceRef().createBuffer(
            {64, D3D12_RESOURCE_STATE_GENERIC_READ, MEMORY_UPLOAD, 0}));
        ASSERT_NE(upload, nullptr);
        EXPECT_EQ(upload->getLoadState(), LOADED);
        // The manager builds the name from the requested size.
        EXPECT_EQ(std::string(upload->getResourceName().getData(), upload->getResourceName().getSize()),
                  "MEMORY_MANAGER_BUFFER_64");
        // An upload request is translated into the usage, access and bind flags that lead to an
        // upload heap on the ordinary load path.
        EXPECT_EQ(upload->getUsage(), USAGE_DYNAMIC);
        EXPECT_EQ(upload->getBindFlags(), BIND_SHADER_RESOURCE);
        EXPECT_EQ(upload->getCpuAccessFlags(), CPU_ACCESS_WRITE);
        EXPECT_EQ(heapTypeOf(upload->getResource()), D3D12_HEAP_TYPE_UPLOAD);
        EXPECT_EQ(descriptionOf(upload->getResource()).Width, 64u);

        // A value outside the handled memory types is reported but not refused: the buffer keeps
        // its default settings and ends up in a default heap.
        std::unique_ptr<Dx12Buffer> unknown(Dx12MemoryManager::getInstanceRef().createBuffer(
            {32, D3D12_RESOURCE_STATE_COMMON, static_cast<DX12_MEMORY_TYPE>(7), 0}));
        EXPECT_TRUE(log.contains(
            "Requested a memory type which is not handled concerning its specificities. This has to be implemented.",
            "Dx12MemoryManager"));
        ASSERT_NE(unknown, nullptr);
        EXPECT_EQ(unknown->getLoadState(), LOADED);
        EXPECT_EQ(heapTypeOf(unknown->getResource()), D3D12_HEAP_TYPE_DEFAULT);

        // An upload heap takes no unordered access.
        EXPECT_EQ(
            Dx12MemoryManager::getInstanceRef().createBuffer({64, D3D12_RESOURCE_STATE_GENERIC_READ, MEMORY_UPLOAD, 4}),
            nullptr);
        EXPECT_TRUE(
            log.contains("Failed memory heap creation. Can't return a valid buffer for request.", "Dx12MemoryManager"));
    }

    TEST_F(Dx12BufferTest, AnEngineHandleOwnsTheBufferItMadeAndAFailedOneDoesNotStopTheQueue)
    {
        const int handle = engine->createResourceHandle({64, D3D12_RESOURCE_STATE_COPY_DEST, MEMORY_READBACK, 0});
        // The handle is valid from the moment it is requested, but the creation is still queued,
        // so it has no buffer until the flush.
        EXPECT_EQ(engine->getHandleResource(handle), nullptr);
        engine->flushRequests();
        Dx12Buffer* made = engine->getHandleResource(handle);
        ASSERT_NE(made, nullptr);
        // Holds the resource beyond the handle's release, so the remaining count of 1 can prove
        // that the engine destroyed the buffer it made.
        ComPtr<ID3D12Resource> resource = made->getResource();
        EXPECT_EQ(heapTypeOf(resource.Get()), D3D12_HEAP_TYPE_READBACK);
        engine->releaseResourceHandle(handle);
        engine->flushRequests();
        engine->flushRequests();
        EXPECT_FALSE(engine->hasResourceHandle(handle));
        EXPECT_EQ(referencesOf(resource.Get()), 1u);

        // A registered buffer survives its handle's release.
        auto mine = bufferOf("mine", USAGE_DEFAULT, CPU_ACCESS_NONE, 4, 4);
        ASSERT_TRUE(mine->load());
        // Registration names an existing buffer, so the handle resolves at once without a flush.
        // The engine does not take ownership, and the unique_ptr remains responsible.
        const int registered = engine->registerResourceHandle(mine.get());
        EXPECT_EQ(engine->getHandleResource(registered), mine.get());
        engine->releaseResourceHandle(registered);
        engine->flushRequests();
        EXPECT_EQ(mine->getLoadState(), LOADED);
        EXPECT_NE(mine->getResource(), nullptr);

        // The creation will fail inside the flush, not here, so a handle number is still returned
        // and later requests can name it.
        const int failing = engine->createResourceHandle({64, D3D12_RESOURCE_STATE_GENERIC_READ, MEMORY_UPLOAD, 4});
        int deleted = 0;
        // Counts destructions through a reference to the local counter, so the counter must
        // outlive the queued request; the flush below sees to that.
        struct Counted
        {
            explicit Counted(int& count) : count(count) {}
            ~Counted() { ++count; }
            int& count;
        };
        // Queued behind the failing creation. Its object is destroyed only if the queue carries on
        // after the failure.
        engine->queueOnCopy(new Dx12FreeResourceRequest(new Counted(deleted)));
        engine->releaseResourceHandle(failing);
        engine->flushRequests();
        // Exactly one: neither leaked nor deleted twice.
        EXPECT_EQ(deleted, 1);
        EXPECT_TRUE(log.contains("Could not create the buffer of resource handle " + std::to_string(failing) +
                                     ". Requests naming it will find no resource.",
                                 "Dx12ResourceEngine"));
        EXPECT_FALSE(engine->hasResourceHandle(failing));
        EXPECT_EQ(engine->getQueuedCount(), 0u);
    }

    TEST_F(Dx12BufferTest, StateTransitionsLetACopyPassThroughADefaultBuffer)
    {
        auto middle = bufferOf("middle", USAGE_DEFAULT, CPU_ACCESS_NONE, 4, 4);
        ASSERT_TRUE(middle->load());
        // No usage state was asked for, so the buffer rests in COMMON, and the first transition
        // below has to name that as its starting state.
        ASSERT_EQ(middle->getCurrentState(), D3D12_RESOURCE_STATE_COMMON);
        // The two outer resources need no transitions: an upload heap resource can be read by a
        // copy and a readback one can be written by it in their fixed states.
        ComPtr<ID3D12Resource> source = committedBuffer(device, D3D12_HEAP_TYPE_UPLOAD, 256);
        ComPtr<ID3D12Resource> target = committedBuffer(device, D3D12_HEAP_TYPE_READBACK, 256);
        const unsigned char bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        ASSERT_TRUE(writeBytes(source.Get(), bytes, sizeof(bytes)));

        // A request that records one copy between two resources.
        class Copy : public Dx12ResourceEngineRequest
        {
        public:
            // Holds plain pointers and no references, so the resources must live until the flush
            // has finished. The local variables of the test guarantee that.
            Copy(ID3D12Resource* to, ID3D12Resource* from) : _to(to), _from(from) {}
            REQUEST_RESULT recordOnCopy(ID3D12GraphicsCommandList* list) override
            {
                list->CopyBufferRegion(_to, 0, _from, 0, 16);
                return REQUEST_DONE;
            }

        private:
            ID3D12Resource* _to;
            ID3D12Resource* _from;
        };
        // Order matters: the middle buffer must be a copy destination for the first copy and a
        // copy source for the second, and each transition must start from the state the previous
        // one left.
        engine->queueOnCopy(new Dx12StateTransitionRequest(middle.get(), D3D12_RESOURCE_STATE_COMMON,
                                                           D3D12_RESOURCE_STATE_COPY_DEST, 0));
        engine->queueOnCopy(new Copy(middle->getResource(), source.Get()));
        engine->queueOnCopy(new Dx12StateTransitionRequest(middle.get(), D3D12_RESOURCE_STATE_COPY_DEST,
                                                           D3D12_RESOURCE_STATE_COPY_SOURCE));
        engine->queueOnCopy(new Copy(target.Get(), middle->getResource()));
        // A transition without a buffer goes last. It must be logged and skipped without failing
        // the pass that holds the valid requests.
        engine->queueOnCopy(
            new Dx12StateTransitionRequest(nullptr, D3D12_RESOURCE_STATE_COMMON, D3D12_RESOURCE_STATE_COPY_DEST));
        engine->flushRequests();
        EXPECT_EQ(mappedBytes(target.Get(), sizeof(bytes)), std::vector<unsigned char>(bytes, bytes + sizeof(bytes)));
        EXPECT_TRUE(log.contains("State transition requested for a buffer without resource. Ignoring it.",
                                 "Dx12ResourceEngine"));
    }

    TEST_F(Dx12BufferTest, CpuDataReachesADefaultBufferInTheNextEnginePassThroughAStagingBuffer)
    {
        std::vector<unsigned char> bytes(64);
        // The values run from 1 to 190 without wrapping, so a misplaced byte cannot match by
        // chance.
        for (size_t index = 0; index < bytes.size(); ++index)
            bytes[index] = static_cast<unsigned char>(3 * index + 1);
        auto buffer = bufferOf("uploaded", USAGE_DEFAULT, CPU_ACCESS_NONE, 16, 4);
        buffer->setCpuDataCopy(qvMemory::BufferView<unsigned char>(bytes.data(), bytes.size()));
        ASSERT_TRUE(buffer->load());
        // Queued, not run: the staging buffer does not exist yet.
        EXPECT_GT(engine->getQueuedCount(), 0u);
        // The CPU data may go at once: the upload keeps its own copy of the bytes.
        buffer->freeCpuData();
        // This one pass creates the staging buffer, copies the bytes and returns the buffer to its
        // resting state, as the checks below confirm.
        engine->flushRequests();
        EXPECT_EQ(buffer->getCurrentState(), D3D12_RESOURCE_STATE_COMMON);

        EXPECT_EQ(defaultBufferBytes(device, *renderer, buffer->getResource(), 64), bytes);
        // The staging handle and the buffer's own handle are gone with the pass.
        EXPECT_EQ(engine->getQueuedCount(), 0u);
    }

    TEST_F(Dx12BufferTest, ShortCpuDataIsCopiedAsFarAsItGoesAndTheRestIsZero)
    {
        // 40 bytes are given for a buffer of 16 times 4, that is 64, so 24 bytes at the end have
        // no source data.
        std::vector<unsigned char> bytes(40, 0xAB);
        auto buffer = bufferOf("short", USAGE_DYNAMIC, CPU_ACCESS_WRITE, 16, 4);
        buffer->setBindFlags(BIND_SHADER_RESOURCE);
        buffer->setCpuDataCopy(qvMemory::BufferView<unsigned char>(bytes.data(), bytes.size()));
        ASSERT_TRUE(buffer->load());
        // An upload heap is written through a map, at once.
        EXPECT_EQ(engine->getQueuedCount(), 0u);
        std::vector<unsigned char> expected(64, 0);
        // Bytes 0 to 39 carry the data and 40 to 63 must be zero, not leftovers of the memory or
        // reads past the end of the source.
        std::fill(expected.begin(), expected.begin() + 40, 0xAB);
        EXPECT_EQ(mappedBytes(buffer->getResource(), 64), expected);
        EXPECT_TRUE(log.contains("CPU data of buffer 'short' holds 40 bytes of the 64 expected. The rest is zero.",
                                 "Dx12BufferCopier"));
    }

    TEST_F(Dx12BufferTest, ASwapTradesTheGpuSideAndLeavesNamesSizesAndLoadStates)
    {
        std::vector<unsigned char> first(64, 0x11);
        std::vector<unsigned char> second(256, 0x22);
        auto upload = bufferOf("upload", USAGE_DYNAMIC, CPU_ACCESS_WRITE, 16, 4);
        upload->setBindFlags(BIND_SHADER_RESOURCE);
        upload->setCpuDataCopy(qvMemory::BufferView<unsigned char>(first.data(), first.size()));
        ASSERT_TRUE(upload->load());
        auto local = bufferOf("local", USAGE_DEFAULT, CPU_ACCESS_NONE, 32, 8);
        local->setCpuDataCopy(qvMemory::BufferView<unsigned char>(second.data(), second.size()));
        // Set on one side alone, so that the flag can be seen to travel with the swap.
        local->setAccelerationStructureView(true);
        ASSERT_TRUE(local->load());
        // The upload queued for the default buffer has to finish before the two resources change
        // owners.
        engine->flushRequests();
        ID3D12Resource* const uploadResource = upload->getResource();
        ID3D12Resource* const localResource = local->getResource();
        const D3D12_HEAP_TYPE uploadHeap = upload->getHeapProperties().Type;
        const D3D12_HEAP_TYPE localHeap = local->getHeapProperties().Type;
        // With equal heap types the checks after the swap would pass even if the heap properties
        // had stayed behind.
        ASSERT_NE(uploadHeap, localHeap);
        // The tracked state has to move with the resource, because later transitions use it as
        // their starting point.
        const uint32_t uploadCurrent = upload->getCurrentState();
        const uint32_t localCurrent = local->getCurrentState();

        upload->swap(*local);

        EXPECT_EQ(upload->getResource(), localResource);
        EXPECT_EQ(local->getResource(), uploadResource);
        // The widths trade places: 32 times 8 is 256 and 16 times 4 is 64.
        EXPECT_EQ(upload->getDescription().Width, 256u);
        EXPECT_EQ(local->getDescription().Width, 64u);
        EXPECT_EQ(upload->getHeapProperties().Type, localHeap);
        EXPECT_EQ(local->getHeapProperties().Type, uploadHeap);
        EXPECT_EQ(upload->getCurrentState(), localCurrent);
        EXPECT_EQ(local->getCurrentState(), uploadCurrent);
        EXPECT_TRUE(upload->isAccelerationStructureView());
        EXPECT_FALSE(local->isAccelerationStructureView());
        // What stays: names, element sizes, load states.
        EXPECT_EQ(std::string(upload->getResourceName().getData(), upload->getResourceName().getSize()), "upload");
        // Element sizes stay, so until the second swap they no longer describe the resource: 16
        // times 4 is 64 while the width is 256.
        EXPECT_EQ(upload->getElementByteSize(), 16u);
        EXPECT_EQ(local->getElementCount(), 8u);
        EXPECT_EQ(upload->getLoadState(), LOADED);
        EXPECT_EQ(local->getLoadState(), LOADED);
        // The bytes went with their resources.
        EXPECT_EQ(mappedBytes(local->getResource(), 64), first);
        // The ways of reading trade places as well: the resource now held by "upload" is in a
        // default heap and cannot be mapped directly.
        EXPECT_EQ(defaultBufferBytes(device, *renderer, upload->getResource(), 256), second);
        // Swapped back, each releases its own resource at unload.
        upload->swap(*local);
        EXPECT_EQ(upload->getResource(), uploadResource);
        // With the original pairing restored, the releases are queued for each buffer's own
        // resource and the flush lets them run.
        upload->unload();
        local->unload();
        engine->flushRequests();
    }
}
