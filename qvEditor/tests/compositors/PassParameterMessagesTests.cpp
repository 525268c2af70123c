/*
 * Checks that pass parameter messages change the addressed pass in the renderer and in the stored
 * description alike. The fixture builds one operations object with seven passes, one per kind, and
 * a template check runs over a tuple of message types. Each type is sent to the pass of its own
 * kind, where one reply and one notification must follow, and then to the other six, where nothing
 * may happen. Further tests cover value order, two passes of the same kind, names without an
 * object and refused raytracing shaders. Objects must be created before the messages that name
 * them are sent.
 */
#include "CompositorTestSupport.h"

#include <QuenvarGraphics/composition/ClearTargetsPass.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/ComputePass.h>
#include <QuenvarGraphics/composition/RaytracingPass.h>
#include <QuenvarGraphics/composition/RenderScenePass.h>
#include <QuenvarGraphics/composition/TargetOperations.h>

#include <tuple>

namespace qvEditorTests
{
    namespace
    {
        using namespace qvEditor;

        using EveryPassParameterMessage =
            std::tuple<PassClearColorMessage, PassClearTargetIndexMessage, PassEnableClearColorMessage,
                       PassEnableClearDepthMessage, PassComputeShaderMessage, PassComputeThreadsMessage,
                       PassInstancingMeshMessage, PassInstancingShaderMessage, PassInstancingCamMessage,
                       PassInstancingBlendMessage, PassInstancingRasterMessage, PassInstancingDepthMessage,
                       PassInstancingNumberMessage, PassMonoRqNameMessage, PassMonoTransparentMessage,
                       PassMonoCamMessage, PassMonoBlendMessage, PassMonoRasterMessage, PassMonoDepthMessage,
                       PassMonoShaderMessage, PassSceneRqNameMessage, PassSceneTransparentMessage, PassSceneCamMessage,
                       PassSceneBlendMessage, PassSceneRasterMessage, PassSceneDepthMessage, PassPostShaderMessage,
                       PassPostCamMessage, PassPostBlendMessage, PassPostBackMessage,
                       ChangeRaytracingPassRenderQueueMessage, ChangeRaytracingPassShaderMessage,
                       UpdateRaytracingPassParamsMessage>;
        // The list is kept by hand: a new message class is tested only once it is added above, and
        // this number then has to follow. The check also stops an entry from being dropped
        // unnoticed.
        static_assert(std::tuple_size_v<EveryPassParameterMessage> == 33, "one entry per class");

        // One name serves all the managers, so a message that names a resource finds an object
        // whatever kind it looks for.
        constexpr const char* PASS_PARAMETER_OBJECT = "chosen";

        // A value unlike the kind's default, so that the pass visibly changes.
        template <class M>
        typename M::Value passParameterValue()
        {
            using Value = typename M::Value;
            // The two clear flags are sent as false and the other flags as true, so
            // PassEnableClearDepthMessage switches its flag off while PassPostBackMessage switches
            // its flag on. Sending the value already held would leave the dump unchanged and fail
            // the check. The last branch serves the one remaining value type, the four raytracing
            // numbers.
            if constexpr (std::is_same_v<Value, bool>)
                return !(std::is_same_v<M, PassEnableClearColorMessage> ||
                         std::is_same_v<M, PassEnableClearDepthMessage>);
            else if constexpr (std::is_same_v<Value, uint32_t>)
                return 7u;
            else if constexpr (std::is_same_v<Value, std::array<float, 4>>)
                return {1.f, 0.f, 0.f, 1.f};
            else if constexpr (std::is_same_v<Value, std::array<uint32_t, 3>>)
                return {8, 8, 1};
            else
                return {4, 3, 2, 5};
        }

        // The message types have two constructor shapes, one with an object name before the
        // indices and one with a value after them. Node and operations are both index 0, the ones
        // the fixture builds.
        template <class M>
        M* passParameterRequest(const char* compositor, uint32_t pass)
        {
            // This must be if constexpr: each message type has to compile only the constructor
            // call of its own shape.
            if constexpr (M::NAMES_RESOURCE)
                return new M(compositor, PASS_PARAMETER_OBJECT, 0, 0, pass);
            else
                return new M(compositor, 0, 0, pass, passParameterValue<M>());
        }

