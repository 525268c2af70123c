/*
 * Tests that a compositor edit sent as a message ends up the same in the renderer's compositor and
 * in the description the UI side keeps of it. Each test builds a compositor through the fixture,
 * sends requests that address nodes, operations, targets and passes by index, and then compares
 * text dumps of the two sides. The value returned by send tells whether a request was applied and
 * answered (1) or dropped (0). Because an index means whatever sits there at that moment, the
 * order of the requests in a test matters.
 */
#include "CompositorTestSupport.h"

#include <QuenvarGraphics/composition/ClearTargetsPass.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/PostProcessPass.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/scene/CameraManager.h>

namespace qvEditorTests
{
    namespace
    {
        using namespace qvEditor;

        // Pairs two accessors that take the same indexes, one for the UI side's record and one for
        // the renderer's object, so a test can check both ends of one edit.
        class CompositorStructureTest : public CompositorMessagesTest
        {
        protected:
            // The compositor must already be tracked and both indexes must exist, since the result
            // of find is dereferenced without a check. The reference is into the live description,
            // so fetch it again after an edit that removes or replaces nodes or operations.
            TargetOperationsUiData& storedOperations(uint32_t node = 0, uint32_t operations = 0)
            {
                return *tracker()->find(NAME)->nodes.at(node)->operations.at(operations);
            }
            // One node with one operations and one new pass, the description filled as a load fills it.
            void compositorWithOnePass()
            {
                makeCompositor();
                send(new CompositorAddNodeMessage(NAME));
                send(new CompositorAddOpMessage(NAME, 0));
                // Refilling here puts the renderer's own texts for an unset depth target and
                // viewport into the description, so later dumps of both sides can be compared
                // without adjustment. The pass is added after the refill, so its record comes from
                // the message under test and not from the fill.
                refillStored();
                send(new CompositorAddPassMessage(NAME, 0, 0));
            }
            static qvGraphics::TargetOperations& engineOperations(uint32_t node = 0, uint32_t operations = 0)
            {
                return *compositors()->get(NAME)->getNode(node)->getOperations(operations);
            }
        };

