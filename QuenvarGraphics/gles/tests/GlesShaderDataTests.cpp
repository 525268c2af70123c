/*
 * Checks the bytes that shader pass slots write and how a shader passes them to GL. Slots write
 * one after another into a constant buffer's CPU block; feedPassData() uploads that block at once
 * and appends bind commands to a list, which take effect only when executed. Matrices are stored
 * by rows and written as columns, so expected matrix bytes go through a transpose. The tests go
 * from single slots to whole buffers and then to the order of the commands.
 */
#include "../../tests/resources/ShaderSlotFixture.h"

#include <QuenvarGraphics/resources/ShaderCustomSlots.h>
#include <QuenvarGraphics/gles/GlesConstantBuffer.h>
#include <QuenvarGraphics/gles/GlesMemorySlots.h>
#include <QuenvarGraphics/gles/GlesSampler.h>
#include <QuenvarGraphics/gles/GlesShader.h>
#include <QuenvarMaths/Quaternion.h>

#include <testSupport/glesGraphics/RecordingGl.h>

#include <cmath>
#include <functional>
#include <string>

using namespace qvGraphics;
using namespace qvGraphics::gles;
using namespace qvGraphicsTests;
using qvMaths::Matrix;
using qvMaths::Vector;
using qvTestSupport::RecordingGl;

namespace
{
    // A matrix whose sixteen entries all differ, so that a missing or doubled transpose shows.
    Matrix countingMatrix()
    {
        // Entries count from 1 along the rows: row 1, column 2 holds 1 + 4 + 2 = 7. Written as
        // columns, the sequence starts 1, 5, 9, 13.
        Matrix m;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                m.m[row][column] = static_cast<float>(1 + row * 4 + column);
        return m;
    }

    // Gives the bytes expected in a uniform block: the transpose laid out row by row is the
    // original laid out column by column.
    Bytes columnsOf(const Matrix& matrix) { return matrixBytes(matrix.getTranspose()); }

    // Stands for a user-defined slot with a recognisable pattern. The size it reports and the
    // number of bytes it fills must agree, since the destination is sized from the former.
    class GlesPatternSlot : public ShaderPassCustomSlot
    {
    public:
        unsigned int getDataByteSize() override { return 8; }
        void fillDataBuffer(void* destination) override
        {
            for (unsigned char i = 0; i < 8; ++i)
                static_cast<unsigned char*>(destination)[i] = static_cast<unsigned char>(0xA0 + i);
        }
    };

    class GlesShaderData : public ShaderSlotFixture
    {
    protected:
        // The slot's own reported size decides how many bytes are collected, so a wrong size shows
        // up in the comparison as well as wrong contents.
        Bytes written(GlesShaderPassMemorySlot& slot)
        {
            return filled(slot.getDataSize(), [&slot](unsigned char* out) { slot.writeData(out); });
        }

        // As a fixture member it outlives the shaders and samplers local to a test body, so GL
        // calls from their destructors still find it.
        RecordingGl rec;
    };
}

