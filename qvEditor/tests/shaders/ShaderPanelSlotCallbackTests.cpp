/*
 * Checks the constant buffer and instance slot controls of the shader panel: adding, rebinding,
 * moving, deleting and editing values. Text is typed into the edits, a button sends it as a
 * request for the selected item, and runBothSides applies the request to the record that the
 * checks read. Input the panel refuses must leave no pending request, and some refusals also log a
 * line. Constant buffers have to be selected before their slots can be added or edited, which the
 * fixture's helper takes care of.
 */
#include "ShaderPanelTestSupport.h"

#include <qvEditor/panels/PopupList.h>

using qvEditorTests::history;
using qvEditorTests::text;

namespace
{
    // A shader selected with one constant buffer at b0 of space 0 holding the given number of vector slots,
    // all made through the panel's buttons.
    class ShaderPanelSlots : public qvEditorTests::ShaderPanelTest
    {
    protected:
        // Each add is applied before the next click, and the buffer is selected only once. The
        // helper thus relies on the selection surviving the refresh after every added slot. With a
        // count of 0 it leaves one selected, empty buffer.
        qvEditor::ShaderUiData* shaderWithSlots(size_t count)
        {
            qvEditor::ShaderUiData* shown = createAndSelect("S");
            switchTab(3);
            click(part("_CBUF_ADD"));
            runBothSides();
            select(part("_CBUF_LIST"), "b0, space0");
            for (size_t slot = 0; slot < count; ++slot)
            {
                click(part("_CBUF_SLOT_ADD"));
                runBothSides();
            }
            return shown;
        }
        // The record is looked up again at each call, so no reference is kept across an update.
        // Without a constant buffer, at() throws and the test fails there.
        qvEditor::ShaderConstantBufferUiData& shownBuffer() { return record("S")->constantBuffers.at(0); }

        void typeInto(const std::string& suffix, const std::string& typed)
        {
            part(suffix)->setLabel(qvMemory::StringView(typed.data(), typed.size()));
        }
    };

    TEST_F(ShaderPanelSlots, ConstantBuffersAreReboundOnlyToNumbersNotBelowZero)
    {
        shaderWithSlots(0);
        ASSERT_EQ(record("S")->constantBuffers.size(), 1u);
        typeInto("_CBUF_SPACE_EDIT", "1");
        // One bad number refuses the whole update: the space "1" is fine, but it is not sent on
        // its own.
        typeInto("_CBUF_SLOT_EDIT", "-3");
        freshLog();
        click(part("_CBUF_UPDATE"));
        EXPECT_EQ(history(), (std::vector<std::string>{"[Editor] Can't parse new settings (space and / or slot). Aborting."}));
        EXPECT_EQ(pendingRequests(), 0u);

        typeInto("_CBUF_SPACE_EDIT", "1");
        typeInto("_CBUF_SLOT_EDIT", "2");
        click(part("_CBUF_UPDATE"));
        runBothSides();
        // A single label shows that the update moved the existing buffer from b0, space0 and did
        // not add another.
        EXPECT_EQ(labels(part("_CBUF_LIST")), (std::vector<std::string>{"b2, space1"}));
        select(part("_CBUF_LIST"), "b2, space1");
        // Both edits empty read as space 0, slot 0.
        typeInto("_CBUF_SPACE_EDIT", "");
        typeInto("_CBUF_SLOT_EDIT", "");
        click(part("_CBUF_UPDATE"));
        runBothSides();
        EXPECT_EQ(labels(part("_CBUF_LIST")), (std::vector<std::string>{"b0, space0"}));
        select(part("_CBUF_LIST"), "b0, space0");
        click(part("_CBUF_DEL"));
        runBothSides();
        EXPECT_TRUE(record("S")->constantBuffers.empty());
        EXPECT_TRUE(labels(part("_CBUF_LIST")).empty());
    }

