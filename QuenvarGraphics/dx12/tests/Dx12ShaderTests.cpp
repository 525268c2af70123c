/*
 * Writes constant buffers and instance data through Dx12Shader and reads the bytes back from the
 * upload memory's CPU address to prove where each value landed. Constant buffers are filled slot
 * by slot and placed by writeConstantBuffers. Instances need beginInstances first, which takes a
 * chunk; writeInstance and writeInstancesInChunk then fill it, and writeInstance alone moves on to
 * the next one. Entities are null throughout, so the slots must supply values without a scene. The
 * last test leaves memory aside and follows the instance layout's hash and the program change
 * listeners.
 */
#include "Dx12TestSupport.h"

#include <QuenvarGraphics/resources/ShaderCustomSlots.h>
#include <QuenvarGraphics/resources/ShaderInstanceMemorySlot.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/dx12/Dx12ConstantBuffer.h>
#include <QuenvarGraphics/dx12/Dx12Shader.h>
#include <QuenvarGraphics/dx12/Dx12UploadBufferPool.h>
#include <QuenvarMaths/Matrix.h>
#include <QuenvarMaths/Vector.h>

#include <cstring>
#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx12;
using namespace qvTestSupport;
using qvMaths::Matrix;
using qvMaths::Vector;

namespace
{
    using Dx12ShaderTest = Dx12SharedDeviceTest;

    // Writes the number of instances it wrote before, as four floats, so that each instance shows where it went.
    class CountingValue : public ShaderInstanceCustomSlot
    {
    public:
        CountingValue() { setSemanticName("COUNT"); }
        // Must equal the size of the array that fillDataBuffer copies: four floats of 4 bytes. It
        // also sets the stride the tests below rely on, 16 alone or 80 behind a 64-byte matrix.
        unsigned int getDataByteSize() override { return 16; }
        void fillDataBuffer(Entity*, void* destination) override
        {
            // The count goes in the first float and the other three stay zero, so the tests read
            // back one float per instance.
            const float value[4] = {static_cast<float>(_written), 0, 0, 0};
            std::memcpy(destination, value, sizeof(value));
            ++_written;
        }

    private:
        // Counted per object, so a test that wants its numbers to start at 0 gives its shader a
        // new CountingValue.
        unsigned int _written = 0;
    };

