/*
 * Exercises Dx11Buffer on a real device: creation sizes, CPU maps, usage switches, refusals and
 * GPU copies. Buffers come from the BufferManager by name, are described first and loaded
 * afterwards, since load is what creates the device object from the description and the CPU data.
 * Contents are checked by mapping the buffer for reading, which goes through the class's own map
 * and unmap. A buffer takes one map at a time, so each helper or test ends its map before the next
 * one begins.
 */
#include "Dx11TestSupport.h"

#include <QuenvarGraphics/resources/BufferManager.h>
#include <QuenvarGraphics/dx11/Dx11Buffer.h>

#include <cstring>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx11;

namespace
{
    class Dx11BufferTest : public qvTestSupport::Dx11Test
    {
    protected:
        // Describes a buffer without loading it, so a test can still add data or a shader usage. A
        // name already known to the manager gives back the existing buffer, loaded or not.
        Dx11Buffer* makeBuffer(const char* name, unsigned int elementSize, unsigned int count, BUFFER_BIND_FLAG bind = BIND_VERTEX_BUFFER)
        {
            auto* buffer = static_cast<Dx11Buffer*>(BufferManager::getInstanceRef().createOrRetrieve(name));
            buffer->setUsage(USAGE_DEFAULT);
            buffer->setBindFlags(bind);
            buffer->setElementByteSize(elementSize);
            buffer->setElementCount(count);
            return buffer;
        }

        // Copies the bytes out before the unmap, after which the mapped pointer must not be used.
        // A refused map gives an empty vector, so the caller's comparison fails instead of reading
        // through null. The size must not exceed that of the buffer.
        std::vector<unsigned char> readMapped(Dx11Buffer* buffer, size_t size)
        {
            const MapResult mapped = buffer->map(MapRequestDescriptor(MAP_READ, 0));
            if (mapped._data == nullptr)
                return {};
            std::vector<unsigned char> bytes(mapped._data, mapped._data + size);
            buffer->unmap(UnmapRequestDescriptor());
            return bytes;
        }

        // Steps by 7 and wraps at 256: a seed of 3 gives 3, 10, 17 and so on. As 7 and 256 share
        // no factor, the values repeat only after 256 bytes.
        static std::vector<unsigned char> pattern(size_t size, unsigned char seed)
        {
            std::vector<unsigned char> bytes(size);
            for (size_t i = 0; i < size; ++i)
                bytes[i] = static_cast<unsigned char>(seed + i * 7);
            return bytes;
        }
    };

    TEST_F(Dx11BufferTest, DefaultBufferReadsBackItsBytesThroughAStagingCopyThatWritesNothingBack)
    {
        std::vector<unsigned char> bytes = pattern(64, 3);
        Dx11Buffer* buffer = makeBuffer("known", 16, 4);
        buffer->setCpuDataCopy(qvMemory::BufferView<unsigned char>(bytes.data(), bytes.size()));
        ASSERT_TRUE(buffer->load());
        D3D11_BUFFER_DESC description;
        buffer->getApiBuffer()->GetDesc(&description);
        // Four elements of 16 bytes.
        EXPECT_EQ(description.ByteWidth, 64u);
        EXPECT_EQ(description.Usage, D3D11_USAGE_DEFAULT);

        // Mapped by hand rather than with readMapped, because the test has to write into the copy
        // before it is unmapped.
        const MapResult mapped = buffer->map(MapRequestDescriptor(MAP_READ, 0));
        ASSERT_NE(mapped._data, nullptr);
        EXPECT_EQ(mapped._format, UNKNOWN_FORMAT);
        EXPECT_EQ(std::vector<unsigned char>(mapped._data, mapped._data + 64), bytes);
        // A read map goes back unchanged, whatever the CPU wrote into the copy.
        std::memset(mapped._data, 0xEE, 64);
        buffer->unmap(UnmapRequestDescriptor());
        // A second map takes a new copy from the device buffer, so any 0xEE written back would
        // show here.
        EXPECT_EQ(readMapped(buffer, 64), bytes);
    }

