// The render-info pop-up, opened from the scene-tree menu as the user opens it. The pop-up is modal: each
// test's actions run while it is "open" (the pop-up's loop keeps the UI's turns going), with the graphics
// thread's side run on the test's thread, so replies refresh it while it is open.

#include "GraphPanelTestSupport.h"

#include <qvEditor/graph/EntityDescriptionMessages.h>
#include <qvEditor/graph/RenderComplexityMessage.h>
#include <qvEditor/graphPanels/GraphContextMenuCallbacks.h>
#include <qvEditor/graphPanels/RenderInfoPopupFill.h>

#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>
#include <QuenvarWinUi/layouts/GridLayout.h>

using namespace qvEditorTests;
using namespace qvEditor;
using qvTestSupport::UiJournal;

namespace
{
    // Prefix of each widget name in the pop-up: part("_LOD_LIST") finds
    // "GRAPH_RENDER_SETTINGS_WINDOW_LOD_LIST".
    const std::string WINDOW = "GRAPH_RENDER_SETTINGS_WINDOW";
    // Widgets that are greyed while the entity is simple and enabled once it is in full mode. Two
    // tests walk this list, one for each state, so a new full-mode widget belongs here to be
    // covered by both.
    const char* const FULL_MODE_WIDGETS[] = {
        "_GROUP_ADD",  "_GROUP_DEL",    "_LOD_ADD",         "_LOD_DEL",      "_SAVE",          "_LOAD",
        "_MESH_COMBO", "_SHADER_COMBO", "_RT_SHADER_COMBO", "_QUALITY_EDIT", "_QUALITY_BUTTON"};

    class RenderInfoPopupTests : public GraphPanelTest
    {
    protected:
        void SetUp() override
        {
            GraphPanelTest::SetUp();
            entityId = createEntity(createNode());
        }

        // Opens the pop-up on the entity and runs the actions while it is open.
        void whileOpen(std::function<void()> actions)
        {
            // The call below comes back after the pop-up has closed, so the actions must be in
            // place before it. They are cleared afterwards because they capture the test's locals
            // by reference and must not run for a later pop-up.
            whilePopupOpen = std::move(actions);
            GraphContextMenuCallbacks::onEditRenderInfo(element(entityId));
            whilePopupOpen = nullptr;
        }

        qvWinUi::Component* part(const char* suffix) { return component(WINDOW + suffix); }
        std::vector<std::string> groups() { return labels(part("_GROUP_LIST")); }
        std::vector<std::string> lods() { return labels(part("_LOD_LIST")); }
        // Reads the engine's entity, not what the pop-up shows. A request made in the pop-up is
        // visible here after runBothSides().
        qvGraphics::EntityRenderInfo& info() { return graph()->getEntity(uint32_t(entityId))->getRenderInfo(); }

        // The entity in full mode with that many groups of one LOD each.
        void goFull(size_t groupCount)
        {
            // The tick alone does not fill the list; the groups come with the reply. The loop then
            // starts from the number already shown: if one group came, goFull(3) clicks twice, for
            // i = 1 and 2. Groups made by the add button start with an empty LOD list, so a test
            // that needs a LOD in one of them must click _LOD_ADD.
            tick(part("_ADVANCED_CHECK"), true);
            runBothSides();
            for (size_t i = groups().size(); i < groupCount; ++i)
            {
                click(part("_GROUP_ADD"));
                runBothSides();
            }
        }

        // Whether the combo box holds exactly these entries.
        bool holdsEntries(const char* suffix, const std::vector<std::string>& expected)
        {
            // The cast is unchecked, so the suffix must name a combo box. Equal counts plus a hit
            // for each label make the two sets equal whatever their order, provided the expected
            // labels differ from one another.
            auto* combo = static_cast<qvWinUi::ComboBox*>(part(suffix));
            if (combo->getEntryCount() != expected.size())
                return false;
            for (const std::string& label : expected)
                if (combo->getEntryPerLabel(qvMemory::StringView(label.data(), label.size())) == nullptr)
                    return false;
            return true;
        }

        int32_t entityId = 0;
    };
}