    TEST_F(Dx12ShaderTest, ConstantBuffersPackTheirSlotsIntoWhole256ByteViewsOfTheFramesMemory)
    {
        Dx12Shader shader;
        ConstantBuffer* lit = shader.addConstantBuffer(0, 0);
        const Matrix view(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
        const Matrix projection(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 1, 0, 0, -1, 0);
        // Slots are laid out in the order they are added. The two matrices take bytes 0 to 63 and
        // 64 to 127, and the three vectors start at 128, 144 and 160.
        lit->addPassMemorySlot()->setFromMatrix(view);
        lit->addPassMemorySlot()->setFromMatrix(projection);
        lit->addPassMemorySlot()->setFromVector(Vector(0.5f, 0.5f, 0.5f, 1.0f));
        lit->addPassMemorySlot()->setFromVector(Vector(0.3f, -0.3f, 0.3f, 1.0f));
        lit->addPassMemorySlot()->setFromVector(Vector(0.4f, 0.4f, 0.4f, 0.4f));
        // A buffer without slots still has to get a view of its own, so that its register has
        // something valid to point at.
        ConstantBuffer* empty = shader.addConstantBuffer(1, 0);
        // Two matrices of 64 bytes and three vectors of 16 make 128 + 48 = 176, the size before
        // rounding.
        ASSERT_EQ(lit->getDataSize(), 176u);

        shader.writeConstantBuffers();
        const auto& litBuffer = *static_cast<Dx12ConstantBuffer*>(lit);
        const auto& emptyBuffer = *static_cast<Dx12ConstantBuffer*>(empty);
        ASSERT_TRUE(litBuffer.hasCurrentView());
        ASSERT_TRUE(emptyBuffer.hasCurrentView());
        // Direct3D 12 wants constant buffer views sized in multiples of 256 and starting on a
        // 256-byte boundary, so 176 bytes round up to 256.
        EXPECT_EQ(litBuffer.getViewSize(), 256u);
        EXPECT_EQ(emptyBuffer.getViewSize(), 256u);
        EXPECT_EQ(litBuffer.getAllocation().gpuAddress % 256, 0u);
        // The empty buffer's memory comes right after the first one's whole view.
        EXPECT_EQ(emptyBuffer.getAllocation().gpuAddress, litBuffer.getAllocation().gpuAddress + 256);
        // The CPU and GPU addresses must advance by the same 256 bytes, or the shader would read
        // other memory than the one written here.
        EXPECT_EQ(static_cast<char*>(emptyBuffer.getAllocation().cpuAddress),
                  static_cast<char*>(litBuffer.getAllocation().cpuAddress) + 256);
        EXPECT_EQ(litBuffer.getName(), qvMemory::StringView(shader.getResourceName()));

        // This pointer is kept across the second write below. litBuffer is a reference to the live
        // object, so its getAllocation will by then describe the new memory while this one still
        // names the old.
        const char* memory = static_cast<const char*>(litBuffer.getAllocation().cpuAddress);
        EXPECT_EQ(floatsAt(memory, 16), floatsOf(view));
        EXPECT_EQ(floatsAt(memory + 64, 16), floatsOf(projection));
        EXPECT_EQ(floatsAt(memory + 128, 4), (std::vector<float>{0.5f, 0.5f, 0.5f, 1.0f}));
        EXPECT_EQ(floatsAt(memory + 144, 4), (std::vector<float>{0.3f, -0.3f, 0.3f, 1.0f}));
        EXPECT_EQ(floatsAt(memory + 160, 4), (std::vector<float>{0.4f, 0.4f, 0.4f, 0.4f}));

        // A second use takes fresh memory: what the GPU may still read of the first stays as it was.
        lit->getPassMemorySlot(2)->setFromVector(Vector(9, 9, 9, 9));
        // Slot 2 is the vector at byte 128. Its new value may appear only in the new allocation,
        // which the two reads at that offset compare.
        shader.writeConstantBuffers();
        EXPECT_NE(litBuffer.getAllocation().cpuAddress, memory);
        EXPECT_EQ(floatsAt(memory + 128, 4), (std::vector<float>{0.5f, 0.5f, 0.5f, 1.0f}));
        EXPECT_EQ(floatsAt(static_cast<const char*>(litBuffer.getAllocation().cpuAddress) + 128, 4),
                  (std::vector<float>{9, 9, 9, 9}));
    }

    TEST_F(Dx12ShaderTest, InstanceChunksHoldTheMaximumPerBufferAndThe257thInstanceStartsTheNext)
    {
        Dx12Shader shader;
        shader.addInstanceMemorySlot()->setAsWorldMatrix();
        shader.beginInstances();
        EXPECT_EQ(shader.getInstanceStride(), 64u);
        // The chunk is sized for the whole maximum at once: 256 instances of 64 bytes are 16384
        // bytes, before any instance is written.
        EXPECT_EQ(shader.getChunk().size, 16384u);
        EXPECT_EQ(shader.getChunk().stride, 64u);
        ASSERT_NE(shader.getChunk().cpuAddress, nullptr);
        // Saved now because getChunk describes the current chunk, which the 257th instance will
        // replace.
        const D3D12_GPU_VIRTUAL_ADDRESS firstChunk = shader.getChunk().gpuAddress;
        const char* firstMemory = static_cast<const char*>(shader.getChunk().cpuAddress);

        const Dx12InstanceWrite first = shader.writeInstance(nullptr);
        ASSERT_NE(first.view, nullptr);
        // beginInstances has already taken the first chunk, so the first write has nothing to
        // start.
        EXPECT_FALSE(first.startedChunk);
        EXPECT_EQ(first.view->BufferLocation, firstChunk);
        EXPECT_EQ(first.view->SizeInBytes, 16384u);
        EXPECT_EQ(first.view->StrideInBytes, 64u);
        // An entity without a node is drawn where it stands: the identity.
        EXPECT_EQ(floatsAt(firstMemory, 16), floatsOf(Matrix()));

        // With the instance written above, these 255 writes bring the chunk to exactly 256, and
        // none of them may report a new one.
        for (int i = 1; i < 256; ++i)
            EXPECT_FALSE(shader.writeInstance(nullptr).startedChunk);
        const Dx12InstanceWrite next = shader.writeInstance(nullptr);
        EXPECT_TRUE(next.startedChunk);
        // The view pointer is the same for both chunks, so comparing pointers would not tell a
        // caller that the buffer moved. The generation does.
        EXPECT_NE(next.chunkGeneration, first.chunkGeneration);
        // The same view object, now describing the second chunk.
        EXPECT_EQ(next.view, first.view);
        EXPECT_NE(next.view->BufferLocation, firstChunk);
        EXPECT_EQ(next.view->BufferLocation, shader.getChunk().gpuAddress);
    }

    TEST_F(Dx12ShaderTest, EachInstanceLandsInTheChunkItWasCountedIn)
    {
        Dx12Shader shader;
        shader.addInstanceMemorySlot()->setAsCustom(new CountingValue());
        shader.beginInstances();
        const char* firstMemory = static_cast<const char*>(shader.getChunk().cpuAddress);
        ASSERT_NE(firstMemory, nullptr);
        // Counts 0 to 255 fill the first chunk and count 256 is left for the second. An instance
        // written before the chunk switch, or counted twice, would show up as a shifted number.
        for (int i = 0; i < 257; ++i)
            shader.writeInstance(nullptr);
        const char* secondMemory = static_cast<const char*>(shader.getChunk().cpuAddress);
        ASSERT_NE(secondMemory, firstMemory);
        // The first chunk is read after the second was started, so its contents must outlive the
        // switch. The 16-byte stride puts instance i at byte 16 * i.
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(floatsAt(firstMemory + 16 * i, 1)[0], static_cast<float>(i)) << i;
        EXPECT_EQ(floatsAt(secondMemory, 1)[0], 256.0f);
    }

    // The bulk writes of a run of instances: the one user value alone, and a world matrix beside it (written
    // through the slots), each as many as the chunk takes, then on in the next chunk that writeInstance starts.
    TEST_F(Dx12ShaderTest, RunsOfInstancesFillTheChunkInOrderAndStopWhereItIsFull)
    {
        const struct
        {
            // With the matrix slot added first, the stride is 64 + 16 = 80 and the count sits
            // behind the matrix at byte 64.
            bool withMatrix;
            uint32_t stride;
            // Where the counted value sits in each instance.
            uint32_t countOffset;
        } cases[] = {{false, 16, 0}, {true, 80, 64}};
        for (const auto& test : cases)
        {
            SCOPED_TRACE(test.withMatrix ? "matrix and value" : "value alone");
            Dx12Shader shader;
            shader.setMaxInstancePerBuffer(100);
            if (test.withMatrix)
                shader.addInstanceMemorySlot()->setAsWorldMatrix();
            shader.addInstanceMemorySlot()->setAsCustom(new CountingValue());
            shader.beginInstances();
            ASSERT_EQ(shader.getInstanceStride(), test.stride);
            const char* firstMemory = static_cast<const char*>(shader.getChunk().cpuAddress);
            ASSERT_NE(firstMemory, nullptr);
            // Stands in for the lookup that maps an index in the run to its entity; each instance
            // here has none.
            const auto noEntity = [](uint32_t) -> Entity* { return nullptr; };

            EXPECT_EQ(shader.writeInstancesInChunk(30, noEntity), 30u);
            // The chunk holds 100 and already has 30, so only 70 of the 250 are taken. The return
            // value tells the caller where to resume.
            EXPECT_EQ(shader.writeInstancesInChunk(250, noEntity), 70u);
            EXPECT_EQ(shader.getInstancesInChunk(), 100u);
            // A full chunk takes nothing and is not replaced by the bulk write. The caller has to
            // use writeInstance to get over the boundary.
            EXPECT_EQ(shader.writeInstancesInChunk(150, noEntity), 0u);
            EXPECT_TRUE(shader.writeInstance(nullptr).startedChunk);
            // The single write above took the first place of the new chunk, which leaves 99 of the
            // 100.
            EXPECT_EQ(shader.writeInstancesInChunk(149, noEntity), 99u);

            const char* secondMemory = static_cast<const char*>(shader.getChunk().cpuAddress);
            ASSERT_NE(secondMemory, firstMemory);
            // Counts run 0 to 99 in the first chunk and 100 to 199 in the second. Had a refused
            // instance still been counted, the second chunk would start above 100.
            for (uint32_t i = 0; i < 100; ++i)
            {
                ASSERT_EQ(floatsAt(firstMemory + test.stride * i + test.countOffset, 1)[0], static_cast<float>(i)) << i;
                ASSERT_EQ(floatsAt(secondMemory + test.stride * i + test.countOffset, 1)[0], static_cast<float>(100 + i)) << i;
            }
            if (test.withMatrix)
            {
                // The last instance's matrix starts at byte 80 * 99 = 7920 of the 8000-byte chunk,
                // so the bulk path wrote the matrix slot right up to the end of the run.
                EXPECT_EQ(floatsAt(secondMemory + test.stride * 99, 16), floatsOf(Matrix()));
            }
        }
    }

    // The chunk's memory was taken for the maximum of its start: a larger maximum set while it is written
    // would otherwise write past it, into whatever the page holds next.
    TEST_F(Dx12ShaderTest, AMaximumChangedWhileAChunkIsWrittenAppliesFromTheNextChunk)
    {
        Dx12Shader shader;
        shader.setMaxInstancePerBuffer(4);
        shader.addInstanceMemorySlot()->setAsCustom(new CountingValue());
        shader.beginInstances();
        // Four instances of 16 bytes, fixed when beginInstances took the memory.
        ASSERT_EQ(shader.getChunk().size, 64u);
        shader.writeInstance(nullptr);
        shader.setMaxInstancePerBuffer(8);
        // One of the four places is used, so three remain, although the new maximum of 8 would
        // suggest seven.
        EXPECT_EQ(shader.writeInstancesInChunk(10, [](uint32_t) -> Entity* { return nullptr; }), 3u);
        const Dx12InstanceWrite next = shader.writeInstance(nullptr);
        EXPECT_TRUE(next.startedChunk);
        ASSERT_NE(next.view, nullptr);
        // The new chunk is the first to use the larger maximum: 8 * 16 = 128 bytes.
        EXPECT_EQ(next.view->SizeInBytes, 128u);
        // The write that started this chunk was its first, so seven more fill it and the following
        // one must start another.
        for (int i = 0; i < 7; ++i)
            EXPECT_FALSE(shader.writeInstance(nullptr).startedChunk) << i;
        EXPECT_TRUE(shader.writeInstance(nullptr).startedChunk);
    }

    TEST_F(Dx12ShaderTest, AChunkNeverExceedsOneInstancePage)
    {
        const struct
        {
            unsigned int maximum;
            // 80 bytes per instance with the counted value, 64 without.
            bool counted;
            // The smaller of the maximum and what 65536 bytes hold. At 80 bytes that is 819 (65520
            // bytes, the remainder is too small for another), at 64 bytes it is 1024, so 100000
            // and 2000 are cut while 256 and 1000 stand.
            uint32_t perChunk;
        } cases[] = {{256, true, 256}, {100000, true, 819}, {1000, false, 1000}, {2000, false, 1024}};
        for (const auto& test : cases)
        {
            Dx12Shader shader;
            shader.setMaxInstancePerBuffer(test.maximum);
            shader.addInstanceMemorySlot()->setAsWorldMatrix();
            if (test.counted)
                shader.addInstanceMemorySlot()->setAsCustom(new CountingValue());
            shader.beginInstances();
            SCOPED_TRACE(test.maximum);
            EXPECT_EQ(shader.getInstancesPerChunk(), test.perChunk);
            EXPECT_LE(shader.getChunk().size, 65536u);
            EXPECT_NE(shader.getChunk().cpuAddress, nullptr);
        }
    }

    TEST_F(Dx12ShaderTest, ShaderWithoutInstanceBytesWritesNothingAndSaysSo)
    {
        // Set up before the write so that the message is caught when it is logged.
        GraphicsLogCapture captured;
        Dx12Shader shader;
        shader.setResourceName("bare");
        shader.beginInstances();
        // With no slot there is no stride and so no buffer to describe. The null view is how the
        // caller learns to skip the draw.
        const Dx12InstanceWrite write = shader.writeInstance(nullptr);
        EXPECT_EQ(write.view, nullptr);
        EXPECT_TRUE(captured.contains("Shader 'bare' has no instance memory for this draw; the draw is skipped.", "Dx12Shader"));
    }

    class RecordingListener : public Dx12ShaderChangeListener
    {
    public:
        // Keeps both pointers in call order, so a missed, repeated or swapped notification makes
        // the comparison fail.
        void shaderProgramChanged(Program* previous, Program* current) override { calls.push_back({previous, current}); }
        std::vector<std::pair<Program*, Program*>> calls;
    };

    TEST_F(Dx12ShaderTest, TheInstanceLayoutFollowsSlotEditsAndListenersHearOfProgramChanges)
    {
        Dx12Shader shader;
        shader.addInstanceMemorySlot()->setAsWorldMatrix();
        // Hash of the layout with the world matrix alone, kept to show at the end that the same
        // layout gives the same hash again.
        const uint64_t world = shader.getInstanceLayout().hash;
        EXPECT_EQ(shader.getInstanceLayout().entries.size(), 1u);
        shader.addInstanceMemorySlot()->setAsCustom(new CountingValue());
        EXPECT_EQ(shader.getInstanceLayout().entries.size(), 2u);
        const uint64_t both = shader.getInstanceLayout().hash;
        EXPECT_NE(both, world);
        // Same two slots, other order: the custom value now comes first. The hash must change too,
        // since the byte offsets of the elements did.
        shader.changeInstanceMemorySlotOrder(0, 1);
        EXPECT_EQ(shader.getInstanceLayout().entries[0].kind, FOUR_FLOATS_ELEMENT);
        EXPECT_NE(shader.getInstanceLayout().hash, both);
        // Slot 0 is the custom value after the swap, so the matrix is left alone. The hash depends
        // on the present slots and not on the edits that led to them.
        shader.deleteInstanceMemorySlot(0);
        EXPECT_EQ(shader.getInstanceLayout().hash, world);

        RecordingListener a, b;
        shader.shaderListeners = {&a, &b};
        // An address where no Program lives, compared by value only. Neither setProgram nor the
        // listeners may read through it.
        Program* first = reinterpret_cast<Program*>(0x10);
        shader.setProgram(first);
        shader.setProgram(nullptr);
        const std::vector<std::pair<Program*, Program*>> expected = {{nullptr, first}, {first, nullptr}};
        EXPECT_EQ(a.calls, expected);
        EXPECT_EQ(b.calls, expected);
    }
}
