/*
 * Checks CPU mapping and GPU copies of Direct3D 12 buffers by comparing bytes before and after.
 * The fixture loads a 64-byte default-heap buffer named "gpu" with a known pattern and flushes the
 * engine, so a test starts with those bytes already on the GPU. Tests then map, write, unmap or
 * copy, and read the resource back with a separately recorded copy instead of relying on the
 * mapping under test. A map keeps its target in the buffer's map state until the unmap. Refused
 * requests are recognised by a null data pointer or by their exact log text.
 */
#include "Dx12TestSupport.h"

#include <QuenvarGraphics/dx12/Dx12Buffer.h>
#include <QuenvarGraphics/dx12/Dx12BufferMapper.h>
#include <QuenvarGraphics/dx12/Dx12MemoryManager.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngine.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx12;
using namespace qvTestSupport;

namespace
{
    class Dx12BufferMapTest : public Dx12FreshEngineTest
    {
    protected:
        void SetUp() override
        {
            Dx12FreshEngineTest::SetUp();
            // A fatal assertion in the base SetUp returns from that function alone, so without
            // this check the code below would go on with an engine that may not be there.
            if (HasFatalFailure())
                return;
            // The step 5 is odd, so the 64 values are all different modulo 256: index 49 gives 252
            // and index 50 wraps to 1. A copy from a shifted offset therefore shows up in a
            // comparison.
            for (size_t index = 0; index < known.size(); ++index)
                known[index] = static_cast<unsigned char>(5 * index + 7);
            buffer = std::make_unique<Dx12Buffer>();
            buffer->setResourceName("gpu");
            buffer->setUsage(USAGE_DEFAULT);
            buffer->setBindFlags(BIND_VERTEX_BUFFER);
            buffer->setElementByteSize(16);
            buffer->setElementCount(4);
            // 16 bytes times 4 elements makes the 64 bytes of the pattern, so the CPU data fills
            // the buffer exactly.
            buffer->setCpuDataCopy(qvMemory::BufferView<unsigned char>(known.data(), known.size()));
            ASSERT_TRUE(buffer->load());
            buffer->freeCpuData();
            // Loading merely queues the upload to a default heap; this flush runs it, and the
            // tests rely on the bytes having arrived.
            engine->flushRequests();
        }

        void TearDown() override
        {
            // Reverse order of SetUp: the buffer is destroyed while what the base class set up
            // still stands.
            buffer.reset();
            Dx12FreshEngineTest::TearDown();
        }

        // The buffer's bytes, through a copy the test records itself.
        std::vector<unsigned char> gpuBytes()
        {
            return defaultBufferBytes(device, *renderer, buffer->getResource(), 64);
        }

        // The size is spelled out in parentheses because braces, as in {64}, would make a vector
        // holding the single byte 64.
        std::vector<unsigned char> known = std::vector<unsigned char>(64);
        std::unique_ptr<Dx12Buffer> buffer;
    };

    std::string nameOf(const Dx12Buffer* buffer)
    {
        // The name is built from pointer and length, so it does not depend on a terminating zero.
        return std::string(buffer->getResourceName().getData(), buffer->getResourceName().getSize());
    }

    TEST_F(Dx12BufferMapTest, AReadMapOfADefaultBufferReadsItsBytesThroughAStagingBufferAndWritesNothingBack)
    {
        // Precondition for the rest: if the upload had failed, a wrong mapping could not be told
        // from wrong contents.
        ASSERT_EQ(gpuBytes(), known);
        const MapResult mapped = buffer->map(MapRequestDescriptor(MAP_READ, 0));
        ASSERT_NE(mapped._data, nullptr);
        EXPECT_GE(mapped._rowPitch, 64u);
        // While a map is open the map state points at the buffer that is really mapped, here a
        // temporary one, since the CPU cannot map a default heap directly.
        Dx12Buffer* staging = buffer->getMapState().target;
        ASSERT_NE(staging, nullptr);
        EXPECT_NE(staging, buffer.get());
        EXPECT_EQ(nameOf(staging), "gpu_MAP_STAGING");
        D3D12_HEAP_PROPERTIES heap = {};
        staging->getResource()->GetHeapProperties(&heap, nullptr);
        EXPECT_EQ(heap.Type, D3D12_HEAP_TYPE_READBACK);
        EXPECT_EQ(std::vector<unsigned char>(mapped._data, mapped._data + 64), known);

        // The pattern starts with 7, so 0xEE in the first byte would be visible in the final
        // comparison if the unmap of a read map copied the staging bytes back.
        mapped._data[0] = 0xEE;
        buffer->unmap(UnmapRequestDescriptor());
        EXPECT_EQ(buffer->getMapState().target, nullptr);
        EXPECT_EQ(gpuBytes(), known);
    }

