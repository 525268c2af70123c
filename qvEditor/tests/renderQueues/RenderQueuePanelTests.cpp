/*
 * Drives the render queue panel as a user would and checks that each change arrives in three
 * places: the renderer's queue, the tracker's description of it and the panel's own controls. A
 * tick, click or key posts a request to the engine side, and runBothSides then lets the request
 * and its reply run, so checks made before that call see the old state. The tracker also feeds a
 * chooser shared with other panels, where raytraced queues appear as "AS. " items, and several
 * tests compare that list with the flag. The managers and trackers are singletons, so the fixture
 * kills the ones it touches after each test. Some tests skip the panel and work on the tracker,
 * the orchestrator or the entity callback directly to reach states the controls do not give.
 */
#include <qvEditor/tests/resourcePanels/KindPanelTestSupport.h>
#include <qvEditor/tests/resourcePanels/PanelTemplateChecker.h>

#include <qvEditor/graph/GraphElementUiDataTracker.h>
#include <qvEditor/graph/GraphManager.h>
#include <qvEditor/panels/PopupList.h>
#include <qvEditor/resourcePanels/NumberText.h>

#include <QuenvarGraphics/scene/DefaultRenderStrategy.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>

#include <functional>

using qvEditorTests::history;
using qvEditorTests::text;

namespace
{
    class RenderQueuesPanel : public qvEditorTests::KindPanelTest
    {
    protected:
        // The base must run first: it resets the panel counter and registers the render queue
        // creator. With the counter back at 0 the panel opened here gets the prefix "EDITOR_RQ_0"
        // that part() relies on.
        void SetUp() override
        {
            KindPanelTest::SetUp();
            // A fatal failure in SetUp keeps the test body from running, so the tests can use
            // panels[0] and its parts without checking them again.
            ASSERT_NE(open(qvEditor::INTERFACE_CONTAINER_TYPE_RENDER_QUEUE), nullptr);
        }

        // Drops the graph singletons filled by the entity test, then hands over to the base, which
        // destroys the panels before it kills the trackers they listen to.
        void TearDown() override
        {
            qvEditor::GraphElementUiDataTracker::kill();
            qvEditor::GraphManager::kill();
            KindPanelTest::TearDown();
        }

        qvWinUi::Component* part(const std::string& suffix) const { return partOf("EDITOR_RQ_0", suffix); }
        // Gives null for a name the renderer does not hold. The lookup makes no queue, which the
        // "ghost" test depends on.
        static qvGraphics::RenderQueue* queue(const qvMemory::StringView& name)
        {
            return qvGraphics::RenderQueueManager::getInstance()->get(name);
        }
        // The queue must exist, as its pointer is used unchecked. The cast is unchecked too, so
        // the queue has to carry a DefaultRenderStrategy.
        static qvGraphics::DefaultRenderStrategy* strategy(const qvMemory::StringView& name)
        {
            return static_cast<qvGraphics::DefaultRenderStrategy*>(queue(name)->getRenderStrategy());
        }
        static qvEditor::RenderQueueUiDataTracker* queues()
        {
            return qvEditor::RenderQueueUiDataTracker::getInstance();
        }
        // The base SetUp fills the target choosers. Buffers are offered in them as well, so
        // comparing the whole list with queue items works only while a test creates no buffers.
        qvWinUi::ListBox* shared() const { return listBox("TEXTURE_BUFFER_POP_UP_LISTLISTBOX"); }
        std::vector<std::string> sharedItems() const { return labels(shared()); }

        // createThrough runs both sides before it returns, so the reply has already put the name
        // in the panel's list when select looks for it.
        void createAndSelect(const std::string& name)
        {
            createThrough("RENDER_QUEUE_CREATION", name);
            select(part("_LIST"), name);
        }

        // Setting the label sends nothing by itself; the Ok button reads the text and posts it.
        // Both sides have run on return, so callers can check the renderer at once.
        void quality(const char* typed)
        {
            part("_QUALITY_EDIT")->setLabel(typed);
            click(part("_QUALITY_BUTTON"));
            runBothSides();
        }
    };

