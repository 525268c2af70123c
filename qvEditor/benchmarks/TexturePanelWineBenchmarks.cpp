// The texture panel's two engine requests on Direct3D 11 under Wine, each beside the direct calls it stands for,
// in one run:
// - the preview: UpdateTexPreviewMessage of a loaded 4096 x 4096 RGBA8 texture (its mip 0, then its last mip), from
//   posting to the frame completed, against a compositor built by hand with the same clear and the same
//   post-process shader drawn through MainSystem::frame;
// - the source: LoadTextureSourceMessage of a 4096 x 4096 BMP and JPEG (its reply handled), against the image
//   library's decode of the same file and the texture's load called directly.
// "Completed" is the GPU done with the work: each timed step ends reading back a 4 x 4 target, the same on both
// sides. Counters: wall_us (that whole span) and cpu_us (the calling thread's CPU time in it), as MeasureFrames.h
// reads them.

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/textures/TextureKind.h>
#include <qvEditor/textures/TextureMessages.h>
#include <qvEditor/textures/TexturePreview.h>
#include <qvEditor/textures/TexturePreviewMessages.h>

#include <QuenvarGraphics/composition/ClearTargetsPass.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/PostProcessPass.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarImages/CompositeEncoder.h>
#include <QuenvarImages/bmp/BmpEncoder.h>
#include <QuenvarImages/jpeg/JpgEncoder.h>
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

#include <fstream>
#include <functional>
#include <string>

namespace
{
    using namespace qvGraphics;

    constexpr unsigned int SOURCE_SIZE = 4096;
    constexpr unsigned int PREVIEW_SIZE = 256;
    constexpr const char* PREVIEWED = "benchPreviewed";
    constexpr const char* SOURCED = "benchSourced";
    constexpr const char* DIRECT = "benchDirect";
    constexpr const char* SOURCE_FILES[2] = {"benchSource.bmp", "benchSource.jpg"};

    // A picture with detail at every scale (the JPEG's work depends on it): each channel a pattern of x and y.
    qvImages::Image sourcePicture()
    {
        qvMemory::Buffer pixels(size_t(SOURCE_SIZE) * SOURCE_SIZE * 4);
        unsigned char* texel = pixels.getData();
        for (unsigned int y = 0; y < SOURCE_SIZE; ++y)
            for (unsigned int x = 0; x < SOURCE_SIZE; ++x, texel += 4)
            {
                texel[0] = static_cast<unsigned char>(x ^ y);
                texel[1] = static_cast<unsigned char>(x + 2 * y);
                texel[2] = static_cast<unsigned char>((x * y) >> 6);
                texel[3] = 255;
            }
        return qvImages::Image(std::move(pixels), SOURCE_SIZE, SOURCE_SIZE, 1, qvImages::BGRA8, 0, 0, 0);
    }