    TEST_F(ShaderPanelSlots, PassSlotsAreAddressedByTheirPositionNotTheirLabelOrder)
    {
        // Twelve slots make the label order differ from the slot order: as text, "10." and "11."
        // sort before "2.".
        shaderWithSlots(12);
        ASSERT_EQ(shownBuffer().slots.size(), 12u);
        select(part("_CBUF_SLOT_LIST"), "2. Vector4");
        typeInto("_SLOT_VECTOR_X", "7");
        click(part("_SLOT_VECTOR_OK"));
        runBothSides();
        // In a list sorted as text, "2. Vector4" stands at index 4, after "0.", "1.", "10." and
        // "11.". The value must still land in slot 2.
        EXPECT_EQ(shownBuffer().slots[2].values[0], 7.f);

        // Slot 11 is the last one and slot 0 the first, so neither move has a neighbour to swap
        // with and no request is made.
        select(part("_CBUF_SLOT_LIST"), "11. Vector4");
        click(part("_CBUF_SLOT_DOWN"));
        EXPECT_EQ(pendingRequests(), 0u);
        select(part("_CBUF_SLOT_LIST"), "0. Vector4");
        click(part("_CBUF_SLOT_UP"));
        EXPECT_EQ(pendingRequests(), 0u);
        // Slot 10 still has slot 11 below it, so this move must be sent.
        select(part("_CBUF_SLOT_LIST"), "10. Vector4");
        click(part("_CBUF_SLOT_DOWN"));
        EXPECT_EQ(pendingRequests(), 1u);
        runBothSides();

        select(part("_CBUF_SLOT_LIST"), "2. Vector4");
        click(part("_CBUF_SLOT_DEL"));
        runBothSides();
        ASSERT_EQ(shownBuffer().slots.size(), 11u);
        // Slot 2 held the only value other than zero, the 7 typed above. All zeros among the
        // eleven that remain prove that this slot was deleted and not the one at list index 2.
        for (const qvEditor::ShaderPassSlotUiData& slot : shownBuffer().slots)
            EXPECT_EQ(slot.values[0], 0.f);
    }

    TEST_F(ShaderPanelSlots, SlotValuesAreReadLenientlyAndSentForTheSelectedSlot)
    {
        shaderWithSlots(1);
        select(part("_CBUF_SLOT_LIST"), "0. Vector4");
        // Empty text and "abc" both read as 0 instead of refusing the whole vector, and "2.5e1"
        // reads as 25.
        const std::pair<const char*, const char*> vector[] = {
            {"_SLOT_VECTOR_X", "1"}, {"_SLOT_VECTOR_Y", ""}, {"_SLOT_VECTOR_Z", "abc"}, {"_SLOT_VECTOR_W", "2.5e1"}};
        for (const auto& box : vector)
            typeInto(box.first, box.second);
        click(part("_SLOT_VECTOR_OK"));
        runBothSides();
        // A slot stores sixteen floats whatever its kind; a vector uses the first four, so only
        // those are compared.
        const std::array<float, 4> sent = {shownBuffer().slots[0].values[0], shownBuffer().slots[0].values[1],
                                           shownBuffer().slots[0].values[2], shownBuffer().slots[0].values[3]};
        EXPECT_EQ(sent, (std::array<float, 4>{1.f, 0.f, 0.f, 25.f}));

        select(part("_CBUF_SLOT_LIST"), "0. Vector4");
        // Choosing a kind in the combo sends the change at once, with no OK button. The slot's
        // label changes with it, so the slot is selected by its new name afterwards.
        choose(part("_CBUF_SLOT_TYPE_COMBO"), "MATRIX");
        runBothSides();
        ASSERT_EQ(shownBuffer().slots[0].type, 2);
        EXPECT_EQ(labels(part("_CBUF_SLOT_LIST")), (std::vector<std::string>{"0. Matrix4"}));
        select(part("_CBUF_SLOT_LIST"), "0. Matrix4");
        EXPECT_TRUE(visible("_SLOT_MATRIX_WIN"));
        // The box names are row then column, so element 6 is box "12". Every box is typed over so
        // that the result doesn't depend on values shown before.
        for (int element = 0; element < 16; ++element)
            typeInto("_SLOT_MATRIX_" + std::to_string(element / 4) + std::to_string(element % 4), "0");
        typeInto("_SLOT_MATRIX_03", "5");
        click(part("_SLOT_MATRIX_OK"));
        runBothSides();
        std::array<float, 16> expected{};
        expected[3] = 5.f;
        EXPECT_EQ(shownBuffer().slots[0].values, expected);

        select(part("_CBUF_SLOT_LIST"), "0. Matrix4");
        choose(part("_CBUF_SLOT_TYPE_COMBO"), "TIME");
        runBothSides();
        select(part("_CBUF_SLOT_LIST"), "0. Time");
        // The number comes first so that the unreadable text has something to overwrite: a second
        // request that was never sent would leave 1000 in place.
        const std::pair<const char*, uint32_t> times[] = {{"1000", 1000u}, {"abc", 0u}};
        for (const auto& time : times)
        {
            typeInto("_SLOT_TIME_EDIT", time.first);
            click(part("_SLOT_TIME_OK"));
            runBothSides();
            EXPECT_EQ(shownBuffer().slots[0].getTimeModulo(), time.second) << time.first;
        }

        // A camera chosen after the buffer's selection was lost is not sent.
        auto* cameras = static_cast<qvEditor::PopupListManipulator*>(component("CAMERA_POP_UP_LIST")->getData());
        // The selected slot is of the time kind here, yet the search button still opens the camera
        // chooser.
        click(part("_SLOT_CAM_SEARCH"));
        EXPECT_TRUE(cameras->window->getVisibility());
        listOf("_CBUF_LIST")->clearItems();
        cameras->onChoice("0. ENGINE_CONTEXT_CAM");
        EXPECT_EQ(pendingRequests(), 0u);
    }