    TEST_F(Dx11BufferTest, LargeDefaultVertexAndIndexBuffersReadBackEveryByteOfTheirSlices)
    {
        struct Case
        {
            const char* name;
            BUFFER_BIND_FLAG bind;
            unsigned int elementSize;
            unsigned int count;
        };
        // Both sizes below come from the class's own constants, so the cases keep to the sliced
        // path when those change.
        const unsigned int slices = Dx11Buffer::SLICED_UPLOAD_MIN_BYTES / Dx11Buffer::SLICED_UPLOAD_SLICE_BYTES;
        const Case cases[] = {
            // Whole slices only, then a last slice shorter than the others.
            {"largeVertices", BIND_VERTEX_BUFFER, 16, slices * (Dx11Buffer::SLICED_UPLOAD_SLICE_BYTES / 16)},
            {"largeIndices", BIND_INDEX_BUFFER, 4, Dx11Buffer::SLICED_UPLOAD_MIN_BYTES / 4 + 12345},
        };
        for (const Case& c : cases)
        {
            // Widened before the multiplication so that the product is not computed in 32 bits.
            const size_t size = size_t(c.elementSize) * c.count;
            // The pattern alone repeats every 256 bytes, so slices whose size is a multiple of 256
            // would look alike. The loop below gives the first byte of each slice its own value:
            // 100, 101, 102 and so on.
            std::vector<unsigned char> bytes = pattern(size, 11);
            // Bytes apart by a multiple of the slice differ, so that a slice sent to the wrong place shows.
            for (size_t i = 0; i < size; i += Dx11Buffer::SLICED_UPLOAD_SLICE_BYTES)
                bytes[i] = static_cast<unsigned char>(i / Dx11Buffer::SLICED_UPLOAD_SLICE_BYTES + 100);
            Dx11Buffer* buffer = makeBuffer(c.name, c.elementSize, c.count, c.bind);
            buffer->setCpuDataCopy(qvMemory::BufferView<unsigned char>(bytes.data(), bytes.size()));
            ASSERT_TRUE(buffer->load()) << c.name;
            D3D11_BUFFER_DESC description;
            buffer->getApiBuffer()->GetDesc(&description);
            EXPECT_EQ(description.ByteWidth, size) << c.name;
            EXPECT_EQ(description.Usage, D3D11_USAGE_DEFAULT) << c.name;
            EXPECT_TRUE(readMapped(buffer, size) == bytes) << c.name;
        }
    }

    TEST_F(Dx11BufferTest, WriteMapOfADefaultBufferIsWrittenBackAtUnmap)
    {
        Dx11Buffer* buffer = makeBuffer("written", 4, 8);
        // Loaded without CPU data, so the bytes read at the end can only come from the write map.
        ASSERT_TRUE(buffer->load());
        std::vector<unsigned char> bytes = pattern(32, 11);
        const MapResult mapped = buffer->map(MapRequestDescriptor(MAP_WRITE, 0));
        ASSERT_NE(mapped._data, nullptr);
        // Up to the unmap these bytes are only in the mapped memory; the unmap carries them to the
        // default buffer.
        std::memcpy(mapped._data, bytes.data(), bytes.size());
        buffer->unmap(UnmapRequestDescriptor());
        EXPECT_EQ(readMapped(buffer, 32), bytes);
    }

    TEST_F(Dx11BufferTest, RefusedMapsLeaveNoMapBehindWithTheirTexts)
    {
        Dx11Buffer* buffer = makeBuffer("mapped", 4, 4);
        // Not loaded yet, so there is no device buffer to map.
        MapResult refused = buffer->map(MapRequestDescriptor(MAP_READ, 0));
        EXPECT_EQ(refused._data, nullptr);
        EXPECT_TRUE(logged("Cannot map an uninitialized buffer. [mapped]", "Dx11Buffer"));

        ASSERT_TRUE(buffer->load());
        // This map is left open on purpose, so that the next request meets one already under way.
        ASSERT_NE(buffer->map(MapRequestDescriptor(MAP_READ, 0))._data, nullptr);
        refused = buffer->map(MapRequestDescriptor(MAP_READ, 0));
        EXPECT_EQ(refused._data, nullptr);
        EXPECT_EQ(refused._rowPitch, 0u);
        EXPECT_TRUE(logged("Requested map of texture 'mapped', but another map is already ongoing. This is not supported. Aborting.",
                           "Dx11Buffer"));
        // Ends the first map. The refused request in between neither ended it nor needs an unmap
        // of its own.
        buffer->unmap(UnmapRequestDescriptor());
        // Write-discard needs a dynamic buffer: refused by the settings rules, and the next map works.
        EXPECT_EQ(buffer->map(MapRequestDescriptor(MAP_WRITE_DISCARD, 0))._data, nullptr);
        EXPECT_NE(buffer->map(MapRequestDescriptor(MAP_READ, 0))._data, nullptr);
        buffer->unmap(UnmapRequestDescriptor());
    }