        class PassParameterTest : public CompositorMessagesTest
        {
        protected:
            // One operations with a pass of every kind, the pass of PASS_TYPE k at position k - 1.
            qvGraphics::Compositor* compositorWithEveryKind()
            {
                qvGraphics::Compositor* compositor = makeCompositor();
                // The structure is built with the same messages the editor uses, so both sides
                // grow together. The node must exist before its operations, and these before their
                // passes.
                send(new CompositorAddNodeMessage(NAME));
                send(new CompositorAddOpMessage(NAME, 0));
                for (int32_t kind = qvGraphics::PASS_CLEAR_TARGETS; kind <= int32_t(qvGraphics::PASS_RAYTRACING);
                     ++kind)
                {
                    send(new CompositorAddPassMessage(NAME, 0, 0));
                    // The pass just added is the last one, at position kind - 1, so its type can
                    // be set at once. Kind 3, for example, is added as the third pass and
                    // addressed as 2.
                    send(new CompositorPassTypeMessage(NAME, 0, 0, uint32_t(kind - 1), kind));
                }
                // The tests compare whole dumps, so the depth target and viewport names must
                // already agree on both sides before the first parameter is sent.
                refillStored();
                // Drops the notifications caused by the building steps, so a test starts counting
                // from zero.
                listener.calls.clear();
                return compositor;
            }

            static qvGraphics::Pass* enginePass(uint32_t at)
            {
                // Looks the pass up anew by position. The compositor, node 0 and operations 0 must
                // exist, as nothing on the way is checked for null.
                return compositors()->get(NAME)->getNode(0)->getOperations(0)->getPass(at);
            }
            static PassUiData& storedPass(uint32_t at)
            {
                // An index past the end throws from at and fails the test, but the description
                // itself must be in the tracker.
                return *tracker()->find(NAME)->nodes.at(0)->operations.at(0)->passes.at(at);
            }

            // An object of every referenced kind under one name; the shader is a raytracing one.
            static void makeEveryReferencedObject()
            {
                // The raytracing pass accepts no other kind of shader, so the shared one has to be
                // of this kind; the other shader messages are tested with it as well.
                shaderWithProgram(PASS_PARAMETER_OBJECT);
                qvGraphics::MeshManager::getInstance()->createOrRetrieve(PASS_PARAMETER_OBJECT);
                qvGraphics::CameraManager::getInstance()->createOrRetrieve(PASS_PARAMETER_OBJECT);
                qvGraphics::BlendStateManager::getInstance()->createOrRetrieve(PASS_PARAMETER_OBJECT);
                qvGraphics::RasterStateManager::getInstance()->createOrRetrieve(PASS_PARAMETER_OBJECT);
                qvGraphics::DepthStencilStateManager::getInstance()->createOrRetrieve(PASS_PARAMETER_OBJECT);
                qvGraphics::RenderQueueManager::getInstance()->createOrRetrieve(PASS_PARAMETER_OBJECT);
            }

            template <class M>
            void checkOneMessage(qvGraphics::Compositor* compositor)
            {
                // The checks are shared by all the message types, so the type name is added to
                // each failure to tell which one it was.
                SCOPED_TRACE(typeid(M).name());
                // Turns the message's kind into the position the fixture gave that pass, so KIND 1
                // addresses pass 0.
                const uint32_t own = uint32_t(M::KIND) - 1;
                const std::string before = engineDump();
                listener.calls.clear();
                EXPECT_EQ(send(passParameterRequest<M>(NAME, own)), 1u);
                EXPECT_NE(engineDump(), before);
                // Comparing whole dumps also catches a message that sets the right field on both
                // sides but disturbs another field on one of them.
                EXPECT_EQ(storedDump(), engineDump());
                // The size must be certain before element 0 is read. A failure here leaves only
                // this function, so the remaining message types are still checked.
                ASSERT_EQ(listener.calls.size(), 1u);
                EXPECT_EQ(listener.calls[0].second, compositor);

                // The same request on every pass of another kind changes nothing on either side.
                const std::string applied = engineDump();
                listener.calls.clear();
                // Covers positions 0 to 6 except the message's own. A request for a pass of
                // another kind must be dropped without a reply, not applied or answered with an
                // error line, as both would raise the count.
                for (uint32_t other = 0; other < 7; ++other)
                    if (other != own)
                        EXPECT_EQ(send(passParameterRequest<M>(NAME, other)), 0u) << other;
                EXPECT_TRUE(listener.calls.empty());
                EXPECT_EQ(engineDump(), applied);
                EXPECT_EQ(storedDump(), applied);
            }

            // The tuple pointer serves only to deduce the message types and is never read, so the
            // caller can pass null. The comma fold runs the checks from left to right on the same
            // compositor without a reset. Each message therefore has to change something that the
            // earlier ones left as it was.
            template <class... M>
            void checkEveryMessage(qvGraphics::Compositor* compositor, std::tuple<M...>*)
            {
                (checkOneMessage<M>(compositor), ...);
            }
        };

