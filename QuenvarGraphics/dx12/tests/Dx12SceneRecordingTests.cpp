// What the scene passes record from their render queues, on the real device through renderChain: the
// sequences read right after a recording, the pictures read back and saved under artifacts/.
#include "Dx12CompositionTestSupport.h"

#include <QuenvarGraphics/composition/ClearTargetsPass.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/MonoMaterialPass.h>
#include <QuenvarGraphics/composition/RenderScenePass.h>
#include <QuenvarGraphics/dx11/portable/Dx11BuiltInHlsl.h>
#include <QuenvarGraphics/dx12/Dx12BakedCommandList.h>
#include <QuenvarGraphics/dx12/Dx12BuiltInShaders.h>
#include <QuenvarGraphics/dx12/Dx12Compositor.h>
#include <QuenvarGraphics/dx12/Dx12ScenePassCommands.h>
#include <QuenvarGraphics/dx12/Dx12Shader.h>
#include <QuenvarGraphics/dx12/Dx12TargetOperations.h>
#include <QuenvarGraphics/resources/BlendState.h>
#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/resources/BuiltInShaderBuilder.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/scene/DefaultRenderStrategy.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>

#include <testSupport/ArtifactImages.h>

#include <cstring>
#include <map>

using namespace qvGraphics;
using namespace qvGraphics::dx12;

namespace
{
    using RecordedTexel = std::array<unsigned char, 4>;
    // What every test's clear leaves where nothing is drawn.
    const RecordedTexel clearedTexel = {0, 0, 0, 0};

    // A mesh that has no vertex stream: its draws are left out, its instances still counted.
    class StreamlessTestMesh : public Mesh, public Dx12MeshViews
    {
    public:
        StreamlessTestMesh()
        {
            MeshInputLayout layout;
            MeshInputLayoutAttribute position;
            position._name = "POSITION";
            position._format = R32G32B32A32_FLOAT;
            layout.addAttribute(position);
            setInputLayout(layout);
            setTopology(PRIMITIVE_TOPOLOGY_TRIANGLELIST);
            setVertexCount(3);
            setIndexCount(3);
        }
        bool load() override { return true; }
        void unload() override {}
        const D3D12_VERTEX_BUFFER_VIEW* getVertexBufferViews() const override { return nullptr; }
        uint32_t getVertexBufferViewCount() const override { return 0; }
        const D3D12_INDEX_BUFFER_VIEW* getIndexBufferView() const override { return nullptr; }
    };

    // Vertices in clip space moved by the instance's world matrix only: an entity's node places its mesh
    // on the target whatever the cameras.
    const char* const placedVertex = QV_BUILT_IN_PRELUDE "struct VertexInput\n{\n"
                                                         "    float4 position : POSITION;\n"
                                                         "    matrix world : WORLD_MATRIX;\n};\n" QV_POSITION_PIXEL_INPUT
                                                         "PixelInput main(VertexInput input)\n{\n"
                                                         "    PixelInput output;\n"
                                                         "    output.position = mul(input.world, input.position);\n"
                                                         "    return output;\n}\n";

    class Dx12SceneRecordingTest : public qvTestSupport::Dx12CompositionTest
    {
    protected:
        void TearDown() override
        {
            for (RenderQueue* queue : queues)
                queue->clearQueue();
            qvTestSupport::Dx12CompositionTest::TearDown();
        }

        Dx12Compositor* sceneCompositor()
        {
            return static_cast<Dx12Compositor*>(CompositorManager::getInstanceRef().createOrRetrieve("recorded scenes"));
        }

        // Neither culled nor ordered by a camera: the tests place entities in clip space.
        RenderQueue* uncheckedQueue(const char* name)
        {
            RenderQueue* queue = RenderQueueManager::getInstanceRef().createOrRetrieve(name);
            auto* strategy = static_cast<DefaultRenderStrategy*>(queue->getRenderStrategy());
            strategy->setFrustumCull(false);
            strategy->setUseLodSystem(false);
            queues.push_back(queue);
            return queue;
        }

        // An entity of the queue whose node puts the mesh's origin on the centre of texel (x, y) of a target
        // of width x height texels.
        Entity* entityOnTexel(RenderQueue* queue, Mesh* mesh, Shader* shader, unsigned int x, unsigned int y, unsigned int width,
                              unsigned int height)
        {
            return addPlacedEntity(queue, mesh, shader, qvMaths::Vector(-1.f + (2.f * x + 1.f) / width, 1.f - (2.f * y + 1.f) / height, 0.f));
        }

