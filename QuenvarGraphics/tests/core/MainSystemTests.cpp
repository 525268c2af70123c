/*
 * Drives the graphics main system through start-up, frames and shut-down on a null back-end, and
 * checks the configuration's API texts. Tests set the fixture's inputs first, such as the
 * libraries the probe finds or the initializations that fail, then call start and compare two
 * records: the captured log and the shared journal of back-end calls. Both records grow in call
 * order, so the tests can check sequence as well as presence. Several tests clear one of them
 * midway to look at a single phase.
 */
#include <QuenvarExport/JsonExporter.h>
#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/declarations/AsyncWorker.h>
#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/core/GlobalTimerManager.h>
#include <QuenvarGraphics/core/RenderContextDescriptor.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/core/ScreenshotTaker.h>

#include <QuenvarMemory/UniquePtr.h>
#include <QuenvarTasks/LambdaSchedulerTask.h>

#include <testSupport/nullGraphics/NullGraphicsFixture.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace qvGraphics;
using qvTestSupport::NullGraphicsJournal;

namespace
{
    class MainSystemStart : public qvTestSupport::NullGraphicsFixture
    {
    protected:
        // Matches the whole text in any entry, whatever its source or position; messagesFrom is
        // the one to use where order matters.
        bool logged(const std::string& message) const
        {
            for (const auto& entry : log.entries)
                if (entry.message == message)
                    return true;
            return false;
        }
    };

    // Compared as a whole with the entries of source GraphicSystem, so a manager added, removed or
    // moved in the shut-down must change here too. The same list is expected after a failed start,
    // when the managers were never made.
    const std::vector<std::string> shutdownLines = {
        "--------------- Shutting down Graphic System... ---------------", "Destroying Node Manager...",
        "Destroying Compositor Manager...", "Destroying Shader Manager...", "Destroying Program Manager...",
        "Destroying RenderContext Manager...", "Destroying Buffer Manager...", "Destroying Texture Manager...",
        "Destroying Sampler Manager...", "Destroying Blend State Manager...", "Destroying Depth Stencil State Manager...",
        "Destroying Raster State Manager...", "Destroying Viewport Manager...", "Destroying RenderQueue Manager...",
        "Destroying Mesh Manager...", "Destroying Camera Manager...", "Destroying Global Timer Manager...",
        "--------------- Graphic System Shutdown complete ---------------"};

    // wanted and present are the inputs of a start; the other fields are what it must give. api is
    // compared only when started is true, and released holds the libraries let go, in order.
    struct ChoiceCase
    {
        RENDERING_API wanted;
        std::set<std::string> present;
        bool started;
        RENDERING_API api;
        const char* message;
        std::vector<std::string> released;
    };