        TEST_F(PassParameterTest, EachMessageSetsThePassOfItsOwnKindOnBothSidesAndNoOther)
        {
            qvGraphics::Compositor* compositor = compositorWithEveryKind();
            // Without these objects the naming messages would find nothing to assign, and the dump
            // would not change.
            makeEveryReferencedObject();
            checkEveryMessage(compositor, static_cast<EveryPassParameterMessage*>(nullptr));
        }

        TEST_F(PassParameterTest, SeveralValuesArriveInTheirOrder)
        {
            compositorWithEveryKind();
            // The numbers within each message differ from one another, so two swapped components
            // would show. The values used by the general check, such as 8, 8, 1 for the threads,
            // could not reveal a swap of the first two.
            send(new PassClearColorMessage(NAME, 0, 0, 0, {1.f, 0.5f, 0.25f, 0.75f}));
            send(new PassComputeThreadsMessage(NAME, 0, 0, 1, {8, 4, 1}));
            send(new UpdateRaytracingPassParamsMessage(NAME, 0, 0, 6, {4, 3, 2, 5}));

            // The cast is valid because the fixture puts the pass of this kind at position 0; the
            // casts for positions 1 and 6 rest on the same order.
            const qvMaths::Vector& color = static_cast<qvGraphics::ClearTargetsPass*>(enginePass(0))->getClearColor();
            // Exact comparison is fine here, as 1, 0.5, 0.25 and 0.75 have exact float values.
            EXPECT_EQ(std::vector<float>({color.x, color.y, color.z, color.w}),
                      std::vector<float>({1.f, 0.5f, 0.25f, 0.75f}));
            const qvMaths::Vector& shown = std::get<ClearTargetsSettings>(storedPass(0).settings).clearColor;
            EXPECT_EQ(std::vector<float>({shown.x, shown.y, shown.z, shown.w}),
                      std::vector<float>({1.f, 0.5f, 0.25f, 0.75f}));
            auto* compute = static_cast<qvGraphics::ComputePass*>(enginePass(1));
            EXPECT_EQ(std::vector<uint32_t>({compute->getX(), compute->getY(), compute->getZ()}),
                      std::vector<uint32_t>({8, 4, 1}));
            const auto& threads = std::get<ComputeSettings>(storedPass(1).settings);
            EXPECT_EQ(std::vector<uint32_t>({threads.x, threads.y, threads.z}), std::vector<uint32_t>({8, 4, 1}));
            auto* raytracing = static_cast<qvGraphics::RaytracingPass*>(enginePass(6));
            // The four numbers arrive as width 4, height 3, depth 2 and recursion depth 5.
            EXPECT_EQ(std::vector<uint32_t>({raytracing->getWidth(), raytracing->getHeight(), raytracing->getDepth(),
                                             raytracing->getMaxTraceRecursionDepth()}),
                      std::vector<uint32_t>({4, 3, 2, 5}));
            EXPECT_EQ(storedDump(), engineDump());
        }

        TEST_F(PassParameterTest, TwoRenderScenePassesOfOneOperationsKeepTheirOwnValues)
        {
            compositorWithEveryKind();
            send(new CompositorAddPassMessage(NAME, 0, 0));
            // The seven passes take positions 0 to 6, so the added one is at 7. It gets the same
            // kind as the pass at 5.
            send(new CompositorPassTypeMessage(NAME, 0, 0, 7, int32_t(qvGraphics::PASS_RENDER_SCENE)));
            qvGraphics::CameraManager::getInstance()->createOrRetrieve("left");
            qvGraphics::CameraManager::getInstance()->createOrRetrieve("right");
            send(new PassSceneCamMessage(NAME, "left", 0, 0, 5));
            send(new PassSceneCamMessage(NAME, "right", 0, 0, 7));
            // Sent to position 7 alone, so pass 5 must stay opaque. An update that searched by
            // kind instead of position would hit the wrong pass.
            send(new PassSceneTransparentMessage(NAME, 0, 0, 7, true));

            EXPECT_EQ(std::get<RenderSceneSettings>(storedPass(5).settings).camera, qvMemory::StringView("left"));
            EXPECT_EQ(std::get<RenderSceneSettings>(storedPass(7).settings).camera, qvMemory::StringView("right"));
            EXPECT_FALSE(static_cast<qvGraphics::RenderScenePass*>(enginePass(5))->isTransparentPass());
            EXPECT_TRUE(static_cast<qvGraphics::RenderScenePass*>(enginePass(7))->isTransparentPass());
            EXPECT_EQ(storedDump(), engineDump());
        }

