/*
 * Turns a shader's instance memory slots into an instance layout and checks each resulting
 * element, the stride and the logged refusals. One table of cases drives the test twice: it first
 * adds a slot per row to a single shader, then compares the elements returned by
 * buildInstanceLayout with the same rows by index. The order of the rows is therefore the order of
 * the slots, the elements and the log entries. SizedHook supplies custom slots of a chosen size,
 * including sizes that no element can read.
 */
#include <QuenvarGraphics/resources/ShaderCustomSlots.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/dx11/portable/Dx11InstanceLayout.h>

#include <testSupport/nullGraphics/NullGraphicsFixture.h>

#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx11;

namespace
{
    class SizedHook : public ShaderInstanceCustomSlot
    {
    public:
        // The semantic goes into the base class's _semanticName, which is how it reaches the
        // element and the refusal message.
        SizedHook(unsigned int size, const char* semantic) : m_size(size) { _semanticName = semantic; }
        unsigned int getDataByteSize() override { return m_size; }
        // Left empty because building a layout needs the size and semantic alone; no instance data
        // is written here.
        void fillDataBuffer(Entity*, void*) override {}

    private:
        unsigned int m_size;
    };

    using Dx11InstanceLayoutTest = qvTestSupport::NullGraphicsTest;

    TEST_F(Dx11InstanceLayoutTest, SlotsTakeTheElementOfTheirRealSizeOrNoneAndTheStrideCountsOnlyElements)
    {
        struct Case
        {
            // 0: world matrix, 1: its inverse transpose, 2: untyped, else a custom slot of `size` bytes.
            int kind;
            unsigned int size;
            const char* semantic;
            INSTANCE_ELEMENT_KIND expectedKind;
            FORMAT expectedFormat;
            unsigned int expectedRows;
        };
        const Case cases[] = {
            {0, 64, "WORLD_MATRIX", MATRIX_ELEMENT, R32G32B32A32_FLOAT, 4},
            {3, 4, "WEIGHT", VECTOR_ELEMENT, R32_FLOAT, 1},
            {3, 20, "TOO_WIDE", NO_INPUT_ELEMENT, UNKNOWN_FORMAT, 0},
            {3, 8, "OFFSET", VECTOR_ELEMENT, R32G32_FLOAT, 1},
            {2, 0, "NO_SEMANTIC", NO_INPUT_ELEMENT, UNKNOWN_FORMAT, 0},
            {3, 12, "TINT", VECTOR_ELEMENT, R32G32B32_FLOAT, 1},
            {3, 6, "HALVES", NO_INPUT_ELEMENT, UNKNOWN_FORMAT, 0},
            {3, 16, "COLOUR", VECTOR_ELEMENT, R32G32B32A32_FLOAT, 1},
            {3, 64, "BONES", MATRIX_ELEMENT, R32G32B32A32_FLOAT, 4},
            {1, 64, "WORLD_MATRIX_INVERSE_TRANSPOSE", MATRIX_ELEMENT, R32G32B32A32_FLOAT, 4},
        };
        Shader* shader = ShaderManager::getInstanceRef().createOrRetrieve("Crowd");
        ASSERT_NE(shader, nullptr);
        unsigned int expectedStride = 0;
        for (const Case& c : cases)
        {
            ShaderInstanceMemorySlot* slot = shader->addInstanceMemorySlot();
            if (c.kind == 0)
                slot->setAsWorldMatrix();
            else if (c.kind == 1)
                slot->setAsWorldMatrixInvTranspose();
            else if (c.kind == 3)
                slot->setAsCustom(new SizedHook(c.size, c.semantic));
            // A refused slot adds nothing, so the slots after it move up: OFFSET follows WEIGHT
            // directly, and the 20 bytes of TOO_WIDE leave no gap.
            if (c.expectedKind != NO_INPUT_ELEMENT)
                expectedStride += c.size;
        }
        // Drops what the setup may have logged, since the entries are counted and read by index
        // below.
        log.entries.clear();

        const InstanceLayout layout = buildInstanceLayout(*shader);
        // Refused and untyped slots still get an element, with no rows and no bytes, which keeps
        // element i and case i in step.
        ASSERT_EQ(layout.elements.size(), std::size(cases));
        for (size_t i = 0; i < layout.elements.size(); ++i)
        {
            const Case& c = cases[i];
            const InstanceElement& element = layout.elements[i];
            SCOPED_TRACE(c.semantic);
            EXPECT_EQ(element.kind, c.expectedKind);
            EXPECT_EQ(element.semanticName, c.semantic);
            EXPECT_EQ(element.format, c.expectedFormat);
            EXPECT_EQ(element.rows, c.expectedRows);
            EXPECT_EQ(element.byteSize, c.expectedKind != NO_INPUT_ELEMENT ? c.size : 0u);
        }
        EXPECT_EQ(layout.stride, expectedStride);
        // The sum written out, 232 bytes, does not depend on the loop above: the 20 bytes of
        // TOO_WIDE and the 6 of HALVES are missing from it.
        EXPECT_EQ(layout.stride, 64u + 4 + 8 + 12 + 16 + 64 + 64);

        // The two slots that fit nothing are named; the untyped one has nothing to tell.
        ASSERT_EQ(log.entries.size(), 2u);
        EXPECT_EQ(log.entries[0].message, "Instance slot 'TOO_WIDE' of shader 'Crowd' holds 20 bytes, which no input element "
                                          "reads (4, 8, 12, 16 or 64 bytes). It is left out of the instance data.");
        EXPECT_EQ(log.entries[0].source, "Dx11ShaderDataFeeder");
        EXPECT_NE(log.entries[1].message.find("'HALVES'"), std::string::npos);
    }
}