    // The renderer's map check keeps MAP_WRITE_DISCARD for DYNAMIC buffers: a default buffer is written with
    // MAP_WRITE, which goes through an upload staging buffer all the same.
    TEST_F(Dx12BufferMapTest, WriteMapsReachTheGpuAtTheUnmap)
    {
        struct Case
        {
            MAP type;
            D3D12_HEAP_TYPE stagingHeap;
            unsigned char value;
        };
        // A write map needs just an upload heap, while a read-write map has to show the present
        // bytes to the CPU first and so gets a readback heap. Both must deliver the written bytes
        // at the unmap.
        const Case cases[] = {{MAP_WRITE, D3D12_HEAP_TYPE_UPLOAD, 0x11},
                              {MAP_READ_WRITE, D3D12_HEAP_TYPE_READBACK, 0x22}};
        for (const Case& test : cases)
        {
            const MapResult mapped = buffer->map(MapRequestDescriptor(test.type, 0));
            ASSERT_NE(mapped._data, nullptr) << test.type;
            D3D12_HEAP_PROPERTIES heap = {};
            buffer->getMapState().target->getResource()->GetHeapProperties(&heap, nullptr);
            EXPECT_EQ(heap.Type, test.stagingHeap);
            // By the second case the buffer holds what the first one wrote, 63 bytes of 0x11 and a
            // final 0x5A, so this comparison proves that fresh contents were fetched and not the
            // initial pattern.
            if (test.type == MAP_READ_WRITE)
                EXPECT_EQ(std::vector<unsigned char>(mapped._data, mapped._data + 64), gpuBytes());
            std::vector<unsigned char> written(64, test.value);
            // A last byte that differs from the fill reveals a copy that stops short of byte 63.
            written[63] = 0x5A;
            std::memcpy(mapped._data, written.data(), written.size());
            buffer->unmap(UnmapRequestDescriptor());
            EXPECT_EQ(buffer->getMapState().target, nullptr);
            EXPECT_EQ(gpuBytes(), written) << test.type;
        }
    }

    TEST_F(Dx12BufferMapTest, OneMapAtATimeAnUnmapWithoutMapAndAnUnloadedBufferChangeNothing)
    {
        // No map is open yet. This call must leave the state clean enough for the map right after
        // it to succeed.
        buffer->unmap(UnmapRequestDescriptor());
        const MapResult first = buffer->map(MapRequestDescriptor(MAP_WRITE, 0));
        ASSERT_NE(first._data, nullptr);
        // The second request is refused with a null pointer and must not disturb the target of the
        // first, which is still written and unmapped below.
        EXPECT_EQ(buffer->map(MapRequestDescriptor(MAP_READ, 0))._data, nullptr);
        EXPECT_TRUE(log.contains(
            "Requested map of texture 'gpu', but another map is already ongoing. This is not supported. Aborting.",
            "Dx12BufferMapper"));
        // The first map still works.
        std::memset(first._data, 0x33, 64);
        buffer->unmap(UnmapRequestDescriptor());
        EXPECT_EQ(gpuBytes(), std::vector<unsigned char>(64, 0x33));

        // Never loaded, so there is no resource to map.
        Dx12Buffer idle;
        idle.setResourceName("idle");
        EXPECT_EQ(idle.map(MapRequestDescriptor(MAP_READ, 0))._data, nullptr);
        EXPECT_TRUE(log.contains("Cannot map an uninitialized buffer. [idle]", "Dx12BufferMapper"));
    }

    TEST_F(Dx12BufferMapTest, AReadbackBufferIsMappedItselfAndAWholeCopyFillsItFromAnotherBuffer)
    {
        Dx12Buffer readback;
        readback.setResourceName("readback");
        readback.setUsage(USAGE_STAGING);
        // Staging usage with read access is what selects a readback heap. One element of 64 bytes
        // matches the source's four of 16, because the copy counts bytes and not elements.
        readback.setCpuAccessFlags(CPU_ACCESS_READ_WRITE);
        readback.setElementByteSize(64);
        readback.setElementCount(1);
        ASSERT_TRUE(readback.load());
        readback.copyFrom(buffer.get(), ResourceGpuCopyDescriptor());
        // There is no flush between the copy and this map, so the bytes have to be in place by the
        // time the map returns.
        const MapResult mapped = readback.map(MapRequestDescriptor(MAP_READ, 0));
        ASSERT_NE(mapped._data, nullptr);
        // The CPU can reach this heap itself, so the map target is the buffer and no staging
        // buffer is made.
        EXPECT_EQ(readback.getMapState().target, &readback);
        EXPECT_EQ(std::vector<unsigned char>(mapped._data, mapped._data + 64), known);
        readback.unmap(UnmapRequestDescriptor());

        // Out of a readback heap nothing is copied.
        buffer->copyFrom(&readback, ResourceGpuCopyDescriptor());
        EXPECT_TRUE(log.contains("Resource 'gpu' requesting a GPU copy from 'readback', but source resource is from "
                                 "a READBACK heap. READBACK heaps cannot be sources for GPU copy. Aborting.",
                                 "Dx12BufferSettingsHelper"));
        EXPECT_EQ(gpuBytes(), known);
    }