        // A small triangle around its origin: it covers the centre of the one texel it is put on.
        std::unique_ptr<qvTestSupport::Dx12TestMesh> dotMesh()
        {
            auto mesh = std::make_unique<qvTestSupport::Dx12TestMesh>(
                device, std::vector<float>{-0.03f, -0.03f, 0.5f, 1.f, 0.04f, -0.03f, 0.5f, 1.f, -0.03f, 0.04f, 0.5f, 1.f});
            mesh->setVertexCount(3);
            mesh->setIndexCount(3);
            return mesh;
        }

        static Shader* placedShader(const std::string& name, const std::string& colour)
        {
            const std::string pixel =
                QV_BUILT_IN_PRELUDE QV_POSITION_PIXEL_INPUT "float4 main(PixelInput input) : SV_TARGET\n{\n    return " + colour + ";\n}\n";
            const std::string program = name + " program";
            return buildBuiltInShader(
                {program.c_str(), qvMemory::StringView(name.data(), name.size()), placedVertex, pixel.c_str(), true, {}, false});
        }

        static BlendState* addingBlend()
        {
            BlendState* adding = BlendStateManager::getInstanceRef().createOrRetrieve("recorded scenes adding");
            adding->setBlendEnabled(true, 0);
            for (auto op : {&BlendState::setBlendOp, &BlendState::setBlendOpAlpha})
                (adding->*op)(BLEND_OP_ADD, 0);
            for (auto factor : {&BlendState::setSrcBlend, &BlendState::setDestBlend, &BlendState::setSrcBlendAlpha, &BlendState::setDestBlendAlpha})
                (adding->*factor)(BLEND_ONE, 0);
            adding->load();
            return adding;
        }

        TargetOperations* clearedOperations(Dx12Compositor* compositor, Texture* target)
        {
            TargetOperations* operations = compositor->addNode()->addOperations();
            operations->addColorTarget(TargetDescriptor(target));
            ClearTargetsPass* clear = operations->addClearTargetsPass(TargetOperations::APPEND);
            clear->setShouldClearColor(true);
            clear->setColorTargetIndex(0);
            clear->setClearColor(qvMaths::Vector(0.f, 0.f, 0.f, 0.f));
            return operations;
        }

        // The queue's entities added up over the cleared target, by a scene pass of the scenes' compositor.
        RenderScenePass* addingScenePass(RenderQueue* queue, Texture* target)
        {
            RenderScenePass* scene = clearedOperations(sceneCompositor(), target)->addRenderScenePass(TargetOperations::APPEND);
            scene->setRenderQueue(queue);
            scene->setBlendState(addingBlend());
            return scene;
        }

        // Every texel of mip 0, row after row; saved under the artifact's name.
        std::vector<RecordedTexel> allTexels(Texture* texture, const std::string& artifact)
        {
            std::vector<RecordedTexel> texels;
            const MapResult mapped = texture->map(MapRequestDescriptor(MAP_READ, 0, 0));
            if (mapped._data == nullptr)
            {
                ADD_FAILURE() << "no map of " << artifact;
                return texels;
            }
            texels.resize(static_cast<size_t>(texture->getWidth()) * texture->getHeight());
            for (unsigned int row = 0; row < texture->getHeight(); ++row)
                std::memcpy(texels[row * texture->getWidth()].data(), mapped._data + row * mapped._rowPitch, 4 * texture->getWidth());
            texture->unmap(UnmapRequestDescriptor());
            qvTestSupport::saveArtifact(artifact, texels.front().data(), texture->getWidth(), texture->getHeight());
            return texels;
        }

        // The codes of the pass's sequence as its last recording left them.
        static std::vector<uint32_t> codesOf(Dx12BakedCommandList& sequence)
        {
            std::vector<uint32_t> codes;
            for (const BakedCommand& command : sequence.getCommands())
                codes.push_back(command.code);
            return codes;
        }

