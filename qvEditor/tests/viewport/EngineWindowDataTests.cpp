// A view's engine record and UI record kept in step by the compositor change, resize and update messages:
// a view of the null renderer set up as its panel's set-up leaves it, both threads' sides run here.

#include <qvEditor/tests/resourcePanels/ResourcePanelTestSupport.h>
#include <qvEditor/tests/ViewTestSupport.h>

#include <qvEditor/compositors/CompositorEngineDataTracker.h>
#include <qvEditor/core/EngineHandler.h>
#include <qvEditor/textures/TextureEngineDataTracker.h>
#include <qvEditor/viewport/EngineWindowChangeCompositorMessage.h>
#include <qvEditor/viewport/EngineWindowEngineData.h>
#include <qvEditor/viewport/EngineWindowTakeScreenMessage.h>
#include <qvEditor/viewport/EngineWindowTearDownMessages.h>
#include <qvEditor/core/EngineWindowPickingData.h>
#include <qvEditor/core/InputTracker.h>
#include <qvEditor/viewport/EngineWindowUiData.h>
#include <qvEditor/viewport/EngineWindowViewMessages.h>

#include <QuenvarGraphics/composition/ClearTargetsPass.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/ComputePass.h>
#include <QuenvarGraphics/composition/InstancingPass.h>
#include <QuenvarGraphics/composition/MonoMaterialPass.h>
#include <QuenvarGraphics/composition/PostProcessPass.h>
#include <QuenvarGraphics/composition/RaytracingPass.h>
#include <QuenvarGraphics/composition/RenderScenePass.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarImages/CompositeEncoder.h>
#include <testSupport/nullGraphics/NullTexture.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <memory>
#include <string>
#include <vector>

using namespace qvEditor;

namespace
{
    // Runs the view's engine messages against one view built by a fixture, then checks the engine
    // record, the UI record and the graphics managers. The engine record is keyed by the render
    // context and the UI record by the view's name; a compositor switch starts on the engine side
    // and reaches the UI side as a reply, which a listener logs. Textures, cameras and compositors
    // of the view are looked up by names built from this constant, and some tests spell them out,
    // as in DATA_T_ENGINE_WINDOW_7, so those literals must change with it. The trackers are
    // singletons, so they are killed after each test.
    constexpr const char* DATA_VIEW = "ENGINE_WINDOW_7";

    // Writes what the engine-window tracker tells it: "updated NAME COMPOSITOR".
    class RecordingEngineWindowListener : public EngineWindowUiListener
    {
    public:
        void onAdded(EngineWindowUiData* view) override { events.push_back("added " + text(view)); }
        void onErased(EngineWindowUiData* view) override { events.push_back("erased " + text(view)); }
        // The string argument is left out of the log; the event shows the name the view holds at
        // the time of the call.
        void onRenamed(const qvMemory::StringView&, EngineWindowUiData* view) override { events.push_back("renamed " + text(view)); }
        void onUpdated(EngineWindowUiData* view) override { events.push_back("updated " + text(view)); }
        void onCleared() override { events.push_back("cleared"); }

        // Kept in call order. Tests compare the whole vector, so an extra, missing or reordered
        // notification fails them.
        std::vector<std::string> events;

    private:
        // Copies both names into a string during the call, so an "erased" event can still be read
        // after the view itself is gone.
        static std::string text(const EngineWindowUiData* view)
        {
            return qvEditorTests::text(view->name) + " " + qvEditorTests::text(view->compositorName);
        }
    };