    // A resource of another kind than a buffer, as the engine could be handed one.
    class Dx12ShaderTypedBuffer : public Dx12Buffer
    {
    public:
        // The object stays a Dx12Buffer in C++ but reports another kind, so a mapping that decides
        // by the resource type has to refuse it.
        Dx12ShaderTypedBuffer() { _resourceType = SHADER; }
    };

    TEST_F(Dx12BufferMapTest, TheEngineMapsAStagingBufferForWritingAndRefusesOtherKinds)
    {
        // The returned buffer belongs to the caller, hence the unique_ptr.
        std::unique_ptr<Dx12Buffer> staging(
            Dx12MemoryManager::getInstanceRef().createBuffer({64, D3D12_RESOURCE_STATE_GENERIC_READ, MEMORY_UPLOAD, 0}));
        ASSERT_NE(staging, nullptr);
        const MapResult mapped = engine->mapResource(*staging);
        ASSERT_NE(mapped._data, nullptr);
        std::memset(mapped._data, 0x5C, 64);
        // A map opened through the engine is closed through the buffer.
        staging->unmap(UnmapRequestDescriptor());
        EXPECT_EQ(mappedBytes(staging->getResource(), 64), std::vector<unsigned char>(64, 0x5C));

        Dx12ShaderTypedBuffer other;
        other.setResourceName("other");
        EXPECT_EQ(engine->mapResource(other)._data, nullptr);
        EXPECT_TRUE(log.contains("Error, can't map for resource type of 'other'. Returning nullptr, beware.",
                                 "Dx12ResourceEngine"));
    }

    TEST_F(Dx12BufferMapTest, PartialCopiesMoveTheBoxedBytesAndStayInsideBothBuffers)
    {
        // 0xAA does not occur among the 64 pattern values, so copied and untouched bytes cannot be
        // confused.
        const std::vector<unsigned char> filler(64, 0xAA);
        auto defaultBuffer = [&](const char* name, unsigned int size) {
            auto made = std::make_unique<Dx12Buffer>();
            made->setResourceName(name);
            made->setUsage(USAGE_DEFAULT);
            made->setBindFlags(BIND_VERTEX_BUFFER);
            made->setElementByteSize(size);
            made->setElementCount(1);
            made->setCpuDataCopy(qvMemory::BufferView<unsigned char>(const_cast<unsigned char*>(filler.data()), size));
            // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
            // lambda returns the buffer. The size must not exceed the filler's 64 bytes, which the
            // view reads from.
            EXPECT_TRUE(made->load());
            engine->flushRequests();
            return made;
        };
        std::unique_ptr<Dx12Buffer> wide = defaultBuffer("wide", 64);
        std::unique_ptr<Dx12Buffer> narrow = defaultBuffer("narrow", 16);

        ResourceGpuCopyDescriptor box;
        box._partialCopy = true;
        // The right edge is exclusive: bytes 8 to 23 of the source, 16 in number, land at 40 to 55
        // of the target. Bottom and back of 1 describe the single row and slice a buffer has.
        box._srcLeft = 8;
        box._srcRight = 24;
        box._srcBottom = 1;
        box._srcBack = 1;
        box._dstX = 40;
        wide->copyFrom(buffer.get(), box);
        // This array models the target through the following copies and is updated alongside them,
        // so bytes that should stay untouched are checked as well.
        std::vector<unsigned char> expected = filler;
        std::copy(known.begin() + 8, known.begin() + 24, expected.begin() + 40);
        EXPECT_EQ(defaultBufferBytes(device, *renderer, wide->getResource(), 64), expected);

        // An all-zero box copies as much as the shorter buffer holds.
        ResourceGpuCopyDescriptor everything;
        everything._partialCopy = true;
        narrow->copyFrom(buffer.get(), everything);
        EXPECT_EQ(defaultBufferBytes(device, *renderer, narrow->getResource(), 16),
                  std::vector<unsigned char>(known.begin(), known.begin() + 16));
        // Into a longer buffer it reads no byte past the source and leaves the rest.
        wide->copyFrom(narrow.get(), everything);
        // The target now holds pattern bytes at 0 to 15 and at 40 to 55, with filler at 16 to 39
        // and 56 to 63.
        std::copy(known.begin(), known.begin() + 16, expected.begin());
        EXPECT_EQ(defaultBufferBytes(device, *renderer, wide->getResource(), 64), expected);

        // A range ending before it starts moves nothing.
        ResourceGpuCopyDescriptor backwards = box;
        backwards._srcLeft = 30;
        backwards._srcRight = 20;
        // Offset 0 would put stray bytes at the start of the target, inside the range compared
        // below.
        backwards._dstX = 0;
        wide->copyFrom(buffer.get(), backwards);
        EXPECT_TRUE(log.contains("Resource 'wide' requesting a partial GPU copy from 'gpu'. However, X coordinates are "
                                 "incorrect for source. Source width at requested subresource is 64 while request's "
                                 "extent is (30, 20). Aborting.",
                                 "Dx12BufferSettingsHelper"));
        EXPECT_EQ(defaultBufferBytes(device, *renderer, wide->getResource(), 64), expected);
    }
}
