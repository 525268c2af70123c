// Baking a render queue of n entities over 100 meshes and 20 shaders, with culling and levels of detail on,
// reported per entity. Native only, never run as a test.
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/scene/DefaultRenderStrategy.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>

#include <QuenvarGraphics/core/Configuration.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/resources/ProgramManager.h>

#include <testSupport/RecordingUiBackEnd.h>
#include <testSupport/nullGraphics/NullRenderer.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
    // Direct3D 11 as the null back-end plays it.
    struct Direct3D11Probe : qvGraphics::GraphicsLibraryProbe
    {
        // Building a std::string makes the comparison one of characters, where comparing two const
        // char pointers would compare addresses. The probe's own address serves as the non-null
        // handle for d3d11.dll. Since no library is really loaded, release has nothing to free.
        void* load(const char* name) override { return std::string(name) == "d3d11.dll" ? this : nullptr; }
        void release(void*) override {}
    };

    // Holds the graphics system for the length of one benchmark call: the constructor sets it up
    // and fills the queue, the destructor shuts it down, so two scenes must not be alive at once.
    struct Scene
    {
        explicit Scene(int entities)
        {
            // The window back-end, the library probe and the renderer factory are all put in place
            // before initialize, which is where the system is started with the Direct3D 11
            // configuration.
            qvWinUi::MainSystem::setBackEndFactory(qvTestSupport::RecordingWindowingSystem::create);
            qvGraphics::MainSystem& system = qvGraphics::MainSystem::getInstanceRef();
            system.setLibraryProbe(&probe);
            system.setRendererFactory([](qvGraphics::RENDERING_API api) -> qvGraphics::Renderer* {
                return new qvTestSupport::NullRenderer(api, true);
            });
            qvGraphics::Configuration configuration;
            configuration.setWantedApi(qvGraphics::D3D11);
            system.initialize(configuration);
            queue = qvGraphics::RenderQueueManager::getInstance()->createOrRetrieve("bench");
            qvGraphics::CameraManager* cameras = qvGraphics::CameraManager::getInstance();
            qvGraphics::Camera* eye = cameras->createOrRetrieve("eye");
            eye->setFar(1000.0f);
            // One camera takes the three roles, so rendering, culling and the choice of level of
            // detail share a single point of view.
            cameras->setActiveRenderCam(eye);
            cameras->setActiveCullingCam(eye);
            cameras->setActiveLodCam(eye);

            std::vector<qvGraphics::Mesh*> meshes;
            for (int i = 0; i < 100; ++i)
            {
                // The cast is unchecked and relies on the null renderer installed above being the
                // source of the manager's meshes. The programs below depend on it in the same way.
                auto* mesh = static_cast<qvTestSupport::NullMesh*>(
                    qvGraphics::MeshManager::getInstance()->createOrRetrieve(("m" + std::to_string(i)).c_str()));
                mesh->setAttributes({"POSITION"});
                mesh->setBounds(qvGraphics::BoundingBox(qvMaths::Vector(0, 0, 0), 1.0f));
                meshes.push_back(mesh);
            }
            std::vector<qvGraphics::Shader*> shaders;
            for (int i = 0; i < 20; ++i)
            {
                auto* program = static_cast<qvTestSupport::NullProgram*>(
                    qvGraphics::ProgramManager::getInstance()->createOrRetrieve(("p" + std::to_string(i)).c_str()));
                program->setInputs({"POSITION"});
                qvGraphics::Shader* shader =
                    qvGraphics::ShaderManager::getInstance()->createOrRetrieve(("s" + std::to_string(i)).c_str());
                shader->setProgram(program);
                shaders.push_back(shader);
            }

            // The fixed seed makes the engine give the same sequence in each run, so timings of
            // one build compare the same scene.
            std::mt19937 random(7);
            std::uniform_real_distribution<float> spread(-400.0f, 400.0f);
            std::uniform_real_distribution<float> depth(-100.0f, 900.0f);
            for (int i = 0; i < entities; ++i)
            {
                // The remainders must match the sizes of the two vectors filled above: a draw of
                // 1234 picks mesh 34 and a draw of 47 picks shader 7.
                qvGraphics::EntityRenderInfo info(meshes[random() % 100], shaders[random() % 20]);
                qvGraphics::EntityRenderLodSlot coarse(meshes[random() % 100], shaders[random() % 20]);
                coarse.setQualityMetric(0.05f);
                info.getSlot(0)->addLod(coarse);
                qvGraphics::Entity* entity = queue->addEntity();
                qvGraphics::Node* node = qvGraphics::NodeManager::getInstance()->create();
                node->setPositionRelative(qvMaths::Vector(spread(random), spread(random), depth(random)));
                entity->setParentNode(node);
                entity->setRenderInfo(info);
            }
        }

        // The body of a destructor runs before the members are destroyed, so the probe registered
        // by address is still alive while the system shuts down.
        ~Scene() { qvGraphics::MainSystem::kill(); }

        Direct3D11Probe probe;
        qvGraphics::RenderQueue* queue = nullptr;
    };

    void BM_BakeRenderQueue(benchmark::State& state)
    {
        Scene scene(static_cast<int>(state.range(0)));
        for (auto _ : state)
        {
            // The baked queue is a local of the loop body, so the time measured covers its
            // destruction as well as the bake. Building the scene stays outside the loop and is
            // not timed.
            qvGraphics::RenderCommandQueue baked = scene.queue->bakeRenderCommandQueue(nullptr, false);
            // Makes the result count as used, so that the optimizer cannot drop the work behind
            // it.
            benchmark::DoNotOptimize(baked.getCommands().data());
        }
        state.SetItemsProcessed(state.iterations() * state.range(0));
        // The rate flag divides the total by the measured time and the invert flag turns the
        // result over, which gives seconds per entity. For example, 10 iterations over 1000
        // entities in 0.002 s are 5,000,000 entities per second, inverted to 0.0000002 s, which
        // the console shows as 200n.
        state.counters["ns_per_entity"] = benchmark::Counter(
            static_cast<double>(state.iterations() * state.range(0)),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

// The library may call the function several times per size while it looks for an iteration count,
// and a new scene is built on each call. The unit applies to the time columns, not to the counter.
BENCHMARK(BM_BakeRenderQueue)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);