    TEST_F(RenderQueuesPanel, TheTemplateIsExpandedAsDescribed)
    {
        using Row = qvEditorTests::TemplateComponentRow;
        const std::string root = "EDITOR_RQ_0";
        EXPECT_EQ(text(panels[0]->getTitle()), "Render Queues");
        // The four numbers that end a row are column, row, width and height in cells of the
        // parent's grid. _RASTER_PARAM_GROUP starts at column 1 and is 2 wide, which takes it to
        // the end of the root's 3 columns.
        qvEditorTests::checkTemplateComponents(
            root, std::vector<Row>{
                      {"_LIST_GROUP", qvWinUi::GROUP_BOX, "Existing Resources", "", 0, 0, 1, 4},
                      {"_LIST", qvWinUi::LIST_BOX, "", "_LIST_GROUP", 0, 0, 2, 1},
                      {"_ADD", qvWinUi::BUTTON, "+", "_LIST_GROUP", 0, 1, 1, 1},
                      {"_DEL", qvWinUi::BUTTON, "-", "_LIST_GROUP", 1, 1, 1, 1},
                      {"_NAME_GROUP", qvWinUi::GROUP_BOX, "Naming", "", 1, 0, 1, 1},
                      {"_NAME_EDIT", qvWinUi::EDIT_BOX, "Name", "_NAME_GROUP", 0, 0, 1, 1},
                      {"_NAME_CHANGE", qvWinUi::BUTTON, "Change", "_NAME_GROUP", 1, 0, 1, 1},
                      {"_SAVE_GROUP", qvWinUi::GROUP_BOX, "Saving", "", 2, 0, 1, 1},
                      {"_SAVE", qvWinUi::BUTTON, "Save", "_SAVE_GROUP", 0, 0, 1, 1},
                      {"_PARAM_GROUP", qvWinUi::GROUP_BOX, "Parameters", "", 1, 1, 2, 1},
                      {"_RAYTRACED_CHECK", qvWinUi::CHECK_BOX, "Raytraced", "_PARAM_GROUP", 0, 0, 1, 1},
                      {"_RASTER_PARAM_GROUP", qvWinUi::GROUP_BOX, "Rasterization Parameters", "", 1, 2, 2, 1},
                      {"_LOD_CHECK", qvWinUi::CHECK_BOX, "Use LODs", "_RASTER_PARAM_GROUP", 0, 0, 1, 1},
                      {"_ORDER_CHECK", qvWinUi::CHECK_BOX, "Order Queue", "_RASTER_PARAM_GROUP", 1, 0, 1, 1},
                      {"_FRUSTUM_CHECK", qvWinUi::CHECK_BOX, "Frustum Culling", "_RASTER_PARAM_GROUP", 2, 0, 1, 1},
                      {"_QUALITY_EDIT", qvWinUi::EDIT_BOX, "LOD quality factor", "_RASTER_PARAM_GROUP", 0, 1, 1, 1},
                      {"_QUALITY_BUTTON", qvWinUi::BUTTON, "Ok", "_RASTER_PARAM_GROUP", 1, 1, 1, 1},
                  });
        // Each grid gives its columns and rows, then two lists of index and size, columns first.
        // _RASTER_PARAM_GROUP shows the order: its first list goes up to index 2, which exists
        // only among its 3 columns, not its 2 rows.
        qvEditorTests::checkTemplateGrids(
            root,
            {
                {"", 3, 4, 2.f, 2.f, {{0, 200.f}, {2, 100.f}}, {{0, 65.f}, {1, 65.f}, {2, 130.f}}},
                {"_LIST_GROUP", 2, 2, 2.f, 2.f, {}, {{1, 30.f}}},
                {"_NAME_GROUP", 2, 1, 2.f, 2.f, {{1, 100.f}}, {}},
                {"_SAVE_GROUP", 1, 1, 0.f, 0.f, {}, {}},
                {"_PARAM_GROUP", 1, 1, 2.f, 2.f, {{0, 100.f}}, {}},
                {"_RASTER_PARAM_GROUP", 3, 2, 0.f, 0.f, {{0, 200.f}, {1, 200.f}, {2, 200.f}}, {{0, 40.f}, {1, 40.f}}},
            });
        EXPECT_FALSE(part("_SAVE")->isEnabled());
        EXPECT_FALSE(part("_SAVE")->getClickCallback());
        EXPECT_EQ(part("_QUALITY_EDIT")->getMaxWidth(), 200.f);
        EXPECT_EQ(part("_QUALITY_BUTTON")->getMaxWidth(), 24.f);
        for (const char* suffix :
             {"_ADD", "_DEL", "_NAME_EDIT", "_NAME_CHANGE", "_SAVE", "_QUALITY_EDIT", "_QUALITY_BUTTON"})
            EXPECT_EQ(part(suffix)->getMaxHeight(), 24.f) << suffix;
    }