    // The tracker owns the engine record; the fixture keeps plain pointers to it, the window and
    // the context. Tests that erase the context or the record must not follow those pointers
    // afterwards, though the context's address may still serve as a lookup key.
    class EngineWindowDataTest : public qvEditorTests::ResourcePanelTest
    {
    protected:
        void SetUp() override
        {
            ResourcePanelTest::SetUp();
            window = qvEditorTests::makeTestViewWindow(DATA_VIEW, 64.f, 48.f);
            context = qvGraphics::RenderContextManager::getInstanceRef().createRenderContext(
                qvGraphics::RenderContextDescriptor(window));
            // A fatal failure here skips the test body, but TearDown still runs, so the teardown
            // has to cope with a set-up that stopped halfway.
            ASSERT_NE(context, nullptr);
            // The compositor the UI record names at the start, and the one a view falls back to
            // when its own is erased or the project is cleared.
            compositors()->createOrRetrieve("EDITOR_BASIC_COMPOSITOR");
            // As the set-up leaves it.
            auto made = std::make_unique<EngineWindowEngineData>();
            made->windowName = DATA_VIEW;
            made->renderWindow = window;
            made->renderContext = context;
            // The view's private compositor, into which the chosen one is copied. The context is
            // given this one to draw, so the chosen compositor keeps its own targets.
            made->viewCompositor = compositors()->createOrRetrieve(qvMemory::String(DATA_VIEW) + "_COMPOSITOR");
            made->viewCompositor->setHidden(true);
            // The tracker takes ownership and returns the record stored under the context. If the
            // context were already known, that would be the older record and not the one made
            // here.
            record = EngineWindowEngineDataTracker::getInstance()->insert(context, std::move(made));
            EngineWindowUiDataTracker::getInstance()->addListener(&listener);
            auto view = std::make_unique<EngineWindowUiData>();
            view->name = DATA_VIEW;
            view->compositorName = "EDITOR_BASIC_COMPOSITOR";
            EngineWindowUiDataTracker::getInstance()->add(std::move(view));
            // Drops whatever was logged while the view was being added, so each test starts from
            // an empty log.
            listener.events.clear();
        }

        void TearDown() override
        {
            // The engine records go first: they listen to the compositor tracker and leave it when
            // destroyed, so it must still exist then. The UI tracker has to go before the fixture
            // does, since the listener it points to is a fixture member.
            EngineWindowEngineDataTracker::kill();
            EngineWindowUiDataTracker::kill();
            CompositorEngineDataTracker::kill();
            TextureEngineDataTracker::kill();
            ResourcePanelTest::TearDown();
        }

        static qvGraphics::CompositorManager* compositors() { return qvGraphics::CompositorManager::getInstance(); }
        static qvGraphics::TextureManager* textures() { return qvGraphics::TextureManager::getInstance(); }

        // Requests the switch and runs the engine side, then the UI side, so both records can be
        // checked on return. A refused name leaves both as they were.
        void change(const char* name)
        {
            EngineWindowChangeCompositorMessage::request(
                std::make_unique<EngineWindowChangeCompositorMessage>(window, name, DATA_VIEW));
            runBothSides();
        }

        // A render target the texture panel marked as following the back buffer's size (or not).
        qvGraphics::Texture* target(const char* name, bool backBufferSized, unsigned int width = 64, unsigned int height = 48)
        {
            // Retrieves an existing texture of that name, so a second call would reconfigure the
            // same object instead of making another.
            qvGraphics::Texture* texture = textures()->createOrRetrieve(name);
            texture->setRenderFlag(qvGraphics::RENDER_TARGET);
            texture->setTextureFormat(qvGraphics::R16G16B16A16_FLOAT);
            texture->setWidth(width);
            texture->setHeight(height);
            // Comes after the flag, format and size, since the memory is made from them.
            texture->load();
            // This flag decides how a view treats the target: true gives each view its own copy at
            // the view's size, false makes the view draw into this very texture.
            TextureEngineDataTracker::getInstance()->insert(texture, backBufferSized);
            return texture;
        }

        // One node, one operation drawing into the targets (null: the back buffer).
        qvGraphics::TargetOperations* operationsInto(const char* compositorName, std::vector<qvGraphics::Texture*> colours,
                                                     qvGraphics::Texture* depth = nullptr)
        {
            // The compositor is retrieved if it exists, but a node is added on each call, so two
            // calls with one name give two nodes.
            qvGraphics::Compositor* compositor = compositors()->createOrRetrieve(compositorName);
            qvGraphics::TargetOperations* operations = compositor->addNode()->addOperations();
            for (size_t i = 0; i < colours.size(); ++i)
            {
                // The position in the list is the target index. With {side, nullptr}, side is
                // colour target 0 and the back buffer is index 1; with {first, nullptr, second},
                // second is expected at index 2.
                if (colours[i] == nullptr)
                    operations->setToBackBuffer(true, unsigned(i));
                else
                    operations->addColorTarget(qvGraphics::TargetDescriptor(colours[i]));
            }
            operations->setDepthTarget(depth);
            return operations;
        }

        // Reads the view compositor afresh on each call, so call it after change(); a missing node
        // gives null instead of a crash.
        qvGraphics::TargetOperations* viewOperations(unsigned int node = 0, unsigned int operations = 0)
        {
            qvGraphics::CompositorNode* n = record->viewCompositor->getNode(node);
            return n != nullptr ? n->getOperations(operations) : nullptr;
        }

