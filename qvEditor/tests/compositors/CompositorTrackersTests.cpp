/*
 * Tests how descriptions are filled from renderer compositors and how the engine and UI trackers
 * keep their contents and inform listeners. The fill tests call fillFromEngine directly on local
 * objects, without messages. The engine tracker test calls the notify methods and the set methods
 * separately and shows that each registration counts on its own. The UI tracker test follows adds,
 * a rename and an erase into the chooser's labels, then registers a listener late.
 */
#include "CompositorTestSupport.h"

#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/Pass.h>
#include <QuenvarGraphics/composition/TargetOperations.h>

namespace qvEditorTests
{
    namespace
    {
        using namespace qvEditor;

        // A pass of a kind the editor does not know.
        class UnknownKindPass : public qvGraphics::Pass
        {
        public:
            // The value 9 lies just past the range 0 to 8 that the mapping check below walks
            // through.
            UnknownKindPass() : Pass(qvGraphics::PASS_TYPE(9)) {}
            void render() override {}
        };

        using CompositorFillTest = CompositorMessagesTest;

        TEST_F(CompositorFillTest, ARefillReplacesTheNodesAndAMonoPassWithoutShaderShowsItsSceneFields)
        {
            qvGraphics::Compositor* compositor = compositors()->createOrRetrieve("filled");
            CompositorUiData description;
            description.fillFromEngine(*compositor);
            EXPECT_TRUE(description.nodes.empty());

            // The first node stays without operations, so the checks below look at index 1 and
            // also show that an empty node is kept.
            compositor->addNode();
            qvGraphics::TargetOperations* operations = compositor->addNode()->addOperations();
            operations->addMonoMaterialPass(qvGraphics::TargetOperations::APPEND);
            description.fillFromEngine(*compositor);
            ASSERT_EQ(description.nodes.size(), 2u);
            // A second fill of an unchanged compositor must still give 2 nodes; appending to the
            // old ones would give 4.
            description.fillFromEngine(*compositor);
            ASSERT_EQ(description.nodes.size(), 2u);

            // Nothing set a depth target or viewport on these operations, so the fill writes the
            // placeholder names "NULL" and "DEFAULT".
            const TargetOperationsUiData& filled = *description.nodes[1]->operations.at(0);
            EXPECT_EQ(filled.depthTarget, qvMemory::StringView("NULL"));
            EXPECT_EQ(filled.viewport, qvMemory::StringView("DEFAULT"));
            const PassUiData& mono = *filled.passes.at(0);
            EXPECT_EQ(mono.type, PASS_UI_MONO_MATERIAL);
            const auto& settings = std::get<MonoMaterialSettings>(mono.settings);
            // With no shader on the pass the scene fields must still be filled, which the default
            // render queue name shows.
            EXPECT_TRUE(settings.shader.empty());
            EXPECT_EQ(settings.renderQueue, qvGraphics::RenderQueueManager::DEFAULT_RENDER_QUEUE);
        }

        TEST_F(CompositorFillTest, APassOfAnUnknownKindGivesTypeZeroWithoutSettings)
        {
            PassUiData record;
            record.fillFromEngine(UnknownKindPass());
            EXPECT_EQ(record.type, PASS_UI_NONE);
            EXPECT_TRUE(std::holds_alternative<std::monostate>(record.settings));
            // The renderer's and the description's numbers agree from 0 to 5 but swap the next
            // two: 6 gives 7 and 7 gives 6. The value 8 has no counterpart and gives 0.
            for (int32_t renderer = 0; renderer <= 8; ++renderer)
                EXPECT_EQ(descriptionTypeOf(qvGraphics::PASS_TYPE(renderer)),
                          (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 7, 6, 0}[size_t(renderer)]));
        }

        using CompositorEngineTrackerTest = CompositorMessagesTest;