    // Checks the defaults first, because the cases below send the opposite of each one. A value
    // equal to the default would prove nothing about the round trip.
    TEST_F(RenderQueuesPanel, ANewQueueShowsTheStrategyDefaultsAndTickingReachesTheRenderer)
    {
        createAndSelect("rq1");
        EXPECT_EQ(labelOf(part("_QUALITY_EDIT")), "1");
        EXPECT_TRUE(isChecked(part("_LOD_CHECK")));
        EXPECT_TRUE(isChecked(part("_ORDER_CHECK")));
        EXPECT_TRUE(isChecked(part("_FRUSTUM_CHECK")));
        EXPECT_FALSE(isChecked(part("_RAYTRACED_CHECK")));

        // Ties together the views of one flag: its check box, the getter on the renderer's side
        // and the member of the tracked description.
        struct Case
        {
            const char* check;
            // A function and not a stored value, so that the flag is read from the renderer again
            // after the request has run.
            std::function<bool()> engine;
            // A pointer to member lets one loop read a different flag for each case, through
            // find("rq1")->*described.
            bool qvEditor::RenderQueueUiData::*described;
            bool ticked;
        };
        // Raytraced starts false and is ticked; the other flags start true and are unticked. The
        // check made before the reply needs this difference, since it expects the description
        // still to hold the other value.
        const Case cases[] = {
            {"_RAYTRACED_CHECK", [] { return queue("rq1")->getRaytraced(); }, &qvEditor::RenderQueueUiData::raytraced,
             true},
            {"_LOD_CHECK", [] { return strategy("rq1")->getUseLodSystem(); },
             &qvEditor::RenderQueueUiData::useLodSystem, false},
            {"_ORDER_CHECK", [] { return strategy("rq1")->getOrderQueue(); }, &qvEditor::RenderQueueUiData::orderQueue,
             false},
            {"_FRUSTUM_CHECK", [] { return strategy("rq1")->getFrustumCull(); },
             &qvEditor::RenderQueueUiData::frustumCull, false},
        };
        for (const Case& field : cases)
        {
            SCOPED_TRACE(field.check);
            tick(part(field.check), field.ticked);
            // The tracker follows the reply only.
            EXPECT_NE(queues()->find("rq1")->*field.described, field.ticked);
            // The request now changes the renderer and its reply changes the description, after
            // which renderer, tracker and check box must agree.
            runBothSides();
            EXPECT_EQ(field.engine(), field.ticked);
            EXPECT_EQ(queues()->find("rq1")->*field.described, field.ticked);
            EXPECT_EQ(isChecked(part(field.check)), field.ticked);
        }
        // The raytraced case ran first and made the item. The three strategy changes after it
        // updated the same description and must neither repeat nor remove it.
        EXPECT_EQ(sharedItems(), std::vector<std::string>{"AS. rq1"});
    }

    TEST_F(RenderQueuesPanel, TheQualityEditSendsWhatItReadsOnOkAndOnEnter)
    {
        createAndSelect("rq1");
        // Reading stops at the first character that does not fit: " -3.5x" skips the space, drops
        // the x and gives -3.5. Text with no number, such as "abc", gives 0 and is still sent.
        // Negative values pass through unclamped.
        const std::pair<const char*, float> cases[] = {
            {"0.25", 0.25f}, {"1e-2", 0.01f}, {"abc", 0.f}, {" -3.5x", -3.5f}};
        for (const auto& typed : cases)
        {
            SCOPED_TRACE(typed.first);
            quality(typed.first);
            EXPECT_EQ(strategy("rq1")->getLodQualityFactor(), typed.second);
            EXPECT_EQ(queues()->find("rq1")->lodQualityFactor, typed.second);
        }
        part("_QUALITY_EDIT")->setLabel("2.25");
        // Another key code comes first and must post nothing; only code 13, Enter, sends the text.
        key(part("_QUALITY_EDIT"), 12);
        EXPECT_EQ(pendingRequests(), 0u);
        key(part("_QUALITY_EDIT"), 13);
        runBothSides();
        EXPECT_EQ(strategy("rq1")->getLodQualityFactor(), 2.25f);
        // The text survives the round trip: the value written back after the reply reads as it was
        // typed.
        EXPECT_EQ(labelOf(part("_QUALITY_EDIT")), "2.25");
    }

    TEST_F(RenderQueuesPanel, TheQualityTextDropsTheFractionsTrailingZeros)
    {
        // 10 and 100 guard the zeros before the decimal point, which must stay. 1 checks that the
        // point goes along with its zeros, and 0.1, which a float cannot hold exactly, that the
        // text is rounded.
        const std::pair<float, const char*> cases[] = {{1.f, "1"},   {0.5f, "0.5"},  {2.25f, "2.25"},
                                                       {10.f, "10"}, {100.f, "100"}, {0.f, "0"},
                                                       {-3.f, "-3"}, {0.1f, "0.1"},  {1.5f, "1.5"}};
        for (const auto& shown : cases)
            EXPECT_EQ(text(qvEditor::writeFloatTrimmed(shown.first)), shown.second) << shown.first;
    }

