/*
 * Follows buffer resources of the null back-end through sizing, CPU data, loading, mapping, export
 * and import of their declaration, and copying of parameters. Sizes and intended uses are set
 * first, and loading then derives the flags from them and refuses combinations that contradict
 * each other. Buffers come from a shared manager by name, so each one within a test has its own
 * name.
 */
#include "DeclarationTestSupport.h"

#include <QuenvarGraphics/resources/BufferManager.h>

#include <testSupport/nullGraphics/NullGraphicsFixture.h>

using namespace qvGraphics;
using namespace qvGraphicsTests;
using qvTestSupport::NullBuffer;

namespace
{
    class Buffers : public qvTestSupport::NullGraphicsTest
    {
    protected:
        // The unchecked cast holds as long as the null back-end supplies the buffers; it gives
        // tests access to the gpu contents.
        NullBuffer* make(const char* name) { return static_cast<NullBuffer*>(BufferManager::getInstanceRef().createOrRetrieve(name)); }
    };

    TEST_F(Buffers, SizesAndCpuDataFormsFollowTheLastSetOperation)
    {
        NullBuffer* buffer = make("vertices");
        EXPECT_EQ(buffer->getResourceTypeName(), BUFFER);
        buffer->setElementByteSize(12);
        buffer->setElementCount(10);
        // The total follows the two sizes, 12 * 10 = 120, and drops to 0 with the element count.
        EXPECT_EQ(buffer->getTotalByteSize(), 120u);
        buffer->setElementCount(0);
        EXPECT_EQ(buffer->getTotalByteSize(), 0u);

        unsigned char mine[4] = {1, 2, 3, 4};
        buffer->setCpuDataCopy(qvMemory::BufferView<unsigned char>(mine, 4));
        // Written after the copy was taken: the buffer must still show 1. The view set next points
        // at this array itself, so the array has to outlive that use.
        mine[0] = 9;
        EXPECT_FALSE(buffer->cpuDataIsView());
        EXPECT_EQ(buffer->cpuData()[0], 1);
        buffer->setCpuData(qvMemory::BufferView<unsigned char>(mine, 4));
        EXPECT_TRUE(buffer->cpuDataIsView());
        EXPECT_EQ(buffer->cpuData().getData(), mine);
        // The braces list contents, two bytes of 7 and 8. The buffer then holds data of its own
        // again and no longer refers to the array.
        buffer->setCpuDataForward(qvMemory::Buffer{7, 8});
        EXPECT_FALSE(buffer->cpuDataIsView());
        EXPECT_EQ(buffer->cpuData().getSize(), 2u);
        EXPECT_EQ(buffer->cpuData()[1], 8);
        buffer->freeCpuData();
        EXPECT_FALSE(buffer->hasCpuData());
    }

    TEST_F(Buffers, LoadCompletesTheDescriptionFromTheUsesAndAppliesTheCreationRules)
    {
        NullBuffer* buffer = make("structured");
        buffer->setElementByteSize(16);
        buffer->setElementCount(4);
        buffer->prepareForShaderResourceUsage(true);
        buffer->prepareForComputeResourceUsage(true);
        const float values[16] = {1.f, 2.f};
        // The view type takes writable bytes, hence the const_cast. 16 floats are 64 bytes,
        // matching 4 elements of 16, and the array must stay alive until the load has read it.
        buffer->setCpuData(qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(const_cast<float*>(values)), sizeof values));
        ASSERT_TRUE(buffer->load());
        // Neither flag was set by hand: both uses were only announced, and load turned them into
        // bind flags.
        EXPECT_EQ(buffer->getBindFlags(), BIND_SHADER_RESOURCE | BIND_UNORDERED_ACCESS);
        EXPECT_EQ(buffer->getMiscFlags(), RESOURCE_MISC_BUFFER_STRUCTURED);
        ASSERT_EQ(buffer->gpu.subresources[0].bytes.size(), 64u);

