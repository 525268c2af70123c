// The scene-graph panel and the render-info pop-up in real Win32 windows under Wine: the panel's tree items
// read back from the back-end's tree-view control row by row as it paints them, and the pop-up shown
// modally by the real notificator, refreshed by a reply run from the UI loop's callback while it is open.
// Pictures of both under artifacts/.

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/graph/GraphElementUiDataTracker.h>
#include <qvEditor/graph/RenderInfoMessages.h>
#include <qvEditor/graphPanels/GraphContextMenuCallbacks.h>
#include <qvEditor/graphPanels/GraphInterface.h>
#include <qvEditor/log/EditorLogger.h>

#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/LogManager.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/winApi/WinApiHeaders.h>
#include <QuenvarWinUi/winApi/WinApiTreeView.h>
#include <QuenvarWinUi/winApi/WinApiWindow.h>
// The UI library's own back-end test helpers: pumping, screen capture, artifacts.
#include <QuenvarWinUi/winApi/tests/WinApiTestFixture.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
    using qvWinApiTests::pumpPending;
    using qvWinApiTests::pumpUntil;

    std::string labelText(const qvMemory::StringView& view) { return std::string(view.getData(), view.getSize()); }

    class GraphPanelWindow : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            system = qvWinUi::MainSystem::getInstance();
            ASSERT_TRUE(system->initialize());
            qvEditor::MessageOrchestrator::getInstance()->setUiWakeUp([] {});
        }

        void TearDown() override
        {
            pumpPending();
            qvEditor::GraphElementUiDataTracker::kill();
            qvEditor::EditorLogger::kill();
            qvEditor::MessageOrchestrator::kill();
            qvWinUi::MainSystem::kill();
            qvWinUi::LogManager::kill();
        }

        // The UI side of an element as the replies leave it; the graphics thread is not needed here.
        qvEditor::GraphElementUiData* addElement(int32_t id, const char* name, qvEditor::GraphElementUiData* parent,
                                                 bool entity = false)
        {
            auto element = std::make_unique<qvEditor::GraphElementUiData>();
            element->kind = entity ? qvEditor::GraphElementUiData::ENTITY : qvEditor::GraphElementUiData::NODE;
            element->id = id;
            element->name = name;
            element->parent = parent;
            if (entity)
                element->renderGroups = std::make_unique<qvEditor::RenderGroupsUiData>();
            else
                element->transform = std::make_unique<qvEditor::NodeTransformUiData>();
            qvEditor::GraphElementUiData* kept = element.get();
            if (parent != nullptr)
                parent->children.push_back(kept);
            qvEditor::GraphElementUiDataTracker::getInstance()->add(std::move(element));
            return kept;
        }

        qvWinUi::Component* part(const std::string& name)
        {
            return system->getComponentManager()->get(qvMemory::StringView(name.data(), name.size()));
        }

        static void savePicture(qvWinUi::Component* window, const char* name)
        {
            HWND handle = static_cast<qvWinUi::winApi::WinApiWindow*>(window)->getWindowHandle();
            RedrawWindow(handle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            pumpPending();
            RECT area;
            GetWindowRect(handle, &area);
            qvWinApiTests::saveArtifact(qvWinApiTests::captureScreen(area), name);
        }

        qvWinUi::MainSystem* system = nullptr;
    };

    TEST_F(GraphPanelWindow, TheTreePaintsTheSceneParentsFirstRowByRow)
    {
        qvEditor::GraphElementUiData* first = addElement(0x7FFF0001, "first", nullptr);
        qvEditor::GraphElementUiData* child = addElement(0x7FFF0002, "child", first);
        addElement(5, "Entity", child, true);
        addElement(0x7FFF0003, "second", nullptr);
        auto panel = std::make_unique<qvEditor::GraphInterface>();
        qvWinUi::Component* root = panel->getRoot();
        root->setAreaInScreen(qvMaths::Rectangle(80.f, 80.f, 300.f, 560.f));
        root->setVisibility(true);
        pumpPending();

        auto* tree =
            static_cast<qvWinUi::winApi::WinApiTreeView*>(part(labelText(root->getComponentName()) + "_TREE_TREE"));
        ASSERT_NE(tree, nullptr);
        ASSERT_TRUE(tree->isInitialized());
        const int32_t row = tree->getRowHeight();
        ASSERT_GT(row, 0);
        std::vector<std::string> rows;
        for (int32_t y = row / 2; y < int32_t(tree->getHeight()); y += row)
            if (qvWinUi::TreeView::Item* item = tree->getItemAtRelativePosition(qvMaths::Point(4.f, float(y))))
                rows.push_back(labelText(item->getText()));
        // Each root's subtree follows it; which root comes first is the tracker's map order.
        const std::vector<std::string> firstThenSecond{"first", "child", "Entity", "second"};
        const std::vector<std::string> secondThenFirst{"second", "first", "child", "Entity"};
        EXPECT_TRUE(rows == firstThenSecond || rows == secondThenFirst) << rows.size();
        savePicture(root, "editorGraphPanel");
        panel.reset();
    }

    // Runs inside the pop-up's loop: each turn of the UI loop runs the next step.
    std::vector<std::function<bool()>>* s_steps = nullptr;
    size_t s_step = 0;
    int s_turns = 0;
    // About 40 s of 20 ms ticks: a pop-up that never refreshes is closed, and the test fails on its checks.
    constexpr int TURN_BOUND = 2000;

    TEST_F(GraphPanelWindow, TheRenderInfoPopupIsModalAndAReplyRefreshesItWhileItIsOpen)
    {
        qvEditor::GraphElementUiData* node = addElement(0x7FFF0001, "node", nullptr);
        qvEditor::GraphElementUiData* entity = addElement(7, "Entity", node, true);
        const std::string window = "GRAPH_RENDER_SETTINGS_WINDOW";
        bool sawWindow = false;
        bool refreshed = false;
        std::vector<std::function<bool()>> steps{
            [&] {
                qvWinUi::Component* shown = part(window);
                sawWindow = shown != nullptr && shown->isInitialized() && shown->getParentComponent() != nullptr;
                // The reply of an added render group, as the graphics thread posts it.
                qvEditor::MessageOrchestrator::getInstance()->postToUi(new qvEditor::AddRenderGroupMessage(entity->id));
                return true;
            },
            [&] {
                qvEditor::MessageOrchestrator::getInstance()->executeUiMessages();
                auto* groups = static_cast<qvWinUi::ListBox*>(part(window + "_GROUP_LIST"));
                refreshed = groups != nullptr && groups->getItemCount() == 1 &&
                            labelText(groups->getItemFromIndex(0)->getLabel()) == "0. Group 0";
                return refreshed;
            },
            [&] {
                savePicture(part(window), "editorRenderInfoPopup");
                part(window)->setVisibility(false);
                return true;
            },
        };
        s_steps = &steps;
        s_step = 0;
        s_turns = 0;
        system->setRunCallback([] {
            if (s_steps != nullptr && s_step < s_steps->size() && (*s_steps)[s_step]())
                ++s_step;
            qvWinUi::Component* open =
                qvWinUi::MainSystem::getInstance()->getComponentManager()->get("GRAPH_RENDER_SETTINGS_WINDOW");
            if (++s_turns > TURN_BOUND && open != nullptr)
                open->setVisibility(false);
            return true;
        });
        // The loop runs the callback after each message: a timer keeps messages coming, a guard ends it.
        const UINT_PTR ticks = SetTimer(nullptr, 0, 20, nullptr);
        qvEditor::GraphContextMenuCallbacks::onEditRenderInfo(entity);
        KillTimer(nullptr, ticks);
        system->setRunCallback({});
        s_steps = nullptr;

        EXPECT_TRUE(sawWindow);
        EXPECT_TRUE(refreshed);
        EXPECT_EQ(s_step, steps.size());
        // Closed: the window and its parts are gone, the element has its group.
        EXPECT_EQ(part(window), nullptr);
        ASSERT_NE(entity->renderGroups, nullptr);
        EXPECT_EQ(entity->renderGroups->size(), 1u);
    }
}