    TEST_F(MainSystemStart, TheBackEndIsChosenFromTheWantedApiAndTheLibrariesFound)
    {
        // A wanted API needs its own library, and a successful start then releases others: for
        // D3D11 with all three found, d3d12.dll and opengl32.dll go, while D3D12 keeps d3d11.dll
        // loaded. AUTOMATIC takes D3D12, then D3D11, then GLES, and releases nothing. The value 9
        // is none of these and is handled like AUTOMATIC. A failed start releases nothing either,
        // even a library it found.
        const ChoiceCase cases[] = {
            {D3D11, {"d3d11.dll", "d3d12.dll", "opengl32.dll"}, true, D3D11, "Booting on Dx11 API.", {"d3d12.dll", "opengl32.dll"}},
            {D3D11, {"d3d12.dll"}, false, AUTOMATIC, "However DirectX11 not available on system. Aborting launch.", {}},
            {D3D12, {"d3d11.dll", "d3d12.dll", "opengl32.dll"}, true, D3D12, "Booting on Dx12 API.", {"opengl32.dll"}},
            {D3D12, {"d3d11.dll"}, false, AUTOMATIC, "However DirectX12 not available on system. Aborting launch.", {}},
            {GLES, {"d3d11.dll", "d3d12.dll", "opengl32.dll"}, true, GLES, "Booting on Gles API.", {"d3d12.dll", "d3d11.dll"}},
            {GLES, {"d3d11.dll"}, false, AUTOMATIC, "However GLES not available on system. Aborting launch.", {}},
            {AUTOMATIC, {"d3d11.dll", "d3d12.dll", "opengl32.dll"}, true, D3D12, "Booting on Dx12 API.", {}},
            {AUTOMATIC, {"d3d11.dll", "opengl32.dll"}, true, D3D11, "Booting on Dx11 API.", {}},
            {AUTOMATIC, {"opengl32.dll"}, true, GLES, "Booting on Gles API.", {}},
            {AUTOMATIC, {}, false, AUTOMATIC, "No supported API found. Aborting graphic system launch.", {}},
            {static_cast<RENDERING_API>(9), {"opengl32.dll"}, true, GLES, "Booting on Gles API.", {}},
        };
        for (const ChoiceCase& c : cases)
        {
            SCOPED_TRACE(c.message);
            // Tearing down and setting up by hand gives each row a fresh system inside one test.
            // The log is cleared between the two, so a message logged while tearing down the
            // previous row cannot satisfy this one.
            TearDown();
            log.entries.clear();
            SetUp();
            probe.present = c.present;
            EXPECT_EQ(start(c.wanted), c.started);
            EXPECT_TRUE(logged(c.message));
            Renderer* renderer = MainSystem::getInstanceRef().getRenderer();
            if (c.started)
            {
                ASSERT_NE(renderer, nullptr);
                EXPECT_EQ(renderer->getRenderApi(), c.api);
            }
            else
                EXPECT_EQ(renderer, nullptr);
            std::vector<std::string> released;
            // The prefix is 14 characters long, so the rest is the library name; rfind with
            // position 0 accepts it only at the start of the call.
            for (const std::string& call : NullGraphicsJournal::instance().calls)
                if (call.rfind("probe release ", 0) == 0)
                    released.push_back(call.substr(14));
            EXPECT_EQ(released, c.released);
            EXPECT_EQ(MainSystem::getInstanceRef().isInitialized(), c.started);
        }
    }

    TEST_F(MainSystemStart, ProbeLinesNameEachLibraryAndTheWantedApi)
    {
        // Only d3d12.dll is there while GLES is wanted, so the start fails, but all three
        // libraries are still probed and reported before the wanted API is looked at.
        probe.present = {"d3d12.dll"};
        EXPECT_FALSE(start(GLES));
        const std::vector<std::string> expected = {"Supported API found :", "    - Dx11 : No", "    - Dx12 : Ok", "    - Gles : No",
                                                   "Scanning configuration requested API for application : gles"};
        EXPECT_EQ(log.messagesFrom("GraphicSystem"), expected);
        const std::vector<std::string> main = {"Launching qvGraphics...", "Prepared qvWinUi as the windowing system...",
                                               "----------- qvGraphics Main System initialization... -----------",
                                               "However GLES not available on system. Aborting launch."};
        EXPECT_EQ(log.messagesFrom("MainSystem"), main);
        EXPECT_EQ(NullGraphicsJournal::instance().count("probe load d3d11.dll"), 1u);
        EXPECT_EQ(NullGraphicsJournal::instance().count("probe load opengl32.dll"), 1u);
    }