        qvWinUi::Window* window = nullptr;
        qvGraphics::RenderContext* context = nullptr;
        EngineWindowEngineData* record = nullptr;
        RecordingEngineWindowListener listener;
    };
}

TEST_F(EngineWindowDataTest, TheViewCompositorCopiesEveryPassTypesSettingsAndTheBackBufferIndex)
{
    qvGraphics::Texture* side = target("DATA_SIDE", false);
    // The target is not back-buffer sized and the back buffer sits at index 1, not 0, so a copy
    // that fell back to index 0 would be noticed.
    qvGraphics::TargetOperations* source = operationsInto("DATA_SEVEN", {side, nullptr});
    qvGraphics::Camera* camera = qvGraphics::CameraManager::getInstanceRef().createOrRetrieve("DATA_CAMERA");

    // The number given to each add call is the pass's position. The checks below read the copy by
    // the same positions, 0 to 6, so a pass inserted in between means renumbering both halves.
    qvGraphics::ClearTargetsPass* clear = source->addClearTargetsPass(0);
    clear->setClearColor(qvMaths::Vector(0.1f, 0.2f, 0.3f, 0.4f));
    clear->setClearDepthValue(0.5f);
    clear->setClearStencilValue(7);
    clear->setColorTargetIndex(1);
    clear->setShouldClearStencil(true);
    source->addComputePass(1)->setY(9);
    qvGraphics::InstancingPass* instancing = source->addInstancingPass(2);
    instancing->setInstanceNumber(12);
    instancing->setLodCam(camera);
    qvGraphics::MonoMaterialPass* mono = source->addMonoMaterialPass(3);
    mono->setTransparentPass(true);
    mono->setCullingCam(camera);
    qvGraphics::PostProcessPass* post = source->addPostProcessPass(4);
    post->setBackProcess(true);
    post->setCamera(camera);
    source->addRenderScenePass(5)->setRenderCam(camera);
    qvGraphics::RaytracingPass* rays = source->addRaytracingPass(6);
    rays->setMaxTraceRecursionDepth(3);
    rays->setWidth(17);
    // Set before the switch, because the view compositor is built from the source's state at that
    // moment.
    compositors()->get("DATA_SEVEN")->getNode(0)->setActive(false);

    change("DATA_SEVEN");

    EXPECT_EQ(context->getCompositor(), record->viewCompositor);
    EXPECT_EQ(record->sourceCompositor, compositors()->get("DATA_SEVEN"));
    EXPECT_FALSE(record->viewCompositor->getNode(0)->getActive());
    qvGraphics::TargetOperations* copy = viewOperations();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isToBackBuffer());
    EXPECT_EQ(copy->getBackBufferViewIndex(), 1u);
    EXPECT_EQ(copy->getColorTarget(0), side) << "a target that does not follow the back buffer is used as it is";
    // Fatal, because the loop and the casts below index seven passes.
    ASSERT_EQ(copy->getPassCount(), 7u);
    for (unsigned int i = 0; i < 7; ++i)
        EXPECT_EQ(copy->getPass(i)->getType(), source->getPass(i)->getType());
    // The casts are unchecked and rely on the order of the add calls above: 0 is the clear pass, 6
    // the raytracing pass.
    auto* clearCopy = static_cast<qvGraphics::ClearTargetsPass*>(copy->getPass(0));
    EXPECT_FLOAT_EQ(clearCopy->getClearColor().y, 0.2f);
    EXPECT_FLOAT_EQ(clearCopy->getClearDepthValue(), 0.5f);
    EXPECT_EQ(clearCopy->getClearStencilValue(), 7);
    EXPECT_EQ(clearCopy->getColorTargetIndex(), 1u);
    EXPECT_TRUE(clearCopy->getShouldClearStencil());
    EXPECT_EQ(static_cast<qvGraphics::ComputePass*>(copy->getPass(1))->getY(), 9u);
    EXPECT_EQ(static_cast<qvGraphics::InstancingPass*>(copy->getPass(2))->getInstanceNumber(), 12u);
    EXPECT_EQ(static_cast<qvGraphics::InstancingPass*>(copy->getPass(2))->getLodCam(), camera);
    EXPECT_TRUE(static_cast<qvGraphics::MonoMaterialPass*>(copy->getPass(3))->isTransparentPass());
    EXPECT_EQ(static_cast<qvGraphics::MonoMaterialPass*>(copy->getPass(3))->getCullingCam(), camera);
    EXPECT_TRUE(static_cast<qvGraphics::PostProcessPass*>(copy->getPass(4))->getBackProcess());
    EXPECT_EQ(static_cast<qvGraphics::PostProcessPass*>(copy->getPass(4))->getCamera(), camera);
    EXPECT_EQ(static_cast<qvGraphics::RenderScenePass*>(copy->getPass(5))->getRenderCam(), camera);
    EXPECT_EQ(static_cast<qvGraphics::RaytracingPass*>(copy->getPass(6))->getMaxTraceRecursionDepth(), 3u);
    EXPECT_EQ(static_cast<qvGraphics::RaytracingPass*>(copy->getPass(6))->getWidth(), 17u);

    // One switch posts one update, however many nodes and passes were copied.
    EXPECT_EQ(listener.events, (std::vector<std::string>{std::string("updated ") + DATA_VIEW + " DATA_SEVEN"}));
}

