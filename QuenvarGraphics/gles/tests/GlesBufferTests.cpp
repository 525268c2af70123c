/*
 * Checks how GlesBuffer turns its flags into GL enums and which GL calls its load, unload, map and
 * usage switches make. Except for the flag table, each test puts a RecordingGl in place first,
 * runs the buffer against it and compares the recorded calls as text. Sizes follow from element
 * size times element count, and the expected byte counts are that product. The recorder is
 * declared before the buffer, so it is still alive when the buffer is destroyed.
 */
#include <QuenvarGraphics/gles/GlesBuffer.h>

#include <testSupport/GraphicsLogCapture.h>
#include <testSupport/glesGraphics/RecordingGl.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace qvGraphics;
using namespace qvGraphics::gles;
using qvTestSupport::RecordingGl;

// Goes through the flag combinations without loading anything, since target and hint are derived
// from the flags alone and need no GL calls.
TEST(GlesBuffers, TargetAndUsageHintTables)
{
    struct Case
    {
        unsigned int bind;
        BUFFER_USAGE usage;
        BUFFER_CPU_ACCESS_FLAG access;
        GLenum target;
        GLenum hint;
    };
    // The index target is expected for the index flag alone; with the shader resource flag added,
    // the buffer goes to GL_ARRAY_BUFFER. The last two rows cast numbers outside the listed enum
    // values, to pin GL_STATIC_DRAW as the fallback for an unknown usage or access.
    const Case cases[] = {
        {BIND_INDEX_BUFFER, USAGE_DEFAULT, CPU_ACCESS_NONE, GL_ELEMENT_ARRAY_BUFFER, GL_STATIC_DRAW},
        {BIND_INDEX_BUFFER | BIND_SHADER_RESOURCE, USAGE_IMMUTABLE, CPU_ACCESS_NONE, GL_ARRAY_BUFFER, GL_STATIC_DRAW},
        {BIND_CONSTANT_BUFFER, USAGE_DYNAMIC, CPU_ACCESS_WRITE, GL_UNIFORM_BUFFER, GL_DYNAMIC_DRAW},
        {BIND_VERTEX_BUFFER, USAGE_STAGING, CPU_ACCESS_READ, GL_ARRAY_BUFFER, GL_STREAM_READ},
        {BIND_VERTEX_BUFFER, USAGE_STAGING, CPU_ACCESS_WRITE, GL_ARRAY_BUFFER, GL_STREAM_DRAW},
        {BIND_VERTEX_BUFFER, USAGE_DYNAMIC, CPU_ACCESS_READ_WRITE, GL_ARRAY_BUFFER, GL_DYNAMIC_READ},
        {BIND_VERTEX_BUFFER, USAGE_DEFAULT, CPU_ACCESS_READ, GL_ARRAY_BUFFER, GL_STATIC_READ},
        {BIND_VERTEX_BUFFER, static_cast<BUFFER_USAGE>(9), CPU_ACCESS_READ, GL_ARRAY_BUFFER, GL_STATIC_DRAW},
        {BIND_VERTEX_BUFFER, USAGE_STAGING, static_cast<BUFFER_CPU_ACCESS_FLAG>(5), GL_ARRAY_BUFFER, GL_STATIC_DRAW},
    };
    for (const Case& c : cases)
    {
        GlesBuffer buffer;
        buffer.setBindFlags(static_cast<BUFFER_BIND_FLAG>(c.bind));
        buffer.setUsage(c.usage);
        buffer.setCpuAccessFlags(c.access);
        EXPECT_EQ(buffer.getGlTarget(), c.target) << c.bind;
        EXPECT_EQ(buffer.getGlUsageHint(), c.hint) << c.usage << " " << c.access;
    }
}

TEST(GlesBuffers, LoadFillsTheObjectAndUnloadDeletesItAfterAnErrorCheck)
{
    RecordingGl rec;
    unsigned char bytes[24] = {};
    GlesBuffer buffer;
    buffer.setBindFlags(BIND_VERTEX_BUFFER);
    buffer.setElementByteSize(12);
    buffer.setElementCount(2);
    buffer.setCpuData(qvMemory::BufferView<unsigned char>(bytes, sizeof(bytes)));
    ASSERT_TRUE(buffer.load());
    const GLuint name = buffer.getGlName();
    // Compared as a whole vector, so an extra call or another order fails too. The size is 12 * 2
    // = 24 bytes, which the CPU data covers completely, so one glBufferData carries it.
    const std::vector<std::string> expected = {
        RecordingGl::text("glGenBuffers", 1, RecordingGl::ptr()),
        RecordingGl::text("glBindBuffer", GL_ARRAY_BUFFER, name),
        RecordingGl::text("glBufferData", GL_ARRAY_BUFFER, 24, RecordingGl::ptr(), GL_STATIC_DRAW),
    };
    EXPECT_EQ(rec.calls, expected);
    EXPECT_EQ(buffer.getLoadState(), LOADED);

    rec.calls.clear();
    buffer.unload();
    EXPECT_EQ(rec.calls, (std::vector<std::string>{RecordingGl::text("glGetError"),
                                                   RecordingGl::text("glDeleteBuffers", 1, RecordingGl::ptr())}));
    EXPECT_EQ(buffer.getGlName(), 0u);
    EXPECT_EQ(buffer.getLoadState(), UNLOADED);
}