        // Every structure message and one pass parameter message of each layout, applied on both sides,
        // leave the description equal to a fresh fill of the renderer's compositor.
        TEST_F(CompositorStructureTest, AScriptedEditLeavesTheDescriptionEqualToAFreshFill)
        {
            qvGraphics::Compositor* compositor = makeCompositor();
            qvGraphics::TextureManager* textures = qvGraphics::TextureManager::getInstance();
            // The textures have to exist before they are requested as targets: a target request
            // that names an unknown texture is dropped, as the "no texture" case below shows.
            textures->createOrRetrieve("colour");
            textures->createOrRetrieve("extra");
            textures->createOrRetrieve("depthTexture");
            shaderWithProgram("post shader", false);

            size_t applied = 0;
            // Counts the requests that must succeed, so the end of the test can demand exactly one
            // listener call for each. Requests expected to be dropped go straight to send and stay
            // out of the count.
            auto apply = [&](Message* request) {
                EXPECT_EQ(send(request), 1u);
                ++applied;
            };
            apply(new CompositorAddNodeMessage(NAME));
            apply(new CompositorAddNodeMessage(NAME));
            apply(new CompositorAddNodeMessage(NAME));
            apply(new CompositorRenameNodeMessage(NAME, "first", 0));
            apply(new CompositorActivateNodeMessage(NAME, 1, false));
            apply(new CompositorEraseNodeMessage(NAME, 2));
            // Both ends change nothing, yet notify and reply.
            apply(new CompositorUpNodeMessage(NAME, 0));
            apply(new CompositorDownNodeMessage(NAME, 1));
            // Moving node 0 down swaps the two remaining nodes, and moving node 1 up swaps them
            // back, so "first" is at index 0 again and the inactive node at index 1.
            apply(new CompositorDownNodeMessage(NAME, 0));
            apply(new CompositorUpNodeMessage(NAME, 1));
            ASSERT_EQ(text(compositor->getNode(0)->getName()), "first");
            EXPECT_FALSE(compositor->getNode(1)->getActive());

            apply(new CompositorAddOpMessage(NAME, 0));
            apply(new CompositorAddOpMessage(NAME, 0));
            apply(new CompositorAddOpMessage(NAME, 0));
            // Operations the UI side made and nobody gave a depth target or viewport.
            apply(new CompositorAddOpMessage(NAME, 1));
            apply(new CompositorRenameOpMessage(NAME, "main", 0, 0));
            // "main" goes from index 0 to 1 and back to 0. The erasures then run from the highest
            // index down, 2 before 1, so the first one does not shift the second, and only "main"
            // is left.
            apply(new CompositorDownOpMessage(NAME, 0, 0));
            apply(new CompositorUpOpMessage(NAME, 0, 1));
            apply(new CompositorEraseOpMessage(NAME, 0, 2));
            apply(new CompositorEraseOpMessage(NAME, 0, 1));
            ASSERT_EQ(text(engineOperations().getName()), "main");

            apply(new CompositorAddTargetMessage(NAME, "colour", 0, 0));
            apply(new CompositorAddTargetMessage(NAME, "extra", 0, 0));
            apply(new CompositorAddTargetMessage(NAME, "QUENVAR_BACK_BUFFER", 0, 0));
            // "colour" is already a target of these operations, so the duplicate is refused; the
            // next request fails because no such texture was made.
            EXPECT_EQ(send(new CompositorAddTargetMessage(NAME, "colour", 0, 0)), 0u);
            EXPECT_EQ(send(new CompositorAddTargetMessage(NAME, "no texture", 0, 0)), 0u);
            // The targets are colour, extra, back buffer. Moving index 1 up gives extra, colour,
            // back buffer, and erasing index 0 leaves colour and back buffer, which puts the back
            // buffer at index 1.
            apply(new CompositorUpTargetMessage(NAME, 0, 0, 1));
            apply(new CompositorEraseTargetMessage(NAME, 0, 0, 0));
            qvGraphics::TargetOperations& operations = engineOperations();
            ASSERT_EQ(operations.getColorTargetCount(), 2u);
            EXPECT_EQ(text(operations.getColorTarget(1)->getResourceName()), "QUENVAR_BACK_BUFFER");
            EXPECT_EQ(storedOperations().colorTargets.back(), qvMemory::StringView("QUENVAR_BACK_BUFFER"));

            // The renderer holds this choice as a flag, while the description holds it as a
            // reserved name. The fresh fill must turn the flag back into the same name, and
            // choosing a real texture afterwards must clear the flag.
            apply(new CompositorSetDepthMessage(NAME, "QUENVAR_DEPTH_BUFFER", 0, 0));
            EXPECT_TRUE(operations.isToChainDepthBuffer());
            EXPECT_EQ(storedOperations().depthTarget, qvMemory::StringView("QUENVAR_DEPTH_BUFFER"));
            EXPECT_EQ(fresh(*compositor)->nodes.at(0)->operations.at(0)->depthTarget,
                      qvMemory::StringView("QUENVAR_DEPTH_BUFFER"));
            apply(new CompositorSetDepthMessage(NAME, "depthTexture", 0, 0));
            EXPECT_FALSE(operations.isToChainDepthBuffer());
            apply(new CompositorSetViewportMessage(NAME, "overriding", 0, 0));

            apply(new CompositorAddPassMessage(NAME, 0, 0));
            apply(new CompositorAddPassMessage(NAME, 0, 0));
            apply(new CompositorAddPassMessage(NAME, 0, 0));
            apply(new CompositorAddPassMessage(NAME, 0, 0));
            apply(new CompositorErasePassMessage(NAME, 0, 0, 3));
            apply(new CompositorPassTypeMessage(NAME, 0, 0, 1, int32_t(qvGraphics::PASS_POST_PROCESS)));
            apply(new CompositorPassTypeMessage(NAME, 0, 0, 2, int32_t(qvGraphics::PASS_COMPUTE)));
            // Pass 0 is already first, so this changes nothing. Moving pass 1 down then turns
            // clear, post process, compute into clear, compute, post process, and moving pass 2
            // down changes nothing as it is last. The parameter messages below rely on this order.
            apply(new CompositorUpPassMessage(NAME, 0, 0, 0));
            apply(new CompositorDownPassMessage(NAME, 0, 0, 1));
            apply(new CompositorDownPassMessage(NAME, 0, 0, 2));
            ASSERT_EQ(operations.getPass(1)->getType(), qvGraphics::PASS_COMPUTE);
            ASSERT_EQ(operations.getPass(2)->getType(), qvGraphics::PASS_POST_PROCESS);

            apply(new PassPostShaderMessage(NAME, "post shader", 0, 0, 2));
            apply(new PassClearTargetIndexMessage(NAME, 0, 0, 0, 3));
            apply(new PassClearColorMessage(NAME, 0, 0, 0, {1.f, 0.f, 0.f, 1.f}));
            apply(new PassComputeThreadsMessage(NAME, 0, 0, 1, {8, 8, 1}));
            apply(new CompositorAddPassMessage(NAME, 0, 0));
            apply(new CompositorPassTypeMessage(NAME, 0, 0, 3, int32_t(qvGraphics::PASS_RAYTRACING)));
            apply(new UpdateRaytracingPassParamsMessage(NAME, 0, 0, 3, {4, 3, 2, 5}));

            auto expected = fresh(*compositor);
            // Only these texts differ: the renderer's fill names what is missing.
            TargetOperationsUiData& bare = *expected->nodes.at(1)->operations.at(0);
            EXPECT_EQ(bare.depthTarget, qvMemory::StringView("NULL"));
            EXPECT_EQ(bare.viewport, qvMemory::StringView("DEFAULT"));
            bare.depthTarget = "";
            bare.viewport = "";
            EXPECT_EQ(compositorDump(*expected), storedDump());

            ASSERT_EQ(listener.calls.size(), applied);
            for (const auto& call : listener.calls)
            {
                EXPECT_EQ(call.first, "updated");
                EXPECT_EQ(call.second, compositor);
            }
        }