TEST_F(EngineWindowDataTest, AnUnknownNameOrTheViewsOwnCompositorChangesNothingAndPostsNothing)
{
    operationsInto("DATA_SHOWN", {nullptr});
    // Shows something other than the starting compositor first, so a refused request that reset
    // the view to the basic one would be seen.
    change("DATA_SHOWN");
    listener.events.clear();
    qvGraphics::Compositor* shown = record->sourceCompositor;
    // The second name does exist: it is the view's own copy, the destination of the copying, so it
    // has to be refused for that reason and not for being unknown.
    for (const char* name : {"DATA_NO_SUCH_COMPOSITOR", "ENGINE_WINDOW_7_COMPOSITOR"})
    {
        EngineWindowChangeCompositorMessage message(window, name, DATA_VIEW);
        message.executeForEngine();
        EXPECT_EQ(record->sourceCompositor, shown) << name;
    }
    // The messages above ran directly on the engine side. A reply posted by them would be
    // delivered here and land in the log.
    runBothSides();
    EXPECT_TRUE(listener.events.empty());
    EXPECT_EQ(qvEditorTests::text(EngineWindowUiDataTracker::getInstance()->find(DATA_VIEW)->compositorName), "DATA_SHOWN");
}

TEST_F(EngineWindowDataTest, BackBufferSizedTargetsGetTheViewsOwnCopiesAtTheirIndices)
{
    // The 32 x 32 size differs from the view's, made at 64 x 48, so a copy that kept its source's
    // size is told apart from one that took the view's.
    qvGraphics::Texture* first = target("DATA_T", true, 32, 32);
    qvGraphics::Texture* second = target("DATA_U", true, 32, 32);
    qvGraphics::Texture* depth = target("DATA_D", true, 32, 32);
    operationsInto("DATA_COPIED", {first, nullptr, second}, depth);
    operationsInto("DATA_PLAIN", {nullptr});

    change("DATA_COPIED");
    // A copy is named after its target and the view, joined by an underscore, which keeps the
    // copies of two views apart.
    qvGraphics::Texture* firstCopy = textures()->get("DATA_T_ENGINE_WINDOW_7");
    qvGraphics::Texture* secondCopy = textures()->get("DATA_U_ENGINE_WINDOW_7");
    qvGraphics::Texture* depthCopy = textures()->get("DATA_D_ENGINE_WINDOW_7");
    ASSERT_NE(firstCopy, nullptr);
    ASSERT_NE(secondCopy, nullptr);
    ASSERT_NE(depthCopy, nullptr);
    EXPECT_TRUE(firstCopy->getHidden());
    EXPECT_EQ(firstCopy->getTextureFormat(), qvGraphics::R16G16B16A16_FLOAT);
    // Copies take the view's size, not the target's.
    EXPECT_EQ(firstCopy->getWidth(), unsigned(context->getWidth()));
    EXPECT_EQ(firstCopy->getHeight(), unsigned(context->getHeight()));
    qvGraphics::TargetOperations* copied = viewOperations();
    EXPECT_EQ(copied->getColorTarget(0), firstCopy);
    EXPECT_EQ(copied->getColorTarget(2), secondCopy);
    EXPECT_EQ(copied->getDepthTarget(), depthCopy);
    EXPECT_EQ(copied->getBackBufferViewIndex(), 1u);
    // The source keeps its own targets.
    EXPECT_EQ(compositors()->get("DATA_COPIED")->getNode(0)->getOperations(0)->getColorTarget(0), first);

    // The new compositor draws into the back buffer alone. Leaving the old one must free its
    // copies in the texture manager and empty both of the record's containers, or they would hold
    // dead pointers.
    change("DATA_PLAIN");
    EXPECT_EQ(textures()->get("DATA_T_ENGINE_WINDOW_7"), nullptr);
    EXPECT_EQ(textures()->get("DATA_D_ENGINE_WINDOW_7"), nullptr);
    EXPECT_TRUE(record->textureCopies.empty());
    EXPECT_TRUE(record->copyMap.empty());

    change("DATA_COPIED");
    EXPECT_NE(textures()->get("DATA_T_ENGINE_WINDOW_7"), nullptr) << "switching back makes the copy again";
    // Two colour targets and one depth target; the back buffer is not copied.
    EXPECT_EQ(record->textureCopies.size(), 3u);
}