        TEST_F(CompositorEngineTrackerTest, ListenersHearEveryRegistrationAndTheSetKeepsEachCompositorOnce)
        {
            CompositorEngineDataTracker* engineTracker = CompositorEngineDataTracker::getInstance();
            RecordingCompositorListener twice;
            engineTracker->addListener(&twice);
            // Registering the same listener again is not merged, so each notification below
            // reaches it twice while the fixture's listener hears it once.
            engineTracker->addListener(&twice);
            qvGraphics::Compositor* compositor = compositors()->createOrRetrieve("tracked");
            engineTracker->notifyUpdated(compositor);
            engineTracker->notifyErased(nullptr);
            EXPECT_EQ(twice.count("updated"), 2u);
            EXPECT_EQ(twice.count("erased"), 2u);
            EXPECT_EQ(listener.count("erased"), 1u);
            // A null compositor is passed on to the listeners as it is, not dropped.
            EXPECT_EQ(listener.calls.back().second, nullptr);

            // Takes away one of the two registrations, which is why the next notification is
            // counted once. The second removal ends the rest.
            engineTracker->removeListener(&twice);
            engineTracker->notifyCleared();
            EXPECT_EQ(twice.count("cleared"), 1u);
            engineTracker->removeListener(&twice);

            engineTracker->addCompositor(compositor);
            engineTracker->addCompositor(compositor);
            // Erasing a compositor that was not added, or null, must leave the set as it is.
            engineTracker->eraseCompositor(compositors()->createOrRetrieve("untracked"));
            engineTracker->eraseCompositor(nullptr);
            EXPECT_EQ(engineTracker->getCompositors(), CompositorEngineDataTracker::Compositors({compositor}));
            engineTracker->clear();
            EXPECT_TRUE(engineTracker->getCompositors().empty());
            // Clearing empties the compositors but keeps the fixture's listener registered.
            EXPECT_EQ(engineTracker->getListenerCount(), 1u);
            engineTracker->notifyCleared();
            // The two calls come from the two notifyCleared calls, so clear itself informs nobody.
            EXPECT_EQ(listener.count("cleared"), 2u);
            EXPECT_EQ(twice.count("cleared"), 1u);
        }

        class CompositorUiListenerRecord : public CompositorUiListener
        {
        public:
            void onAdded(CompositorUiData* description) override { added.push_back(text(description->name)); }
            void onErased(CompositorUiData*) override {}
            void onRenamed(const qvMemory::StringView&, CompositorUiData*) override {}
            void onUpdated(CompositorUiData*) override {}
            void onCleared() override {}

            std::vector<std::string> added;
        };

        TEST_F(CompositorEngineTrackerTest, TheUiTrackerKeepsTheCompositorChooserInStep)
        {
            qvWinUi::Component* chooser = component(CompositorKind::ROW.popupListBox);
            ASSERT_NE(chooser, nullptr);
            // The chooser may already hold entries, so the expectation is built on top of them and
            // not from an empty list.
            const std::vector<std::string> start = labels(chooser);
            // Only the name is set; the tracker is tested here without a renderer compositor
            // behind the description.
            auto describe = [](const char* name) {
                auto description = std::make_unique<CompositorUiData>();
                description->name = name;
                return description;
            };
            tracker()->add(describe("one"));
            tracker()->add(describe("two"));
            // After the rename and the erase, "one" and "two" leave just "renamed", placed after
            // the starting entries.
            tracker()->rename("one", "renamed");
            tracker()->erase("two");
            std::vector<std::string> expected = start;
            expected.push_back("renamed");
            EXPECT_EQ(labels(chooser), expected);

            CompositorUiListenerRecord late;
            tracker()->addListener(&late);
            // Registration replays the descriptions already stored, so a late listener learns of
            // "renamed" without a new add.
            EXPECT_EQ(late.added, std::vector<std::string>({"renamed"}));
            // The listener is a local object and must be taken out before it goes out of scope.
            tracker()->removeListener(&late);
        }
    }
}
