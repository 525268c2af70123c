// The cost of an effects chain on OpenGL under Wine: one frame of a small scene (a quad with a physically
// based material, rendered into colour and depth targets) through a compositor alone, and through the same
// compositor followed by SSAO on the depth (blended into the colour), depth of field, tone mapping and FXAA. Both run in one program; each frame ends
// idle outside the timed part, and the time compared is the submitting thread's CPU time per frame (the
// counter cpu_us; wall_us beside it). Every program is compiled before the first measured frame: the counter
// programs_made, the programs created while measuring, must read 0.

#include "../tests/windows/PbsQuadScene.h"

#include <QuenvarCalverin/ComplexEffectManager.h>
#include <QuenvarCalverin/DofComplexEffect.h>
#include <QuenvarCalverin/EffectManager.h>
#include <QuenvarCalverin/FxaaEffect.h>
#include <QuenvarCalverin/LogManager.h>
#include <QuenvarCalverin/SsaoEffect.h>
#include <QuenvarCalverin/ToneMappingEffect.h>
#include <QuenvarGraphics/composition/ClearTargetsPass.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/PostProcessPass.h>
#include <QuenvarGraphics/composition/RenderScenePass.h>
#include <QuenvarGraphics/composition/TargetDescriptor.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarWinUi/winApi/WinApiWindowingSystem.h>

#include <testSupport/CapturingLogger.h>
#include <testSupport/GraphicsLogCapture.h>
#include <testSupport/GraphicsStart.h>

#include <benchmark/benchmark.h>

// Last: it brings in windows.h, whose macros would clash with the engine's own names.
#include "FrameClock.h"

#include <cstdio>
#include <string>

namespace
{
    using namespace qvGraphics;

    constexpr unsigned int SIZE = 128;

    Texture* target(const char* name, FORMAT format, TEX_RENDER_FLAG flag = RENDER_TARGET)
    {
        Texture* made = TextureManager::getInstanceRef().createOrRetrieve(name);
        made->setWidth(SIZE);
        made->setHeight(SIZE);
        made->setTextureFormat(format);
        made->setMips(1);
        made->setGammaCorrected(false);
        made->setRenderFlag(flag);
        made->setBindFlags(static_cast<BUFFER_BIND_FLAG>(
            (flag == DEPTH_RENDER_TARGET ? BIND_DEPTH_STENCIL : BIND_RENDER_TARGET) | BIND_SHADER_RESOURCE));
        made->load();
        return made;
    }

    // The scene, the compositors with and without the effects, and the context they draw on, made once for
    // every run of the benchmarks (Google Benchmark calls each function again for each repetition).
    class Chain
    {
    public:
        Chain()
        {
            qvCalverin::LogManager::getInstanceRef().setReceiver(&_effectsLog);
            if (!qvTestSupport::startGraphics(GLES, qvWinUi::winApi::createWinApiWindowingSystem, _log))
            {
                _failure = "the OpenGL renderer did not start";
                return;
            }
            qvCalverin::PbsMaterial* material = qvCalverinWineTests::pbsMaterial("chainQuad");
            _require(material->load() && qvCalverinWineTests::placeQuad(material) != nullptr, "the scene");
            _colour = target("chainColour", R16G16B16A16_FLOAT);
            _depth = target("chainDepth", D32_FLOAT, DEPTH_RENDER_TARGET);
            Texture* toned = target("chainToned", R8G8B8A8_UNORM);
            _final = target("chainFinal", R8G8B8A8_UNORM);

            _plain = CompositorManager::getInstanceRef().createOrRetrieve("chainPlain");
            _scene(*_plain, _final);
            _effects = CompositorManager::getInstanceRef().createOrRetrieve("chainEffects");
            _scene(*_effects, _colour);

            Camera* camera = CameraManager::getInstanceRef().getDefaultCam();
            auto* ssao = static_cast<qvCalverin::SsaoEffect*>(
                qvCalverin::EffectManager::getInstanceRef().createOrRetrieve("chainSsao", qvCalverin::SSAO));
            ssao->setEffectFromDepthInfo(_depth, false);
            ssao->setCamera(camera);
            ssao->setOcclusionDrivesAlpha(true);
            BlendState* darken = BlendStateManager::getInstanceRef().createOrRetrieve("chainAoBlend");
            qvCalverin::SsaoEffectUtils::prepareBlendStateForAoBlending(darken);
            _require(darken->load(), "the occlusion blend");
            _require(ssao->load(), "SSAO");
            _postProcess(*_effects->addNode(), _colour, ssao->getShader(), darken);

            auto* dof = static_cast<qvCalverin::DofComplexEffect*>(
                qvCalverin::ComplexEffectManager::getInstanceRef().createOrRetrieve("chainDof", qvCalverin::DOF));
            dof->setCompositorNode(_effects->addNode());
            dof->setSourceTexture(_colour);
            dof->setSourceDepth(_depth);
            dof->setCamera(camera);
            dof->setNearPlaneDistance(2.0f);
            dof->setFocalPlaneDistance(5.0f);
            dof->setFocalPlaneThickness(1.0f);
            dof->setFarPlaneDistance(20.0f);
            auto* tone = static_cast<qvCalverin::ToneMappingEffect*>(
                qvCalverin::EffectManager::getInstanceRef().createOrRetrieve("chainTone", qvCalverin::TONE_MAPPING));
            tone->setSourceTexture(dof->getOutputTexture());
            auto* fxaa = static_cast<qvCalverin::FxaaEffect*>(
                qvCalverin::EffectManager::getInstanceRef().createOrRetrieve("chainFxaa", qvCalverin::FXAA));
            fxaa->setSourceTexture(toned);
            _require(dof->load(), "the depth of field");
            _require(tone->load(), "the tone mapping");
            _require(fxaa->load(), "FXAA");
            CompositorNode* post = _effects->addNode();
            _postProcess(*post, toned, tone->getShader());
            _postProcess(*post, _final, fxaa->getShader());

            _context = RenderContextManager::getInstanceRef().createRenderContext(
                RenderContextDescriptor(SIZE, SIZE, true, false));
            _require(_context != nullptr, "the render context");
        }

