/*
 * Tests how the DirectX 11 back-end renders a list of target operations: which views, viewport,
 * states, cameras and programs reach the device, and what the passes leave in the targets. The
 * fixture creates an 8 by 4 render context, makes it current with a frame tick, and adds one node
 * with one set of operations. Tests then fill those operations with targets and passes, call
 * renderPasses, and inspect the result by querying the device context, reading pixels back, or
 * looking at the snapshots taken by a recording queue. The last two tests skip the passes and
 * drive the shared binding helper directly. Managers look objects up by name, so names must differ
 * within a test.
 */
#include "Dx11TestPrograms.h"
#include "Dx11TestSupport.h"

#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/RasterStateManager.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextDescriptor.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/ViewportManager.h>
#include <QuenvarGraphics/dx11/Dx11Compositor.h>
#include <QuenvarGraphics/dx11/Dx11PassUtils.h>
#include <QuenvarGraphics/dx11/Dx11Passes.h>
#include <QuenvarGraphics/dx11/Dx11Program.h>
#include <QuenvarGraphics/dx11/Dx11States.h>
#include <QuenvarGraphics/dx11/Dx11TargetOperations.h>
#include <QuenvarGraphics/dx11/Dx11Texture.h>
#include <QuenvarGraphics/dx11/Dx11Viewport.h>

#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx11;

namespace
{
    // What the device and the managers held each time a pass asked its queue to draw.
    class RecordingQueue : public RenderQueue
    {
    public:
        // Values are copied at the moment of the call, because the passes after it may change
        // cameras, viewport and raster state before the test gets to look. The pointers own
        // nothing and serve for comparison.
        struct Draw
        {
            Shader* overrideShader;
            Camera* renderCam;
            Camera* cullingCam;
            float renderAspect;
            D3D11_VIEWPORT viewport;
            ID3D11RasterizerState* raster;
        };

        // Issues no draw call, so a pass using this queue leaves the colour target as it found it.
        // That lets a test combine it with a clear or a post-processing pass and still predict the
        // pixels.
        void render(Shader* overrideShader) override
        {
            ID3D11DeviceContext* context = Dx11Renderer::getCurrent()->getActiveContext();
            Draw draw = {overrideShader, nullptr, nullptr, 0.0f, {}, nullptr};
            CameraManager& cameras = CameraManager::getInstanceRef();
            draw.renderCam = cameras.getActiveRenderCam();
            draw.cullingCam = cameras.getActiveCullingCam();
            // Taken now and not from the camera later, since the aspect ratio can be updated when
            // the pass makes the camera active.
            draw.renderAspect = draw.renderCam != nullptr ? draw.renderCam->getAspectRatio() : 0.0f;
            // In and out parameter: it offers room for one viewport on the way in and receives the
            // number written on the way out.
            UINT viewports = 1;
            context->RSGetViewports(&viewports, &draw.viewport);
            // RSGetState adds a reference, which this ComPtr gives back when the method returns.
            // The address stored in the draw is therefore for comparing with a state object that
            // its manager still holds, not for calling.
            ComPtr<ID3D11RasterizerState> raster;
            context->RSGetState(raster.GetAddressOf());
            draw.raster = raster.Get();
            draws.push_back(draw);
        }

        std::vector<Draw> draws;
    };

    // Shared setup and device queries for the tests below. The device and the immediate context
    // come from the base fixture; the context, compositor, node and operations are created here
    // for each test.
    class Dx11CompositionTest : public qvTestSupport::Dx11Test
    {
    protected:
        void SetUp() override
        {
            qvTestSupport::Dx11Test::SetUp();
            // A failed ASSERT in the base setup returns from that function alone, so without this
            // check the code would go on with a device that may not exist.
            if (HasFatalFailure())
                return;
            // 8 by 4 differs from the 4 by 4 textures made by target(), so a viewport of the
            // context cannot be mistaken for the size of a texture.
            frameContext = RenderContextManager::getInstanceRef().createRenderContext(RenderContextDescriptor(8, 4, true, false));
            ASSERT_NE(frameContext, nullptr);
            // Must come before any rendering: the tick makes this context the active one, and the
            // back buffer, the context camera and the active viewport that the tests compare with
            // all follow from it.
            MainSystem::getInstanceRef().tickForNewFrame(frameContext);
            Compositor* compositor = CompositorManager::getInstanceRef().createOrRetrieve("tested");
            ASSERT_NE(compositor, nullptr);
            node = compositor->addNode();
            ASSERT_NE(node, nullptr);
            operations = static_cast<Dx11TargetOperations*>(node->addOperations());
        }

