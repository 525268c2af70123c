/*
 * Fills a shader's record by hand and checks what the panel then shows in its lists, edits, check
 * boxes and slot windows. The record returned by createAndSelect is changed in place, and the
 * change reaches the panel through refreshShown, a tab switch or the tracker's notifyUpdated. List
 * items carry the address of the record element they stand for, so a selection follows that
 * address and not the label or the position. The last test opens a second panel and checks that
 * both follow the tracker while each keeps its own selection.
 */
#include "ShaderPanelTestSupport.h"

using qvEditorTests::text;

namespace
{
    using ShaderPanelRefresh = qvEditorTests::ShaderPanelTest;

    // Only the kind is set; a test that needs values or a resource name fills them in afterwards.
    qvEditor::ShaderPassSlotUiData shaderRefreshSlot(int32_t type)
    {
        qvEditor::ShaderPassSlotUiData slot;
        slot.type = type;
        return slot;
    }

    // At most one of these windows is visible at a time, so the slot test checks the whole set for
    // each selected slot.
    const char* const SHADER_REFRESH_WINDOWS[] = {"_SLOT_VECTOR_WIN", "_SLOT_MATRIX_WIN", "_SLOT_CAM_WIN", "_SLOT_TEX_WIN",
                                                  "_SLOT_TIME_WIN"};

    TEST_F(ShaderPanelRefresh, TheShaderProgramAndBindingsAreShownWithTheirLabels)
    {
        qvEditor::ShaderUiData* shown = createAndSelect("S");
        shown->programKind = qvEditor::SHADER_PROGRAM_KIND_POST_PROCESS;
        shown->programName = "P";
        // The first two entries are equal on purpose, and the third has no name, which gives the
        // label "2_1_" with nothing after the last underscore.
        shown->textures = {{"N", 0, 3}, {"N", 0, 3}, {"", 2, 1}};
        shown->samplers = {{"samp", 1, 4}};
        shown->uavBuffers = {{"buf", 0, 0}};
        refreshShown(shown);
        EXPECT_EQ(label("_NAME_EDIT"), "S");
        EXPECT_EQ(label("_PROGRAM_LABEL"), "P");
        const std::pair<const char*, bool> checks[] = {{"_TYPE_SCENE_CHECK", false},
                                                       {"_TYPE_POST_CHECK", true},
                                                       {"_TYPE_COMPUTE_CHECK", false},
                                                       {"_TYPE_RAYTRACING_CHECK", false}};
        for (const auto& check : checks)
            EXPECT_EQ(static_cast<qvWinUi::CheckBox*>(part(check.first))->isChecked(), check.second) << check.first;
        // Two records of one label give one item, attached to the first.
        EXPECT_EQ(labels(part("_TEX_LIST")), (std::vector<std::string>{"0_3_N", "2_1_"}));
        // The attached data points into the record's vector, so the item is tied to that element's
        // storage and not to a copy of it.
        EXPECT_EQ(listOf("_TEX_LIST")->getItemFromLabel("0_3_N")->getAttachedData(), &shown->textures[0]);
        // Only the shown tab is refilled.
        EXPECT_TRUE(labels(part("_SAMPLERS_LIST")).empty());

        select(part("_TEX_LIST"), "0_3_N");
        EXPECT_EQ(label("_TEX_SPACE_EDIT"), "0");
        EXPECT_EQ(label("_TEX_SLOT_EDIT"), "3");
        EXPECT_EQ(label("_TEX_SRC_NAME_LABEL"), "N");
        // A selected binding without a name shows an empty text. The "-" seen on the sampler tab
        // below means that no binding is selected.
        select(part("_TEX_LIST"), "2_1_");
        EXPECT_EQ(label("_TEX_SRC_NAME_LABEL"), "");

        // Switching is enough to fill the tab: the samplers were set before the last refresh,
        // which left their list empty.
        switchTab(1);
        EXPECT_EQ(labels(part("_SAMPLERS_LIST")), (std::vector<std::string>{"1_4_samp"}));
        EXPECT_EQ(label("_SAMPLERS_SPACE_EDIT"), "");
        EXPECT_EQ(label("_SAMPLERS_SRC_NAME_LABEL"), "-");
        EXPECT_TRUE(labels(part("_UAV_LIST")).empty());
        switchTab(2);
        EXPECT_EQ(labels(part("_UAV_LIST")), (std::vector<std::string>{"0_0_buf"}));

        // No program: no kind and "-".
        shown->programKind = qvEditor::SHADER_PROGRAM_KIND_NONE;
        shown->programName = "";
        refreshShown(shown);
        EXPECT_EQ(label("_PROGRAM_LABEL"), "-");
        for (const auto& check : checks)
            EXPECT_FALSE(static_cast<qvWinUi::CheckBox*>(part(check.first))->isChecked()) << check.first;
    }