    TEST_F(MainSystemStart, AutomaticModeFallsBackOnDirect3D11OnceWhenTheChosenRendererFails)
    {
        probe.present = {"d3d11.dll", "d3d12.dll"};
        // One failing D3D12 initialization is enough, as automatic mode goes on to Direct3D 11 and
        // succeeds there.
        initializeFails[D3D12] = 1;
        EXPECT_TRUE(start(AUTOMATIC));
        EXPECT_TRUE(logged("Could not initialize the chosen rendering system."));
        EXPECT_TRUE(logged("Falling back on Dx11 Renderer."));
        EXPECT_EQ(MainSystem::getInstanceRef().getRenderer()->getRenderApi(), D3D11);

        TearDown();
        log.entries.clear();
        SetUp();
        probe.present = {"d3d11.dll"};
        // D3D11 is the chosen API here and also the fallback, so both tries have to fail: two
        // renderers are created, and no third attempt follows.
        initializeFails[D3D11] = 2;
        EXPECT_FALSE(start(AUTOMATIC));
        EXPECT_TRUE(logged("Dx11 Renderer also failed creation. Aborting."));
        EXPECT_EQ(NullGraphicsJournal::instance().count("create renderer 1"), 2u);
        EXPECT_EQ(MainSystem::getInstanceRef().getRenderer(), nullptr);

        TearDown();
        log.entries.clear();
        SetUp();
        probe.present = {"d3d11.dll", "d3d12.dll"};
        initializeFails[D3D12] = 1;
        // Direct3D 11 is available, but an explicitly wanted API gets no fallback.
        EXPECT_FALSE(start(D3D12));
        EXPECT_TRUE(logged("Could not initialize the chosen rendering system."));
        EXPECT_FALSE(logged("Falling back on Dx11 Renderer."));
    }

    TEST_F(MainSystemStart, AStartAfterAFailedOneReplacesItsUiInstance)
    {
        probe.present = {};
        EXPECT_FALSE(start());
        qvWinUi::MainSystem* first = MainSystem::getInstanceRef().getUiSystem();
        ASSERT_NE(first, nullptr);
        // No shut-down comes between the two starts: a failed one leaves a UI system behind and
        // does not block the next.
        probe.present = {"d3d11.dll"};
        EXPECT_TRUE(start());
        EXPECT_NE(MainSystem::getInstanceRef().getUiSystem(), nullptr);
        EXPECT_TRUE(MainSystem::getInstanceRef().getUiSystem()->isInitialized());
    }

    TEST_F(MainSystemStart, AFailingUiToolkitStopsTheStart)
    {
        // The UI toolkit is prepared before any renderer exists, so its failure leaves the
        // renderer null while the UI instance stays reachable.
        qvTestSupport::UiJournal::instance().initializeResult = false;
        EXPECT_FALSE(start());
        EXPECT_TRUE(logged("Failure when preparing qvWinUi, aborting..."));
        EXPECT_EQ(MainSystem::getInstanceRef().getRenderer(), nullptr);
        EXPECT_NE(MainSystem::getInstanceRef().getUiSystem(), nullptr);
        // The UI journal is a shared instance, so the flag is put back for later starts.
        qvTestSupport::UiJournal::instance().initializeResult = true;
    }