    TEST_F(Dx11BufferTest, SizesOnTheDevice)
    {
        // An empty buffer still gets a size the device accepts: 1 byte when plain, 4 when
        // structured. An element size of 0 becomes a stride of 1 or 4 in the same way, while 12 x
        // 0 keeps its stride of 12. Otherwise the width is the product, such as 12 x 3 = 36.
        const struct
        {
            unsigned int elementSize;
            unsigned int count;
            bool structured;
            UINT byteWidth;
            UINT stride;
        } cases[] = {
            {0, 10, false, 1, 1}, {12, 0, false, 1, 12}, {0, 0, false, 1, 1}, {12, 3, false, 36, 12},
            {0, 0, true, 4, 4},   {8, 3, true, 24, 8},
        };
        for (const auto& entry : cases)
        {
            // Direct3D 11 does not allow a structured buffer to be bound as a vertex buffer, so
            // those cases start with no bind flag.
            Dx11Buffer* buffer = makeBuffer("sized", entry.elementSize, entry.count, entry.structured ? BIND_NONE : BIND_VERTEX_BUFFER);
            buffer->prepareForShaderResourceUsage(entry.structured);
            ASSERT_TRUE(buffer->load()) << entry.elementSize << " x " << entry.count;
            D3D11_BUFFER_DESC description;
            buffer->getApiBuffer()->GetDesc(&description);
            EXPECT_EQ(description.ByteWidth, entry.byteWidth) << entry.elementSize << " x " << entry.count;
            EXPECT_EQ(buffer->getDescription().StructureByteStride, entry.stride) << entry.elementSize << " x " << entry.count;
            // The cases share one name; without the erase the next one would get this buffer back,
            // already loaded.
            BufferManager::getInstanceRef().erase("sized");
        }
    }

    TEST_F(Dx11BufferTest, StructuredBufferGetsABufferExViewOverItsElements)
    {
        std::vector<unsigned char> bytes = pattern(48, 1);
        Dx11Buffer* buffer = makeBuffer("structured", 16, 3, BIND_NONE);
        buffer->setCpuData(qvMemory::BufferView<unsigned char>(bytes.data(), bytes.size()));
        // Asked for before the load, so the first device buffer is already created as structured
        // and with a view.
        buffer->prepareForShaderResourceUsage(true);
        ASSERT_TRUE(buffer->load());
        D3D11_BUFFER_DESC description;
        buffer->getApiBuffer()->GetDesc(&description);
        EXPECT_NE(description.MiscFlags & D3D11_RESOURCE_MISC_BUFFER_STRUCTURED, 0u);
        EXPECT_NE(description.BindFlags & D3D11_BIND_SHADER_RESOURCE, 0u);
        EXPECT_EQ(description.StructureByteStride, 16u);
        ID3D11ShaderResourceView* view = buffer->getViews().getShaderResourceView(0);
        ASSERT_NE(view, nullptr);
        D3D11_SHADER_RESOURCE_VIEW_DESC viewDescription;
        view->GetDesc(&viewDescription);
        EXPECT_EQ(viewDescription.ViewDimension, D3D11_SRV_DIMENSION_BUFFEREX);
        EXPECT_EQ(viewDescription.BufferEx.FirstElement, 0u);
        // Counted in elements, not bytes: 48 bytes of 16 each make 3.
        EXPECT_EQ(viewDescription.BufferEx.NumElements, 3u);
        EXPECT_EQ(buffer->getViews().getUnorderedAccessView(), nullptr);
        EXPECT_EQ(readMapped(buffer, 48), bytes);
    }

    TEST_F(Dx11BufferTest, UsageSwitchesOnALoadedBufferRebuildItFromItsCpuData)
    {
        std::vector<unsigned char> bytes = pattern(32, 9);
        Dx11Buffer* buffer = makeBuffer("switched", 8, 4, BIND_NONE);
        buffer->setCpuData(qvMemory::BufferView<unsigned char>(bytes.data(), bytes.size()));
        buffer->prepareForShaderResourceUsage(true);
        // On a buffer that is not loaded the preparation only changes the settings: it creates
        // nothing and logs nothing.
        EXPECT_EQ(buffer->getApiBuffer(), nullptr);
        EXPECT_TRUE(log.entries.empty());
        ASSERT_TRUE(buffer->load());
        // Holding a reference keeps the first buffer alive, so its replacement cannot be given the
        // same address and pass for the old one.
        ComPtr<ID3D11Buffer> first = buffer->getApiBuffer();

        // On a loaded buffer the same call reloads at once; no load call follows, yet the device
        // buffer is a new one.
        buffer->prepareForShaderResourceUsage(false);
        EXPECT_TRUE(logged("Shader resource usage preparation : Buffer is loaded and is not well set. Reloading it, data may be lost.",
                           "Dx11Buffer"));
        EXPECT_NE(buffer->getApiBuffer(), first.Get());
        D3D11_BUFFER_DESC description;
        buffer->getApiBuffer()->GetDesc(&description);
        EXPECT_EQ(description.BindFlags & D3D11_BIND_SHADER_RESOURCE, 0u);
        EXPECT_EQ(description.MiscFlags & D3D11_RESOURCE_MISC_BUFFER_STRUCTURED, 0u);
        EXPECT_EQ(buffer->getViews().getShaderResourceView(0), nullptr);
        // The bytes survive the rebuild because the buffer still has the CPU data given to
        // setCpuData.
        EXPECT_EQ(readMapped(buffer, 32), bytes);

        buffer->prepareForOutputStreamUsage(true);
        EXPECT_TRUE(logged("Stream Output resource usage preparation : Buffer is loaded and is not well set. Reloading it, data may be lost.",
                           "Dx11Buffer"));
        // Read again into the same structure, since the switch to stream output replaced the
        // device buffer once more.
        buffer->getApiBuffer()->GetDesc(&description);
        EXPECT_NE(description.BindFlags & D3D11_BIND_STREAM_OUTPUT, 0u);
        // Stream output alone makes no view.
        EXPECT_TRUE(buffer->getViews().getShaderResourceViews().empty());
        EXPECT_TRUE(buffer->getViews().getUnorderedAccessViews().empty());
    }