        TEST_F(CompositorStructureTest, ANewPassIsAnAppendedClearPassWithTheRenderersDefaults)
        {
            compositorWithOnePass();
            // Making the first pass a compute pass lets the checks tell an appended clear pass
            // from one inserted in front or copied from its neighbour.
            send(new CompositorPassTypeMessage(NAME, 0, 0, 0, int32_t(qvGraphics::PASS_COMPUTE)));
            send(new CompositorAddPassMessage(NAME, 0, 0));

            auto* pass = static_cast<qvGraphics::ClearTargetsPass*>(engineOperations().getPass(1));
            ASSERT_EQ(pass->getType(), qvGraphics::PASS_CLEAR_TARGETS);
            PassUiData& record = *storedOperations().passes.at(1);
            EXPECT_EQ(record.type, PASS_UI_CLEAR_TARGETS);
            // std::get throws if the variant holds the settings of another kind, so this line also
            // checks that the record's settings match its type.
            const auto& settings = std::get<ClearTargetsSettings>(record.settings);
            EXPECT_EQ(settings.clearColor.x, 0.2f);
            EXPECT_EQ(settings.clearColor.y, 0.4f);
            EXPECT_EQ(settings.clearColor.z, 0.1f);
            EXPECT_EQ(settings.clearColor.w, 1.0f);
            EXPECT_EQ(settings.colorTargetIndex, 0u);
            EXPECT_TRUE(settings.shouldClearColor);
            EXPECT_TRUE(settings.shouldClearDepth);
            EXPECT_EQ(engineDump(), storedDump());
        }

        TEST_F(CompositorStructureTest, AKindChangeKeepsTheRecordAndDropsTheSettingsOfTheFormerPass)
        {
            compositorWithOnePass();
            // A raw pointer to a record the description owns. It stays usable only because a kind
            // change edits the record in place, which the address comparison further down
            // confirms.
            PassUiData* record = storedOperations().passes.at(0).get();
            send(new CompositorPassTypeMessage(NAME, 0, 0, 0, int32_t(qvGraphics::PASS_POST_PROCESS)));
            shaderWithProgram("chosen", false);
            qvGraphics::CameraManager::getInstance()->createOrRetrieve("chosen camera");
            qvGraphics::BlendStateManager::getInstance()->createOrRetrieve("chosen blend");
            send(new PassPostShaderMessage(NAME, "chosen", 0, 0, 0));
            send(new PassPostCamMessage(NAME, "chosen camera", 0, 0, 0));
            send(new PassPostBlendMessage(NAME, "chosen blend", 0, 0, 0));
            // Shows that the settings really arrived; without this, finding them empty at the end
            // would prove nothing.
            ASSERT_EQ(std::get<PostProcessSettings>(record->settings).camera, qvMemory::StringView("chosen camera"));

            // The message carries the renderer's kinds: 6 is render scene, whose record says 7.
            send(new CompositorPassTypeMessage(NAME, 0, 0, 0, int32_t(qvGraphics::PASS_RENDER_SCENE)));
            EXPECT_EQ(record->type, PASS_UI_RENDER_SCENE);
            send(new CompositorPassTypeMessage(NAME, 0, 0, 0, int32_t(qvGraphics::PASS_RAYTRACING)));
            EXPECT_EQ(record->type, PASS_UI_RAYTRACING);
            // Returning to the first kind is the telling step: settings that had been kept aside
            // would reappear here with the "chosen" names.
            send(new CompositorPassTypeMessage(NAME, 0, 0, 0, int32_t(qvGraphics::PASS_POST_PROCESS)));

            ASSERT_EQ(storedOperations().passes.at(0).get(), record);
            EXPECT_EQ(record->type, PASS_UI_POST_PROCESS);
            EXPECT_TRUE(record->name.empty());
            // Fetched only after the last kind change, because a reference into the variant does
            // not survive a switch to another alternative.
            const auto& settings = std::get<PostProcessSettings>(record->settings);
            EXPECT_TRUE(settings.shader.empty() && settings.camera.empty() && settings.blendState.empty());
            auto* pass = static_cast<qvGraphics::PostProcessPass*>(engineOperations().getPass(0));
            EXPECT_EQ(pass->getShader(), nullptr);
            EXPECT_EQ(pass->getCamera(), nullptr);
            EXPECT_EQ(pass->getBlendState(), nullptr);
            EXPECT_EQ(engineDump(), storedDump());
        }

