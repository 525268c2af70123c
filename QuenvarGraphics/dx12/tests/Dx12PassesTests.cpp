// The pass kinds recorded from a compositor's baked list on the real device, each frame through renderChain
// with its barrier analysis: pictures read back from the targets and saved under artifacts/.
#include "Dx12CompositionTestSupport.h"

#include <cstring>

#include <QuenvarGraphics/composition/ClearTargetsPass.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/InstancingPass.h>
#include <QuenvarGraphics/composition/ComputePass.h>
#include <QuenvarGraphics/composition/PostProcessPass.h>
#include <QuenvarGraphics/composition/RaytracingPass.h>
#include <QuenvarGraphics/composition/RenderScenePass.h>
#include <QuenvarGraphics/dx12/Dx12BakedCommandList.h>
#include <QuenvarGraphics/dx12/Dx12BuiltInShaders.h>
#include <QuenvarGraphics/dx12/Dx12Compositor.h>
#include <QuenvarGraphics/dx12/Dx12Passes.h>
#include <QuenvarGraphics/dx12/Dx12TargetOperations.h>
#include <QuenvarGraphics/resources/BlendState.h>
#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/resources/BuiltInShaderBuilder.h>
#include <QuenvarGraphics/resources/DepthStencilState.h>
#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderCustomSlots.h>
#include <QuenvarGraphics/resources/ShaderInstanceMemorySlot.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>

using namespace qvGraphics;
using namespace qvGraphics::dx12;

namespace
{
    using PassTexel = std::array<unsigned char, 4>;

    // Instance i of a frame is moved right by i quarters of the target and shaded 0.2 (i + 1): what a hook
    // gives an instancing pass's instances, which have no entity of their own.
    class InstancingBandHook : public ShaderInstanceCustomSlot
    {
    public:
        unsigned int getDataByteSize() override { return 16; }
        void fillDataBuffer(Entity*, void* destination) override
        {
            const float instance = static_cast<float>(calls++ % 4);
            const float values[4] = {0.5f * instance, 0.f, 0.2f * (instance + 1.f), 0.f};
            std::memcpy(destination, values, sizeof(values));
        }
        unsigned int calls = 0;
    };

    const char* const instanceBandVertex = "#pragma pack_matrix(row_major)\n"
                                           "struct VertexInput\n{\n"
                                           "    float4 position : POSITION;\n"
                                           "    matrix world : WORLD_MATRIX;\n"
                                           "    float4 band : INSTANCE_BAND;\n};\n"
                                           "struct PixelInput\n{\n"
                                           "    float4 position : SV_POSITION;\n"
                                           "    float shade : SHADE;\n};\n"
                                           "PixelInput main(VertexInput input)\n{\n"
                                           "    PixelInput output;\n"
                                           "    output.position = mul(input.world, input.position) + float4(input.band.x, 0.0, 0.0, 0.0);\n"
                                           "    output.shade = input.band.z;\n"
                                           "    return output;\n}\n";
    const char* const instanceBandPixel = "struct PixelInput\n{\n"
                                          "    float4 position : SV_POSITION;\n"
                                          "    float shade : SHADE;\n};\n"
                                          "float4 main(PixelInput input) : SV_TARGET\n{\n"
                                          "    return float4(input.shade, input.shade, input.shade, 1.0);\n}\n";

    class Dx12PassesTest : public qvTestSupport::Dx12CompositionTest
    {
    protected:
        Dx12Compositor* passCompositor()
        {
            return static_cast<Dx12Compositor*>(CompositorManager::getInstanceRef().createOrRetrieve("passes"));
        }

        static ClearTargetsPass* clearPass(TargetOperations* operations, unsigned int slot, const qvMaths::Vector& colour)
        {
            ClearTargetsPass* pass = operations->addClearTargetsPass(TargetOperations::APPEND);
            pass->setShouldClearColor(true);
            pass->setColorTargetIndex(slot);
            pass->setClearColor(colour);
            return pass;
        }

        void expectDeviceAlive() { EXPECT_EQ(device->GetDeviceRemovedReason(), S_OK); }