// One table row per slot kind, each run on a fresh slot so that no setting carries over. Rows
// given a null camera expect the values of the active one.
TEST_F(GlesShaderData, EveryKindWritesItsSizeAndLayoutWithMatricesTurnedToColumns)
{
    // With this range far - near is 100, which gives the projection parameters round numbers: 101
    // / 100 = 1.01 and -1 / 100 = -0.01, followed by near and far themselves.
    eye->setNear(1.f);
    eye->setFar(101.f);
    TextureManager::getInstanceRef().setActiveRenderTarget(sizedTexture("target", 640, 480, 1, 3));
    const Matrix stored = countingMatrix();
    // Scratch space shared by both corner rows; each fills it again when its expected bytes are
    // asked for.
    Vector corners[4];

    // The expected bytes are a function, so they are worked out in the loop after the slot has
    // been set, not while the table is built. Rows with a tolerance compare computed floats with
    // rounded constants.
    struct Case
    {
        const char* kind;
        std::function<void(GlesShaderPassMemorySlot&)> set;
        std::function<Bytes()> expected;
        float tolerance;
    };
    const Case cases[] = {
        {"vector", [](auto& s) { s.setFromVector(Vector(1.f, -2.f, 3.5f, 4.f)); },
         [] { return floatBytes({1.f, -2.f, 3.5f, 4.f}); }, 0.f},
        {"matrix", [&](auto& s) { s.setFromMatrix(stored); },
         [] { return floatBytes({1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}); }, 0.f},
        {"camCornersWorld", [&](auto& s) { s.setAsCamCornersWorld(eye); },
         [&] {
             // The corners come from the camera itself, so this row checks their order and
             // packing, not the camera's geometry.
             eye->getFrustumCornersDirectionsWorld(corners[0], corners[1], corners[2], corners[3]);
             return vectorBytes({corners[0], corners[1], corners[2], corners[3]});
         },
         0.f},
        {"camCornersView", [&](auto& s) { s.setAsCamCornersView(nullptr); },
         [&] {
             active->getFrustumCornersDirectionsView(corners[0], corners[1], corners[2], corners[3]);
             return vectorBytes({corners[0], corners[1], corners[2], corners[3]});
         },
         0.f},
        {"targetSize", [](auto& s) { s.setAsTargetSize(); }, [] { return intBytes({640, 480, 1, 3}); }, 0.f},
        {"projectionParams", [&](auto& s) { s.setAsProjectionParameters(eye); },
         [] { return floatBytes({1.01f, -0.01f, 1.f, 101.f}); }, 1e-6f},
        {"textureSize", [&](auto& s) { s.setAsTextureSize(texture); }, [] { return intBytes({16, 8, 6, 5}); }, 0.f},
        {"viewMatrix", [&](auto& s) { s.setAsViewMatrix(eye); }, [&] { return columnsOf(eye->getViewMatrix()); }, 0.f},
        {"viewMatrixInv", [&](auto& s) { s.setAsViewMatrixInv(nullptr); },
         [&] { return columnsOf(active->getViewMatrix().getInverseMat4()); }, 0.f},
        {"projMatrix", [&](auto& s) { s.setAsProjectionMatrix(eye); },
         [&] { return columnsOf(eye->getProjectionMatrix()); }, 0.f},
        {"projMatrixInv", [&](auto& s) { s.setAsProjectionMatrixInv(eye); },
         [&] { return columnsOf(eye->getProjectionMatrix().getInverseMat4()); }, 0.f},
        {"cameraPosition", [&](auto& s) { s.setAsCameraPosition(nullptr); },
         [] { return floatBytes({-7.f, 0.f, 0.f, 1.f}); }, 1e-5f},
        // The eye looks from (1, 2, 3) towards +X.
        {"cameraDirectionWorld", [&](auto& s) { s.setAsCameraDirectionWorld(eye); },
         [] { return floatBytes({1.f, 0.f, 0.f, 0.f}); }, 1e-5f},
        {"custom", [](auto& s) { s.setAsCustom(new GlesPatternSlot()); },
         [] { return Bytes{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7}; }, 0.f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        GlesShaderPassMemorySlot slot;
        c.set(slot);
        // The type string equals the row's name except for two camera kinds, whose strings shorten
        // "camera" to "cam". It is built from pointer and length, so it does not depend on a
        // terminator.
        EXPECT_EQ(std::string(slot.getDataTypeAsString().getData(), slot.getDataTypeAsString().getSize()),
                  std::string(c.kind) == "cameraPosition"         ? "camPosition"
                  : std::string(c.kind) == "cameraDirectionWorld" ? "camDirectionWorld"
                                                                  : c.kind);
        expectBytes(written(slot), c.expected(), c.tolerance);
    }
    // The view matrices are not symmetric: the transpose is what tells GLSL's columns from stored rows.
    EXPECT_NE(columnsOf(eye->getViewMatrix()), matrixBytes(eye->getViewMatrix()));
}

// The elapsed time depends on the clock, so only its range is checked: at least 0 and below the
// period of 1000. The remaining two floats are zero padding.
TEST_F(GlesShaderData, TimeWritesItsPeriodAndTheElapsedTimeWithinIt)
{
    GlesShaderPassMemorySlot slot;
    slot.setAsTime(1000);
    const Bytes bytes = written(slot);
    // Fatal, because the copy below reads 16 bytes.
    ASSERT_EQ(bytes.size(), 16u);
    float values[4];
    std::memcpy(values, bytes.data(), sizeof values);
    EXPECT_EQ(values[0], 1000.f);
    EXPECT_GE(values[1], 0.f);
    EXPECT_LT(values[1], 1000.f);
    EXPECT_EQ(values[2], 0.f);
    EXPECT_EQ(values[3], 0.f);
}

// Three vectors of 16 bytes put the matrix at offset 48, and its 64 bytes bring the block to 112.
TEST_F(GlesShaderData, ThreeVectorsAndAMatrixMakeA112ByteUniformBufferWithTheMatrixTransposedAtOffset48)
{
    GlesShader shader;
    GlesConstantBuffer* buffer = static_cast<GlesConstantBuffer*>(shader.addConstantBuffer(3, 0));
    for (int i = 0; i < 3; ++i)
        buffer->addPassMemorySlot()->setFromVector(Vector(float(i), float(i), float(i), float(i)));
    buffer->addPassMemorySlot()->setFromMatrix(countingMatrix());

    GlesCommandList commands;
    // Creates and uploads the GL buffer immediately; only the binding is left for the command
    // list.
    shader.feedPassData(commands);
    const GLuint name = buffer->getGpuBuffer().getGlName();
    ASSERT_NE(name, 0u);
    EXPECT_EQ(buffer->getGpuBuffer().getElementByteSize(), 112u);
    EXPECT_EQ(buffer->getGpuBuffer().getElementCount(), 1u);
    const Bytes& block = buffer->getCpuBlock();
    ASSERT_EQ(block.size(), 112u);
    // The third vector occupies bytes 32 to 47 and holds its index, 2, in all components.
    EXPECT_EQ(Bytes(block.begin() + 32, block.begin() + 48), floatBytes({2.f, 2.f, 2.f, 2.f}));
    EXPECT_EQ(Bytes(block.begin() + 48, block.end()), columnsOf(countingMatrix()));
    const std::vector<std::string> upload = {
        RecordingGl::text("glBindBuffer", GL_UNIFORM_BUFFER, name),
        RecordingGl::text("glBufferData", GL_UNIFORM_BUFFER, 112, RecordingGl::ptr(), GL_DYNAMIC_DRAW),
        RecordingGl::text("glBindBuffer", GL_UNIFORM_BUFFER, 0),
    };
    // Only the last three calls matter here: bind, upload the whole block, unbind. Whatever
    // creating the buffer logged before them is ignored.
    EXPECT_EQ(std::vector<std::string>(rec.calls.end() - 3, rec.calls.end()), upload);

    ASSERT_EQ(commands.size(), 1u);
    rec.calls.clear();
    // Executing the command uploads nothing; it just attaches the buffer to binding 3, the first
    // argument given to addConstantBuffer().
    commands[0]->execute();
    EXPECT_EQ(rec.calls, std::vector<std::string>{RecordingGl::text("glBindBufferBase", GL_UNIFORM_BUFFER, 3, name)});
}

TEST_F(GlesShaderData, AnAddedSlotRebuildsTheBufferAtItsNewSizeAndAnUnchangedOneOnlyUploads)
{
    GlesShader shader;
    ConstantBuffer* buffer = shader.addConstantBuffer(0, 0);
    buffer->addPassMemorySlot()->setFromVector(Vector());
    GlesCommandList commands;
    shader.feedPassData(commands);
    EXPECT_EQ(rec.callsOf("glGenBuffers").size(), 1u);

    // With the slots unchanged the GL buffer is kept, but its contents are sent again.
    rec.calls.clear();
    shader.feedPassData(commands);
    EXPECT_TRUE(rec.callsOf("glGenBuffers").empty());
    EXPECT_TRUE(rec.callsOf("glDeleteBuffers").empty());
    EXPECT_EQ(rec.callsOf("glBufferData").size(), 1u);

    // The size grows from 16 to 16 + 64 = 80 bytes, so the old GL buffer is deleted and a new one
    // generated.
    buffer->addPassMemorySlot()->setFromMatrix(Matrix());
    rec.calls.clear();
    shader.feedPassData(commands);
    EXPECT_EQ(rec.callsOf("glDeleteBuffers").size(), 1u);
    EXPECT_EQ(rec.callsOf("glGenBuffers").size(), 1u);
    EXPECT_TRUE(rec.called(RecordingGl::text("glBufferData", GL_UNIFORM_BUFFER, 80, RecordingGl::ptr(), GL_DYNAMIC_DRAW)));

    // A slot turned into a bigger kind through the read-only accessor still gets room for its bytes.
    buffer->getPassMemorySlotReadOnly(0)->setFromMatrix(Matrix());
    // Slot 0 grew from 16 to 64 bytes without a slot being added, so the size has to be taken from
    // the slots again: 64 + 64 = 128.
    shader.feedPassData(commands);
    EXPECT_EQ(static_cast<GlesConstantBuffer*>(buffer)->getCpuBlock().size(), 128u);
}

// The order of the list is constant buffer, texture, sampler. The sampler is bound to unit 2, its
// first number; the 7 does not reach GL.
TEST_F(GlesShaderData, TexturesAndSamplersFollowTheConstantBuffersInBindingOrder)
{
    GlesShader shader;
    shader.addConstantBuffer(1, 0)->addPassMemorySlot()->setFromVector(Vector());
    shader.addTexture(texture, 4, 0);
    GlesSampler sampler;
    // Loading creates the GL name that the bind command is expected to use.
    ASSERT_TRUE(sampler.load());
    shader.addSampler(&sampler, 2, 7);
    GlesCommandList commands;
    shader.feedPassData(commands);
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_NE(dynamic_cast<GlesConstantBufferCommand*>(commands[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<GlesShaderResourceCommand*>(commands[1].get()), nullptr);
    rec.calls.clear();
    commands[2]->execute();
    EXPECT_EQ(rec.calls, std::vector<std::string>{RecordingGl::text("glBindSampler", 2, sampler.getGlName())});
}