    TEST_F(ShaderPanelRefresh, PassSlotsShowTheirKindsWindowAndValues)
    {
        qvEditor::ShaderUiData* shown = createAndSelect("S");
        qvEditor::ShaderConstantBufferUiData buffer;
        buffer.slot = 1;
        // The kinds are out of numeric order so that position and kind can't be confused: the
        // third entry has kind 14 and must appear as "2. Time". Kind 15 has no name and stands for
        // an unknown one.
        for (int32_t type : {1, 2, 14, 7, 3, 5, 15})
            buffer.slots.push_back(shaderRefreshSlot(type));
        // The values cover plain, fractional, very small and large numbers. The boxes show six
        // significant digits, so 1234567 appears as "1.23457e+06".
        buffer.slots[0].values = {1.f, 0.5f, 1e-07f, 1234567.f};
        // Each element holds its own index, which makes the row and column order visible: box "12"
        // is row 1, column 2, so it shows 1 * 4 + 2 = 6, and box "30" shows 12.
        for (int element = 0; element < 16; ++element)
            buffer.slots[1].values[element] = float(element);
        buffer.slots[2].setTimeModulo(2500);
        buffer.slots[3].resourceName = "tex";
        shown->constantBuffers = {buffer};
        switchTab(3);
        // The label puts the slot before the space, while the record and the edits keep them as
        // separate numbers.
        EXPECT_EQ(labels(part("_CBUF_LIST")), (std::vector<std::string>{"b1, space0"}));
        select(part("_CBUF_LIST"), "b1, space0");
        EXPECT_EQ(label("_CBUF_SPACE_EDIT"), "0");
        EXPECT_EQ(label("_CBUF_SLOT_EDIT"), "1");
        EXPECT_EQ(labels(part("_CBUF_SLOT_LIST")),
                  (std::vector<std::string>{"0. Vector4", "1. Matrix4", "2. Time", "3. Texture size",
                                            "4. World camera corners", "5. Target size", "6. UNKNOWN"}));

        // A null window means that the kind has none, and shownTexts is then empty.
        struct SlotRow
        {
            const char* item;
            const char* window;
            const char* combo;
            std::vector<std::pair<const char*, const char*>> shownTexts;
        };
        const SlotRow rows[] = {
            {"0. Vector4", "_SLOT_VECTOR_WIN", "VECTOR",
             {{"_SLOT_VECTOR_X", "1"}, {"_SLOT_VECTOR_Y", "0.5"}, {"_SLOT_VECTOR_Z", "1e-07"}, {"_SLOT_VECTOR_W", "1.23457e+06"}}},
            {"1. Matrix4", "_SLOT_MATRIX_WIN", "MATRIX",
             {{"_SLOT_MATRIX_00", "0"}, {"_SLOT_MATRIX_03", "3"}, {"_SLOT_MATRIX_12", "6"}, {"_SLOT_MATRIX_30", "12"}}},
            {"2. Time", "_SLOT_TIME_WIN", "TIME", {{"_SLOT_TIME_EDIT", "2500"}}},
            {"3. Texture size", "_SLOT_TEX_WIN", "TEXTURE_SIZE", {{"_SLOT_TEX_NAME_LABEL", "tex"}}},
            {"4. World camera corners", "_SLOT_CAM_WIN", "CAM_CORNERS_WORLD", {{"_SLOT_CAM_NAME_LABEL", "-"}}},
            // Target size has no window; an unknown kind leaves the combo on the kind shown before.
            {"5. Target size", nullptr, "TARGET_SIZE", {}},
            {"6. UNKNOWN", nullptr, "TARGET_SIZE", {}},
        };
        for (const SlotRow& row : rows)
        {
            SCOPED_TRACE(row.item);
            select(part("_CBUF_SLOT_LIST"), row.item);
            // Windows that should be hidden are checked as well, so one left open by the previous
            // row is caught. The null test has to come first, because a std::string must not be
            // built from a null pointer.
            for (const char* window : SHADER_REFRESH_WINDOWS)
                EXPECT_EQ(visible(window), row.window != nullptr && std::string(window) == row.window) << window;
            EXPECT_EQ(shownEntry(part("_CBUF_SLOT_TYPE_COMBO")), row.combo);
            for (const auto& shownText : row.shownTexts)
                EXPECT_EQ(label(shownText.first), shownText.second) << shownText.first;
        }
    }