TEST_F(EngineWindowDataTest, AfterAResizeOnlyCopiesOfAnotherSizeAreReloaded)
{
    qvGraphics::Texture* first = target("DATA_R1", true);
    qvGraphics::Texture* second = target("DATA_R2", true);
    operationsInto("DATA_RESIZED", {first, second});
    change("DATA_RESIZED");
    // The map leads from the source target to the view's copy of it. at() throws when the target
    // was never copied, so a missing copy cannot pass unnoticed.
    auto* stale = static_cast<qvTestSupport::NullTexture*>(record->copyMap.at(first));
    auto* fitting = static_cast<qvTestSupport::NullTexture*>(record->copyMap.at(second));
    // One copy already has the new size; with its "GPU" memory dropped, it shows whether it is loaded again.
    fitting->setWidth(20);
    fitting->setHeight(10);
    fitting->gpu.subresources.clear();
    // The context is resized first, because resizeTextureCopies takes no size of its own.
    context->resize(20, 10);
    record->resizeTextureCopies();
    EXPECT_EQ(stale->getWidth(), 20u);
    EXPECT_EQ(stale->getHeight(), 10u);
    // Reloaded at the new size: 20 x 10 texels of 8 bytes.
    EXPECT_EQ(stale->gpuBytes(0, 0).size(), 20u * 10u * 8u);
    EXPECT_TRUE(fitting->gpuBytes(0, 0).empty()) << "a copy of the right size is left alone";
}

TEST_F(EngineWindowDataTest, TheRecordFollowsEditsAndErasesOfItsCompositorAndANewProject)
{
    CompositorEngineDataTracker* tracker = CompositorEngineDataTracker::getInstance();
    // The one listener is the fixture's record, so the counts here and at the end show when it
    // joins and leaves.
    ASSERT_EQ(tracker->getListenerCount(), 1u);
    operationsInto("DATA_FOLLOWED", {nullptr});
    operationsInto("DATA_OTHER", {nullptr});
    change("DATA_FOLLOWED");
    listener.events.clear();

    // An edit of the shown compositor rebuilds the same view compositor object.
    qvGraphics::Compositor* followed = compositors()->get("DATA_FOLLOWED");
    // The source goes from one node to two. The view is expected to have two as well: a rebuild
    // that added to the old nodes instead of replacing them would give three.
    followed->addNode();
    tracker->notifyUpdated(followed);
    runBothSides();
    EXPECT_EQ(record->viewCompositor->getNodeCount(), 2u);
    EXPECT_EQ(context->getCompositor(), record->viewCompositor);

    // Another compositor's erase is not the view's.
    tracker->notifyErased(compositors()->get("DATA_OTHER"));
    runBothSides();
    EXPECT_EQ(record->sourceCompositor, followed);

    tracker->notifyErased(followed);
    runBothSides();
    EXPECT_EQ(record->sourceCompositor, compositors()->get("EDITOR_BASIC_COMPOSITOR"));

    change("DATA_OTHER");
    // Clearing sends no compositor, so the view falls back whichever one it was showing.
    tracker->notifyCleared();
    runBothSides();
    EXPECT_EQ(record->sourceCompositor, compositors()->get("EDITOR_BASIC_COMPOSITOR"));
    const std::string prefix = std::string("updated ") + DATA_VIEW;
    // The first event comes from the edit, since the switch before it was wiped from the log. The
    // erase of DATA_OTHER adds none, and the two fallbacks each report the basic compositor.
    EXPECT_EQ(listener.events, (std::vector<std::string>{prefix + " DATA_FOLLOWED", prefix + " EDITOR_BASIC_COMPOSITOR",
                                                         prefix + " DATA_OTHER", prefix + " EDITOR_BASIC_COMPOSITOR"}));

    // A destroyed record hears nothing more.
    EngineWindowEngineDataTracker::getInstance()->erase(context);
    EXPECT_EQ(tracker->getListenerCount(), 0u);
    tracker->notifyCleared();
    runBothSides();
}