    bool writeFile(const std::string& path, const qvMemory::Buffer& bytes)
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.getData()), std::streamsize(bytes.getSize()));
        return bytes.getSize() != 0 && bool(file);
    }

    // The renderer, the editor's choosers and orchestrator, a preview window, the source files and the
    // textures, made once for every run of the benchmarks.
    class Bench
    {
    public:
        Bench()
        {
            if (!qvTestSupport::startGraphics(D3D11, qvWinUi::winApi::createWinApiWindowingSystem, _log))
            {
                _failure = "the Direct3D 11 renderer did not start";
                return;
            }
            _orchestrator = qvEditor::MessageOrchestrator::getInstance();
            _orchestrator->setUiWakeUp([] {});
            qvWinUi::MainSystem* ui = MainSystem::getInstanceRef().getUiSystem();
            _window = static_cast<qvWinUi::Window*>(
                ui->getComponentManager()->createOrRetrieve("BENCH_PREVIEW", qvWinUi::WINDOW));
            _window->setSize(float(PREVIEW_SIZE), float(PREVIEW_SIZE));
            _window->load();

            const qvMemory::StringView working =
                qvResources::ResourceManager::getInstanceRef().getWorkingPathAbsolute();
            const std::string folder(working.getData(), working.getSize());
            const qvImages::Image picture = sourcePicture();
            qvImages::JpgCompressionSettings jpeg;
            jpeg.quality = 0.9f;
            for (int i = 0; i < 2; ++i)
            {
                _paths[i] = folder + "/" + SOURCE_FILES[i];
                const qvMemory::Buffer bytes =
                    i == 0 ? qvImages::BmpEncoder::encode(picture) : qvImages::JpgEncoder::encode(picture, jpeg);
                _require(writeFile(_paths[i], bytes), "a source file could not be written");
            }

            // The previewed texture as the panel makes it: created, filled from the BMP, given its mips.
            _request(new qvEditor::CreateTextureMessage(PREVIEWED));
            _request(new qvEditor::CreateTextureMessage(SOURCED));
            _request(new qvEditor::LoadTextureSourceMessage(PREVIEWED, _paths[0].c_str()));
            _request(new qvEditor::AlterTextureMipsMessage(PREVIEWED,
                                                           qvEditor::AlterTextureMipsMessage::GENERATE_FULL_CHAIN));
            _previewed = TextureManager::getInstanceRef().get(PREVIEWED);
            _require(_previewed != nullptr && _previewed->getLoadState() == LOADED &&
                         _previewed->getWidth() == SOURCE_SIZE,
                     "the previewed texture did not load from the BMP");
            _direct = TextureManager::getInstanceRef().createOrRetrieve(DIRECT);

            _fence = qvBenchmarks::makeFenceTarget("benchFence");
            _require(_fence != nullptr, "the fence target did not load");

            // A first preview makes the preview's objects and the window's context.
            _request(new qvEditor::UpdateTexPreviewMessage(PREVIEWED, _window));
            _context = RenderContextManager::getInstanceRef().getRenderContextOf(_window);
            _require(_context != nullptr, "the preview made no render context");
            _buildDirectCompositor();
        }

        const std::string& failure() const { return _failure; }
        unsigned int lastMip() const { return _previewed != nullptr ? _previewed->getNeededMipsForSize() - 1 : 0; }

        void showMip(unsigned int mip)
        {
            _request(new qvEditor::UpdateTexPreviewParameterMessage(
                qvEditor::UpdateTexPreviewParameterMessage::MIP_LEVEL, int(mip)));
        }

        void previewThroughMessage() { _request(new qvEditor::UpdateTexPreviewMessage(PREVIEWED, _window)); }

        // What the message does for the frame, without the message: the texture bound to the same shader, the
        // hand-built compositor drawn.
        void previewDirectly()
        {
            Shader* shader = ShaderManager::getInstanceRef().get(qvEditor::TexturePreviewNames::SHADER);
            shader->setTexture(_previewed, 0, 0);
            _context->setCompositor(_handBuilt);
            MainSystem::getInstanceRef().frame(_context);
        }

        void loadThroughMessage(int file)
        {
            _request(new qvEditor::LoadTextureSourceMessage(SOURCED, _paths[file].c_str()));
        }

        void loadDirectly(int file)
        {
            qvResources::ResourceManager& files = qvResources::ResourceManager::getInstanceRef();
            const qvMemory::Buffer bytes = files.loadFileIntoMemory(_paths[file].c_str(), false);
            qvImages::Image image = qvImages::CompositeEncoder::decode(
                qvMemory::BufferView<unsigned char>(bytes.getData(), bytes.getSize()),
                qvImages::AlignmentDescriptor{1, 1, 2, true, true});
            _direct->unload();
            _direct->setFromImageForward(std::move(image));
            _direct->load();
        }

        // Whether each side's own texture holds the source: the rows run in any order (interleaved at random),
        // so neither may count on the other's.
        bool loadedThroughMessage() const { return holdsSource(TextureManager::getInstanceRef().get(SOURCED)); }
        bool loadedDirectly() const { return holdsSource(_direct); }

        // Reading a target back waits for every command before it.
        void waitIdle() { _fence->convertToImage(0, 0); }

    private:
        static bool holdsSource(const Texture* texture)
        {
            return texture != nullptr && texture->getLoadState() == LOADED && texture->getWidth() == SOURCE_SIZE;
        }

        // Posted as the panel posts it; both sides run until nothing is left, as the two threads would.
        void _request(qvEditor::Message* message)
        {
            _orchestrator->postToEngine(message);
            _orchestrator->executeEngineMessages();
            _orchestrator->executeUiMessages();
            _orchestrator->executeEngineMessages();
        }

        // The preview compositor's clear and post-process, on the back buffer and the context's depth.
        void _buildDirectCompositor()
        {
            _handBuilt = CompositorManager::getInstanceRef().createOrRetrieve("benchHandBuilt");
            TargetOperations* operations = _handBuilt->addNode()->addOperations();
            operations->setToBackBuffer(true, 0);
            operations->setToChainDepthBuffer(true);
            ClearTargetsPass* clear = operations->addClearTargetsPass(0);
            clear->setShouldClearColor(true);
            clear->setShouldClearDepth(true);
            clear->setClearColor(qvMaths::Vector(0.1f, 0.5f, 0.2f, 1.f));
            operations->addPostProcessPass(1)->setShader(
                ShaderManager::getInstanceRef().get(qvEditor::TexturePreviewNames::SHADER));
        }

        void _require(bool holds, const char* what)
        {
            if (!holds && _failure.empty())
                _failure = what;
        }

        qvTestSupport::GraphicsLogCapture _log;
        std::string _failure;
        std::string _paths[2];
        qvEditor::MessageOrchestrator* _orchestrator = nullptr;
        qvWinUi::Window* _window = nullptr;
        Texture* _previewed = nullptr;
        Texture* _direct = nullptr;
        Texture* _fence = nullptr;
        Compositor* _handBuilt = nullptr;
        RenderContext* _context = nullptr;
    };

    Bench& bench()
    {
        static Bench made;
        return made;
    }

    // One step outside the measure (caches and driver state settle), then each step timed to its idle wait.
    void measure(benchmark::State& state, const std::function<void()>& step)
    {
        Bench& steps = bench();
        if (!steps.failure().empty())
        {
            state.SkipWithError(steps.failure().c_str());
            return;
        }
        step();
        steps.waitIdle();
        qvBenchmarks::measureFrames(
            state,
            [&] {
                step();
                steps.waitIdle();
            },
            [] {});
    }

    // Argument 0: mip 0; 1: the last mip.
    unsigned int shownMip(const benchmark::State& state) { return state.range(0) == 0 ? 0 : bench().lastMip(); }

    void BM_PreviewFrameThroughMessage(benchmark::State& state)
    {
        bench().showMip(shownMip(state));
        measure(state, [] { bench().previewThroughMessage(); });
    }

    void BM_PreviewFrameDirect(benchmark::State& state)
    {
        bench().showMip(shownMip(state));
        measure(state, [] { bench().previewDirectly(); });
    }

    // Argument 0: the BMP; 1: the JPEG.
    void BM_SourceLoadThroughMessage(benchmark::State& state)
    {
        const int file = int(state.range(0));
        measure(state, [file] { bench().loadThroughMessage(file); });
        if (bench().failure().empty() && !bench().loadedThroughMessage())
            state.SkipWithError("a source did not load");
    }

    void BM_SourceLoadDirect(benchmark::State& state)
    {
        const int file = int(state.range(0));
        measure(state, [file] { bench().loadDirectly(file); });
        if (bench().failure().empty() && !bench().loadedDirectly())
            state.SkipWithError("a source did not load");
    }

    // Side by side: each pair of rows runs one after the other on the same objects.
    BENCHMARK(BM_PreviewFrameThroughMessage)->Arg(0)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
    BENCHMARK(BM_PreviewFrameDirect)->Arg(0)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
    BENCHMARK(BM_PreviewFrameThroughMessage)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
    BENCHMARK(BM_PreviewFrameDirect)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
    BENCHMARK(BM_SourceLoadThroughMessage)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);
    BENCHMARK(BM_SourceLoadDirect)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);
    BENCHMARK(BM_SourceLoadThroughMessage)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
    BENCHMARK(BM_SourceLoadDirect)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
}

BENCHMARK_MAIN();