    // The shared chooser's "AS. " item after each tracker operation, from each state the item and the flag
    // can be in.
    TEST_F(RenderQueuesPanel, TheAccelerationStructureItemFollowsTheRaytracedFlag)
    {
        // The operation's number ends the trace text: "102" means item present, flag false, ERASE.
        enum Operation
        {
            NOTIFY,
            RENAME,
            ERASE
        };
        struct Case
        {
            // Whether the chooser holds the item before the operation. The next field is the
            // flag's value when the operation runs, so the two can disagree.
            bool present;
            bool raytraced;
            Operation operation;
            std::vector<std::string> items;
        };
        // All 12 combinations of two states, two flags and three operations. NOTIFY makes the item
        // follow the flag. RENAME ignores the flag: it relabels an item that is there, even with
        // the flag false, and adds none where it is missing. ERASE leaves no item in any state.
        const Case cases[] = {
            {true, true, NOTIFY, {"AS. rq1"}}, {true, false, NOTIFY, {}},         {false, true, NOTIFY, {"AS. rq1"}},
            {false, false, NOTIFY, {}},        {true, true, RENAME, {"AS. rq2"}}, {true, false, RENAME, {"AS. rq2"}},
            {false, true, RENAME, {}},         {false, false, RENAME, {}},        {true, true, ERASE, {}},
            {true, false, ERASE, {}},          {false, true, ERASE, {}},          {false, false, ERASE, {}},
        };
        for (const Case& kase : cases)
        {
            SCOPED_TRACE(std::to_string(kase.present) + std::to_string(kase.raytraced) +
                         std::to_string(kase.operation));
            // Drops the queue left by the previous case, under either name, so that each case
            // starts from an empty chooser.
            queues()->clear();
            auto description = std::make_unique<qvEditor::RenderQueueUiData>();
            description->name = "rq1";
            // add() decides from the flag whether to list the item, so the description goes in
            // with the flag equal to the wanted starting state.
            description->raytraced = kase.present;
            // Taken before the move. Moving a unique_ptr does not move the object, so this still
            // points at the description once the tracker holds it.
            qvEditor::RenderQueueUiData* stored = description.get();
            queues()->add(std::move(description));
            ASSERT_EQ(sharedItems().size(), kase.present ? 1u : 0u);
            // Written straight into the description without telling the tracker, which is how the
            // item and the flag come to disagree.
            stored->raytraced = kase.raytraced;
            if (kase.operation == NOTIFY)
                queues()->notifyUpdated("rq1");
            else if (kase.operation == RENAME)
                queues()->rename("rq1", "rq2");
            else
                queues()->erase("rq1");
            EXPECT_EQ(sharedItems(), kase.items);
            // The cases that erase expect no items, so the stored pointer is not compared after
            // its description was erased.
            if (!kase.items.empty())
                EXPECT_EQ(shared()->getItemFromLabel(qvMemory::StringView(kase.items[0].c_str()))->getAttachedData(),
                          stored);
        }
    }

    TEST_F(RenderQueuesPanel, RepeatedRaytracedValuesAndStrategyChangesKeepOneItem)
    {
        createAndSelect("rq1");
        // The repeated values check that setting true twice adds one item and setting false twice
        // is harmless. The last value is true because the checks below need the item listed.
        for (bool value : {true, true, false, false, true})
        {
            tick(part("_RAYTRACED_CHECK"), value);
            runBothSides();
            EXPECT_EQ(sharedItems().size(), value ? 1u : 0u) << value;
        }
        // These changes update a queue that is already listed, which must not list it a second
        // time.
        tick(part("_LOD_CHECK"), false);
        quality("0.5");
        EXPECT_EQ(sharedItems(), std::vector<std::string>{"AS. rq1"});
        EXPECT_EQ(shared()->getItemFromLabel("AS. rq1")->getAttachedData(), queues()->find("rq1"));
        // A renamed raytraced queue keeps its one item under the new name.
        part("_NAME_EDIT")->setLabel("rq2");
        click(part("_NAME_CHANGE"));
        runBothSides();
        EXPECT_EQ(sharedItems(), std::vector<std::string>{"AS. rq2"});
    }

