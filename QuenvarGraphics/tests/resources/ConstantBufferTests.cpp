/*
 * Checks how a constant buffer packs its slots into bytes, when it marks its layout dirty, and how
 * its slot list is written to JSON and read back. Each test builds a NullConstantBuffer of its
 * own, clears the dirty flag by hand once the setup is done, and then watches which later call
 * raises it again. Slot pointers returned by the add call serve as identities, so that moves and
 * deletions can be followed by index.
 */
#include "DeclarationTestSupport.h"
#include "ShaderSlotFixture.h"

#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>

#include <testSupport/nullGraphics/NullShader.h>

using namespace qvGraphics;
using namespace qvGraphicsTests;
using qvMaths::Vector;

namespace
{
    using ConstantBufferTest = ShaderSlotFixture;

    TEST_F(ConstantBufferTest, SlotsAreLaidOutInOrderAndFilledAtTheirOffsets)
    {
        qvTestSupport::NullConstantBuffer buffer;
        EXPECT_EQ(buffer.getDataSize(), 0u);
        EXPECT_FALSE(buffer.getLayoutDirty());
        buffer.addPassMemorySlot()->setFromVector(Vector(1.f, 2.f, 3.f, 4.f));
        EXPECT_TRUE(buffer.getLayoutDirty());
        buffer.addPassMemorySlot()->setAsTextureSize(texture);
        buffer.addPassMemorySlot()->setAsCameraPosition(eye);
        // Three slots of 16 bytes each give 3 * 16 = 48. The check is fatal because the fills
        // below work on a block of exactly 48 bytes.
        ASSERT_EQ(buffer.getDataSize(), 48u);

        const Bytes vector = floatBytes({1.f, 2.f, 3.f, 4.f});
        // The texture size is written as four integers, not floats, so its bytes differ from those
        // of the float slots even for equal numbers.
        const Bytes size = intBytes({16, 8, 6, 5});
        const Bytes position = floatBytes({1.f, 2.f, 3.f, 1.f});
        auto joined = [](std::initializer_list<Bytes> parts) {
            Bytes all;
            for (const Bytes& part : parts)
                all.insert(all.end(), part.begin(), part.end());
            return all;
        };
        EXPECT_EQ(filled(48, [&buffer](unsigned char* out) { buffer.fillDataBuffer(out); }), joined({vector, size, position}));

        // Swapping keeps the size, so the layout is not marked for a new GPU buffer; the bytes move.
        buffer.setLayoutDirty(false);
        // Slots 0 and 2 trade places while slot 1 stays, so position now fills bytes 0 to 15 and
        // vector bytes 32 to 47.
        buffer.changePassMemorySlotOrder(0, 2);
        EXPECT_FALSE(buffer.getLayoutDirty());
        EXPECT_EQ(filled(48, [&buffer](unsigned char* out) { buffer.fillDataBuffer(out); }), joined({position, size, vector}));
    }

    TEST_F(ConstantBufferTest, EditingAccessMarksTheLayoutAndOutOfRangeIndicesChangeNothing)
    {
        qvTestSupport::NullConstantBuffer buffer;
        ShaderPassMemorySlot* first = buffer.addPassMemorySlot();
        ShaderPassMemorySlot* second = buffer.addPassMemorySlot();
        buffer.setLayoutDirty(false);

        EXPECT_EQ(buffer.getPassMemorySlotReadOnly(1), second);
        EXPECT_EQ(buffer.getPassMemorySlotReadOnly(2), nullptr);
        EXPECT_FALSE(buffer.getLayoutDirty());
        EXPECT_EQ(buffer.getPassMemorySlot(2), nullptr);
        EXPECT_FALSE(buffer.getLayoutDirty());
        // Fetching a slot through the editing accessor is enough to mark the layout, before
        // anything is changed on the slot. The null result for index 2 above marked nothing.
        EXPECT_EQ(buffer.getPassMemorySlot(0), first);
        EXPECT_TRUE(buffer.getLayoutDirty());

        buffer.setLayoutDirty(false);
        // With two slots the valid indices are 0 and 1, so 5 and 2 are both ignored.
        buffer.changePassMemorySlotOrder(0, 5);
        buffer.deletePassMemorySlot(2);
        EXPECT_EQ(buffer.getPassMemorySlotReadOnly(0), first);
        EXPECT_EQ(buffer.getPassMemorySlotReadOnly(1), second);
        EXPECT_FALSE(buffer.getLayoutDirty());

        buffer.deletePassMemorySlot(0);
        EXPECT_TRUE(buffer.getLayoutDirty());
        // The later slot moves down to index 0 and keeps its address, so a pointer held to it
        // still matches.
        EXPECT_EQ(buffer.getPassMemorySlotReadOnly(0), second);
        EXPECT_EQ(buffer.getPassMemorySlotCount(), 1u);
    }

    TEST_F(ConstantBufferTest, DeclarationsAppendSlotsAndAnEmptyBufferWritesNull)
    {
        qvTestSupport::NullConstantBuffer buffer;
        EXPECT_EQ(compactJsonOf(buffer), R"({"slots":null})");

        buffer.addPassMemorySlot()->setAsTime(100);
        buffer.setLayoutDirty(false);
        // Import appends to the slots already there: one time slot plus three declared entries
        // make 4. The bare number 7 is no slot object, yet it still takes a place, as a slot of
        // type UNKNOWN.
        importJson(buffer, R"({"slots": [{"dataType": "vector", "values": "1,0.5,0,2"}, {"dataType": "targetSize"}, 7]})");
        EXPECT_TRUE(buffer.getLayoutDirty());
        ASSERT_EQ(buffer.getPassMemorySlotCount(), 4u);
        EXPECT_EQ(buffer.getPassMemorySlotReadOnly(0)->getType(), ShaderPassMemorySlot::TIME);
        EXPECT_EQ(*buffer.getPassMemorySlotReadOnly(1)->getDataAsVector(), Vector(1.f, 0.5f, 0.f, 2.f));
        EXPECT_EQ(buffer.getPassMemorySlotReadOnly(2)->getType(), ShaderPassMemorySlot::TARGET_SIZE);
        EXPECT_EQ(buffer.getPassMemorySlotReadOnly(3)->getType(), ShaderPassMemorySlot::UNKNOWN);

        qvTestSupport::NullConstantBuffer copy;
        // The copy starts empty, so appending gives the same list as the source.
        importJson(copy, jsonOf(buffer));
        EXPECT_EQ(jsonOf(copy), jsonOf(buffer));
        EXPECT_EQ(compactJsonOf(copy),
                  R"({"slots":[{"slotType":"ShaderPassMemorySlot","dataType":"time","moduloMs":100},)"
                  R"({"slotType":"ShaderPassMemorySlot","dataType":"vector","values":"1,0.5,0,2"},)"
                  R"({"slotType":"ShaderPassMemorySlot","dataType":"targetSize"},)"
                  R"({"slotType":"ShaderPassMemorySlot","dataType":"unknwon"}]})");
    }
}