// The buffer needs 16 * 2 = 32 bytes but only 10 are given. Storage is allocated at full size with
// a null pointer, then the 10 available bytes are uploaded separately; passing the pointer with
// size 32 would read 22 bytes past the array.
TEST(GlesBuffers, ShortCpuDataIsNeverReadPastItsEnd)
{
    RecordingGl rec;
    unsigned char bytes[10] = {};
    GlesBuffer buffer;
    buffer.setElementByteSize(16);
    buffer.setElementCount(2);
    buffer.setCpuData(qvMemory::BufferView<unsigned char>(bytes, sizeof(bytes)));
    ASSERT_TRUE(buffer.load());
    EXPECT_TRUE(rec.called(RecordingGl::text("glBufferData", GL_ARRAY_BUFFER, 32, nullptr, GL_STATIC_DRAW)));
    EXPECT_TRUE(rec.called(RecordingGl::text("glBufferSubData", GL_ARRAY_BUFFER, 0, 10, RecordingGl::ptr())));
}

// Follows one buffer through a refused map before loading, a read map, a second map while the
// first is open, and a write map.
TEST(GlesBuffers, MapsReadOrWriteBackTheWholeBufferOnce)
{
    qvTestSupport::GraphicsLogCapture log;
    RecordingGl rec;
    GlesBuffer buffer;
    buffer.setResourceName("buf");
    buffer.setElementByteSize(4);
    buffer.setElementCount(4);
    EXPECT_EQ(buffer.map(MapRequestDescriptor(MAP_READ, 0))._data, nullptr);
    EXPECT_EQ(log.lastMessage(), "Cannot map an uninitialized buffer. [buf]");
    ASSERT_TRUE(buffer.load());

    rec.calls.clear();
    // Stands in for the driver's copy with a recognisable value, so that finding 3 in the last of
    // the 4 * 4 = 16 bytes shows that the whole buffer was read.
    rec.behaviour.glGetBufferSubData = [](GLenum, GLintptr, GLsizeiptr size, void* data) {
        std::memset(data, 3, static_cast<size_t>(size));
    };
    const MapResult read = buffer.map(MapRequestDescriptor(MAP_READ, 0));
    ASSERT_NE(read._data, nullptr);
    EXPECT_EQ(read._rowPitch, 16u);
    EXPECT_EQ(read._data[15], 3);
    // A buffer that is already mapped refuses another map with a null pointer until unmap is
    // called.
    EXPECT_EQ(buffer.map(MapRequestDescriptor(MAP_READ, 0))._data, nullptr);
    buffer.unmap(UnmapRequestDescriptor());
    // Unmapping after a read uploads nothing, as the contents cannot have been changed through it.
    EXPECT_TRUE(rec.callsOf("glBufferSubData").empty());

    const MapResult written = buffer.map(MapRequestDescriptor(MAP_WRITE, 0));
    ASSERT_NE(written._data, nullptr);
    // Still the one call made by the read map: mapping for writing does not fetch the old
    // contents. The write-back covers all 16 bytes, so a writer has to fill the whole range.
    EXPECT_EQ(rec.callsOf("glGetBufferSubData").size(), 1u);
    buffer.unmap(UnmapRequestDescriptor());
    EXPECT_EQ(rec.callsOf("glBufferSubData"), std::vector<std::string>{RecordingGl::text(
                                                  "glBufferSubData", GL_ARRAY_BUFFER, 0, 16, RecordingGl::ptr())});
}

// Switching a usage on adds its bind flag. Before loading that is all that happens, and nothing is
// logged; on a loaded buffer the object has to be made again, which is announced because its
// contents may be lost.
TEST(GlesBuffers, UsageSwitchesSetTheirBindFlagAndReloadALoadedBuffer)
{
    qvTestSupport::GraphicsLogCapture log;
    RecordingGl rec;
    GlesBuffer buffer;
    buffer.setBindFlags(BIND_VERTEX_BUFFER);
    buffer.setElementByteSize(4);
    buffer.setElementCount(1);
    buffer.prepareForComputeResourceUsage(true);
    EXPECT_EQ(buffer.getBindFlags(), BIND_VERTEX_BUFFER | BIND_UNORDERED_ACCESS);
    EXPECT_TRUE(log.entries.empty());
    buffer.prepareForComputeResourceUsage(false);
    ASSERT_TRUE(buffer.load());
    buffer.prepareForOutputStreamUsage(true);
    EXPECT_EQ(log.lastMessage(), "Stream Output resource usage preparation : Buffer is loaded and is not well set. "
                                 "Reloading it, data may be lost.");
    // The recorder is not cleared here, so the count includes the first load: one name from load
    // and one from the reload. Asking again with the flag already set leaves it at 2.
    EXPECT_EQ(rec.callsOf("glGenBuffers").size(), 2u);
    buffer.prepareForOutputStreamUsage(true);
    EXPECT_EQ(rec.callsOf("glGenBuffers").size(), 2u);
}