        // A shader whose vertices are already in clip space and whose pixels all take one colour; its program
        // is named after it.
        static Shader* passThroughShader(const std::string& name, const std::string& colour)
        {
            static const char* const vertex = "float4 main(float4 position : POSITION) : SV_POSITION\n{\n    return position;\n}\n";
            const std::string pixel = "float4 main(float4 position : SV_POSITION) : SV_TARGET\n{\n    return " + colour + ";\n}\n";
            const std::string program = name + " program";
            return buildBuiltInShader({program.c_str(), qvMemory::StringView(name.data(), name.size()), vertex, pixel.c_str(), false, {}, false});
        }

        // The render-scene test's triangle on the back buffer: a pixel well inside it, one across its long
        // side inside its bounds, and two corners.
        void expectSceneTriangle(const PassTexel& covered, const std::string& artifact)
        {
            const PassTexel clearColour = {0, 0, 255, 255};
            Texture* back = context->getBackBuffer();
            EXPECT_EQ(texel(back, 0, 0, 10, 12, artifact), covered);
            EXPECT_EQ(texel(back, 0, 0, 12, 9, ""), covered);
            EXPECT_EQ(texel(back, 0, 0, 20, 4, ""), clearColour);
            EXPECT_EQ(texel(back, 0, 0, 0, 0, ""), clearColour);
            EXPECT_EQ(texel(back, 0, 0, 31, 15, ""), clearColour);
        }

        static size_t barrierCapacity(const Dx12CommandSequence& list)
        {
            size_t capacity = 0;
            for (const CommandBarriers& record : list.getRecords())
                capacity += record.before.barrierCapacity + record.after.barrierCapacity + record.before.updateCapacity +
                            record.after.updateCapacity;
            return capacity;
        }
    };

    TEST_F(Dx12PassesTest, TheFactoryMakesEveryPassKindOfThisBackEnd)
    {
        TargetOperations* operations = passCompositor()->addNode()->addOperations();
        EXPECT_NE(dynamic_cast<Dx12ClearTargetsPass*>(operations->addClearTargetsPass(TargetOperations::APPEND)), nullptr);
        EXPECT_NE(dynamic_cast<Dx12ComputePass*>(operations->addComputePass(TargetOperations::APPEND)), nullptr);
        EXPECT_NE(dynamic_cast<Dx12InstancingPass*>(operations->addInstancingPass(TargetOperations::APPEND)), nullptr);
        EXPECT_NE(dynamic_cast<Dx12MonoMaterialPass*>(operations->addMonoMaterialPass(TargetOperations::APPEND)), nullptr);
        EXPECT_NE(dynamic_cast<Dx12RenderScenePass*>(operations->addRenderScenePass(TargetOperations::APPEND)), nullptr);
        auto* post = dynamic_cast<Dx12PostProcessPass*>(operations->addPostProcessPass(TargetOperations::APPEND));
        ASSERT_NE(post, nullptr);
        EXPECT_EQ(post->defaultBlend, BlendStateManager::getInstanceRef().get("DX12_DEFAULT_BLEND_STATE"));
        EXPECT_NE(post->defaultBlend, nullptr);
    }