    TEST_F(Dx11BufferTest, ShortCpuDataIsPaddedWithZerosAndUnsafeSizesAreRefused)
    {
        // 8 bytes of data for a 16-byte buffer: the rest of the buffer is zero, nothing past the data is read.
        std::vector<unsigned char> bytes = pattern(8, 5);
        Dx11Buffer* padded = makeBuffer("padded", 4, 4);
        padded->setCpuDataCopy(qvMemory::BufferView<unsigned char>(bytes.data(), bytes.size()));
        ASSERT_TRUE(padded->load());
        std::vector<unsigned char> expected = bytes;
        // Adds the 8 zeros expected after the 8 bytes of data.
        expected.resize(16, 0);
        EXPECT_EQ(readMapped(padded, 16), expected);

        // Direct3D 11 needs the stride of a structured buffer to be a multiple of 4. The load is
        // refused before a device buffer exists.
        Dx11Buffer* oddStride = makeBuffer("oddStride", 6, 3, BIND_NONE);
        oddStride->prepareForShaderResourceUsage(true);
        EXPECT_FALSE(oddStride->load());
        EXPECT_TRUE(logged("Buffer 'oddStride' is structured with an element byte size of 6, which is not a multiple of 4. Aborting.",
                           "Dx11Buffer"));
        EXPECT_EQ(oddStride->getApiBuffer(), nullptr);

        // 2^16 elements of 2^16 bytes wrap to 0 in 32 bits.
        Dx11Buffer* huge = makeBuffer("huge", 65536, 65536);
        // The size has to be worked out in 64 bits: a product wrapped to 0 would look like an
        // empty buffer and load as one.
        EXPECT_FALSE(huge->load());
        EXPECT_TRUE(logged("Buffer 'huge' would be 4294967296 bytes large, more than a buffer can hold. Aborting.", "Dx11Buffer"));
        // A refused load leaves the buffer unloaded rather than in a state between the two.
        EXPECT_EQ(huge->getLoadState(), UNLOADED);
    }

    TEST_F(Dx11BufferTest, GpuCopiesWholeAndPartial)
    {
        std::vector<unsigned char> bytes = pattern(32, 40);
        Dx11Buffer* source = makeBuffer("source", 4, 8);
        source->setCpuData(qvMemory::BufferView<unsigned char>(bytes.data(), bytes.size()));
        ASSERT_TRUE(source->load());
        Dx11Buffer* whole = makeBuffer("whole", 4, 8);
        ASSERT_TRUE(whole->load());
        // A default descriptor asks for the whole resource; source and destination have the same
        // size here.
        whole->copyFrom(source, ResourceGpuCopyDescriptor());
        EXPECT_EQ(readMapped(whole, 32), bytes);

        Dx11Buffer* part = makeBuffer("part", 4, 8);
        ASSERT_TRUE(part->load());
        // For a buffer, left and right count bytes and right is excluded: bytes 8 to 15 go to
        // bytes 4 to 11 of the destination. Bottom and back must be 1, because a box with no
        // height or depth is empty and copies nothing.
        ResourceGpuCopyDescriptor region;
        region._partialCopy = true;
        region._srcLeft = 8;
        region._srcRight = 16;
        region._srcBottom = 1;
        region._srcBack = 1;
        region._dstX = 4;
        part->copyFrom(source, region);
        // The bytes outside the copied range are expected to be zero, although the destination was
        // loaded without data.
        std::vector<unsigned char> expected(32, 0);
        std::memcpy(expected.data() + 4, bytes.data() + 8, 8);
        EXPECT_EQ(readMapped(part, 32), expected);
    }
}