        // A name no object has (erased meanwhile, or a chooser's fixed entry) leaves the pass without that
        // reference and shows what the pass holds; nothing is made.
        TEST_F(PassParameterTest, ANameWithoutObjectClearsTheReferenceAndMakesNothing)
        {
            compositorWithEveryKind();
            makeEveryReferencedObject();
            // Each pass first gets a real reference, so that the later empty names show a
            // reference being taken away and not one that was never set.
            send(new PassPostCamMessage(NAME, PASS_PARAMETER_OBJECT, 0, 0, 4));
            send(new PassSceneRqNameMessage(NAME, PASS_PARAMETER_OBJECT, 0, 0, 5));
            send(new ChangeRaytracingPassRenderQueueMessage(NAME, PASS_PARAMETER_OBJECT, 0, 0, 6));
            send(new PassInstancingMeshMessage(NAME, PASS_PARAMETER_OBJECT, 0, 0, 2));

            // The text is a chooser label and not the name of a camera. One reply is still
            // expected, because the UI side has to learn that the reference is gone.
            EXPECT_EQ(send(new PassPostCamMessage(NAME, "0. ENGINE_CONTEXT_CAM", 0, 0, 4)), 1u);
            EXPECT_EQ(send(new PassSceneRqNameMessage(NAME, "gone", 0, 0, 5)), 1u);
            EXPECT_EQ(send(new ChangeRaytracingPassRenderQueueMessage(NAME, "gone", 0, 0, 6)), 1u);
            EXPECT_EQ(send(new PassInstancingMeshMessage(NAME, "gone", 0, 0, 2)), 1u);

            EXPECT_TRUE(std::get<PostProcessSettings>(storedPass(4).settings).camera.empty());
            EXPECT_TRUE(std::get<RaytracingSettings>(storedPass(6).settings).renderQueue.empty());
            EXPECT_TRUE(std::get<InstancingSettings>(storedPass(2).settings).mesh.empty());
            // A render-scene pass without a queue of its own draws the default one, and says so.
            EXPECT_EQ(std::get<RenderSceneSettings>(storedPass(5).settings).renderQueue,
                      qvGraphics::RenderQueueManager::DEFAULT_RENDER_QUEUE);
            EXPECT_EQ(storedDump(), engineDump());
            // A lookup with get does not create, so null proves that handling the messages made no
            // object under these names.
            EXPECT_EQ(qvGraphics::CameraManager::getInstance()->get("0. ENGINE_CONTEXT_CAM"), nullptr);
            EXPECT_EQ(qvGraphics::RenderQueueManager::getInstance()->get("gone"), nullptr);
            EXPECT_EQ(qvGraphics::MeshManager::getInstance()->get("gone"), nullptr);
        }

        TEST_F(PassParameterTest, ARaytracingPassTakesOnlyALoadedRaytracingShader)
        {
            compositorWithEveryKind();
            shaderWithProgram("tracer");
            // The accepted assignment comes first, so that the refusals below have a value to
            // preserve.
            ASSERT_EQ(send(new ChangeRaytracingPassShaderMessage(NAME, "tracer", 0, 0, 6)), 1u);
            // This program is loaded but built from a pixel source, so only its kind stands
            // against it.
            shaderWithProgram("scene shader", false);
            qvGraphics::Shader* unloaded = qvGraphics::ShaderManager::getInstance()->createOrRetrieve("unloaded");
            // Shares the program of "tracer", which is then unloaded, so this shader has a
            // raytracing program that is not loaded. The pass keeps "tracer" all the same, since
            // the loaded state matters when a shader is assigned.
            unloaded->setProgram(qvGraphics::ProgramManager::getInstance()->get("tracer program"));
            qvGraphics::ProgramManager::getInstance()->get("tracer program")->unload();
            const std::string before = storedDump();
            listener.calls.clear();

            // The three names stand for three causes: a program of another kind, a raytracing
            // program that is not loaded, and no shader at all. They share one log text.
            for (const char* refused : {"scene shader", "unloaded", "no shader"})
            {
                // The result of send is not checked, because it counts log lines along with
                // replies; the log text is compared instead.
                send(new ChangeRaytracingPassShaderMessage(NAME, refused, 0, 0, 6));
                EXPECT_EQ(history().back(), "[Editor] Cannot assign shader '" + std::string(refused) +
                                                "' to pass, as this shader is not a raytracing shader. Check linked "
                                                "shader program. Aborting.");
            }
            // A refusal must end before anything is changed or announced, so no listener is called
            // and both dumps equal those taken before the loop.
            EXPECT_TRUE(listener.calls.empty());
            EXPECT_EQ(storedDump(), before);
            EXPECT_EQ(engineDump(), before);
            EXPECT_EQ(std::get<RaytracingSettings>(storedPass(6).settings).raygenMissShader,
                      qvMemory::StringView("tracer"));
        }
    }
}