        NullBuffer* streamed = make("streamed");
        streamed->prepareForOutputStreamUsage(true);
        streamed->prepareForComputeResourceUsage(true);
        // Cleared so that the message looked for below can only come from this load.
        log.entries.clear();
        EXPECT_FALSE(streamed->load());
        EXPECT_TRUE(log.contains("Resource incorrect setting for creation. If it can be used as a stream output, it cannot be used as "
                                 "a UAV. [streamed]",
                                 "ResourceSettingsChecker"));

        NullBuffer* dynamic = make("dynamic");
        dynamic->setUsage(USAGE_DYNAMIC);
        dynamic->setBindFlags(BIND_CONSTANT_BUFFER);
        dynamic->setCpuAccessFlags(CPU_ACCESS_WRITE);
        dynamic->setElementByteSize(4);
        dynamic->setElementCount(4);
        ASSERT_TRUE(dynamic->load());
        EXPECT_NE(dynamic->map(MapRequestDescriptor(MAP_WRITE_NO_OVERWRITE, 0))._data, nullptr);
        // Tried while the first mapping is still open, so it gives no data, although discarding is
        // a valid way to map a dynamic buffer.
        EXPECT_EQ(dynamic->map(MapRequestDescriptor(MAP_WRITE_DISCARD, 0))._data, nullptr);
        dynamic->unmap(UnmapRequestDescriptor());
        // The buffer is unmapped by now, so the mode itself is refused: dynamic buffers are mapped
        // with discard or no-overwrite, not with a plain write.
        EXPECT_EQ(dynamic->map(MapRequestDescriptor(MAP_WRITE, 0))._data, nullptr);
    }

    TEST_F(Buffers, DeclarationsWriteOnlyTheUsesThatAreSet)
    {
        NullBuffer* buffer = make("shaderOnly");
        buffer->setElementByteSize(8);
        buffer->setElementCount(3);
        buffer->prepareForShaderResourceUsage(true);
        // Uses that are off leave no key at all, so a reader has to take a missing use as false.
        EXPECT_EQ(keysOf(*buffer), "name elementByteSize elementCount shaderUse");

        NullBuffer* copy = make("copy");
        importJson(*copy, jsonOf(*buffer));
        EXPECT_EQ(copy->getElementByteSize(), 8u);
        EXPECT_EQ(copy->getElementCount(), 3u);
        EXPECT_TRUE(copy->getShaderUse());
        EXPECT_FALSE(copy->getComputeUse());

        // Mixes wrong and right types. A boolean count, a text size and a numeric use are ignored
        // and leave 3, 8 and false as they were; the two real booleans are applied, and false
        // switches off a use that was on.
        importJson(*copy, R"({"elementCount": true, "elementByteSize": "4", "computeUse": true, "outputStreamUse": 1, "shaderUse": false})");
        EXPECT_EQ(copy->getElementCount(), 3u);
        EXPECT_EQ(copy->getElementByteSize(), 8u);
        EXPECT_TRUE(copy->getComputeUse());
        EXPECT_FALSE(copy->getOutputStreamUse());
        EXPECT_FALSE(copy->getShaderUse());
        EXPECT_EQ(keysOf(*copy), "name elementByteSize elementCount computeUse");
    }

    TEST_F(Buffers, CopyingParametersLeavesDataAndNameBehind)
    {
        NullBuffer* source = make("source");
        source->setElementByteSize(4);
        source->setElementCount(32);
        source->prepareForOutputStreamUsage(true);
        // Parentheses give a size here, 128 bytes for 32 elements of 4. The data is there so that
        // its absence from the target means something.
        source->setCpuDataForward(qvMemory::Buffer(128));
        NullBuffer* target = make("target");
        target->copyParams(*source);
        EXPECT_EQ(target->getElementByteSize(), 4u);
        EXPECT_EQ(target->getElementCount(), 32u);
        EXPECT_TRUE(target->getOutputStreamUse());
        EXPECT_FALSE(target->hasCpuData());
        EXPECT_EQ(target->getResourceName(), "target");
    }
}