TEST_F(RenderInfoPopupTests, TheWindowIsBuiltAsTabledAndGoesWhenThePopupCloses)
{
    whileOpen([&] {
        qvWinUi::Component* window = component(WINDOW);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->getWidth(), 900.f);
        EXPECT_EQ(window->getHeight(), 400.f);
        EXPECT_EQ(text(part("_QUALITY_EDIT")->getComponentName()), WINDOW + "_QUALITY_EDIT");
        EXPECT_EQ(part("_LOD_INFO_GROUP")->getComponentType(), qvWinUi::GROUP_BOX);
        EXPECT_EQ(text(part("_OR_LABEL")->getLabel()), "Or");
        auto* grid = static_cast<qvWinUi::GridLayout*>(part("_LOD_INFO_GROUP")->getLayout());
        EXPECT_EQ(grid->getFixedSizeCol(0), 110.f);
        const qvMaths::Rectangle quality = grid->getComponentCellCoverage(part("_QUALITY_BUTTON"));
        EXPECT_EQ(quality.x, 2.f);
        EXPECT_EQ(quality.y, 3.f);
        // No mesh, shader or material was made by this test, so the combo offers "-" for no shader
        // and the default shaders. Shaders carry the prefix "S. ", materials "M. ".
        EXPECT_TRUE(
            holdsEntries("_SHADER_COMBO", {"-", "S. " + text(qvGraphics::ShaderManager::DEFAULT_POSITION_SHADER),
                                           "S. " + text(qvGraphics::ShaderManager::DEFAULT_NORMAL_SHADER),
                                           "S. " + text(qvGraphics::ShaderManager::DEFAULT_UV_SHADER),
                                           "S. " + text(qvGraphics::ShaderManager::DEFAULT_UV_NORMAL_SHADER)}));
        EXPECT_EQ(shownEntry(part("_SHADER_COMBO")), "-");
    });
    ASSERT_EQ(shownPopups, std::vector<std::string>{WINDOW});
    EXPECT_EQ(customPositions.front().relativeTo, nullptr);
    EXPECT_EQ(customPositions.front().popupAnchor, qvWinUi::BOTTOM_LEFT);
    // The window is gone after closing, so the next opening has to build it again under the same
    // names.
    EXPECT_EQ(component(WINDOW), nullptr);
    // A second opening comes before the filter check: the explorer outlives the pop-up, and a
    // filter added at each opening would give a count of 2 here.
    whileOpen([] {});
    auto* explorer = as<qvWinUi::FileExplorer>("EDITOR_RENDER_INFO_EXPLO");
    ASSERT_NE(explorer, nullptr);
    ASSERT_EQ(explorer->getFilterCount(), 1u);
    EXPECT_EQ(text(explorer->getFilter(0).label), "Render Info Decl Files");
}

TEST_F(RenderInfoPopupTests, ASimpleEntityShowsItsDescriptionWithTheFullModeGreyed)
{
    MessageOrchestrator::getInstance()->postToEngine(new CreateMeshMessage("cube"));
    runBothSides();
    MessageOrchestrator::getInstance()->postToEngine(new SetEntityMeshMessage("cube", entityId));
    runBothSides();
    whileOpen([&] {
        auto* simple = as<qvWinUi::CheckBox>(WINDOW + "_SIMPLE_CHECK");
        EXPECT_TRUE(simple->isChecked());
        // The box of the current mode is ticked and disabled, so it cannot be unticked; simple
        // mode is left by ticking the other box. In full mode it is _ADVANCED_CHECK that is
        // disabled.
        EXPECT_FALSE(simple->isEnabled());
        EXPECT_FALSE(as<qvWinUi::CheckBox>(WINDOW + "_ADVANCED_CHECK")->isChecked());
        EXPECT_EQ(shownEntry(part("_SIMPLE_MESH_COMBO")), "cube");
        EXPECT_EQ(shownEntry(part("_SIMPLE_RT_SHADER_COMBO")), "-");
        EXPECT_EQ(shownEntry(part("_SIMPLE_SHADER_COMBO")), "-");
        EXPECT_TRUE(part("_SIMPLE_MESH_COMBO")->isEnabled());
        for (const char* suffix : FULL_MODE_WIDGETS)
            EXPECT_FALSE(part(suffix)->isEnabled()) << suffix;
    });
}