TEST_F(EngineWindowDataTest, InsertingUnderAKnownContextKeepsThePresentRecord)
{
    // The rejected record is destroyed inside insert. It must also take its subscription with it,
    // which the listener count of 1 confirms.
    EXPECT_EQ(EngineWindowEngineDataTracker::getInstance()->insert(context, std::make_unique<EngineWindowEngineData>()), record);
    EXPECT_EQ(CompositorEngineDataTracker::getInstance()->getListenerCount(), 1u) << "the new record is gone";
    EXPECT_EQ(EngineWindowEngineDataTracker::getInstance()->find(nullptr), nullptr);
}

TEST_F(EngineWindowDataTest, ABurstOfResizesResizesTheTargetsOnceForTheLast)
{
    for (const char* suffix : {"_PICK_BUFFER", "_SELECT_BUFFER", "_PICK_DEPTH", "_SELECT_DEPTH"})
        textures()->createOrRetrieve(qvMemory::String(DATA_VIEW) + suffix);
    std::vector<std::unique_ptr<EngineWindowResizeMessage>> burst;
    // Messages count as in flight from construction, not from posting, so five are counted before
    // any has run.
    for (int i = 0; i < 5; ++i)
        burst.push_back(std::make_unique<EngineWindowResizeMessage>(window, DATA_VIEW, true));
    EXPECT_EQ(EngineWindowResizeMessage::getInFlight(), 5);
    // Clears what the set-up logged, so the count below covers the burst alone.
    qvTestSupport::NullGraphicsJournal::instance().reset();
    // Changed after the messages were made. They carry the window and no size, so the new size has
    // to be read when they run.
    window->setAreaInParent(qvMaths::Rectangle(0.f, 0.f, 80.f, 40.f));
    // Each runs and is deleted in turn, as the queue does.
    for (auto& message : burst)
    {
        message->executeForEngine();
        // Deleting a message lowers the in-flight count. The five therefore run with 5, 4, 3, 2
        // and 1 in flight, and the single resize belongs to the one that finds no other behind it.
        message.reset();
    }
    EXPECT_EQ(EngineWindowResizeMessage::getInFlight(), 0);
    EXPECT_EQ(qvTestSupport::NullGraphicsJournal::instance().count("resize context 0x0"), 1u);
    for (const char* suffix : {"_PICK_BUFFER", "_SELECT_BUFFER", "_PICK_DEPTH", "_SELECT_DEPTH"})
    {
        qvGraphics::Texture* picking = textures()->get(qvMemory::String(DATA_VIEW) + suffix);
        EXPECT_EQ(picking->getWidth(), unsigned(context->getWidth())) << suffix;
        EXPECT_EQ(picking->getHeight(), unsigned(context->getHeight())) << suffix;
    }
    EXPECT_NE(qvGraphics::CameraManager::getInstanceRef().get(qvMemory::String(DATA_VIEW) + "_CAMERA"), nullptr);

    // A window without a context: nothing.
    qvGraphics::RenderContextManager::getInstanceRef().eraseFor(window);
    EngineWindowResizeMessage(window, DATA_VIEW, true).executeForEngine();
}

TEST_F(EngineWindowDataTest, TheUpdateBoxSetsTheViewsContinuousBit)
{
    EngineHandler* handler = EngineHandler::getInstance();
    handler->registerWindow(window);
    // An unregistered window has index -1, which would become a huge number in the cast, so
    // registration has to come first.
    const size_t index = size_t(handler->getWindowIndex(window));
    // Sets false and then true: whichever value the bit starts with, one of the two messages has
    // to flip it.
    EngineWindowChangeUpdateMessage(window, false).executeForEngine();
    EXPECT_FALSE(handler->getContinuousUpdate(index));
    EngineWindowChangeUpdateMessage(window, true).executeForEngine();
    EXPECT_TRUE(handler->getContinuousUpdate(index));
    // A window the handler does not draw is ignored.
    EngineWindowChangeUpdateMessage(nullptr, false).executeForEngine();
    EXPECT_EQ(handler->getWindowCount(), 1u);
    // The fixture's TearDown does not reset the handler, so the window is taken out here to keep
    // its pointer from outliving the test.
    handler->unregisterWindow(window);
}

