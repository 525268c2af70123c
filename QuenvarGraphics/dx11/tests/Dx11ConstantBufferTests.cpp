/*
 * Checks that the values held in a constant buffer's memory slots arrive on the device, both as
 * raw bytes and as a drawn colour. The fixture compiles a vertex shader and a pixel shader that
 * returns the first four floats of the buffer at b1. Each test adds, changes or deletes slots,
 * calls _prepareGpuBuffer() and, before reading contents, updateData(), then inspects the device
 * buffer. Along the way the layout flag and the buffer's identity tell a rewrite in place from a
 * rebuild.
 */
#include "Dx11TestPrograms.h"
#include "Dx11TestSupport.h"

#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/dx11/Dx11ConstantBuffer.h>
#include <QuenvarGraphics/dx11/Dx11HlslCompilation.h>
#include <QuenvarGraphics/dx11/portable/Dx11MemorySlots.h>

#include <cstring>
#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx11;
using namespace qvTestSupport;
using qvMaths::Matrix;
using qvMaths::Vector;

namespace
{
    using Bytes = std::vector<unsigned char>;

    // Expected contents are compared as the floats' exact bit patterns, with no tolerance.
    Bytes floatBytes(const std::vector<float>& values)
    {
        Bytes bytes(values.size() * sizeof(float));
        std::memcpy(bytes.data(), values.data(), bytes.size());
        return bytes;
    }

    class Dx11ConstantBufferTest : public Dx11Test
    {
    protected:
        void SetUp() override
        {
            Dx11Test::SetUp();
            // The pixel shader declares only 16 bytes, so it can still draw with a larger buffer:
            // whatever follows the first vector is ignored.
            const ProgramSourcesHolder sources = sourcesOf(
                "float4 main(float3 position : POSITION) : SV_POSITION\n{\n    return float4(position, 1.0);\n}\n",
                "cbuffer Colours : register(b1)\n{\n    float4 colour;\n};\n"
                "float4 main(float4 position : SV_POSITION) : SV_TARGET\n{\n    return colour;\n}\n");
            HlslProgramSettings settings;
            settings.name = "Colour";
            HlslCompilationResult result;
            stages = compileHlslStages(sources, settings, result);
            // A fatal failure in SetUp keeps the test body from running, so no test draws with
            // missing shaders.
            ASSERT_TRUE(result.success) << textOf(result.message);
        }

        // Needs an earlier _prepareGpuBuffer(), since getGpuBuffer() is null until then.
        Bytes onDevice(const Dx11ConstantBuffer& buffer)
        {
            return readBufferBack(device, context, buffer.getGpuBuffer()->getApiBuffer());
        }

        // The centre pixel drawn with the buffer's first value as the colour.
        Bytes centreDrawnWith(const Dx11ConstantBuffer& buffer, const std::string& artifact)
        {
            // The vertex bytecode goes along with the shader because Direct3D 11 checks an input
            // layout against the shader's input signature.
            const Bytes pixels = drawCentreTriangle(device, context, stages.vertexShader.Get(), stages.getBytecode(VERTEX_SHADER),
                                                    stages.pixelShader.Get(), buffer.getGpuBuffer()->getApiBuffer());
            // An empty result can't equal the four expected bytes, so a failed draw fails the
            // comparison and the indexing below stays in range.
            if (pixels.size() != drawnSize * drawnSize * 4)
                return {};
            saveArtifact(artifact, pixels.data(), drawnSize, drawnSize);
            // Row times width plus column, times four bytes per pixel. With a width of 8, for
            // example, this would be (4 * 8 + 4) * 4 = 144.
            const size_t centre = (drawnSize / 2 * drawnSize + drawnSize / 2) * 4;
            return Bytes(pixels.begin() + centre, pixels.begin() + centre + 4);
        }

        CompiledStages stages;
    };