    TEST_F(ShaderPanelRefresh, ASelectionIsKeptForItsRecordWhereverItsLabelSorts)
    {
        qvEditor::ShaderUiData* shown = createAndSelect("S");
        qvEditor::ShaderConstantBufferUiData buffer;
        // Twelve slots are needed to get labels with two digits, where sorting by text departs
        // from the order of the slots.
        for (int index = 0; index < 12; ++index)
            buffer.slots.push_back(shaderRefreshSlot(1));
        // Only this slot has a value other than zero, so the "10" read after the refresh can't
        // come from another slot.
        buffer.slots[10].values[0] = 10.f;
        shown->constantBuffers = {buffer};
        switchTab(3);
        select(part("_CBUF_LIST"), "b0, space0");
        select(part("_CBUF_SLOT_LIST"), "10. Vector4");
        // Sorted as text, "10. Vector4" comes right after "1. Vector4", so its place in the list
        // is not its position in the buffer.
        EXPECT_NE(listOf("_CBUF_SLOT_LIST")->getCurrentSelectionIndex(), 10);
        refreshShown(shown);
        ASSERT_NE(listOf("_CBUF_LIST")->getCurrentSelection(), nullptr);
        ASSERT_NE(listOf("_CBUF_SLOT_LIST")->getCurrentSelection(), nullptr);
        // The refresh must find the slot by its address; using the list index as a slot position
        // would pick a different one.
        EXPECT_EQ(listOf("_CBUF_SLOT_LIST")->getCurrentSelection()->getAttachedData(), &shown->constantBuffers[0].slots[10]);
        EXPECT_TRUE(visible("_SLOT_VECTOR_WIN"));
        EXPECT_EQ(label("_SLOT_VECTOR_X"), "10");

        // Records moved elsewhere lose the selection: nothing is shown for them.
        std::vector<qvEditor::ShaderConstantBufferUiData> before = {buffer};
        // The swap gives the shader an equal buffer at another address. The old storage stays
        // alive in the local vector, so its addresses can't be reused by chance and the lost
        // selection is certain to come from the move.
        shown->constantBuffers.swap(before);
        refreshShown(shown);
        EXPECT_EQ(listOf("_CBUF_LIST")->getCurrentSelection(), nullptr);
        EXPECT_TRUE(labels(part("_CBUF_SLOT_LIST")).empty());
        EXPECT_EQ(label("_CBUF_SPACE_EDIT"), "");
    }

    TEST_F(ShaderPanelRefresh, InstanceSlotsAndTheMaximumOfASceneShader)
    {
        qvEditor::ShaderUiData* shown = createAndSelect("S");
        shown->instanceSlotTypes = {1, 7};
        shown->maxInstancePerBuffer = 64;
        switchTab(4);
        EXPECT_EQ(labels(part("_INSTANCE_SLOT_LIST")), (std::vector<std::string>{"0. World matrix", "1. UNKNOWN"}));
        // The maximum is 64 in the record already, but it stays blank until the program kind is a
        // scene.
        EXPECT_EQ(label("_INSTANCE_MAX_EDIT"), "");
        shown->programKind = qvEditor::SHADER_PROGRAM_KIND_SCENE;
        refreshShown(shown);
        EXPECT_EQ(label("_INSTANCE_MAX_EDIT"), "64");
        select(part("_INSTANCE_SLOT_LIST"), "1. UNKNOWN");
        // The unknown kind has no entry of its own, so the combo keeps the one it had.
        EXPECT_EQ(shownEntry(part("_INSTANCE_SLOT_TYPE_COMBO")), "WORLD_MATRIX");
        refreshShown(shown);
        EXPECT_EQ(listOf("_INSTANCE_SLOT_LIST")->getCurrentSelection()->getAttachedData(), &shown->instanceSlotTypes[1]);
    }

    TEST_F(ShaderPanelRefresh, TwoPanelsFollowTheTrackerEachOnItsOwnComponents)
    {
        // This opens a second panel, so the index 1 used below refers to it and index 0 to the
        // first.
        ASSERT_NE(open(qvEditor::INTERFACE_CONTAINER_TYPE_SHADER), nullptr);
        createShader("A");
        // Only panel 1 selects "B"; panel 0 lists it without selecting anything.
        qvEditor::ShaderUiData* b = createAndSelect("B", 1);
        EXPECT_EQ(labels(part("_LIST", 0)), (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(labels(part("_LIST", 1)), (std::vector<std::string>{"A", "B"}));
        b->textures = {{"t", 0, 0}};
        tracker()->notifyUpdated(view("B"));
        EXPECT_EQ(label("_NAME_EDIT", 1), "B");
        EXPECT_EQ(labels(part("_TEX_LIST", 1)), (std::vector<std::string>{"0_0_t"}));
        // Panel 0 has nothing selected: another shader's update is not shown there.
        EXPECT_EQ(label("_NAME_EDIT", 0), "");
        EXPECT_TRUE(labels(part("_TEX_LIST", 0)).empty());
        select(part("_LIST", 0), "A");
        // Panel 0 now shows "A", so news about "B" must not overwrite its name.
        tracker()->notifyUpdated(view("B"));
        EXPECT_EQ(label("_NAME_EDIT", 0), "A");

        // Erasing the selected shader blanks the panel and empties its lists before the item goes.
        select(part("_TEX_LIST", 1), "0_0_t");
        post(new qvEditor::EraseShaderMessage(view("B")));
        EXPECT_EQ(labels(part("_LIST", 1)), (std::vector<std::string>{"A"}));
        EXPECT_EQ(label("_NAME_EDIT", 1), "");
        EXPECT_TRUE(labels(part("_TEX_LIST", 1)).empty());
        EXPECT_EQ(labels(part("_LIST", 0)), (std::vector<std::string>{"A"}));
        EXPECT_EQ(label("_NAME_EDIT", 0), "A");

        // Panel 0 still has "A" selected here, so clearing must cope with a live selection too.
        tracker()->clear();
        EXPECT_TRUE(labels(part("_LIST", 0)).empty());
        EXPECT_TRUE(labels(part("_LIST", 1)).empty());
    }
}