TEST_F(EngineWindowDataTest, ClosingErasesTheViewsResourcesAndItsComponentsOnlyAfterTheUnregisterReply)
{
    qvGraphics::Texture* copied = target("DATA_C", true);
    operationsInto("DATA_CLOSED", {copied});
    change("DATA_CLOSED");
    // Confirms the copy exists, as otherwise the check for its absence after closing would prove
    // nothing.
    ASSERT_NE(textures()->get("DATA_C_ENGINE_WINDOW_7"), nullptr);
    listener.events.clear();
    const qvMemory::String view(DATA_VIEW);
    // The fixture makes none of these helpers itself, so they are created here by name; the null
    // checks after closing then show a real erase.
    qvGraphics::CameraManager::getInstanceRef().createOrRetrieve(view + "_CAMERA");
    for (const char* suffix : {"_PICK_BUFFER", "_SELECT_BUFFER", "_PICK_DEPTH", "_SELECT_DEPTH"})
        textures()->createOrRetrieve(view + suffix);
    qvGraphics::ShaderManager::getInstanceRef().createOrRetrieve(view + "_SELECT_BLEND");
    compositors()->createOrRetrieve(view + "_EDITOR_PICK");
    EngineHandler::getInstance()->registerWindow(window);
    // A button held in the view while it closes.
    InputTracker::getInstance()->activeRenderContext = context;

    auto picking = std::make_unique<EngineWindowPickingData>();
    picking->viewName = view;
    qvEditor::MessageOrchestrator* queues = qvEditor::MessageOrchestrator::getInstance();
    // The queue takes over the raw pointers, runs the messages in posting order and deletes them.
    queues->postToEngine(new EngineWindowShutdownMessage(window, view));
    queues->postToEngine(new EngineWindowUnregisterMessage(window, window));
    queues->postToEngine(new EngineWindowFreeCompositorMessage(std::move(picking)));
    // Runs the engine side alone, so the state between the two sides can be checked before the UI
    // replies are read.
    queues->executeEngineMessages();

    EXPECT_EQ(qvGraphics::RenderContextManager::getInstanceRef().getRenderContextOf(window), nullptr);
    EXPECT_EQ(qvGraphics::CameraManager::getInstanceRef().get(view + "_CAMERA"), nullptr);
    for (const char* suffix : {"_PICK_BUFFER", "_SELECT_BUFFER", "_PICK_DEPTH", "_SELECT_DEPTH"})
        EXPECT_EQ(textures()->get(view + suffix), nullptr) << suffix;
    EXPECT_EQ(qvGraphics::ShaderManager::getInstanceRef().get(view + "_SELECT_BLEND"), nullptr);
    EXPECT_EQ(compositors()->get(view + "_COMPOSITOR"), nullptr);
    EXPECT_EQ(compositors()->get(view + "_EDITOR_PICK"), nullptr);
    EXPECT_EQ(textures()->get("DATA_C_ENGINE_WINDOW_7"), nullptr) << "closed views leave no copies behind";
    EXPECT_EQ(EngineWindowEngineDataTracker::getInstance()->find(context), nullptr);
    EXPECT_EQ(CompositorEngineDataTracker::getInstance()->getListenerCount(), 0u);
    EXPECT_EQ(EngineHandler::getInstance()->getWindowIndex(window), -1);
    EXPECT_EQ(InputTracker::getInstance()->activeRenderContext, nullptr);
    // The native window is still there until the UI reads the replies.
    EXPECT_EQ(qvWinUi::MainSystem::getInstance()->getComponentManager()->get(view + "_ENGINE"), window);

    queues->executeUiMessages();
    // The last compositor name is still DATA_CLOSED: the view is erased as it was, without first
    // falling back to the basic compositor, which would have logged an update.
    EXPECT_EQ(listener.events, (std::vector<std::string>{std::string("erased ") + DATA_VIEW + " DATA_CLOSED"}));
    EXPECT_EQ(EngineWindowUiDataTracker::getInstance()->find(DATA_VIEW), nullptr);
    EXPECT_EQ(qvWinUi::MainSystem::getInstance()->getComponentManager()->get(view + "_ENGINE"), nullptr);
    // Killed here because this test set its state and the fixture's TearDown leaves it alone.
    InputTracker::kill();
}