    TEST_F(Dx12PassesTest, ClearPassesClearTheViewTheirSlotWroteAndPassesThatCannotDrawRecordNothing)
    {
        Dx12Texture* plain = renderTarget("plain slot", 8, 4, R8G8B8A8_UNORM, false, 1, 1, NO_RENDER);
        Dx12Texture* second = renderTarget("second slot", 8, 4);
        Dx12Compositor* compositor = passCompositor();
        CompositorNode* node = compositor->addNode();
        TargetOperations* textures = node->addOperations();
        textures->addColorTarget(TargetDescriptor(plain));
        textures->addColorTarget(TargetDescriptor(second));
        clearPass(textures, 1, qvMaths::Vector(1.f, 0.f, 0.f, 1.f));
        // Outside the colour list: no colour is cleared.
        clearPass(textures, 5, qvMaths::Vector(0.f, 1.f, 0.f, 1.f));
        // A compute pass whose program is a pipeline program, a post-process pass without a program and a
        // raytracing pass on a device that cannot trace: none records anything.
        ComputePass* compute = textures->addComputePass(TargetOperations::APPEND);
        compute->setShader(initBuiltInPositionShader());
        textures->addPostProcessPass(TargetOperations::APPEND);
        textures->addRaytracingPass(TargetOperations::APPEND)->setRq(RenderQueueManager::getInstanceRef().createOrRetrieve("traced"));

        TargetOperations* back = node->addOperations();
        back->addColorTarget(TargetDescriptor(second));
        back->setToBackBuffer(true, 1);
        clearPass(back, 1, qvMaths::Vector(0.f, 0.f, 1.f, 1.f));

        compositor->renderChain();
        renderer->flushSystem();
        expectDeviceAlive();
        EXPECT_EQ(texel(second, 0, 0, 7, 3, "Dx12ClearPassSecondSlot"), (PassTexel{255, 0, 0, 255}));
        EXPECT_EQ(texel(context->getBackBuffer(), 0, 0, 31, 15, "Dx12ClearPassBackBuffer"), (PassTexel{0, 0, 255, 255}));
        // The back buffer went back to PRESENT through the chain's own barriers; the texture rests where it
        // was last used.
        EXPECT_EQ(static_cast<Dx12Texture*>(context->getBackBuffer())->getViews().resourceState, 0u);
        EXPECT_EQ(second->getViews().resourceState, static_cast<uint32_t>(D3D12_RESOURCE_STATE_RENDER_TARGET));
    }

    TEST_F(Dx12PassesTest, ADepthOrStencilClearChangesOnlyThePlaneItIsAskedFor)
    {
        // The depth plane is read through the depth-stencil map; the stencil through a draw that passes only
        // where the stencil is 0 (the reference a command list starts with), since this platform's copy may
        // leave the stencil plane out.
        Dx12Texture* colour = renderTarget("stencil colour", 8, 4);
        Dx12Texture* depth = renderTarget("stencil depth", 8, 4, D24_UNORM_S8_UINT, false, 1, 1, DEPTH_RENDER_TARGET);
        DepthStencilState* stencilZero = DepthStencilStateManager::getInstanceRef().createOrRetrieve("stencil zero only");
        stencilZero->setDepthEnabled(false);
        stencilZero->setStencilEnabled(true);
        stencilZero->setStencilReadMask(0xFF);
        stencilZero->setStencilWriteMask(0);
        for (auto face : {&DepthStencilState::setFrontFaceFailOp, &DepthStencilState::setFrontFaceDepthFailOp, &DepthStencilState::setFrontFacePassOp,
                          &DepthStencilState::setBackFaceFailOp, &DepthStencilState::setBackFaceDepthFailOp, &DepthStencilState::setBackFacePassOp})
            (stencilZero->*face)(STENCIL_OP_KEEP);
        stencilZero->setFrontFaceFunc(COMPARISON_EQUAL);
        stencilZero->setBackFaceFunc(COMPARISON_EQUAL);
        ASSERT_TRUE(stencilZero->load());
        Shader* white = passThroughShader("stencil tested white", "float4(1.0, 1.0, 1.0, 1.0)");
        ASSERT_NE(white, nullptr);
        qvTestSupport::Dx12TestMesh covering(device, qvTestSupport::fullTargetTriangle());
        covering.setVertexCount(3);
        covering.setIndexCount(3);

        Dx12Compositor* compositor = passCompositor();
        TargetOperations* operations = compositor->addNode()->addOperations();
        operations->addColorTarget(TargetDescriptor(colour));
        operations->setDepthTarget(depth);
        ClearTargetsPass* clear = clearPass(operations, 0, qvMaths::Vector(0.f, 0.f, 0.f, 1.f));
        InstancingPass* tested = operations->addInstancingPass(TargetOperations::APPEND);
        tested->setShader(white);
        tested->setToRender(&covering);
        tested->setInstanceNumber(1);
        tested->setDepthStencilState(stencilZero);

        const PassTexel drawn = {255, 255, 255, 255};
        const PassTexel blocked = {0, 0, 0, 255};
        // Each frame follows the one before: what a clear leaves alone is the previous frame's.
        const struct
        {
            const char* artifact;
            bool clearDepth;
            bool clearStencil;
            float depthValue;
            unsigned char stencilValue;
            double depthAfter;
            unsigned char stencilAfter;
        } frames[] = {
            {"Dx12ClearDepthAndStencil", true, true, 0.25f, 9, 0.25, 9},
            {"Dx12ClearStencilOnly", false, true, 1.0f, 0, 0.25, 0},
            {"Dx12ClearDepthOnly", true, false, 0.75f, 9, 0.75, 0},
            {"Dx12ClearStencilOnlyAgain", false, true, 0.0f, 9, 0.75, 9},
        };
        for (const auto& frame : frames)
        {
            SCOPED_TRACE(frame.artifact);
            clear->setShouldClearDepth(frame.clearDepth);
            clear->setShouldClearStencil(frame.clearStencil);
            clear->setClearDepthValue(frame.depthValue);
            clear->setClearStencilValue(frame.stencilValue);
            compositor->renderChain();
            renderer->flushSystem();
            const PassTexel stored = texel(depth, 0, 0, 5, 2);
            const uint32_t depthBits = stored[0] | (stored[1] << 8) | (stored[2] << 16);
            EXPECT_NEAR(static_cast<double>(depthBits), frame.depthAfter * 0xFFFFFF, 2.0);
            EXPECT_EQ(texel(colour, 0, 0, 5, 2, frame.artifact), frame.stencilAfter == 0 ? drawn : blocked);
        }
        expectDeviceAlive();
    }