TEST_F(RenderInfoPopupTests, AdvancedShowsOneGroupOfOneLodAfterTheReply)
{
    MessageOrchestrator::getInstance()->postToEngine(new CreateMeshMessage("cube"));
    // This request names the mesh made by the one before, and both are handled in the same run, so
    // their order matters.
    MessageOrchestrator::getInstance()->postToEngine(new SetEntityMeshMessage("cube", entityId));
    runBothSides();
    whileOpen([&] {
        tick(part("_ADVANCED_CHECK"), true);
        // Still empty because the tick has just posted its request; the group appears when the
        // reply has been handled.
        EXPECT_TRUE(groups().empty());
        runBothSides();
        EXPECT_EQ(groups(), std::vector<std::string>{"0. Group 0"});
        EXPECT_FALSE(part("_ADVANCED_CHECK")->isEnabled());
        for (const char* suffix : FULL_MODE_WIDGETS)
            EXPECT_TRUE(part(suffix)->isEnabled()) << suffix;
        // The selections go from the outside in: the group fills the LOD list, and the LOD fills
        // the mesh combo.
        select(part("_GROUP_LIST"), "0. Group 0");
        EXPECT_EQ(lods(), std::vector<std::string>{"0. Lod 0"});
        select(part("_LOD_LIST"), "0. Lod 0");
        EXPECT_EQ(shownEntry(part("_MESH_COMBO")), "cube");
    });
}

TEST_F(RenderInfoPopupTests, DeletionsAskForTheSelectedPositionAndNeedASelection)
{
    whileOpen([&] {
        goFull(3);
        EXPECT_EQ(groups(), (std::vector<std::string>{"0. Group 0", "1. Group 1", "2. Group 2"}));
        // Nothing is selected yet, so these three clicks must neither ask a question nor post a
        // request.
        click(part("_GROUP_DEL"));
        click(part("_LOD_DEL"));
        click(part("_LOD_ADD"));
        EXPECT_TRUE(questions.empty());
        EXPECT_EQ(pendingRequests(), 0u);

        select(part("_GROUP_LIST"), "1. Group 1");
        // A selected group is not enough to delete a LOD; that needs a selected LOD as well.
        click(part("_LOD_DEL"));
        EXPECT_TRUE(questions.empty());
        // Set before the click, because the question is asked and answered while the click is
        // being handled.
        answerYes = true;
        click(part("_GROUP_DEL"));
        ASSERT_EQ(questions, std::vector<std::string>{"Deleting render group 1.\nAre you sure ?"});
        runBothSides();
        // Positions close up after a deletion: the former group 2 is now listed as "1. Group 1".
        EXPECT_EQ(groups(), (std::vector<std::string>{"0. Group 0", "1. Group 1"}));
        EXPECT_EQ(info().getSlots().size(), 2u);
    });
}

TEST_F(RenderInfoPopupTests, AddingALodKeepsTheSelectedGroupAndLodAndTheQualityGoesByEnterAsByOk)
{
    whileOpen([&] {
        goFull(2);
        select(part("_GROUP_LIST"), "1. Group 1");
        click(part("_LOD_ADD"));
        runBothSides();
        // One entry after one click shows that the added group had no LOD before.
        EXPECT_EQ(lods(), (std::vector<std::string>{"0. Lod 0"}));
        select(part("_LOD_LIST"), "0. Lod 0");
        EXPECT_EQ(text(part("_QUALITY_EDIT")->getLabel()), "1");
        click(part("_LOD_ADD"));
        runBothSides();
        EXPECT_EQ(lods(), (std::vector<std::string>{"0. Lod 0", "1. Lod 1"}));
        // The reply refills both lists, yet the selection must stay at group 1, LOD 0 and not jump
        // to the new LOD 1. The quality edits below rely on it.
        EXPECT_EQ(selectedRenderGroupIndex(), 1);
        EXPECT_EQ(selectedRenderLodIndex(), 0);

        part("_QUALITY_EDIT")->setLabel("0.5");
        // Key 13 is Enter. The button is then tried with another value, 0.25, so that its own
        // effect can be told from this one. Both values are exact in binary, which allows the
        // plain comparison.
        key(part("_QUALITY_EDIT"), 13);
        runBothSides();
        EXPECT_EQ(info().getSlot(1)->getLod(0)->getQualityMetric(), 0.5f);
        part("_QUALITY_EDIT")->setLabel("0.25");
        click(part("_QUALITY_BUTTON"));
        runBothSides();
        EXPECT_EQ(info().getSlot(1)->getLod(0)->getQualityMetric(), 0.25f);
        EXPECT_EQ(history().back(), "[Editor] Updated render info's lod 1::0 with quality metric '0.250000'.");
    });
}