        // Creates and loads a 4 by 4 texture usable as a target. Size, slices, mips, format and
        // flag are set before load(), which builds the resource and its views from them. Three
        // mips is the full chain for this size: 4, 2, 1. A failed load is reported but does not
        // stop the test, so the texture is returned either way.
        Dx11Texture* target(const char* name, unsigned int slices = 1, unsigned int mips = 1, TEX_RENDER_FLAG flag = RENDER_TARGET)
        {
            auto* texture = static_cast<Dx11Texture*>(TextureManager::getInstanceRef().createOrRetrieve(name));
            texture->setWidth(4);
            texture->setHeight(4);
            texture->setDepthOrArraySize(slices);
            texture->setMips(mips);
            // Depth needs a depth-stencil format; colour targets keep the texture's default one.
            if (flag == DEPTH_RENDER_TARGET)
                texture->setTextureFormat(D24_UNORM_S8_UINT);
            texture->setGammaCorrected(false);
            texture->setRenderFlag(flag);
            EXPECT_TRUE(texture->load()) << name;
            return texture;
        }

        // Lists the colour views bound on the device, slot by slot, so a whole binding can be
        // compared with one vector. Empty slots between bound ones stay as null, while those after
        // the last bound view are cut: null, A, null, null becomes null, A. The references are
        // already released, so the pointers are for comparison.
        std::vector<ID3D11RenderTargetView*> boundViews() const
        {
            ID3D11RenderTargetView* views[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT] = {};
            context->OMGetRenderTargets(D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT, views, nullptr);
            std::vector<ID3D11RenderTargetView*> bound(std::begin(views), std::end(views));
            // The getter adds a reference to each view it returns.
            for (ID3D11RenderTargetView* view : views)
                if (view != nullptr)
                    view->Release();
            // With nothing bound this empties the vector completely, which is what the case with
            // an empty expectation compares against.
            while (!bound.empty() && bound.back() == nullptr)
                bound.pop_back();
            return bound;
        }

        // Returns the bound depth view, or null. Its reference is dropped on return, so the result
        // is for comparison while the texture keeps its view alive.
        ID3D11DepthStencilView* boundDepth() const
        {
            ComPtr<ID3D11DepthStencilView> depth;
            // Zero views are requested below, so this array is not written to and there is no
            // colour reference to release.
            ID3D11RenderTargetView* unused[1] = {};
            context->OMGetRenderTargets(0, unused, depth.GetAddressOf());
            return depth.Get();
        }

        // Clears directly through the device context, bypassing the passes, to give a target a
        // known content. Alpha takes the value too, so 0 gives four zero bytes.
        void fill(Dx11Texture* texture, float value)
        {
            const FLOAT colour[4] = {value, value, value, value};
            context->ClearRenderTargetView(texture->getViews().getRenderTargetView(0, 0), colour);
        }

        // Copies the texture back to the CPU and keeps the first four bytes. The texture must use
        // four bytes per pixel. For a D24S8 depth target those 32 bits hold depth and stencil
        // together, so comparing them checks both at once.
        std::vector<unsigned char> firstPixel(Dx11Texture* texture)
        {
            const std::vector<unsigned char> pixels = qvTestSupport::readBack(device, context, texture->getTextureResource());
            return std::vector<unsigned char>(pixels.begin(), pixels.begin() + 4);
        }

        // A shader that fills whatever it draws with opaque magenta, its vertices taken as they are.
        static Shader* fillingShader()
        {
            // Positions go out as clip-space coordinates with no camera or transform, so a mesh is
            // visible only where its own vertices already lie in that range.
            static const std::string vertex = "float4 main(float4 position : POSITION) : SV_POSITION\n{\n    return position;\n}\n";
            static const std::string pixel =
                "float4 main(float4 position : SV_POSITION) : SV_TARGET\n{\n    return float4(1.0, 0.0, 1.0, 1.0);\n}\n";
            // The program has to be loaded from these sources before the shader that uses it.
            // Program and shader can share a name because they live in different managers.
            Program* program = ProgramManager::getInstanceRef().createOrRetrieve("filling");
            program->setFromMemory(qvTestSupport::sourcesOf(vertex, pixel));
            EXPECT_TRUE(program->load());
            Shader* shader = ShaderManager::getInstanceRef().createOrRetrieve("filling");
            shader->setProgram(program);
            EXPECT_TRUE(shader->load());
            return shader;
        }

        void waitForGpu() { qvTestSupport::waitForGpu(device, context); }

        // Looks the view up through the active context at the moment of the call, so it must run
        // while the context under test is still active.
        static ID3D11RenderTargetView* backBufferView()
        {
            RenderContext* active = RenderContextManager::getInstanceRef().getActiveRenderContext();
            return static_cast<Dx11Texture*>(active->getBackBuffer())->getViews().getRenderTargetView(0, 0);
        }

        // Plain pointers filled by SetUp; the fixture does not delete them.
        RenderContext* frameContext = nullptr;
        CompositorNode* node = nullptr;
        Dx11TargetOperations* operations = nullptr;
    };