        template <class Payload>
        static std::vector<Payload> payloadsOf(Dx12BakedCommandList& sequence, uint32_t code)
        {
            std::vector<Payload> payloads;
            for (const BakedCommand& command : sequence.getCommands())
                if (command.code == code && command.payload != nullptr)
                    payloads.push_back(*static_cast<const Payload*>(command.payload));
            return payloads;
        }

        std::vector<RenderQueue*> queues;
    };

    TEST_F(Dx12SceneRecordingTest, ThreeHundredEntitiesSplitTheirDrawAtTheChunkSwitchAndLightEachTexelOnce)
    {
        // A quarter added per draw of a texel: 64 once, 128 twice.
        Shader* quarter = placedShader("recorded quarter", "float4(0.25, 0.25, 0.25, 0.25)");
        ASSERT_NE(quarter, nullptr);
        std::unique_ptr<qvTestSupport::Dx12TestMesh> dot = dotMesh();
        RenderQueue* queue = uncheckedQueue("three hundred");
        for (unsigned int y = 0; y < 15; ++y)
            for (unsigned int x = 0; x < 20; ++x)
                entityOnTexel(queue, dot.get(), quarter, x, y, 20, 15);
        Dx12Texture* grid = renderTarget("three hundred texels", 20, 15);
        Dx12Compositor* compositor = sceneCompositor();
        RenderScenePass* scene = addingScenePass(queue, grid);

        // 256 instances fill the first chunk; the other 44 are drawn from the second, each from its start.
        Dx12BakedCommandList& sequence = *dynamic_cast<Dx12ScenePassCommands*>(scene)->recordSceneCommands();
        EXPECT_EQ(codesOf(sequence), (std::vector<uint32_t>{BIND_MESH, BIND_SHADER, BIND_PSO, BIND_INSTANCE_BUFFER, DRAW_INDEXED_INSTANCED, BIND_PSO,
                                                            BIND_INSTANCE_BUFFER, DRAW_INDEXED_INSTANCED}));
        const auto draws = payloadsOf<DrawPayload>(sequence, DRAW_INDEXED_INSTANCED);
        const auto views = payloadsOf<D3D12_VERTEX_BUFFER_VIEW>(sequence, BIND_INSTANCE_BUFFER);
        ASSERT_EQ(draws.size(), 2u);
        ASSERT_EQ(views.size(), 2u);
        EXPECT_EQ(draws[0].firstInstance, 0u);
        EXPECT_EQ(draws[0].instances, 256u);
        EXPECT_EQ(draws[1].firstInstance, 0u);
        EXPECT_EQ(draws[1].instances, 44u);
        EXPECT_NE(views[0].BufferLocation, views[1].BufferLocation);
        for (const D3D12_VERTEX_BUFFER_VIEW& view : views)
        {
            EXPECT_EQ(view.SizeInBytes, 256u * 64u);
            EXPECT_EQ(view.StrideInBytes, 64u);
        }

        compositor->renderChain();
        renderer->flushSystem();
        EXPECT_EQ(device->GetDeviceRemovedReason(), S_OK);
        const std::vector<RecordedTexel> texels = allTexels(grid, "Dx12ThreeHundredEntities");
        ASSERT_EQ(texels.size(), 300u);
        size_t once = 0;
        for (size_t index = 0; index < texels.size(); ++index)
        {
            once += texels[index] == RecordedTexel{64, 64, 64, 64};
            EXPECT_EQ(texels[index], (RecordedTexel{64, 64, 64, 64})) << "texel " << index % 20 << ", " << index / 20;
        }
        EXPECT_EQ(once, 300u);
    }