    TEST_F(Dx12PassesTest, ARenderScenePassRecordsItsEntitysDrawIntoItsSequenceFrameAfterFrame)
    {
        Shader* position = initBuiltInPositionShader();
        ASSERT_NE(position, nullptr);
        // A right triangle five units ahead, its right angle at the lower left: on the 32 x 16 back buffer it
        // covers the lower left of the middle and leaves the upper right across its long side.
        std::unique_ptr<qvTestSupport::Dx12TestMesh> mesh = sceneTriangle();
        RenderQueue* queue = RenderQueueManager::getInstanceRef().createOrRetrieve("scene");
        Entity* entity = addPlacedEntity(queue, mesh.get(), position, qvMaths::Vector(0.f, 0.f, 5.f));
        Camera* camera = CameraManager::getInstanceRef().createOrRetrieve("scene camera");
        // It takes the context's aspect, and its projection, when the pass makes it active.
        camera->setAutoUpdateOnContextSwitch(true);

        Dx12Compositor* compositor = passCompositor();
        TargetOperations* operations = compositor->addNode()->addOperations();
        operations->setToBackBuffer(true, 0);
        clearPass(operations, 0, qvMaths::Vector(0.f, 0.f, 1.f, 1.f));
        RenderScenePass* scene = operations->addRenderScenePass(TargetOperations::APPEND);
        scene->setRenderQueue(queue);
        scene->setRenderCam(camera);
        scene->setCullingCam(camera);

        compositor->renderChain();
        renderer->flushSystem();
        expectDeviceAlive();
        // The pass's own sequence: the mesh, the shader, then the pipeline, the instance view and the draw.
        auto* sceneCommands = &dynamic_cast<Dx12ScenePassCommands*>(scene)->getSceneCommands();
        std::vector<uint32_t> codes;
        for (const BakedCommand& command : sceneCommands->getCommands())
            codes.push_back(command.code);
        const std::string said = log.transcript();
        EXPECT_EQ(codes, (std::vector<uint32_t>{BIND_MESH, BIND_SHADER, BIND_PSO, BIND_INSTANCE_BUFFER, DRAW_INDEXED_INSTANCED})) << said;
        // The camera the pass made active took the context's shape and was put back afterwards.
        EXPECT_FLOAT_EQ(camera->getAspectRatio(), 2.f);
        EXPECT_NE(CameraManager::getInstanceRef().getActiveRenderCam(), camera);
        // Half grey through the gamma-corrected back buffer inside the triangle, the clear colour elsewhere.
        expectSceneTriangle({187, 187, 187, 255}, "Dx12RenderScenePassGamma");

        // The first frame found the back buffer as its context left it; from the second on every frame is
        // the same, and its lists and sequences reuse their barrier storage.
        compositor->renderChain();
        const size_t listCapacity = barrierCapacity(*compositor->getBakedLists().front());
        const size_t sceneCapacity = barrierCapacity(*sceneCommands);
        EXPECT_NE(listCapacity, 0u);
        for (int frame = 0; frame < 100; ++frame)
        {
            compositor->renderChain();
            if (frame % 10 == 9)
                renderer->flushSystem();
        }
        renderer->flushSystem();
        EXPECT_EQ(barrierCapacity(*compositor->getBakedLists().front()), listCapacity);
        EXPECT_EQ(barrierCapacity(*sceneCommands), sceneCapacity);
        expectDeviceAlive();

        // Without gamma correction the same half grey is stored as it is.
        context->setBackBufferGammaCorrected(false);
        compositor->renderChain();
        renderer->flushSystem();
        expectSceneTriangle({128, 128, 128, 255}, "Dx12RenderScenePassLinear");
        context->setBackBufferGammaCorrected(true);
        expectDeviceAlive();
        queue->eraseEntity(entity);
    }