    // Checks the concrete classes with dynamic_cast, since later code relies on static_cast to
    // this back-end's types. A fresh node must be active, know its compositor, and hand out
    // operations with no colour target, pass or viewport of their own.
    TEST_F(Dx11CompositionTest, CompositorsMakeActiveNodesAndNodesMakeBareOperationsOfThisBackEnd)
    {
        Compositor* compositor = CompositorManager::getInstanceRef().get("tested");
        EXPECT_NE(dynamic_cast<Dx11Compositor*>(compositor), nullptr);
        EXPECT_NE(dynamic_cast<Dx11CompositorNode*>(node), nullptr);
        EXPECT_TRUE(node->getActive());
        EXPECT_EQ(node->getParentCompositor(), compositor);
        ASSERT_NE(operations, nullptr);
        EXPECT_EQ(operations->getColorTargetCount(), 0u);
        EXPECT_EQ(operations->getPassCount(), 0u);
        EXPECT_EQ(operations->getOverloadedViewport(), nullptr);
        // Every pass kind is made of this back-end's class.
        EXPECT_NE(dynamic_cast<Dx11ClearTargetsPass*>(operations->addClearTargetsPass(TargetOperations::APPEND)), nullptr);
        EXPECT_NE(dynamic_cast<Dx11ComputePass*>(operations->addComputePass(TargetOperations::APPEND)), nullptr);
        EXPECT_NE(dynamic_cast<Dx11MonoMaterialPass*>(operations->addMonoMaterialPass(TargetOperations::APPEND)), nullptr);
        EXPECT_NE(dynamic_cast<Dx11RaytracingPass*>(operations->addRaytracingPass(TargetOperations::APPEND)), nullptr);
        EXPECT_NE(dynamic_cast<Dx11RenderScenePass*>(operations->addRenderScenePass(TargetOperations::APPEND)), nullptr);
        // The system's own compositor exists on this back-end and clears, then draws the scene.
        Compositor* standard = CompositorManager::getInstanceRef().getDefaultCompositor();
        ASSERT_NE(standard, nullptr);
        TargetOperations* first = standard->getNode(0)->getOperations(0);
        // Stops here on another count, because the two lines below index the passes directly.
        ASSERT_EQ(first->getPassCount(), 2u);
        EXPECT_EQ(first->getPass(0)->getType(), PASS_CLEAR_TARGETS);
        EXPECT_EQ(first->getPass(1)->getType(), PASS_RENDER_SCENE);
    }