    TEST_F(Dx11ConstantBufferTest, BufferRebuiltAfterAChangeHoldsTheNewBytesOnTheDevice)
    {
        Dx11ConstantBuffer buffer;
        EXPECT_EQ(buffer.getGpuBuffer(), nullptr);
        ShaderPassMemorySlot* colour = buffer.addPassMemorySlot();
        EXPECT_NE(dynamic_cast<Dx11ShaderPassMemorySlot*>(colour), nullptr);
        colour->setFromVector(Vector(0.f, 1.f, 0.f, 1.f));
        buffer._prepareGpuBuffer();
        buffer.updateData();
        ASSERT_NE(buffer.getGpuBuffer(), nullptr);
        EXPECT_EQ(buffer.getGpuBuffer()->getResourceName(), "qv_ConstantBuffer");
        EXPECT_FALSE(buffer.getLayoutDirty());
        // Kept as a plain pointer without a reference, to tell later whether the device buffer is
        // still the same one.
        ID3D11Buffer* first = buffer.getGpuBuffer()->getApiBuffer();
        ASSERT_NE(first, nullptr);
        D3D11_BUFFER_DESC description;
        first->GetDesc(&description);
        // One vector slot is four floats of 4 bytes.
        EXPECT_EQ(description.ByteWidth, 16u);
        // Dynamic usage with CPU write access lets the contents be replaced by mapping, without
        // creating another buffer.
        EXPECT_EQ(description.Usage, D3D11_USAGE_DYNAMIC);
        EXPECT_EQ(description.BindFlags, static_cast<UINT>(D3D11_BIND_CONSTANT_BUFFER));
        EXPECT_EQ(description.CPUAccessFlags, static_cast<UINT>(D3D11_CPU_ACCESS_WRITE));
        EXPECT_EQ(onDevice(buffer), floatBytes({0.f, 1.f, 0.f, 1.f}));
        EXPECT_EQ(centreDrawnWith(buffer, "Dx11ConstantBufferGreen"), (Bytes{0, 255, 0, 255}));

        // A value changed in place: the same buffer, rewritten.
        buffer.getPassMemorySlotReadOnly(0)->setFromVector(Vector(0.f, 0.f, 1.f, 1.f));
        buffer._prepareGpuBuffer();
        buffer.updateData();
        // An unchanged pointer shows that setting a value through this accessor caused no rebuild.
        EXPECT_EQ(buffer.getGpuBuffer()->getApiBuffer(), first);
        EXPECT_EQ(onDevice(buffer), floatBytes({0.f, 0.f, 1.f, 1.f}));
        EXPECT_EQ(centreDrawnWith(buffer, "Dx11ConstantBufferBlue"), (Bytes{0, 0, 255, 255}));

        // A slot added: the buffer is rebuilt at the new size, the values packed one after the other.
        const Matrix counting(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
        buffer.addPassMemorySlot()->setFromMatrix(counting);
        buffer.getPassMemorySlot(0)->setFromVector(Vector(1.f, 1.f, 0.f, 1.f));
        EXPECT_TRUE(buffer.getLayoutDirty());
        buffer._prepareGpuBuffer();
        buffer.updateData();
        // The buffer is fetched again because the rebuild may have released the one that first
        // points to.
        buffer.getGpuBuffer()->getApiBuffer()->GetDesc(&description);
        // 16 bytes for the vector plus 64 for the matrix's sixteen floats.
        EXPECT_EQ(description.ByteWidth, 80u);
        // The matrix is expected in the order its constructor took the elements, directly behind
        // the vector and not transposed.
        EXPECT_EQ(onDevice(buffer), floatBytes({1, 1, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
        EXPECT_EQ(centreDrawnWith(buffer, "Dx11ConstantBufferYellow"), (Bytes{255, 255, 0, 255}));
    }

    // Walks one buffer through four states: a vector slot, no slot at all, a slot without a kind,
    // and a time slot. The device buffer should exist only in the first and the last.
    TEST_F(Dx11ConstantBufferTest, WithoutSlotsTheBufferStaysUnloadedUntilSlotsCome)
    {
        Dx11ConstantBuffer buffer;
        buffer.addPassMemorySlot()->setFromVector(Vector(1.f, 0.f, 0.f, 1.f));
        buffer._prepareGpuBuffer();
        ASSERT_NE(buffer.getGpuBuffer()->getApiBuffer(), nullptr);

        buffer.deletePassMemorySlot(0);
        buffer._prepareGpuBuffer();
        buffer.updateData();
        // The wrapper object outlives the deletion of the last slot; only the device buffer inside
        // it is gone.
        EXPECT_EQ(buffer.getGpuBuffer()->getLoadState(), UNLOADED);
        EXPECT_EQ(buffer.getGpuBuffer()->getApiBuffer(), nullptr);
        EXPECT_TRUE(buffer.getLayoutDirty()) << "the next slot rebuilds the buffer";

        // A slot of no kind has no bytes: nothing to create, and nothing is tried again before the next change.
        buffer.addPassMemorySlot();
        buffer._prepareGpuBuffer();
        EXPECT_EQ(buffer.getGpuBuffer()->getApiBuffer(), nullptr);
        // Here the flag is cleared although no buffer was created, unlike the case without slots,
        // where it stays set.
        EXPECT_FALSE(buffer.getLayoutDirty());
        EXPECT_FALSE(logged("Constant buffer creation failure.", "Dx11ConstantBuffer"));

        // Giving the existing slot a kind is enough to get a buffer created, with no slot added.
        buffer.getPassMemorySlot(0)->setAsTime(1000);
        buffer._prepareGpuBuffer();
        buffer.updateData();
        const Bytes time = onDevice(buffer);
        // Stops the test before the copy below, which reads exactly four floats.
        ASSERT_EQ(time.size(), 16u);
        float values[4];
        std::memcpy(values, time.data(), sizeof values);
        EXPECT_EQ(values[0], 1000.f);
        // The second float is only bounded from above, while the other three are matched exactly.
        EXPECT_LT(values[1], 1000.f);
        EXPECT_EQ(values[2], 0.f);
        EXPECT_EQ(values[3], 0.f);
    }
}