    TEST_F(Dx12SceneRecordingTest, RunsOfTwoMeshesSplitTheirDrawsWhereChunksOfAHundredEndMidRunAndLightEachTexelOnce)
    {
        // Chunks of 100 instances: the first mesh's 150 fill one and half the next, the second mesh's 70 go on
        // in that one from its 51st instance and end in a third. A mesh change keeps the chunk: its draw starts
        // where the other mesh's instances end.
        Shader* quarter = placedShader("recorded hundreds", "float4(0.25, 0.25, 0.25, 0.25)");
        ASSERT_NE(quarter, nullptr);
        quarter->setMaxInstancePerBuffer(100);
        std::unique_ptr<qvTestSupport::Dx12TestMesh> first = dotMesh();
        std::unique_ptr<qvTestSupport::Dx12TestMesh> second = dotMesh();
        first->setId(1);
        second->setId(2);
        RenderQueue* queue = uncheckedQueue("two meshes in hundreds");
        for (unsigned int texel = 0; texel < 220; ++texel)
            entityOnTexel(queue, texel < 150 ? first.get() : second.get(), quarter, texel % 20, texel / 20, 20, 11);
        Dx12Texture* grid = renderTarget("two meshes in hundreds", 20, 11);
        Dx12Compositor* compositor = sceneCompositor();
        RenderScenePass* scene = addingScenePass(queue, grid);

        Dx12BakedCommandList& sequence = *dynamic_cast<Dx12ScenePassCommands*>(scene)->recordSceneCommands();
        std::vector<std::pair<uint32_t, uint32_t>> draws;
        for (const DrawPayload& draw : payloadsOf<DrawPayload>(sequence, DRAW_INDEXED_INSTANCED))
            draws.push_back({draw.firstInstance, draw.instances});
        EXPECT_EQ(draws, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 100}, {0, 50}, {50, 50}, {0, 20}}));
        const auto views = payloadsOf<D3D12_VERTEX_BUFFER_VIEW>(sequence, BIND_INSTANCE_BUFFER);
        ASSERT_EQ(views.size(), 4u);
        EXPECT_NE(views[0].BufferLocation, views[1].BufferLocation);
        EXPECT_EQ(views[1].BufferLocation, views[2].BufferLocation);
        EXPECT_NE(views[2].BufferLocation, views[3].BufferLocation);

        compositor->renderChain();
        renderer->flushSystem();
        EXPECT_EQ(device->GetDeviceRemovedReason(), S_OK);
        const std::vector<RecordedTexel> texels = allTexels(grid, "Dx12TwoMeshesInHundreds");
        ASSERT_EQ(texels.size(), 220u);
        for (size_t index = 0; index < texels.size(); ++index)
            EXPECT_EQ(texels[index], (RecordedTexel{64, 64, 64, 64})) << "texel " << index % 20 << ", " << index / 20;
    }

    TEST_F(Dx12SceneRecordingTest, ShadersThatCannotDrawAreDrawnEmptyAndMeshesWithoutStreamsDrawNothingButKeepTheirInstance)
    {
        // Texels 0 to 4 of an 8 x 2 target: an entity whose shader's program is not loaded, one of a mesh
        // without streams and one of a real mesh, both of one shader, and one of a shader without per-
        // instance inputs, which puts its mesh on texel 4 itself.
        Shader* empty = buildBuiltInShader({"QUENVAR_EMPTY_PROGRAM", ShaderManager::DEFAULT_EMPTY_SHADER,
                                            QV_BUILT_IN_PRELUDE "float4 main() : SV_POSITION\n{\n    return float4(0.0, 0.0, 0.0, 0.0);\n}\n",
                                            QV_BUILT_IN_PRELUDE "float4 main() : SV_TARGET\n{\n    return float4(0.0, 0.0, 0.0, 0.0);\n}\n",
                                            false, {}, false});
        Shader* red = placedShader("recorded red", "float4(1.0, 0.0, 0.0, 1.0)");
        Shader* blue = placedShader("recorded blue", "float4(0.0, 0.0, 1.0, 1.0)");
        Shader* green = buildBuiltInShader({"recorded green program", "recorded green",
                                            "float4 main(float4 position : POSITION) : SV_POSITION\n{\n"
                                            "    return position + float4(0.125, 0.5, 0.0, 0.0);\n}\n",
                                            "float4 main(float4 position : SV_POSITION) : SV_TARGET\n{\n"
                                            "    return float4(0.0, 1.0, 0.0, 1.0);\n}\n",
                                            false, {}, false});
        Shader* unloaded = ShaderManager::getInstanceRef().createOrRetrieve("recorded unloaded");
        for (Shader* shader : {empty, red, blue, green, unloaded})
            ASSERT_NE(shader, nullptr);
        Program* neverLoaded = ProgramManager::getInstanceRef().createOrRetrieve("recorded never loaded");
        ASSERT_EQ(neverLoaded->getLoadState(), UNLOADED);
        unloaded->setProgram(neverLoaded);
        unloaded->addInstanceMemorySlot()->setAsWorldMatrix();
        std::unique_ptr<qvTestSupport::Dx12TestMesh> dot = dotMesh();
        StreamlessTestMesh streamless;
        // Sorted by mesh id within a shader: the streamless mesh's instance is written first.
        streamless.setId(1);
        dot->setId(2);
        RenderQueue* queue = uncheckedQueue("cannot draw");
        entityOnTexel(queue, dot.get(), unloaded, 0, 0, 8, 2);
        entityOnTexel(queue, &streamless, red, 1, 0, 8, 2);
        entityOnTexel(queue, dot.get(), red, 2, 0, 8, 2);
        entityOnTexel(queue, dot.get(), green, 4, 0, 8, 2);

        Dx12Texture* own = renderTarget("own shaders", 8, 2);
        Dx12Texture* mono = renderTarget("one shader", 8, 2);
        Dx12Compositor* compositor = sceneCompositor();
        RenderScenePass* scene = clearedOperations(compositor, own)->addRenderScenePass(TargetOperations::APPEND);
        scene->setRenderQueue(queue);
        MonoMaterialPass* single = clearedOperations(compositor, mono)->addMonoMaterialPass(TargetOperations::APPEND);
        single->setRenderQueue(queue);
        single->setShader(blue);

        // The shader that cannot draw is bound as the empty one and draws its instance; the red run draws
        // one instance, the second of its chunk: the streamless mesh's went first and is not drawn. Shaders
        // without instance bytes draw the instances they counted.
        Dx12BakedCommandList& sequence = *dynamic_cast<Dx12ScenePassCommands*>(scene)->recordSceneCommands();
        std::map<Shader*, std::vector<std::pair<uint32_t, uint32_t>>> drawsByShader;
        Shader* bound = nullptr;
        for (const BakedCommand& command : sequence.getCommands())
        {
            if (command.code == BIND_SHADER)
                bound = static_cast<const BindShaderPayload*>(command.payload)->shader;
            if (command.code == DRAW_INDEXED_INSTANCED)
            {
                const auto* draw = static_cast<const DrawPayload*>(command.payload);
                drawsByShader[bound].push_back({draw->firstInstance, draw->instances});
            }
        }
        using Runs = std::vector<std::pair<uint32_t, uint32_t>>;
        EXPECT_EQ(drawsByShader, (std::map<Shader*, Runs>{{empty, Runs{{0, 1}}}, {red, Runs{{1, 1}}}, {green, Runs{{0, 1}}}}));
        // Every entity of the mono-material pass is drawn with the pass's shader, the ones of the unloaded
        // program and of the shader without instance inputs too; the streamless mesh still draws nothing.
        Dx12BakedCommandList& monoSequence = *dynamic_cast<Dx12ScenePassCommands*>(single)->recordSceneCommands();
        const auto monoBindings = payloadsOf<BindShaderPayload>(monoSequence, BIND_SHADER);
        ASSERT_EQ(monoBindings.size(), 1u);
        EXPECT_EQ(monoBindings[0].shader, blue);
        size_t drawnInstances = 0;
        for (const DrawPayload& draw : payloadsOf<DrawPayload>(monoSequence, DRAW_INDEXED_INSTANCED))
            drawnInstances += draw.instances;
        EXPECT_EQ(drawnInstances, 3u);

        compositor->renderChain();
        renderer->flushSystem();
        EXPECT_EQ(device->GetDeviceRemovedReason(), S_OK);
        EXPECT_EQ(count("Shader 'QUENVAR_EMPTY_SHADER' has no instance memory for this draw; the draw is skipped.", "Dx12Shader"), 0u);
        const RecordedTexel redTexel = {255, 0, 0, 255};
        const RecordedTexel greenTexel = {0, 255, 0, 255};
        const RecordedTexel blueTexel = {0, 0, 255, 255};
        const std::vector<RecordedTexel> ownTexels = allTexels(own, "Dx12SceneOwnShaders");
        const std::vector<RecordedTexel> monoTexels = allTexels(mono, "Dx12SceneMonoMaterial");
        ASSERT_EQ(ownTexels.size(), 16u);
        ASSERT_EQ(monoTexels.size(), 16u);
        EXPECT_EQ((std::vector<RecordedTexel>(ownTexels.begin(), ownTexels.begin() + 6)),
                  (std::vector<RecordedTexel>{clearedTexel, clearedTexel, redTexel, clearedTexel, greenTexel, clearedTexel}));
        EXPECT_EQ((std::vector<RecordedTexel>(monoTexels.begin(), monoTexels.begin() + 6)),
                  (std::vector<RecordedTexel>{blueTexel, clearedTexel, blueTexel, clearedTexel, blueTexel, clearedTexel}));
        EXPECT_EQ(ownTexels[8], clearedTexel);
        EXPECT_EQ(monoTexels[8], clearedTexel);
    }

    TEST_F(Dx12SceneRecordingTest, TwoPassesWithTheirOwnCamerasShowTheirOwnPicturesAndPutTheCamerasBack)
    {
        // One queue, one entity with the position shader, drawn by two passes: the right triangle of the
        // render-scene pass's test five units ahead.
        Shader* position = initBuiltInPositionShader();
        ASSERT_NE(position, nullptr);
        std::unique_ptr<qvTestSupport::Dx12TestMesh> mesh = sceneTriangle();
        RenderQueue* queue = RenderQueueManager::getInstanceRef().createOrRetrieve("two cameras");
        queues.push_back(queue);
        addPlacedEntity(queue, mesh.get(), position, qvMaths::Vector(0.f, 0.f, 5.f));
        CameraManager& cameras = CameraManager::getInstanceRef();
        // The first camera at the origin has its shape given; the second, four units to the right, takes
        // the context's (32 x 16) when its pass makes it active.
        Camera* centred = cameras.createOrRetrieve("centred camera");
        centred->setAutoUpdateOnContextSwitch(false);
        centred->setAspectRatio(2.f);
        Camera* moved = cameras.createOrRetrieve("moved camera");
        moved->setAspectRatio(1.f);
        moved->setAutoUpdateOnContextSwitch(true);
        moved->setPositionRelative(qvMaths::Vector(4.f, 0.f, 0.f));

        Dx12Texture* centredView = renderTarget("centred view", 32, 16);
        Dx12Texture* movedView = renderTarget("moved view", 32, 16);
        Dx12Compositor* compositor = sceneCompositor();
        RenderScenePass* first = clearedOperations(compositor, centredView)->addRenderScenePass(TargetOperations::APPEND);
        first->setRenderQueue(queue);
        first->setRenderCam(centred);
        first->setCullingCam(centred);
        RenderScenePass* second = clearedOperations(compositor, movedView)->addRenderScenePass(TargetOperations::APPEND);
        second->setRenderQueue(queue);
        second->setRenderCam(moved);
        second->setCullingCam(moved);
        second->setLodCam(moved);

        compositor->renderChain();
        renderer->flushSystem();
        EXPECT_EQ(device->GetDeviceRemovedReason(), S_OK);
        EXPECT_FLOAT_EQ(moved->getAspectRatio(), 2.f);
        // Every role a pass took is the context's camera's again.
        for (Camera* active : {cameras.getActiveRenderCam(), cameras.getActiveCullingCam(), cameras.getActiveLodCam()})
        {
            EXPECT_EQ(active, cameras.getActiveContextCam());
            EXPECT_NE(active, centred);
            EXPECT_NE(active, moved);
        }

        // Seen from the origin the triangle spans texels 8 to 23 across its bottom; seen from four units to
        // the right it spans -7 to 8: texel (10, 12) is inside the first picture only, (2, 12) inside the
        // second only. Both passes drew with the one shader, each with its own camera's matrices.
        const RecordedTexel grey = {128, 128, 128, 255};
        const std::vector<RecordedTexel> centredTexels = allTexels(centredView, "Dx12SceneCentredCamera");
        const std::vector<RecordedTexel> movedTexels = allTexels(movedView, "Dx12SceneMovedCamera");
        ASSERT_EQ(centredTexels.size(), 512u);
        ASSERT_EQ(movedTexels.size(), 512u);
        EXPECT_EQ(centredTexels[12 * 32 + 10], grey);
        EXPECT_EQ(centredTexels[12 * 32 + 2], clearedTexel);
        EXPECT_EQ(movedTexels[12 * 32 + 2], grey);
        EXPECT_EQ(movedTexels[12 * 32 + 10], clearedTexel);
        EXPECT_EQ(centredTexels[0], clearedTexel);
        EXPECT_EQ(movedTexels[31], clearedTexel);
    }
}