        // Empty when everything loaded; else what did not, with the first line the effects logged.
        const std::string& failure() const { return _failure; }

        void draw(Compositor* compositor)
        {
            _context->setCompositor(compositor);
            MainSystem::getInstanceRef().frame(_context);
        }

        // Reading the final target back waits for the frame's work.
        void waitIdle() { _final->convertToImage(0, 0); }

        Compositor* plain() const { return _plain; }
        Compositor* effects() const { return _effects; }

    private:
        // Clear, then the default queue from the default camera into the colour and depth targets.
        void _scene(Compositor& compositor, Texture* colour)
        {
            TargetOperations* operations = compositor.addNode()->addOperations();
            operations->addColorTarget(TargetDescriptor(colour));
            operations->setDepthTarget(_depth);
            operations->addClearTargetsPass(0)->setClearColor(qvMaths::Vector(0.2f, 0.3f, 0.4f, 1.0f));
            RenderScenePass* scene = operations->addRenderScenePass(1);
            scene->setRenderQueue(
                RenderQueueManager::getInstanceRef().get(RenderQueueManager::DEFAULT_RENDER_QUEUE));
            scene->setRenderCam(CameraManager::getInstanceRef().getDefaultCam());
        }

        static void _postProcess(CompositorNode& node, Texture* colour, Shader* shader, BlendState* blend = nullptr)
        {
            TargetOperations* operations = node.addOperations();
            operations->addColorTarget(TargetDescriptor(colour));
            PostProcessPass* pass = operations->addPostProcessPass(0);
            pass->setShader(shader);
            if (blend != nullptr)
                pass->setBlendState(blend);
        }

        void _require(bool loaded, const char* what)
        {
            if (!loaded && _failure.empty())
                _failure = std::string(what) + " did not load on OpenGL" +
                           (_effectsLog.entries.empty() ? "" : ": " + _effectsLog.entries.front().message);
        }

        qvTestSupport::GraphicsLogCapture _log;
        qvTestSupport::CapturingLogger _effectsLog;
        std::string _failure;
        Texture* _colour = nullptr;
        Texture* _depth = nullptr;
        Texture* _final = nullptr;
        Compositor* _plain = nullptr;
        Compositor* _effects = nullptr;
        RenderContext* _context = nullptr;
    };

    Chain& chain()
    {
        static Chain made;
        return made;
    }

    const qvBenchmarks::FrameClock& frameClock()
    {
        static const qvBenchmarks::FrameClock clock;
        return clock;
    }

    // Each new program takes the next running id: the difference of two probes' ids, less one, is the number
    // of programs made between them.
    unsigned int probeId(const std::string& name)
    {
        Program* probe = ProgramManager::getInstanceRef().createOrRetrieve(name.c_str());
        const unsigned int id = probe->getId();
        ProgramManager::getInstanceRef().erase(name.c_str());
        return id;
    }

    void measureFrames(benchmark::State& state, Compositor* (Chain::*which)() const)
    {
        Chain& frames = chain();
        if (!frames.failure().empty())
        {
            state.SkipWithError(frames.failure().c_str());
            return;
        }
        Compositor* compositor = (frames.*which)();
        // One frame outside the measure: targets and baked commands settle.
        frames.draw(compositor);
        frames.waitIdle();
        const qvBenchmarks::FrameClock& clock = frameClock();
        const unsigned int before = probeId("chainProbeBefore");
        int64_t cpu = 0;
        int64_t wall = 0;
        for (auto _ : state)
        {
            const int64_t cpuStart = clock.threadCpuNanoseconds();
            const int64_t wallStart = clock.wallNanoseconds();
            frames.draw(compositor);
            wall += clock.wallNanoseconds() - wallStart;
            cpu += clock.threadCpuNanoseconds() - cpuStart - clock.cpuOverheadNanoseconds();
            state.PauseTiming();
            frames.waitIdle();
            state.ResumeTiming();
        }
        const unsigned int after = probeId("chainProbeAfter");
        state.counters["cpu_us"] = benchmark::Counter(double(cpu) * 1e-3, benchmark::Counter::kAvgIterations);
        state.counters["wall_us"] = benchmark::Counter(double(wall) * 1e-3, benchmark::Counter::kAvgIterations);
        state.counters["precise_cpu"] = clock.isPrecise() ? 1.0 : 0.0;
        state.counters["programs_made"] = double(after - before - 1);
    }

    void BM_SceneFrameAlone(benchmark::State& state) { measureFrames(state, &Chain::plain); }
    void BM_SceneFrameWithSsaoDofToneMappingAndFxaa(benchmark::State& state) { measureFrames(state, &Chain::effects); }

    BENCHMARK(BM_SceneFrameAlone)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
    BENCHMARK(BM_SceneFrameWithSsaoDofToneMappingAndFxaa)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
}

BENCHMARK_MAIN();