TEST_F(EngineWindowDataTest, TakeScreenWritesTheBackBufferAsAJpegWhereTheUserChose)
{
    auto* backBuffer = static_cast<qvTestSupport::NullTexture*>(context->getBackBuffer());
    ASSERT_NE(backBuffer, nullptr);
    // What the view drew, painted straight into the back buffer's memory.
    ASSERT_TRUE(backBuffer->load());
    ASSERT_FALSE(backBuffer->gpu.subresources.empty());
    std::vector<unsigned char>& texels = backBuffer->gpu.subresources[0].bytes;
    // Four bytes per texel. The three colour values lie far apart, so swapped channels would show:
    // exchanging the first and third would put 200 where 40 is expected.
    for (size_t i = 0; i + 3 < texels.size(); i += 4)
    {
        texels[i] = 40;
        texels[i + 1] = 120;
        texels[i + 2] = 200;
        texels[i + 3] = 255;
    }
    const std::string workingFolder = qvEditorTests::text(qvResources::ResourceManager::getInstanceRef().getWorkingPathAbsolute());
    struct PathCase
    {
        const char* answer;
        const char* written;
    };
    // The extension is added unless the answer already ends in lower-case ".jpg". The comparison
    // minds the case, so "upper.JPG" gets a second extension.
    const PathCase cases[] = {{"shot", "shot.jpg"}, {"kept.jpg", "kept.jpg"}, {"upper.JPG", "upper.JPG.jpg"}};
    for (const PathCase& c : cases)
    {
        // Queued before the request, because the dialog opens while the messages run and takes its
        // answer then. The path is joined without a separator, so the working folder has to end
        // with one.
        qvTestSupport::UiJournal::instance().fileDialogAnswers.push_back(workingFolder + c.answer);
        EngineWindowTakeScreenMessage::request(std::make_unique<EngineWindowTakeScreenMessage>(window));
        runBothSides();
        std::ifstream file(workingFolder + c.written, std::ios::binary);
        ASSERT_TRUE(file.good()) << c.written;
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const qvImages::Image decoded = qvImages::CompositeEncoder::decode(
            qvMemory::BufferView<unsigned char>(const_cast<unsigned char*>(bytes.data()), bytes.size()),
            qvImages::AlignmentDescriptor{1, 1, 0, true, true});
        ASSERT_FALSE(decoded.getDescriptors().empty()) << c.written;
        const qvImages::MipDescriptor& level = decoded.getDescriptors()[0].mips[0];
        EXPECT_EQ(level.width, unsigned(context->getWidth())) << c.written;
        EXPECT_EQ(level.height, unsigned(context->getHeight())) << c.written;
        // Steps down half the rows by the row's byte size, then across half the columns by the
        // pixel's. In a 64 x 48 image that is row 24, column 32.
        const unsigned char* centre = decoded.getDataPtr() + size_t(level.height / 2) * level.rowByteSize +
                                      size_t(level.width / 2) * decoded.getPixelByteSize();
        // JPEG is lossy, so a small difference is allowed. The image is one flat colour, so a
        // single pixel stands for the whole.
        EXPECT_NEAR(centre[0], 40, 3) << c.written;
        EXPECT_NEAR(centre[1], 120, 3) << c.written;
        EXPECT_NEAR(centre[2], 200, 3) << c.written;
    }
    EXPECT_EQ(qvTestSupport::UiJournal::instance().count("save dialog SCREEN_SAVE_EXPLORER"), 3u);

    // A cancelled dialog writes nothing; a view without a context captures nothing and asks nothing.
    const size_t filesBefore = size_t(std::distance(std::filesystem::directory_iterator(workingFolder), {}));
    // The three queued answers are used up, so this dialog returns as cancelled; it still counts
    // as opened, raising the total from 3 to 4.
    EngineWindowTakeScreenMessage::request(std::make_unique<EngineWindowTakeScreenMessage>(window));
    runBothSides();
    qvGraphics::RenderContextManager::getInstanceRef().eraseFor(window);
    // With the context gone the request must end before the dialog, which is why the total stays
    // at 4.
    EngineWindowTakeScreenMessage::request(std::make_unique<EngineWindowTakeScreenMessage>(window));
    runBothSides();
    EXPECT_EQ(size_t(std::distance(std::filesystem::directory_iterator(workingFolder), {})), filesBefore);
    EXPECT_EQ(qvTestSupport::UiJournal::instance().count("save dialog SCREEN_SAVE_EXPLORER"), 4u);
}
