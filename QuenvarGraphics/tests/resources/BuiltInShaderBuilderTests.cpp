/*
 * Checks that a description is turned into one program and one shader, registered under its names
 * and hidden from listing by index, yet still found by name. The first test switches both flags on
 * and expects constants, a world matrix per instance, a texture and a sampler. The second switches
 * them off, gives no vectors and expects none of these.
 */
#include <QuenvarGraphics/resources/BuiltInShaderBuilder.h>

#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderInstanceMemorySlot.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/TextureManager.h>

#include <testSupport/nullGraphics/NullGraphicsFixture.h>

using namespace qvGraphics;

namespace
{
    using BuiltInShaderBuilderTest = qvTestSupport::NullGraphicsTest;

    // Walks the manager's indices from 0 until the first null, so it relies on them having no
    // gaps. Objects are compared by address, not by name.
    template <class Manager, class T>
    bool listed(Manager& manager, const T* object)
    {
        for (unsigned int i = 0; T* listedObject = manager.getByIndex(i); ++i)
            if (listedObject == object)
                return true;
        return false;
    }

    TEST_F(BuiltInShaderBuilderTest, TwoCallsMakeOneHiddenBuiltInShaderOverOneHiddenProgram)
    {
        const BuiltInShaderDescription description = {"TEST_LIT_PROGRAM", "TEST_LIT_SHADER", "vertex text", "pixel text",
                                                      true, {qvMaths::Vector(1, 2, 3, 4), qvMaths::Vector(5, 6, 7, 8)}, true};
        Shader* shader = buildBuiltInShader(description);
        ASSERT_NE(shader, nullptr);
        // The second call has to return the very same object; a new shader with equal contents
        // would fail.
        EXPECT_EQ(buildBuiltInShader(description), shader);

        Program* program = ProgramManager::getInstanceRef().get("TEST_LIT_PROGRAM");
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(shader->getProgram(), program);
        EXPECT_EQ(ShaderManager::getInstanceRef().get("TEST_LIT_SHADER"), shader);
        EXPECT_TRUE(shader->getIsBuiltInShader());
        EXPECT_TRUE(shader->getHidden());
        EXPECT_TRUE(program->getHidden());
        // The shader was found by name just above, so its absence here comes from being hidden and
        // not from being unregistered.
        EXPECT_FALSE(listed(ShaderManager::getInstanceRef(), shader));
        EXPECT_FALSE(listed(ProgramManager::getInstanceRef(), program));

        // View, projection, then the two vectors, in one buffer at register 0; a world matrix per instance.
        ConstantBuffer* constants = shader->getConstantBuffer(0, 0);
        // The checks below dereference the buffer, so a missing one has to end the test here.
        ASSERT_NE(constants, nullptr);
        ASSERT_EQ(constants->getPassMemorySlotCount(), 4u);
        // Two matrices of 16 floats take 2 * 64 = 128 bytes and two vectors of 4 floats take 2 *
        // 16 = 32, which makes 160.
        EXPECT_EQ(constants->getDataSize(), 160u);
        EXPECT_EQ(constants->getPassMemorySlotReadOnly(0)->getType(), ShaderPassMemorySlot::VIEW_MATRIX);
        EXPECT_EQ(constants->getPassMemorySlotReadOnly(1)->getType(), ShaderPassMemorySlot::PROJECTION_MATRIX);
        EXPECT_EQ(constants->getPassMemorySlotReadOnly(2)->getType(), ShaderPassMemorySlot::VECTOR);
        ASSERT_EQ(shader->getInstanceMemorySlotCount(), 1u);
        EXPECT_EQ(shader->getInstanceMemorySlotReadOnly(0)->getType(), ShaderInstanceMemorySlot::WORLD_MATRIX);

        EXPECT_EQ(shader->getTexture(0, 0), TextureManager::getInstanceRef().get("QUENVAR_DEFAULT_TEXTURE"));
        // Needed beside the comparison above, which would also hold if the slot and the named
        // default were both null. The sampler is checked in the same pair of steps.
        EXPECT_NE(shader->getTexture(0, 0), nullptr);
        EXPECT_EQ(shader->getSampler(0, 0), SamplerManager::getInstanceRef().get("QUENVAR_DEFAULT_SAMPLER"));
        EXPECT_NE(shader->getSampler(0, 0), nullptr);
    }

    TEST_F(BuiltInShaderBuilderTest, AShaderThatDrawsNoGeometryReadsNothing)
    {
        // The fields follow the order of the description in the first test, here with both flags
        // off and an empty list of vectors.
        Shader* shader = buildBuiltInShader({"TEST_BARE_PROGRAM", "TEST_BARE_SHADER", "v", "p", false, {}, false});
        ASSERT_NE(shader, nullptr);
        // Having no constants means no buffer at all at register 0, not an empty one.
        EXPECT_EQ(shader->getConstantBuffer(0, 0), nullptr);
        EXPECT_EQ(shader->getInstanceMemorySlotCount(), 0u);
        EXPECT_EQ(shader->getTexture(0, 0), nullptr);
        EXPECT_EQ(shader->getSampler(0, 0), nullptr);
    }
}