    TEST_F(Dx12PassesTest, APostProcessPassFillsItsTargetUnlessItDrawsBehindADepthAlreadyNearer)
    {
        Shader* filling = passThroughShader("post filling", "float4(1.0, 0.0, 1.0, 1.0)");
        ASSERT_NE(filling, nullptr);
        ASSERT_NE(MeshManager::getInstanceRef().get(MeshManager::POST_PROCESSING_MESH), nullptr);
        Dx12Texture* colour = renderTarget("post colour", 8, 4);
        Dx12Texture* depth = renderTarget("post depth", 8, 4, D24_UNORM_S8_UINT, false, 1, 1, DEPTH_RENDER_TARGET);

        Dx12Compositor* compositor = passCompositor();
        TargetOperations* operations = compositor->addNode()->addOperations();
        operations->addColorTarget(TargetDescriptor(colour));
        operations->setDepthTarget(depth);
        ClearTargetsPass* clear = clearPass(operations, 0, qvMaths::Vector(0.f, 0.f, 1.f, 1.f));
        clear->setShouldClearDepth(true);
        PostProcessPass* post = operations->addPostProcessPass(TargetOperations::APPEND);
        post->setShader(filling);

        const PassTexel filled = {255, 0, 255, 255};
        const PassTexel cleared = {0, 0, 255, 255};
        const struct
        {
            bool backProcess;
            float depthBefore;  // 1: nothing drawn yet
            const char* artifact;
            PassTexel pixel;
        } cases[] = {
            {false, 0.5f, "Dx12PostProcessNoDepth", filled},
            {true, 0.5f, "Dx12PostProcessBehindNearer", cleared},
            {true, 1.0f, "Dx12PostProcessBehindNothing", filled},
        };
        for (const auto& test : cases)
        {
            SCOPED_TRACE(test.artifact);
            post->setBackProcess(test.backProcess);
            clear->setClearDepthValue(test.depthBefore);
            compositor->renderChain();
            renderer->flushSystem();
            // The square covers the whole target: first and last texel alike.
            EXPECT_EQ(texel(colour, 0, 0, 0, 0, test.artifact), test.pixel);
            EXPECT_EQ(texel(colour, 0, 0, 7, 3), test.pixel);
        }
        expectDeviceAlive();
    }