    TEST_F(RenderQueuesPanel, NothingLoadsAndAFieldChangeForAQueueTheRendererLacksGetsNoReply)
    {
        // The field is given a path, so an empty field cannot be the reason why nothing is posted.
        const std::string path = fixture("twoBuffers.qvbu");
        component("EDITOR_VALIDATION_LOAD_EDIT_RENDER_QUEUE_CREATION")
            ->setLabel(qvMemory::StringView(path.data(), path.size()));
        // Both ways of asking for a load are tried, the button and Enter in the path field;
        // neither may leave a request waiting.
        click(component("EDITOR_VALIDATION_LOAD_RENDER_QUEUE_CREATION"));
        key(component("EDITOR_VALIDATION_LOAD_EDIT_RENDER_QUEUE_CREATION"), 13);
        EXPECT_EQ(pendingRequests(), 0u);
        auto* explorer = as<qvWinUi::FileExplorer>("EDITOR_RENDER_QUEUE_EXPLO");
        ASSERT_NE(explorer, nullptr);
        EXPECT_EQ(text(explorer->getFilter(0).extension), "qvrq");

        // The tracker lists a queue the renderer has lost: the change makes none and nothing comes back.
        auto description = std::make_unique<qvEditor::RenderQueueUiData>();
        description->name = "ghost";
        queues()->add(std::move(description));
        // Posted directly, without the panel's controls. The values sent, true and 3, differ from
        // what the new description holds, so a reply would show.
        qvEditor::MessageOrchestrator::getInstance()->postToEngine(
            new qvEditor::ChangeRenderQueueRaytracedMessage("ghost", true));
        qvEditor::MessageOrchestrator::getInstance()->postToEngine(
            new qvEditor::ChangeStrategyLodQualityMessage("ghost", 3.f));
        runBothSides();
        EXPECT_EQ(queue("ghost"), nullptr);
        EXPECT_FALSE(queues()->find("ghost")->raytraced);
        // A new description holds 0 here, while a queue made by the renderer shows a factor of 1.
        // Neither 1 nor the 3 that was sent may turn up.
        EXPECT_EQ(queues()->find("ghost")->lodQualityFactor, 0.f);
        EXPECT_TRUE(sharedItems().empty());
    }

    TEST_F(RenderQueuesPanel, ChoosingAQueueForAnEntityPostsOnceWhileTheElementIsTracked)
    {
        createThrough("RENDER_QUEUE_CREATION", "rq1");
        qvGraphics::RenderQueue* source = queue(qvGraphics::RenderQueueManager::DEFAULT_RENDER_QUEUE);
        ASSERT_NE(source, nullptr);
        // The entity starts in the default queue, so finding it in "rq1" later shows that the
        // request moved it.
        qvGraphics::Entity* entity = source->addEntity();
        constexpr int32_t id = 41;
        // The graph manager takes an unsigned id while the element holds a signed one. 41 is the
        // same in both, so the cast does not change which entity is meant.
        qvEditor::GraphManager::getInstance()->registerEntity(uint32_t(id), entity);
        auto element = std::make_unique<qvEditor::GraphElementUiData>();
        element->id = id;
        element->entity = entity;
        qvEditor::GraphElementUiData* tracked = element.get();
        qvEditor::GraphElementUiDataTracker::getInstance()->add(std::move(element));
        auto* chooser = static_cast<qvEditor::PopupListManipulator*>(component("RENDER_QUEUE_POP_UP_LIST")->getData());
        ASSERT_NE(chooser, nullptr);
        // The callback receives only the queue's name; the element it applies to comes from this
        // target, which therefore has to be set first.
        chooser->target = tracked;

        qvEditor::RenderQueueInterfaceCallbacks::onEntityRenderQueueChosen("rq1");
        EXPECT_EQ(pendingRequests(), 1u);
        runBothSides();
        // Looked up again by id, so the check does not assume that the moved entity is still the
        // object added to the default queue.
        qvGraphics::Entity* moved = qvEditor::GraphManager::getInstance()->getEntity(uint32_t(id));
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(moved->getRenderQueue(), queue("rq1"));
        EXPECT_EQ(history().back(), "[Editor] Assigned render queue : rq1");

        // The element removed while the chooser was open: its pointer is compared, never read.
        qvEditor::GraphElementUiDataTracker::getInstance()->erase(id);
        qvEditor::RenderQueueInterfaceCallbacks::onEntityRenderQueueChosen("rq1");
        EXPECT_EQ(pendingRequests(), 0u);
        // A chooser without a target posts nothing either.
        chooser->target = nullptr;
        qvEditor::RenderQueueInterfaceCallbacks::onEntityRenderQueueChosen("rq1");
        EXPECT_EQ(pendingRequests(), 0u);
    }
}