// Mended: with more than ten groups the labels no longer sort by position; the items carry their position.
TEST_F(RenderInfoPopupTests, WithTwelveGroupsTheTenthItemEditsGroupTen)
{
    whileOpen([&] {
        goFull(12);
        ASSERT_EQ(groups().size(), 12u);
        // Labels sort as text: "0.", "1.", "10.", "11.", "2." and so on, so list index 2 holds
        // group 10.
        EXPECT_EQ(groups()[2], "10. Group 10");
        select(part("_GROUP_LIST"), "10. Group 10");
        click(part("_LOD_ADD"));
        runBothSides();
        EXPECT_EQ(info().getSlot(10)->getLods().size(), 1u);
        // Had the list index been taken for the group's position, the new LOD would have landed in
        // slot 2.
        EXPECT_TRUE(info().getSlot(2)->getLods().empty());
    });
}

TEST_F(RenderInfoPopupTests, TheShaderCombosPostTheNameWithoutItsPrefix)
{
    // The material is made on both sides by hand: here in the engine's library, and below as the
    // record from which the combo gets its "M. mat" entry. The tracker takes ownership of that
    // record.
    qvCalverin::MaterialManager::getInstance()->createOrRetrieve("mat", qvCalverin::PBS);
    auto material = std::make_unique<MaterialUiData>();
    material->name = "mat";
    MaterialUiDataTracker::getInstance()->add(std::move(material));
    whileOpen([&] {
        // The check below compares the entire history with two lines, so the log starts afresh
        // once the pop-up is open.
        qvEditor::EditorLogger::kill();
        choose(part("_SIMPLE_SHADER_COMBO"), "M. mat");
        choose(part("_SIMPLE_SHADER_COMBO"), "-");
        runBothSides();
        // The material has no shader: refused by the plain name; "-" clears the shader.
        EXPECT_EQ(history(), (std::vector<std::string>{
                                 "[Editor] Can't assign shader because 'mat' is not found, or usable as a scene "
                                 "shader. Check linked program. Aborting.",
                                 "[Editor] Assigned shader : -"}));
    });
}

TEST_F(RenderInfoPopupTests, LoadAddsTheExtensionAndResourcesMadeMeanwhileJoinTheCombos)
{
    folder->write("scene.qvri", R"({"slots": [{"lods": [{"mesh": "fromFile", "qualityMetric": 0.5}]}]})");
    // The answer lacks ".qvri" on purpose, since loading has to add it. It is queued before the
    // click that opens the dialog.
    UiJournal::instance().fileDialogAnswers.push_back(absolute("scene"));
    whileOpen([&] {
        goFull(1);
        click(part("_LOAD"));
        runBothSides();
        // The file's mesh was announced while the pop-up is open.
        EXPECT_TRUE(holdsEntries("_MESH_COMBO", {"-", "fromFile"}));
        EXPECT_TRUE(holdsEntries("_SIMPLE_MESH_COMBO", {"-", "fromFile"}));
        // The loaded file replaces the entity's groups: one group before, one in the file, and
        // still one afterwards instead of two.
        EXPECT_EQ(groups(), std::vector<std::string>{"0. Group 0"});
        ASSERT_EQ(info().getSlots().size(), 1u);
        EXPECT_EQ(info().getSlot(0)->getLod(0)->getQualityMetric(), 0.5f);

        // The mesh panel's tracker hears of the erasure; the pop-up keeps its entry.
        MessageOrchestrator::getInstance()->postToUi(new EraseMeshMessage("fromFile"));
        runBothSides();
        EXPECT_EQ(MeshUiDataTracker::getInstance()->find("fromFile"), nullptr);
        // While open, the combos take in new resources but do not drop erased ones.
        EXPECT_TRUE(holdsEntries("_MESH_COMBO", {"-", "fromFile"}));
    });
}