    TEST_F(Dx12PassesTest, AnInstancingPassDrawsItsInstanceCountIndexedOrNotEachInstanceFromItsOwnRecord)
    {
        // Every instance covers the whole target with a fifth of full intensity, added to what is there: the
        // stored value counts the instances drawn.
        Shader* fifth = passThroughShader("instanced fifth", "float4(0.2, 0.2, 0.2, 0.2)");
        ASSERT_NE(fifth, nullptr);
        BlendState* adding = BlendStateManager::getInstanceRef().createOrRetrieve("instances adding");
        adding->setBlendEnabled(true, 0);
        adding->setBlendOp(BLEND_OP_ADD, 0);
        adding->setBlendOpAlpha(BLEND_OP_ADD, 0);
        adding->setSrcBlend(BLEND_ONE, 0);
        adding->setDestBlend(BLEND_ONE, 0);
        adding->setSrcBlendAlpha(BLEND_ONE, 0);
        adding->setDestBlendAlpha(BLEND_ONE, 0);
        ASSERT_TRUE(adding->load());
        const std::vector<float> covering = {-1.f, -1.f, 0.5f, 1.f, 3.f, -1.f, 0.5f, 1.f, -1.f, 3.f, 0.5f, 1.f};
        qvTestSupport::Dx12TestMesh indexed(device, covering);
        indexed.setVertexCount(3);
        indexed.setIndexCount(3);
        qvTestSupport::Dx12TestMesh listed(device, covering);
        listed.setVertexCount(3);
        listed.setIndexCount(0);
        Dx12Texture* colour = renderTarget("instanced colour", 8, 4);

        Dx12Compositor* compositor = passCompositor();
        TargetOperations* operations = compositor->addNode()->addOperations();
        operations->addColorTarget(TargetDescriptor(colour));
        clearPass(operations, 0, qvMaths::Vector(0.f, 0.f, 0.f, 0.f));
        InstancingPass* instancing = operations->addInstancingPass(TargetOperations::APPEND);
        instancing->setShader(fifth);
        instancing->setBlendState(adding);

        const struct
        {
            const char* artifact;
            Mesh* mesh;
            unsigned int instances;
            unsigned char stored;
        } cases[] = {
            {"Dx12InstancingIndexed", &indexed, 3, 153},
            {"Dx12InstancingNotIndexed", &listed, 2, 102},
        };
        for (const auto& test : cases)
        {
            SCOPED_TRACE(test.artifact);
            instancing->setToRender(test.mesh);
            instancing->setInstanceNumber(test.instances);
            compositor->renderChain();
            renderer->flushSystem();
            const PassTexel expected = {test.stored, test.stored, test.stored, test.stored};
            EXPECT_EQ(texel(colour, 0, 0, 0, 0, test.artifact), expected);
            EXPECT_EQ(texel(colour, 0, 0, 7, 3), expected);
        }
        expectDeviceAlive();

        // A shader with per-instance inputs: an identity world matrix for an instance without entity, and its
        // place and shade from the custom slot's hook. Three instances per chunk, so that the fourth is drawn
        // from a second chunk. A stream missing at slot 0 would read zero matrices and draw
        // nothing; one stream for all the draws would repeat the first records.
        Shader* banded = buildBuiltInShader({"instanced bands program", "instanced bands", instanceBandVertex, instanceBandPixel, true, {}, false});
        ASSERT_NE(banded, nullptr);
        auto* hook = new InstancingBandHook();
        ShaderInstanceMemorySlot* band = banded->addInstanceMemorySlot();
        band->setAsCustom(hook);
        hook->setSemanticName("INSTANCE_BAND");
        banded->setMaxInstancePerBuffer(3);
        // The left quarter of the target, in two triangles wound as the covering one.
        qvTestSupport::Dx12TestMesh quarter(device, {-1.f, -1.f, 0.5f, 1.f, -0.5f, -1.f, 0.5f, 1.f, -1.f, 1.f, 0.5f, 1.f,
                                                     -0.5f, -1.f, 0.5f, 1.f, -0.5f, 1.f, 0.5f, 1.f, -1.f, 1.f, 0.5f, 1.f});
        quarter.setVertexCount(6);
        quarter.setIndexCount(0);
        Dx12Texture* bands = renderTarget("instanced bands", 16, 4);
        operations->setColorTarget(TargetDescriptor(bands), 0);
        instancing->setShader(banded);
        instancing->setToRender(&quarter);
        instancing->setInstanceNumber(4);
        compositor->renderChain();
        renderer->flushSystem();
        EXPECT_EQ(hook->calls, 4u);
        for (unsigned int instance = 0; instance < 4; ++instance)
        {
            SCOPED_TRACE(instance);
            const unsigned char shade = static_cast<unsigned char>(51 * (instance + 1));
            const PassTexel expected = {shade, shade, shade, 255};
            EXPECT_EQ(texel(bands, 0, 0, 4 * instance, 0, instance == 0 ? "Dx12InstancingBands" : ""), expected);
            EXPECT_EQ(texel(bands, 0, 0, 4 * instance + 3, 3), expected);
        }
        expectDeviceAlive();
    }
}