    // No pass is added in this test, so renderPasses does nothing but set up the targets. They are
    // still bound when it returns, which is what allows the device to be queried afterwards.
    TEST_F(Dx11CompositionTest, EveryColourTargetIsBoundAtItsOwnSlotAndAMissingOneLeavesItsSlotEmpty)
    {
        // Six slices of three mips give 18 views, ordered slice by slice: slice 2, mip 1 is 2 * 3
        // + 1 = 7.
        Dx11Texture* array = target("array", 6, 3);
        Dx11Texture* plain = target("plain");
        // Retrieved but not loaded, so it has no view to bind.
        Dx11Texture* unloaded = static_cast<Dx11Texture*>(TextureManager::getInstanceRef().createOrRetrieve("unloaded"));
        Dx11Texture* depth = target("depth", 1, 1, DEPTH_RENDER_TARGET);
        ID3D11RenderTargetView* plainView = plain->getViews().getRenderTargetView(0, 0);
        ASSERT_NE(plainView, nullptr);

        struct Case
        {
            const char* name;
            std::vector<TargetDescriptor> colours;
            int backBufferAt;  // -1: not bound
            Texture* depth;
            // Two placeholders are resolved in the loop: null stands for the back buffer, whose
            // view is looked up at run time, and the address 1 stands for a slot expected to be
            // empty. The latter is never dereferenced.
            std::vector<ID3D11RenderTargetView*> expected;  // null: the active context's back buffer
            bool expectBackBuffer;
            // The texture the manager should report as active target, which is the one asked for
            // in slot 0 even when its view is missing. It is ignored when expectBackBuffer is set.
            Texture* activeTarget;
        };
        // In the fourth case, mip 3 does not exist in a slice with mips 0 to 2. Computed blindly,
        // 0 * 3 + 3 = 3 would select mip 0 of slice 1, so the mip has to be checked against its
        // own slice and not against the total number of views.
        const Case cases[] = {
            {"slice 2 mip 1 of 3 mips per slice is view 7", {TargetDescriptor(array, 2, 1)}, -1, nullptr,
             {array->getViews().getRenderTargetViews()[7]->getView()}, false, array},
            {"back buffer first, then a texture", {TargetDescriptor(plain)}, 0, depth, {nullptr, plainView}, true, nullptr},
            {"an unloaded target keeps its slot", {TargetDescriptor(unloaded), TargetDescriptor(plain)}, -1, depth,
             {reinterpret_cast<ID3D11RenderTargetView*>(1), plainView}, false, unloaded},
            {"a mip past the slice's own is missing", {TargetDescriptor(array, 0, 3), TargetDescriptor(plain)}, -1, nullptr,
             {reinterpret_cast<ID3D11RenderTargetView*>(1), plainView}, false, array},
            {"a depth target alone binds nothing", {}, -1, depth, {}, false, nullptr},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.name);
            // The same operations serve all the cases, so the targets of the previous one are
            // removed first.
            while (operations->getColorTargetCount() > 0)
                operations->removeColorTarget(0);
            for (const TargetDescriptor& colour : test.colours)
                operations->addColorTarget(colour);
            // Called after the textures are added, with the slot the back buffer should take. In
            // the second case it takes slot 0 and the texture moves to slot 1.
            if (test.backBufferAt >= 0)
                operations->setToBackBuffer(true, static_cast<unsigned int>(test.backBufferAt));
            operations->setDepthTarget(test.depth);
            // Something else bound before, so that an unbound slot shows.
            ID3D11RenderTargetView* stale[2] = {plainView, plainView};
            context->OMSetRenderTargets(2, stale, nullptr);
            operations->renderPasses();

            std::vector<ID3D11RenderTargetView*> expected = test.expected;
            // Iterates by reference to replace the placeholders in this copy; the table itself
            // stays unchanged.
            for (ID3D11RenderTargetView*& view : expected)
            {
                if (view == nullptr)
                    view = backBufferView();
                else if (view == reinterpret_cast<ID3D11RenderTargetView*>(1))
                    view = nullptr;
            }
            EXPECT_EQ(boundViews(), expected);
            // A depth target takes effect only next to a colour target or the back buffer. In the
            // last case there is neither, so the device and the manager must both report no depth,
            // and the stale colour views must be gone too.
            const bool colours = !test.colours.empty() || test.backBufferAt >= 0;
            EXPECT_EQ(boundDepth(), colours && test.depth != nullptr ? depth->getViews().getDepthStencilView() : nullptr);
            Texture* activeTarget = test.expectBackBuffer ? frameContext->getBackBuffer() : test.activeTarget;
            EXPECT_EQ(TextureManager::getInstanceRef().getActiveRenderTarget(), activeTarget);
            EXPECT_EQ(TextureManager::getInstanceRef().getDepthTarget(), colours ? test.depth : nullptr);
            // The back buffer choice survives in the operations, so it is withdrawn before the
            // next case.
            operations->setToBackBuffer(false, 0);
        }
    }

    // Two colour targets and a depth target are bound, and one clear pass is reconfigured for each
    // case. What the pass was not asked to clear must keep the value written just before it ran.
    TEST_F(Dx11CompositionTest, AClearPassClearsTheTargetAtItsSlotAndTheDepthTargetAsAsked)
    {
        Dx11Texture* first = target("first");
        Dx11Texture* second = target("second");
        Dx11Texture* depth = target("depth", 1, 1, DEPTH_RENDER_TARGET);
        // Same size and format as the tested depth target, so equal depth and stencil values read
        // back as equal bytes.
        Dx11Texture* reference = target("reference", 1, 1, DEPTH_RENDER_TARGET);
        operations->addColorTarget(TargetDescriptor(first));
        operations->addColorTarget(TargetDescriptor(second));
        operations->setDepthTarget(depth);
        auto* clear = operations->addClearTargetsPass(TargetOperations::APPEND);
        operations->addRaytracingPass(TargetOperations::APPEND);
        clear->setClearColor(qvMaths::Vector(1.0f, 0.0f, 0.0f, 1.0f));
        clear->setClearDepthValue(0.25f);
        clear->setClearStencilValue(7);

        struct Case
        {
            unsigned int colourIndex;
            bool depth;
            bool stencil;
            std::vector<unsigned char> firstPixel;
            std::vector<unsigned char> secondPixel;
            // Expected content after the pass. Where the pass should leave depth or stencil alone,
            // this is the starting value set in the loop, 1.0 or 0.
            float depthValue;
            unsigned int stencilValue;
        };
        const std::vector<unsigned char> untouched = {0, 0, 0, 0};
        const std::vector<unsigned char> red = {255, 0, 0, 255};
        // Index 3 lies past the two bound targets: neither colour may change, yet depth is still
        // cleared to 0.25. In the second case, stencil becomes 7 while depth stays at 1.0, which
        // shows that the two flags work separately.
        const Case cases[] = {
            {3, true, false, untouched, untouched, 0.25f, 0},
            {1, false, true, untouched, red, 1.0f, 7},
            {0, true, true, red, untouched, 0.25f, 7},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.colourIndex);
            fill(first, 0.0f);
            fill(second, 0.0f);
            // The starting values differ from the pass's 0.25 and 7, so a clear that is missing
            // and a clear that was not wanted both show up.
            context->ClearDepthStencilView(depth->getViews().getDepthStencilView(), D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0);
            clear->setColorTargetIndex(test.colourIndex);
            clear->setShouldClearDepth(test.depth);
            clear->setShouldClearStencil(test.stencil);
            // The raytracing pass after it draws nothing on this back-end.
            operations->renderPasses();
            EXPECT_EQ(firstPixel(first), test.firstPixel);
            EXPECT_EQ(firstPixel(second), test.secondPixel);
            // Compared with a direct clear of the same values, whatever packing the driver reads depth back in.
            context->ClearDepthStencilView(reference->getViews().getDepthStencilView(), D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, test.depthValue,
                                           static_cast<unsigned char>(test.stencilValue));
            EXPECT_EQ(firstPixel(depth), firstPixel(reference));
        }
        // The views were only meaningful while the passes ran.
        EXPECT_EQ(operations->getBoundRenderTargetView(0), nullptr);
    }

    // The passes run as clear to blue, scene, then post-processing to magenta, so the first pixel
    // tells whether the last one wrote. It also runs last, which leaves its depth and raster
    // states bound for the device queries.
    TEST_F(Dx11CompositionTest, PostProcessingFillsTheTargetOrOnlyWhereNothingWasDrawnWithTheDefaultRaster)
    {
        Dx11Texture* colour = target("colour");
        Dx11Texture* depth = target("depth", 1, 1, DEPTH_RENDER_TARGET);
        operations->addColorTarget(TargetDescriptor(colour));
        operations->setDepthTarget(depth);
        auto* clear = operations->addClearTargetsPass(TargetOperations::APPEND);
        clear->setClearColor(qvMaths::Vector(0.0f, 0.0f, 1.0f, 1.0f));
        // A pass with a raster state of its own before: post-processing still draws with the default one.
        RasterState* unculled = RasterStateManager::getInstanceRef().createOrRetrieve("noCulling");
        // Gives the scene pass a raster state that can be told from the default one, so that state
        // leaking into post-processing would be noticed.
        unculled->setCullMode(CULL_NONE);
        ASSERT_TRUE(unculled->load());
        // Records without drawing, so the scene pass changes the raster state but neither colour
        // nor depth. The pass is given its address, so it has to outlive the renderPasses calls.
        RecordingQueue queue;
        RenderScenePass* scene = operations->addRenderScenePass(TargetOperations::APPEND);
        scene->setRenderQueue(&queue);
        scene->setRasterState(unculled);
        PostProcessPass* post = operations->addPostProcessPass(TargetOperations::APPEND);
        post->setShader(fillingShader());
        // The post-processing pass is given no mesh here, so the presence of the engine's own
        // square is confirmed before relying on it.
        ASSERT_NE(MeshManager::getInstanceRef().get("QUENVAR_POSTPROCESS_SQUARE"), nullptr);

        const std::vector<unsigned char> filled = {255, 0, 255, 255};
        const std::vector<unsigned char> cleared = {0, 0, 255, 255};
        // The clear depth stands in for earlier drawing. At 0.5 the front variant ignores depth
        // and fills, while the back variant is rejected and blue remains. At 1.0, the far value,
        // the back variant passes and fills.
        const struct
        {
            bool backProcess;
            float depthBefore;  // 1: nothing drawn yet
            const char* state;
            std::vector<unsigned char> pixel;
        } cases[] = {
            {false, 0.5f, "QUENVAR_NO_DEPTH", filled},
            {true, 0.5f, "QUENVAR_BEHIND_EVERYTHING", cleared},
            {true, 1.0f, "QUENVAR_BEHIND_EVERYTHING", filled},
        };
        for (const auto& test : cases)
        {
            SCOPED_TRACE(test.state + std::string(test.backProcess ? " back" : " front"));
            post->setBackProcess(test.backProcess);
            clear->setClearDepthValue(test.depthBefore);
            operations->renderPasses();
            EXPECT_EQ(firstPixel(colour), test.pixel);
            ComPtr<ID3D11DepthStencilState> boundDepth;
            UINT reference = 0;
            context->OMGetDepthStencilState(boundDepth.GetAddressOf(), &reference);
            EXPECT_EQ(boundDepth.Get(), static_cast<Dx11DepthStencilState*>(DepthStencilStateManager::getInstanceRef().get(test.state))->getStateObject());
            ComPtr<ID3D11RasterizerState> boundRaster;
            context->RSGetState(boundRaster.GetAddressOf());
            EXPECT_EQ(boundRaster.Get(), static_cast<Dx11RasterState*>(RasterStateManager::getInstanceRef().getDefaultState())->getStateObject());
        }
        // One scene draw for each of the three cases. The count is asserted before the first
        // record is read.
        ASSERT_EQ(queue.draws.size(), std::size(cases));
        EXPECT_EQ(queue.draws[0].raster, static_cast<Dx11RasterState*>(unculled)->getStateObject());

        // A shader whose program cannot draw leaves the target as the clear left it.
        post->getShader()->getProgram()->unload();
        // The settings are still those of the last case, which did fill the target, so a blue
        // pixel now can only come from the unloaded program.
        operations->renderPasses();
        EXPECT_EQ(firstPixel(colour), cleared);
    }

    // Compares zero instances with two, looking both at the pixel and at how often the profiling
    // callback fires. Frames without instances must neither draw nor count as measured.
    TEST_F(Dx11CompositionTest, AnInstancingPassDrawsItsMeshOnlyWithInstancesAndIsMeasuredOnlyThen)
    {
        Dx11Texture* colour = target("colour");
        operations->addColorTarget(TargetDescriptor(colour));
        auto* clear = operations->addClearTargetsPass(TargetOperations::APPEND);
        clear->setClearColor(qvMaths::Vector(0.0f, 0.0f, 1.0f, 1.0f));
        InstancingPass* instancing = operations->addInstancingPass(TargetOperations::APPEND);
        instancing->setShader(fillingShader());
        instancing->setToRender(MeshManager::getInstanceRef().get("QUENVAR_POSTPROCESS_SQUARE"));
        // Static so that the lambda can reach it without a capture. It outlives the test body,
        // hence the resets.
        static unsigned int reports = 0;
        reports = 0;
        instancing->setHasToProfile(true, [](ProfilingInfosHolder*) { ++reports; });
        instancing->setDataToProfile(true, GPU_TIME);

        const struct
        {
            unsigned int instances;
            std::vector<unsigned char> pixel;
            unsigned int reportsAfterThreeFrames;
        } cases[] = {{0, {0, 0, 255, 255}, 0}, {2, {255, 0, 255, 255}, 1}};
        // The case with zero instances runs first. If its three frames were measured, it would
        // already report once, where 0 is expected. The second case then measures three frames of
        // its own and reports once.
        for (const auto& test : cases)
        {
            SCOPED_TRACE(test.instances);
            reports = 0;
            instancing->setInstanceNumber(test.instances);
            for (int frame = 0; frame < 3; ++frame)
            {
                operations->renderPasses();
                // Timings are ready only once the GPU has finished, so waiting after each frame
                // makes the number of reports predictable.
                waitForGpu();
            }
            EXPECT_EQ(firstPixel(colour), test.pixel);
            // The third measured render reports the first one's time.
            EXPECT_EQ(reports, test.reportsAfterThreeFrames);
        }
    }

    // Five scene passes run in one go, and the counters of the binding helper show how many state
    // changes really reached the device. The recording queue adds the raster state seen by each
    // pass.
    TEST_F(Dx11CompositionTest, EqualConsecutiveStatesAreBoundOnceAndANullStateBindsTheDefault)
    {
        BlendState* blend = BlendStateManager::getInstanceRef().createOrRetrieve("blend");
        RasterState* raster = RasterStateManager::getInstanceRef().createOrRetrieve("raster");
        DepthStencilState* depth = DepthStencilStateManager::getInstanceRef().createOrRetrieve("depth");
        raster->setCullMode(CULL_NONE);
        // The states must be loaded before the passes run, since the comparisons below use their
        // device objects.
        ASSERT_TRUE(blend->load() && raster->load() && depth->load());
        RecordingQueue queue;
        operations->setToBackBuffer(true, 0);

        struct Case
        {
            BlendState* blend;
            RasterState* raster;
            DepthStencilState* depth;
            // Number of bind calls this pass should cause for each kind of state. The counters are
            // read only before and after the whole run, so the loop adds these up and compares
            // totals: 2 for blend, 2 for raster, 2 for depth-stencil.
            unsigned long long blendCalls;
            unsigned long long rasterCalls;
            unsigned long long depthCalls;
            RasterState* boundRaster;  // null: the default state
        };
        // The third pass changes nothing but the raster state, so it costs one raster bind. The
        // fifth goes back to default blend and depth, but its raster state was already the
        // default, so that one costs nothing.
        const Case passes[] = {
            {blend, raster, depth, 1, 1, 1, raster},
            {blend, raster, depth, 0, 0, 0, raster},
            {blend, nullptr, depth, 0, 1, 0, nullptr},
            {blend, nullptr, depth, 0, 0, 0, nullptr},
            {nullptr, nullptr, nullptr, 1, 0, 1, nullptr},
        };
        for (const Case& pass : passes)
        {
            RenderScenePass* scene = operations->addRenderScenePass(TargetOperations::APPEND);
            scene->setRenderQueue(&queue);
            scene->setBlendState(pass.blend);
            scene->setRasterState(pass.raster);
            scene->setDepthStencilState(pass.depth);
        }
        // The first pass starts from a state the cache did not bind.
        Dx11PassUtils::getInstanceRef().bindStates(nullptr, nullptr, nullptr);
        // Copied by value, so the later calls do not alter it and the differences cover this one
        // renderPasses call. It is read after the bindStates above to leave that call out.
        const Dx11PassUtils::BindCounts before = Dx11PassUtils::getInstanceRef().getBindCounts();
        operations->renderPasses();
        ASSERT_EQ(queue.draws.size(), std::size(passes));

        const Dx11PassUtils::BindCounts after = Dx11PassUtils::getInstanceRef().getBindCounts();
        unsigned long long blendCalls = 0, rasterCalls = 0, depthCalls = 0;
        RasterState* defaultRaster = RasterStateManager::getInstanceRef().getDefaultState();
        for (size_t index = 0; index < std::size(passes); ++index)
        {
            blendCalls += passes[index].blendCalls;
            rasterCalls += passes[index].rasterCalls;
            depthCalls += passes[index].depthCalls;
            RasterState* bound = passes[index].boundRaster != nullptr ? passes[index].boundRaster : defaultRaster;
            EXPECT_EQ(queue.draws[index].raster, static_cast<Dx11RasterState*>(bound)->getStateObject()) << index;
        }
        EXPECT_EQ(after.blendStates - before.blendStates, blendCalls);
        EXPECT_EQ(after.rasterStates - before.rasterStates, rasterCalls);
        EXPECT_EQ(after.depthStencilStates - before.depthStencilStates, depthCalls);
        ComPtr<ID3D11BlendState> boundBlend;
        FLOAT factor[4];
        UINT mask = 0;
        // Reads what the fifth pass left bound: with a null blend state, the default one and a
        // sample mask with its four low bits set.
        context->OMGetBlendState(boundBlend.GetAddressOf(), factor, &mask);
        EXPECT_EQ(boundBlend.Get(), static_cast<Dx11BlendState*>(BlendStateManager::getInstanceRef().getDefaultState())->getStateObject());
        EXPECT_EQ(mask, 0xFu);
    }

    // The scene pass brings its own camera and the mono-material pass brings none, so the second
    // record shows whether the borrowed camera was handed back between passes, and the final
    // checks show the same after the run.
    TEST_F(Dx11CompositionTest, DrawingPassesLendTheirCamerasToTheirQueueAndHandTheirShader)
    {
        // Its ratio of 800 / 600, about 1.33, differs both from the fixture context's 8 / 4 = 2
        // and from the 0.5 given to the camera below, so the recorded aspect has one possible
        // source.
        RenderContext* wide = RenderContextManager::getInstanceRef().createRenderContext(RenderContextDescriptor(800, 600, true, false));
        ASSERT_NE(wide, nullptr);
        MainSystem::getInstanceRef().tickForNewFrame(wide);
        CameraManager& cameras = CameraManager::getInstanceRef();
        // Read after the tick, so it is the camera of the new context and not that of the
        // fixture's.
        Camera* contextCamera = cameras.getActiveContextCam();
        Camera* camera = cameras.createOrRetrieve("pass camera");
        // With this flag the camera takes the aspect ratio of the current context when the pass
        // makes it active, which is why 0.5 is not what the queue sees.
        camera->setAutoUpdateOnContextSwitch(true);
        camera->setAspectRatio(0.5f);
        Shader* shader = ShaderManager::getInstanceRef().get(ShaderManager::DEFAULT_POSITION_SHADER);
        ASSERT_NE(shader, nullptr);

        RecordingQueue queue;
        operations->setToBackBuffer(true, 0);
        RenderScenePass* scene = operations->addRenderScenePass(TargetOperations::APPEND);
        scene->setRenderQueue(&queue);
        scene->setRenderCam(camera);
        scene->setCullingCam(camera);
        MonoMaterialPass* mono = operations->addMonoMaterialPass(TargetOperations::APPEND);
        mono->setRenderQueue(&queue);
        mono->setShader(shader);
        operations->renderPasses();

        ASSERT_EQ(queue.draws.size(), 2u);
        // A plain scene pass passes no override, whereas the mono-material pass below hands its
        // shader to the queue.
        EXPECT_EQ(queue.draws[0].overrideShader, nullptr);
        EXPECT_EQ(queue.draws[0].renderCam, camera);
        EXPECT_EQ(queue.draws[0].cullingCam, camera);
        EXPECT_FLOAT_EQ(queue.draws[0].renderAspect, 800.0f / 600.0f);
        EXPECT_EQ(queue.draws[1].overrideShader, shader);
        EXPECT_EQ(queue.draws[1].renderCam, contextCamera);
        EXPECT_EQ(cameras.getActiveRenderCam(), contextCamera);
        EXPECT_EQ(cameras.getActiveCullingCam(), contextCamera);
        // Drawn with the context's own viewport.
        EXPECT_FLOAT_EQ(queue.draws[0].viewport.Width, 800.0f);
        EXPECT_FLOAT_EQ(queue.draws[0].viewport.Height, 600.0f);
    }

    // The overload holds only while the passes run. The queue must see it on the device, and
    // afterwards the former viewport must be back in the manager and on the device alike.
    TEST_F(Dx11CompositionTest, AnOverloadedViewportServesThePassesThenTheActiveOneComesBack)
    {
        Viewport* overloaded = ViewportManager::getInstanceRef().createOrRetrieve("half");
        overloaded->setWidth(2.0f);
        overloaded->setHeight(3.0f);
        overloaded->setX(1.0f);
        RecordingQueue queue;
        operations->setToBackBuffer(true, 0);
        operations->setOverloadedViewport(overloaded);
        operations->addRenderScenePass(TargetOperations::APPEND)->setRenderQueue(&queue);
        Viewport* active = ViewportManager::getInstanceRef().getActiveViewport();
        // Makes sure the viewport to be restored is the fixture context's, which is where the
        // expected 8 by 4 at the end comes from.
        ASSERT_EQ(active, frameContext->getViewport());
        operations->renderPasses();

        ASSERT_EQ(queue.draws.size(), 1u);
        EXPECT_FLOAT_EQ(queue.draws[0].viewport.Width, 2.0f);
        EXPECT_FLOAT_EQ(queue.draws[0].viewport.Height, 3.0f);
        EXPECT_FLOAT_EQ(queue.draws[0].viewport.TopLeftX, 1.0f);
        EXPECT_EQ(ViewportManager::getInstanceRef().getActiveViewport(), active);
        D3D11_VIEWPORT applied = {};
        UINT count = 1;
        context->RSGetViewports(&count, &applied);
        EXPECT_FLOAT_EQ(applied.Width, 8.0f);
        EXPECT_FLOAT_EQ(applied.Height, 4.0f);
    }

    // Drives setViewport directly through a sequence in which each step depends on the one before:
    // the helper compares the request with the active viewport and also looks at its dirty flag.
    // The steps cannot be reordered without working out the expectations again.
    TEST_F(Dx11CompositionTest, AViewportIsAppliedWhenItChangesOrWhenTheSameOneWasChangedSince)
    {
        Dx11PassUtils& utils = Dx11PassUtils::getInstanceRef();
        Viewport* first = ViewportManager::getInstanceRef().createOrRetrieve("first");
        Viewport* second = ViewportManager::getInstanceRef().createOrRetrieve("second");
        first->setWidth(5.0f);
        second->setWidth(7.0f);
        // Setting a width marks a viewport dirty. The flag is cleared on the first one alone; the
        // second stays dirty, which the fourth and fifth steps depend on.
        first->setDirtyViewport(false);

        struct Step
        {
            Viewport* requested;
            float resizedTo;  // 0: untouched before the request
            bool applied;
            bool dirtyAfter;
        };
        const Step steps[] = {
            {first, 0.0f, true, false},   // new: applied
            {first, 0.0f, false, false},  // same and unchanged: nothing
            {first, 6.0f, true, false},   // same but changed: applied, flag cleared
            {second, 0.0f, true, true},   // new and dirty: applied, flag kept for the next request
            {second, 0.0f, true, false},  // same, still dirty: applied again, flag cleared
            {nullptr, 0.0f, false, false},
        };
        for (const Step& step : steps)
        {
            SCOPED_TRACE(step.requested != nullptr ? step.requested->getWidth() : 0.0f);
            if (step.resizedTo != 0.0f)
                step.requested->setWidth(step.resizedTo);
            // Put on the device behind the helper's back. If the width still reads 99 after the
            // request, nothing was applied, which the helper's own counter alone could not prove.
            D3D11_VIEWPORT marker = {};
            marker.Width = 99.0f;
            marker.MaxDepth = 1.0f;
            context->RSSetViewports(1, &marker);
            const unsigned long long before = utils.getBindCounts().viewports;
            utils.setViewport(step.requested);

            EXPECT_EQ(utils.getBindCounts().viewports - before, step.applied ? 1u : 0u);
            D3D11_VIEWPORT applied = {};
            UINT count = 1;
            context->RSGetViewports(&count, &applied);
            // The null step expects no application, so the conditional picks 99 and does not touch
            // the pointer. The null request still becomes the active viewport, as the next check
            // requires.
            EXPECT_FLOAT_EQ(applied.Width, step.applied ? step.requested->getWidth() : 99.0f);
            EXPECT_EQ(ViewportManager::getInstanceRef().getActiveViewport(), step.requested);
            if (step.requested != nullptr)
            {
                EXPECT_EQ(step.requested->getDirtyViewport(), step.dirtyAfter);
            }
        }
    }

    // Unlike states, programs are not skipped when they repeat: two requests for the same one
    // count as two binds. A null request empties the stages and is remembered as the last program.
    TEST_F(Dx11CompositionTest, SwitchingProgramsUnbindsTheOldStagesAndBindsTheNewOnesEvenWhenEqual)
    {
        Dx11PassUtils& utils = Dx11PassUtils::getInstanceRef();
        auto* program = static_cast<Dx11Program*>(ShaderManager::getInstanceRef().get(ShaderManager::DEFAULT_POSITION_SHADER)->getProgram());
        ASSERT_NE(program, nullptr);
        // A null vertex shader would compare equal to an unbound stage and make the checks below
        // pass for nothing.
        ASSERT_NE(program->getVertexShader(), nullptr);
        // The getter adds a reference, released when the lambda returns; the program keeps its
        // shader alive, so the address can still be compared.
        auto boundVertex = [this]() {
            ComPtr<ID3D11VertexShader> stage;
            context->VSGetShader(stage.GetAddressOf(), nullptr, nullptr);
            return stage.Get();
        };
        auto boundPixel = [this]() {
            ComPtr<ID3D11PixelShader> stage;
            context->PSGetShader(stage.GetAddressOf(), nullptr, nullptr);
            return stage.Get();
        };
        const unsigned long long before = utils.getBindCounts().programs;
        utils.setProgram(program);
        EXPECT_EQ(boundVertex(), program->getVertexShader());
        EXPECT_EQ(boundPixel(), program->getPixelShader());
        // The same program again is bound again.
        context->VSSetShader(nullptr, nullptr, 0);
        // The vertex stage was just emptied directly on the device, which the helper does not
        // know. The shader can come back only if this call really binds again.
        utils.setProgram(program);
        EXPECT_EQ(boundVertex(), program->getVertexShader());
        EXPECT_EQ(utils.getBindCounts().programs - before, 2u);
        utils.setProgram(nullptr);
        EXPECT_EQ(boundVertex(), nullptr);
        EXPECT_EQ(boundPixel(), nullptr);
        EXPECT_EQ(utils.getLastProgram(), nullptr);
    }
}