    TEST_F(ShaderPanelSlots, InstanceSlotsAndTheirMaximumBelongToSceneShaders)
    {
        qvEditor::ShaderUiData* shown = createAndSelect("S");
        switchTab(4);
        // The kind is changed in the record without a refresh, so the buttons must read it at the
        // moment of the click.
        shown->programKind = qvEditor::SHADER_PROGRAM_KIND_COMPUTE;
        freshLog();
        typeInto("_INSTANCE_MAX_EDIT", "0");
        click(part("_INSTANCE_MAX_OK"));
        click(part("_INSTANCE_SLOT_ADD"));
        EXPECT_EQ(pendingRequests(), 0u);
        // Even the "0" typed above is not reported, so the program kind is checked before the
        // number.
        EXPECT_TRUE(history().empty());

        shown->programKind = qvEditor::SHADER_PROGRAM_KIND_SCENE;
        // Zero and "-3" are readable numbers but refused like "abc", all with the same message
        // that repeats the typed text.
        for (const char* refused : {"0", "-3", "abc"})
        {
            typeInto("_INSTANCE_MAX_EDIT", refused);
            click(part("_INSTANCE_MAX_OK"));
            EXPECT_EQ(history().back(), std::string("[Editor] Number '") + refused +
                                            "' could not be parsed or is 0 or less. This is incorrect.");
        }
        EXPECT_EQ(pendingRequests(), 0u);
        typeInto("_INSTANCE_MAX_EDIT", "64");
        click(part("_INSTANCE_MAX_OK"));
        runBothSides();
        EXPECT_EQ(record("S")->maxInstancePerBuffer, 64u);

        click(part("_INSTANCE_SLOT_ADD"));
        runBothSides();
        click(part("_INSTANCE_SLOT_ADD"));
        runBothSides();
        EXPECT_EQ(labels(part("_INSTANCE_SLOT_LIST")), (std::vector<std::string>{"0. World matrix", "1. World matrix"}));
        // Without a selected slot the list buttons do nothing; at the ends up and down do nothing either.
        click(part("_INSTANCE_SLOT_DOWN"));
        click(part("_INSTANCE_SLOT_DEL"));
        select(part("_INSTANCE_SLOT_LIST"), "1. World matrix");
        click(part("_INSTANCE_SLOT_DOWN"));
        select(part("_INSTANCE_SLOT_LIST"), "0. World matrix");
        click(part("_INSTANCE_SLOT_UP"));
        EXPECT_EQ(pendingRequests(), 0u);
        // Deleting does not look at the program kind.
        shown->programKind = qvEditor::SHADER_PROGRAM_KIND_NONE;
        // Slot 0 is still selected, because the refused move up left the selection alone. One of
        // the two slots remains.
        click(part("_INSTANCE_SLOT_DEL"));
        runBothSides();
        EXPECT_EQ(record("S")->instanceSlotTypes.size(), 1u);
    }
}