    TEST_F(MainSystemStart, AStartedSystemRefusesASecondStartSilentlyAndHidesItsDefaultObjects)
    {
        ASSERT_TRUE(start());
        EXPECT_TRUE(logged("-------- qvGraphics Main System initialization complete --------"));
        const size_t lines = log.entries.size();
        EXPECT_FALSE(start());
        EXPECT_EQ(log.entries.size(), lines);

        Sampler* sampler = SamplerManager::getInstanceRef().get("QUENVAR_DEFAULT_SAMPLER");
        ASSERT_NE(sampler, nullptr);
        EXPECT_TRUE(sampler->getHidden());
        EXPECT_EQ(sampler->getLoadState(), LOADED);
        // Lookup by name finds hidden objects and lookup by index passes over them, so with no
        // sampler made by a caller the first index is empty.
        EXPECT_EQ(SamplerManager::getInstanceRef().getByIndex(0), nullptr);

        DepthStencilState* noDepth = DepthStencilStateManager::getInstanceRef().get("QUENVAR_NO_DEPTH");
        DepthStencilState* behind = DepthStencilStateManager::getInstanceRef().get("QUENVAR_BEHIND_EVERYTHING");
        ASSERT_NE(noDepth, nullptr);
        ASSERT_NE(behind, nullptr);
        EXPECT_FALSE(noDepth->getDepthEnabled());
        EXPECT_FALSE(noDepth->getStencilEnabled());
        EXPECT_TRUE(behind->getDepthEnabled());
        // Testing less-or-equal without writing depth lets something drawn at the cleared far
        // depth show only where nothing nearer was drawn, and leaves the depth buffer unchanged.
        EXPECT_EQ(behind->getDepthWriteMask(), DEPTH_WRITE_MASK_ZERO);
        EXPECT_EQ(behind->getDepthFunc(), COMPARISON_LESS_EQUAL);
        EXPECT_EQ(behind->getLoadState(), LOADED);
        EXPECT_EQ(DepthStencilStateManager::getInstanceRef().getByIndex(0), nullptr);

        RenderContextManager& contexts = RenderContextManager::getInstanceRef();
        EXPECT_EQ(contexts.getActiveRenderContext(), contexts.getDefaultRenderContext());
        EXPECT_NE(GlobalTimerManager::getInstanceRef().getActiveTimer(), nullptr);

        const std::vector<std::string>& calls = NullGraphicsJournal::instance().calls;
        // Gives the index of the first such call, or calls.size() when there is none. A missing
        // call therefore counts as later than every recorded one, so a less-than check proves its
        // left side present but not its right.
        auto position = [&calls](const std::string& call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
        EXPECT_LT(position("renderer 1 initialize"), position("load SAMPLER QUENVAR_DEFAULT_SAMPLER"));
        EXPECT_LT(position("load SAMPLER QUENVAR_DEFAULT_SAMPLER"), position("renderer 1 initiateBuiltInShaders"));
        EXPECT_LT(position("load DEPTH_STENCIL_STATE QUENVAR_BEHIND_EVERYTHING"), position("renderer 1 postGraphicSystemInit"));
        // Shows that the last step was really recorded, since the check above would also hold if
        // it were absent.
        EXPECT_NE(position("renderer 1 postGraphicSystemInit"), static_cast<long>(calls.size()));
    }

    TEST_F(MainSystemStart, ShutdownDestroysTheManagersInItsOrderAndLogsEveryLine)
    {
        ASSERT_TRUE(start());
        SamplerManager::getInstanceRef().createOrRetrieve("mine");
        log.entries.clear();
        MainSystem::getInstanceRef().shutdown();
        EXPECT_EQ(log.messagesFrom("GraphicSystem"), shutdownLines);
        EXPECT_FALSE(MainSystem::getInstanceRef().isInitialized());
        EXPECT_EQ(MainSystem::getInstanceRef().getRenderer(), nullptr);
        EXPECT_EQ(SamplerManager::getInstanceIfExisting(), nullptr);
        EXPECT_EQ(RenderContextManager::getInstanceIfExisting(), nullptr);
        EXPECT_EQ(GlobalTimerManager::getInstanceIfExisting(), nullptr);

        const std::vector<std::string>& calls = NullGraphicsJournal::instance().calls;
        auto position = [&calls](const std::string& call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
        // The objects go while the renderer is still there: it prepares for release, the context
        // goes, the sampler is unloaded and then deleted, and only afterwards is the renderer shut
        // down and deleted.
        EXPECT_LT(position("renderer 1 prepareForRelease"), position("unload SAMPLER mine"));
        EXPECT_LT(position("delete context"), position("unload SAMPLER mine"));
        EXPECT_LT(position("unload SAMPLER mine"), position("delete SAMPLER mine"));
        EXPECT_LT(position("delete SAMPLER mine"), position("renderer 1 shutdown"));
        EXPECT_LT(position("renderer 1 shutdown"), position("renderer 1 delete"));
        // The checks above form a chain ending in this call, so finding it proves that each
        // earlier call was recorded too.
        EXPECT_NE(position("renderer 1 delete"), static_cast<long>(calls.size()));

        // A second shut-down finds nothing to destroy, and the system may start again.
        MainSystem::getInstanceRef().shutdown();
        EXPECT_TRUE(start());
    }

    TEST_F(MainSystemStart, ShutdownAfterAFailedStartLogsTheLineOfEveryManagerItNeverMade)
    {
        probe.present = {};
        EXPECT_FALSE(start());
        log.entries.clear();
        MainSystem::getInstanceRef().shutdown();
        EXPECT_EQ(log.messagesFrom("GraphicSystem"), shutdownLines);
        // The shut-down opens with an entry of source x, which the GraphicSystem comparison leaves
        // out.
        EXPECT_EQ(log.entries.front().source, "x");
        EXPECT_EQ(SamplerManager::getInstanceIfExisting(), nullptr);
        EXPECT_EQ(MainSystem::getInstanceRef().getUiSystem(), nullptr);
        // Nothing was made, so nothing reached a back-end beyond the probe.
        const std::vector<std::string> calls = {"probe load d3d11.dll", "probe load d3d12.dll", "probe load opengl32.dll"};
        EXPECT_EQ(NullGraphicsJournal::instance().calls, calls);
    }

    TEST_F(MainSystemStart, FramesActivateTheContextAndRunTheRendererRoutines)
    {
        ASSERT_TRUE(start());
        NullGraphicsJournal::instance().reset();
        int turns = 0;
        MainSystem& system = MainSystem::getInstanceRef();
        // The callback counts the turns and ends the loop during the first, so a loop that ran on
        // would show in turns and as extra journal calls.
        system.run(nullptr, [&turns, &system]() {
            if (++turns == 1)
                system.setHasRunToContinue(false);
        });
        EXPECT_EQ(turns, 1);
        // The default compositor clears the back buffer, then draws the default render queue.
        const std::vector<std::string> expected = {"renderer 1 preRenderRoutine", "render clearTargets ", "render renderScene ",
                                                   "renderer 1 postRenderRoutine"};
        EXPECT_EQ(NullGraphicsJournal::instance().calls, expected);
        EXPECT_EQ(qvTestSupport::UiJournal::instance().count("windowing tick"), 1u);

        // A frame draws through the context it is given and leaves it active; null is the default context.
        RenderContextManager& contexts = RenderContextManager::getInstanceRef();
        RenderContext* target = contexts.createRenderContext(RenderContextDescriptor(8, 8, true, false));
        NullGraphicsJournal::instance().reset();
        EXPECT_TRUE(system.frame(target));
        EXPECT_EQ(contexts.getActiveRenderContext(), target);
        EXPECT_EQ(NullGraphicsJournal::instance().calls, expected);
        EXPECT_TRUE(system.frame(nullptr));
        EXPECT_EQ(contexts.getActiveRenderContext(), contexts.getDefaultRenderContext());
    }

    TEST_F(MainSystemStart, StartUpMakesTheDefaultObjectsAfterTheDeviceAndBeforeTheBackEndsLastStep)
    {
        ASSERT_TRUE(start());
        const std::vector<std::string> order = {"renderer 1 initialize",
                                                "load TEXTURE QUENVAR_DEFAULT_TEXTURE",
                                                "load SAMPLER QUENVAR_DEFAULT_SAMPLER",
                                                "renderer 1 initiateBuiltInShaders",
                                                "load MESH QUENVAR_POSTPROCESS_SQUARE",
                                                "load DEPTH_STENCIL_STATE QUENVAR_NO_DEPTH",
                                                "load DEPTH_STENCIL_STATE QUENVAR_BEHIND_EVERYTHING",
                                                "renderer 1 postGraphicSystemInit"};
        std::vector<std::string> seen;
        // Keeps only the calls named in order, in the sequence they came. Calls in between are
        // ignored, but a missing, repeated or swapped one makes the lists differ.
        for (const std::string& call : NullGraphicsJournal::instance().calls)
            if (std::find(order.begin(), order.end(), call) != order.end())
                seen.push_back(call);
        EXPECT_EQ(seen, order);
        ASSERT_GE(log.entries.size(), 2u);
        // The completion message is followed by one empty line of source x, so it is second from
        // the end.
        EXPECT_EQ(log.entries[log.entries.size() - 2].message, "-------- qvGraphics Main System initialization complete --------");
        EXPECT_EQ(log.entries.back().message, "");
        EXPECT_EQ(log.entries.back().source, "x");
    }

    // Queues a task on the async worker: work runs on the worker's thread, and completion runs
    // later, on the thread that ticks a frame. Locals captured by reference must outlive both.
    void askForWork(std::function<void()> work, std::function<void()> completion)
    {
        AsyncWorker::getInstanceRef().askForResourceWork(
            qvMemory::makeUnique<qvTasks::LambdaSchedulerTask>(std::move(work), std::move(completion)));
    }

    TEST_F(MainSystemStart, ASuccessfulStartMakesTheWorkerWhoseFinishedLoadsCompleteOnTheNextFrame)
    {
        // Removes a worker that may already exist, so the null check after the failed start speaks
        // for that start alone.
        AsyncWorker::kill();
        probe.present = {};
        EXPECT_FALSE(start());
        EXPECT_EQ(AsyncWorker::getInstanceIfExisting(), nullptr);
        probe.present = {"d3d11.dll"};
        ASSERT_TRUE(start());
        ASSERT_NE(AsyncWorker::getInstanceIfExisting(), nullptr);

        // Atomic because the worker writes it and this thread reads it; completions can be a plain
        // vector, as they must run on this thread.
        std::atomic<std::thread::id> workThread{};
        std::vector<std::thread::id> completions;
        askForWork([&workThread] { workThread = std::this_thread::get_id(); },
                   [&completions] { completions.push_back(std::this_thread::get_id()); });
        // Waiting covers the work but not its completion, which stays queued until a frame ticks;
        // hence the list is still empty.
        AsyncWorker::getInstanceRef().waitForWork();
        EXPECT_TRUE(completions.empty());
        EXPECT_NE(workThread.load(), std::this_thread::get_id());
        MainSystem::getInstanceRef().tickForNewFrame(nullptr);
        EXPECT_EQ(completions, std::vector<std::thread::id>{std::this_thread::get_id()});
        MainSystem::getInstanceRef().frame(nullptr);
        EXPECT_EQ(completions.size(), 1u);
    }

    // Lets a waiting worker step go on once the shut-down has begun.
    class ShutdownSignal : public qvTestSupport::CapturingLogger
    {
    public:
        // The base class stores the entry first, because the comparison reads it back as the last
        // one.
        void log(const qvLog::StringView& message, const qvLog::StringView& source) override
        {
            CapturingLogger::log(message, source);
            if (entries.back().message == "--------------- Shutting down Graphic System... ---------------")
                begun = true;
        }
        // Set by the thread that shuts down and polled by the worker, so it has to be atomic.
        std::atomic<bool> begun{false};
    };

    TEST_F(MainSystemStart, ShutdownStopsTheWorkerBeforeTheManagersGoWithoutCompletingItsWork)
    {
        ASSERT_TRUE(start());
        ShutdownSignal signal;
        // The receiver has to be swapped before the shut-down starts, or the worker would wait for
        // begun forever.
        LogManager::getInstanceRef().setReceiver(&signal);
        std::atomic<bool> started{false};
        std::atomic<bool> managersAliveAtTheEnd{false};
        bool completed = false;
        askForWork(
            [&] {
                started = true;
                while (!signal.begun)
                    std::this_thread::yield();
                // Long enough for an unwaited shut-down to have destroyed the managers by now.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                // The existence check comes first and short-circuits, since getInstanceRef would
                // otherwise make a new manager and hide that the old one was gone. Creating a
                // sampler then shows that the manager still works.
                managersAliveAtTheEnd = SamplerManager::getInstanceIfExisting() != nullptr &&
                                        SamplerManager::getInstanceRef().createOrRetrieve("madeByALateRequest") != nullptr;
            },
            [&completed] { completed = true; });
        // The shut-down must find the work already running; otherwise it might stop the worker
        // before the step under test begins.
        while (!started)
            std::this_thread::yield();

        MainSystem::getInstanceRef().shutdown();
        EXPECT_TRUE(managersAliveAtTheEnd);
        EXPECT_FALSE(completed);
        EXPECT_EQ(AsyncWorker::getInstanceIfExisting(), nullptr);
        EXPECT_EQ(SamplerManager::getInstanceIfExisting(), nullptr);
        // The sampler made during the shut-down is destroyed with the rest, because the worker
        // stops before the sampler manager goes.
        EXPECT_TRUE(NullGraphicsJournal::instance().contains("delete SAMPLER madeByALateRequest"));

        // A new start makes a new worker.
        ASSERT_TRUE(start());
        EXPECT_NE(AsyncWorker::getInstanceIfExisting(), nullptr);
    }

    TEST_F(MainSystemStart, ScreenPixelsWithoutAStartedSystemAreAnEmptyImage)
    {
        // Asks before anything was started. The call must log and return an image without data,
        // and must not make a render context manager as a side effect.
        const qvImages::Image before = ScreenshotTaker::getScreenPixels(nullptr);
        EXPECT_EQ(before.getDataByteSize(), 0u);
        EXPECT_EQ(RenderContextManager::getInstanceIfExisting(), nullptr);
        EXPECT_TRUE(log.contains("No render context back buffer to read the screen pixels from.", "ScreenshotTaker"));

        ASSERT_TRUE(start());
        MainSystem::getInstanceRef().shutdown();
        EXPECT_EQ(ScreenshotTaker::getScreenPixels(nullptr).getDataByteSize(), 0u);
        EXPECT_EQ(RenderContextManager::getInstanceIfExisting(), nullptr);
    }

    TEST(Configuration, WantedApiTextsRoundTripAndUnknownTextsAreAutomatic)
    {
        struct Case
        {
            const char* json;
            RENDERING_API before;
            RENDERING_API after;
        };
        // Texts are matched exactly: "D3D11" in capitals is unknown and replaces D3D12 with
        // AUTOMATIC. A value that is not a string, or a missing member, leaves the setting as it
        // was, so GLES and D3D12 survive the last two rows.
        const Case cases[] = {
            {R"({"wantedApi": "d3d11"})", AUTOMATIC, D3D11}, {R"({"wantedApi": "d3d12"})", AUTOMATIC, D3D12},
            {R"({"wantedApi": "gles"})", D3D11, GLES},       {R"({"wantedApi": "D3D11"})", D3D12, AUTOMATIC},
            {R"({"wantedApi": 1})", GLES, GLES},             {R"({})", D3D12, D3D12},
        };
        for (const Case& c : cases)
        {
            qvExport::ExporterLoadResult loaded = qvExport::JsonExporter::importIntoTree(c.json);
            ASSERT_NE(loaded.root.get(), nullptr) << c.json;
            Configuration configuration;
            configuration.setWantedApi(c.before);
            configuration.importClassFromTree(loaded.root.get());
            EXPECT_EQ(configuration.getWantedApi(), c.after) << c.json;
        }
        // Export writes auto for a value it does not know, such as 7, while the copy made below
        // keeps the raw 7.
        const std::pair<RENDERING_API, const char*> exports[] = {
            {AUTOMATIC, "auto"}, {D3D11, "d3d11"}, {D3D12, "d3d12"}, {GLES, "gles"}, {static_cast<RENDERING_API>(7), "auto"}};
        for (const auto& entry : exports)
        {
            Configuration configuration;
            configuration.setWantedApi(entry.first);
            qvExport::Node node;
            configuration.exportClassToTree(&node);
            EXPECT_EQ(node.getMemberValue("wantedApi")->getValueAsString(), entry.second);
            Configuration copy(configuration);
            EXPECT_EQ(copy.getWantedApi(), entry.first);
        }
    }
}