        // Requests the graphics side drops: no change, no notice, no reply, and nothing made in the renderer.
        TEST_F(CompositorStructureTest, RequestsThatAddressNothingOrNameNothingAreDropped)
        {
            compositorWithOnePass();
            // The setup requests have already notified the listener, so their calls are removed
            // before checking that the dropped ones add none.
            listener.calls.clear();
            const std::string before = storedDump();
            qvGraphics::TextureManager* textures = qvGraphics::TextureManager::getInstance();

            // The setup leaves one node, one operations and one pass, all at index 0, so every
            // index 1 here points past the end. The two type requests for pass 0 address an
            // existing pass and are refused for their kinds, 0 and 8.
            std::vector<Message*> dropped = {
                new CompositorAddNodeMessage("unknown compositor"),
                new CompositorAddOpMessage(NAME, 1),
                new CompositorRenameOpMessage(NAME, "lost", 0, 1),
                new CompositorSetDepthMessage(NAME, "no such depth", 0, 0),
                new CompositorPassTypeMessage(NAME, 0, 0, 1, int32_t(qvGraphics::PASS_COMPUTE)),
                new CompositorPassTypeMessage(NAME, 0, 0, 0, 0),
                new CompositorPassTypeMessage(NAME, 0, 0, 0, 8),
                new PassClearTargetIndexMessage("unknown compositor", 0, 0, 0, 2),
                new PassEnableClearColorMessage(NAME, 0, 0, 1, false),
            };
            for (Message* request : dropped)
                EXPECT_EQ(send(request), 0u);
            // These lookups use get because createOrRetrieve would itself make the object whose
            // absence is being checked.
            EXPECT_EQ(compositors()->get("unknown compositor"), nullptr);
            EXPECT_EQ(textures->get("no such depth"), nullptr);
            EXPECT_TRUE(listener.calls.empty());
            // Both sides are held against the same text taken beforehand, so this also shows that
            // they still agree with each other.
            EXPECT_EQ(storedDump(), before);
            EXPECT_EQ(engineDump(), before);
        }

        // A reply whose records are gone on the UI side (the description was replaced meanwhile) changes
        // nothing there and frees the pass description it carries.
        TEST_F(CompositorStructureTest, AReplyForRecordsTheUiLacksChangesNothing)
        {
            compositorWithOnePass();
            // Empties only the UI side. The renderer keeps its node, operations and pass, so the
            // requests below are still applied there and answered with 1.
            tracker()->find(NAME)->nodes.clear();
            const std::string before = storedDump();
            EXPECT_EQ(send(new CompositorAddPassMessage(NAME, 0, 0)), 1u);
            EXPECT_EQ(send(new CompositorPassTypeMessage(NAME, 0, 0, 0, int32_t(qvGraphics::PASS_MONO_MATERIAL))), 1u);
            // Pass 1 exists only in the renderer, added by the first request of this group, so
            // this one must come after it.
            EXPECT_EQ(send(new PassEnableClearDepthMessage(NAME, 0, 0, 1, false)), 1u);
            EXPECT_EQ(storedDump(), before);
        }
    }
}
