// The engine view's frame continuously rendered at 1600 x 929 under Wine, with the end-to-end rows' project
// (two meshes, their camera and compositor), in one run: presented as the platform presents into a child
// window (which under Wine does not reach the screen), and read back and painted by the window, which does.
// Each frame is drawn, presented and then the window's paint handled, as the editor's UI thread would, up to
// the GPU done with it (a 4 x 4 target read back after it, the same on both sides). The back-end is the one
// the program is built for (QV_BENCH_API). Counters: wall_us and cpu_us, as MeasureFrames.h reads them; the
// path's own cost is the painted frame's time less the presented one's.

#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/declarations/ContentLoader.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/winApi/ChildPresentation.h>
#include <QuenvarResources/ResourceManager.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/winApi/WinApiWindowingSystem.h>

#include <testSupport/GraphicsLogCapture.h>
#include <testSupport/GraphicsStart.h>

#include "FenceTarget.h"

#include <benchmark/benchmark.h>

// Last: it brings in windows.h, whose macros would clash with the engine's own names.
#include "MeasureFrames.h"

#include <string>

namespace
{
    using namespace qvGraphics;

    constexpr float VIEW_WIDTH = 1600.f;
    constexpr float VIEW_HEIGHT = 929.f;

    // The project's view and two child windows of the view's size in one top-level window: one presented into,
    // one painted, each with its context made under its own presentation.
    class Bench
    {
    public:
        Bench()
        {
            if (!qvTestSupport::startGraphics(QV_BENCH_API, qvWinUi::winApi::createWinApiWindowingSystem, _log))
            {
                _failure = "the renderer did not start";
                return;
            }
            qvWinUi::ComponentManager* components = MainSystem::getInstanceRef().getUiSystem()->getComponentManager();
            auto* frame = static_cast<qvWinUi::Window*>(components->createOrRetrieve("BENCH_VIEW_FRAME", qvWinUi::WINDOW));
            frame->setNoBorder(true);
            frame->setAreaInScreen(qvMaths::Rectangle(0.f, 0.f, VIEW_WIDTH, VIEW_HEIGHT));
            frame->load();
            _presented = _childContext(components, frame, "BENCH_VIEW_PRESENTED", CHILD_PRESENTATION::DIRECT);
            _painted = _childContext(components, frame, "BENCH_VIEW_PAINTED", CHILD_PRESENTATION::THROUGH_WINDOW);
            setChildPresentation(CHILD_PRESENTATION::PROBED);
            _require(_presented != nullptr && !_presented->getPresentsThroughWindow(), "no presented context");
            _require(_painted != nullptr && _painted->getPresentsThroughWindow(), "no painted context");

            qvResources::ResourceManager::getInstanceRef().setWorkingPathAbsolute(QV_EDITOR_SCREEN_PROJECT_DIR);
            _require(!ContentLoader::loadCameraDeclaration("screen_cameras.json")._objects.empty(), "no camera");
            _require(!ContentLoader::loadMeshDeclaration("screen_meshes.json", true)._objects.empty(), "no meshes");
            _require(!ContentLoader::loadNodeDeclaration("screen_nodes.json")._objects.empty(), "no nodes");
            _require(!ContentLoader::loadRenderQueueDeclaration("screen_renderQueues.json")._objects.empty(), "no queue");
            ContentLoadResult<Compositor> compositors = ContentLoader::loadCompositorDeclaration("screen_compositors.json");
            _require(!compositors._objects.empty(), "no compositor");
            if (_failure.empty())
            {
                _presented->setCompositor(compositors._objects.front());
                _painted->setCompositor(compositors._objects.front());
            }

            _fence = qvBenchmarks::makeFenceTarget("benchFence");
            _require(_fence != nullptr, "the fence target did not load");
        }

        const std::string& failure() const { return _failure; }

        // One frame of the context, then the window's paint as the UI thread would handle it.
        void frame(bool painted)
        {
            RenderContext* context = painted ? _painted : _presented;
            MainSystem::getInstanceRef().frame(context);
            HWND window = static_cast<HWND>(context->getAttachedWin()->getHwnd());
            MSG message;
            while (PeekMessageA(&message, window, 0, 0, PM_REMOVE))
                DispatchMessageA(&message);
        }

        // Reading a target back waits for every command before it.
        void waitIdle() { _fence->convertToImage(0, 0); }

    private:
        RenderContext* _childContext(qvWinUi::ComponentManager* components, qvWinUi::Window* frame, const char* name,
                                     CHILD_PRESENTATION presentation)
        {
            auto* window = static_cast<qvWinUi::Window*>(components->createOrRetrieve(name, qvWinUi::WINDOW));
            window->setParentComponent(frame, true);
            window->setAreaInParent(qvMaths::Rectangle(0.f, 0.f, VIEW_WIDTH, VIEW_HEIGHT));
            window->load();
            setChildPresentation(presentation);
            return RenderContextManager::getInstanceRef().createRenderContext(RenderContextDescriptor(window));
        }

        void _require(bool holds, const char* what)
        {
            if (!holds && _failure.empty())
                _failure = what;
        }

        qvTestSupport::GraphicsLogCapture _log;
        std::string _failure;
        RenderContext* _presented = nullptr;
        RenderContext* _painted = nullptr;
        Texture* _fence = nullptr;
    };

    Bench& bench()
    {
        static Bench made;
        return made;
    }

    void measure(benchmark::State& state, bool painted)
    {
        Bench& frames = bench();
        if (!frames.failure().empty())
        {
            state.SkipWithError(frames.failure().c_str());
            return;
        }
        frames.frame(painted);
        frames.waitIdle();
        qvBenchmarks::measureFrames(
            state,
            [&] {
                frames.frame(painted);
                frames.waitIdle();
            },
            [] {});
        state.counters["fps"] =
            benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    }

    void BM_EngineViewFramePaintedByWindow(benchmark::State& state) { measure(state, true); }
    void BM_EngineViewFramePresentedIntoChild(benchmark::State& state) { measure(state, false); }

    BENCHMARK(BM_EngineViewFramePaintedByWindow)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
    BENCHMARK(BM_EngineViewFramePresentedIntoChild)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
}

BENCHMARK_MAIN();
