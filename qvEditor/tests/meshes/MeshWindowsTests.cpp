/*
 * Checks the window that chooses a mesh's attributes, and the texts that show mesh counts and
 * sizes. The window tests build a mesh, let prepareAttributeWindow fill the controls from the
 * mesh's record, then work the combos and the Ok button as a user would. They compare the requests
 * that result and, once these are settled, the layout of the engine's mesh. The text tests need no
 * fixture: they run tables of values through two static functions.
 */
#include "MeshTestSupport.h"

using qvEditorTests::text;

namespace
{
    using MeshAttributeWindow = qvEditorTests::MeshDataTest;
    using qvEditor::MeshInterfaceCallbacks;

    // The cast is unchecked, so the component passed has to be a check box.
    bool attributeCheckState(qvWinUi::Component* check) { return static_cast<qvWinUi::CheckBox*>(check)->isChecked(); }

    TEST_F(MeshAttributeWindow, PreparingListsTheAttributesAndResetsTheControls)
    {
        // Three vertices with a position and a UV each, and no normals, so that Ok below still has
        // an attribute to add.
        makeMeshData("m", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1}, {0, 1, 2});
        announceMesh("m");
        MeshInterfaceCallbacks::prepareAttributeWindow(meshRecord("m"));
        // As its pop-up shows it.
        component(MeshInterfaceCallbacks::ATTRIBUTE_WINDOW)->loadWithChildren();
        auto* position = as<qvWinUi::ComboBox>("MESH_ATTRIBUTE_POSITION_COMBO");
        auto* texture = as<qvWinUi::ComboBox>("MESH_ATTRIBUTE_TEXTURE_COMBO");
        EXPECT_EQ(position->getEntryCount(), 2u);
        EXPECT_NE(position->getEntryPerLabel("0 : POSITION"), nullptr);
        EXPECT_NE(position->getEntryPerLabel("1 : TEXCOORD"), nullptr);
        EXPECT_EQ(shownEntry(position), "0 : POSITION");
        // One entry more than the position combo, because "None" stands beside the two attributes.
        EXPECT_EQ(texture->getEntryCount(), 3u);
        EXPECT_EQ(shownEntry(texture), "None");
        EXPECT_TRUE(attributeCheckState(component("MESH_ATTRIBUTE_NORMAL_CHECK")));
        EXPECT_TRUE(attributeCheckState(component("MESH_ATTRIBUTE_FRONT_CCW_CHECK")));
        for (const char* name : {"MESH_ATTRIBUTE_BINORMAL_CHECK", "MESH_ATTRIBUTE_TANGENT_CHECK"})
        {
            EXPECT_FALSE(attributeCheckState(component(name))) << name;
            EXPECT_FALSE(component(name)->isEnabled()) << name;
        }

        // A chosen UV enables the two; "None" disables them again and they then request nothing.
        choose(texture, "1 : TEXCOORD");
        EXPECT_TRUE(component("MESH_ATTRIBUTE_TANGENT_CHECK")->isEnabled());
        as<qvWinUi::CheckBox>("MESH_ATTRIBUTE_TANGENT_CHECK")->setChecked(true);
        choose(texture, "None");
        EXPECT_FALSE(component("MESH_ATTRIBUTE_TANGENT_CHECK")->isEnabled());
        // The box keeps its tick while disabled. The three attributes counted after Ok show that a
        // ticked but disabled box requests nothing.
        EXPECT_TRUE(attributeCheckState(component("MESH_ATTRIBUTE_TANGENT_CHECK")));

        // "Ok" with Normals and an empty name requests "NORMAL" only.
        click(component("MESH_ATTRIBUTE_OK_BUTTON"));
        EXPECT_FALSE(component(MeshInterfaceCallbacks::ATTRIBUTE_WINDOW)->getVisibility());
        settleMeshes();
        const qvGraphics::MeshInputLayout& layout = engineMesh("m")->getInputLayout();
        ASSERT_EQ(layout.getAttributeCount(), 3u);
        // Index 2 follows POSITION at 0 and TEXCOORD at 1: the new attribute goes to the end of
        // the layout.
        EXPECT_EQ(text(layout.getAttribute(2u)->_name), "NORMAL");
        // 12 bytes are three floats of 4 bytes, one normal.
        EXPECT_EQ(engineMesh("m")->getVertexBufferStride(1), 12u);
        EXPECT_EQ(meshRecord("m")->attributes.size(), 3u);
    }

    TEST_F(MeshAttributeWindow, OkForAMeshGoneOrWithoutAttributesClosesWithoutARequest)
    {
        createMesh("empty");
        MeshInterfaceCallbacks::prepareAttributeWindow(meshRecord("empty"));
        EXPECT_EQ(as<qvWinUi::ComboBox>("MESH_ATTRIBUTE_POSITION_COMBO")->getEntryCount(), 0u);
        click(component("MESH_ATTRIBUTE_OK_BUTTON"));
        EXPECT_EQ(pendingRequests(), 0u);

        makeMeshData("m", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {});
        announceMesh("m");
        MeshInterfaceCallbacks::prepareAttributeWindow(meshRecord("m"));
        // The record disappears while the window still shows its mesh, so Ok has to cope with a
        // mesh that is gone.
        qvEditor::MeshUiDataTracker::getInstance()->erase("m");
        click(component("MESH_ATTRIBUTE_OK_BUTTON"));
        EXPECT_EQ(pendingRequests(), 0u);
        EXPECT_FALSE(component(MeshInterfaceCallbacks::ATTRIBUTE_WINDOW)->getVisibility());
    }
}

namespace
{
    TEST(MeshStatsText, CountsGroupDigitsAndSizesTakeTheLargestUnitExceeded)
    {
        // Digits are grouped in threes from the right, so 1234567 gives "1 234 567". The last
        // value is the largest a uint32_t holds.
        const std::pair<uint32_t, const char*> counts[] = {{0, "0"},           {123, "123"},         {999, "999"},
                                                           {1000, "1 000"},    {123456, "123 456"},  {1234567, "1 234 567"},
                                                           {4294967295u, "4 294 967 295"}};
        for (const auto& [value, expected] : counts)
            EXPECT_EQ(qvEditorTests::text(qvEditor::MeshInterfaceCallbacks::formatCount(value)), expected) << value;
        // A unit is taken only when its size is exceeded: 1024 stays "1024 B" and 1025 becomes "1
        // KB". The division drops the fraction, so 4294967295 bytes, just under 4 GB, read "3 GB".
        const std::pair<uint32_t, const char*> sizes[] = {{0, "0 B"},           {1024, "1024 B"},       {1025, "1 KB"},
                                                          {1048576, "1024 KB"}, {1048577, "1 MB"},      {1073741824, "1024 MB"},
                                                          {1073741825, "1 GB"}, {4294967295u, "3 GB"}};
        for (const auto& [value, expected] : sizes)
            EXPECT_EQ(qvEditorTests::text(qvEditor::MeshInterfaceCallbacks::formatByteSize(value)), expected) << value;
    }
}
