/*
 * Drives the pipeline-state cache with a compiled program and checks what it builds, shares and
 * falls back to. A request goes from a test through a filled-in description to the cache, and
 * graphics creations come back out through a device hook that the fixture replaces, which records
 * each description and can refuse it. The tests then compare the returned entries, the recorded
 * descriptions and the log counts. The hook and the cache are shared beyond one test, so both are
 * taken down before the shader and program go.
 */
#include "Dx12CompositionTestSupport.h"
#include "Dx12ProgramTestSupport.h"

#include <QuenvarGraphics/composition/ComputePass.h>
#include <QuenvarGraphics/dx12/Dx12DeviceSeams.h>
#include <QuenvarGraphics/dx12/Dx12Program.h>
#include <QuenvarGraphics/dx12/Dx12Shader.h>
#include <QuenvarGraphics/dx12/Dx12TargetOperations.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>

#include <algorithm>

using namespace qvGraphics;
using namespace qvGraphics::dx12;
using namespace qvTestSupport;

namespace
{
    // A concrete pass with nothing to draw: the cache looks at what kind of pass it is given, and
    // no test here renders it.
    class TestComputePass : public ComputePass
    {
    public:
        void render() override {}
    };


    class Dx12PsoTest : public Dx12CompositionTest
    {
    protected:
        void SetUp() override
        {
            Dx12CompositionTest::SetUp();
            // A fatal assertion in the base setup only returns from that function, so without this
            // check the code below would run on a half-built fixture.
            if (HasFatalFailure())
                return;
            program = compiled("Flat", dx12Programs::passThroughVertex, dx12Programs::colourPixel);
            shader.setProgram(program.get());
            // Every pipeline the cache builds goes on to the device, its description written down first.
            dx12DeviceSeams().createGraphicsPipelineState = [this](const D3D12_GRAPHICS_PIPELINE_STATE_DESC& description,
                                                                   ComPtr<ID3D12PipelineState>& state) {
                // Recorded before the refusal below, so built also counts creations that failed.
                // The copy is shallow: its pointers may not outlive the call, and tests should
                // read only plain values such as formats and counts.
                built.push_back(description);
                if (failCreation)
                    return E_INVALIDARG;
                return device->CreateGraphicsPipelineState(&description, IID_PPV_ARGS(state.GetAddressOf()));
            };
        }

        void TearDown() override
        {
            // The hook captures this fixture, so it has to be cleared before the fixture is
            // destroyed.
            dx12DeviceSeams().createGraphicsPipelineState = nullptr;
            // Entries were requested with pointers to this program and shader, so the cache goes
            // first, then the shader's link, then the program.
            Dx12PsoManager::kill();
            shader.setProgram(nullptr);
            program.reset();
            Dx12CompositionTest::TearDown();
        }

        Dx12Pso* request(Mesh* mesh, Dx12TargetOperations* operations, Pass* pass = nullptr)
        {
            PsoDescription description;
            description.mesh = mesh;
            description.program = program.get();
            description.shader = &shader;
            description.pass = pass;
            description.targetOperations = operations;
            // The key is computed from the description itself, so this comes after the last field
            // is set; a field set later would not be reflected in it.
            description.computeKey();
            return Dx12PsoManager::getInstanceRef().getOrCreate(description);
        }

        size_t count(const std::string& message) const { return Dx12CompositionTest::count(message, "Dx12Pso"); }

        std::unique_ptr<Dx12Program> program;
        Dx12Shader shader;
        std::vector<D3D12_GRAPHICS_PIPELINE_STATE_DESC> built;
        bool failCreation = false;
    };

    TEST_F(Dx12PsoTest, MeshesOfOneLayoutShareAPipelineAndAnotherLayoutGetsItsOwn)
    {
        Dx12TargetOperations operations(nullptr);
        operations.addColorTarget(TargetDescriptor(renderTarget("target", 8, 8, R8G8B8A8_UNORM, true)));
        // first and second have identical arguments; the flag on other gives it a second input
        // element, seen below as NumElements 2 against 1.
        Dx12TestMesh first(device, fullTargetTriangle()), second(device, fullTargetTriangle()), other(device, fullTargetTriangle(), true);
        Dx12Pso* a = request(&first, &operations);
        Dx12Pso* b = request(&second, &operations);
        Dx12Pso* c = request(&other, &operations);
        // Equal pointers mean the cache returned one entry for both meshes, so its key depends on
        // the layout and not on the mesh object.
        EXPECT_EQ(a, b);
        EXPECT_NE(a, c);
        ASSERT_NE(a->pipelineState, nullptr);
        EXPECT_FALSE(a->usesFallback);
        EXPECT_FALSE(c->usesFallback);
        EXPECT_NE(a->pipelineState, c->pipelineState);
        EXPECT_EQ(a->loadState, LOADED);
        EXPECT_EQ(Dx12PsoManager::getInstanceRef().getEntryCount(), 2u);
        ASSERT_EQ(built.size(), 2u);
        // The target's sRGB form, the defaults of a draw without pass, the mesh's input layout.
        EXPECT_EQ(built[0].NumRenderTargets, 1u);
        EXPECT_EQ(built[0].RTVFormats[0], DXGI_FORMAT_R8G8B8A8_UNORM_SRGB);
        EXPECT_EQ(built[0].DSVFormat, DXGI_FORMAT_UNKNOWN);
        EXPECT_EQ(built[0].DepthStencilState.DepthEnable, FALSE);
        EXPECT_EQ(built[0].InputLayout.NumElements, 1u);
        EXPECT_EQ(built[1].InputLayout.NumElements, 2u);
        EXPECT_EQ(built[0].PrimitiveTopologyType, D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE);
        EXPECT_EQ(built[0].SampleMask, 0xFFFFFFFFu);
    }

    TEST_F(Dx12PsoTest, OnlyEightColourSlotsCountAndALinearTargetOfTheSameFormatIsAnotherPipeline)
    {
        Dx12TestMesh mesh(device, fullTargetTriangle());
        Dx12TargetOperations many(nullptr);
        // Slots 0 to 7 are 8-bit and slot 8 is 16-bit float, so a ninth slot that got through
        // would show in the count or in the last format.
        for (int i = 0; i < 9; ++i)
            many.addColorTarget(TargetDescriptor(renderTarget("slot" + std::to_string(i), 4, 4, i == 8 ? R16G16B16A16_FLOAT : R8G8B8A8_UNORM)));
        Dx12Pso* wide = request(&mesh, &many);
        ASSERT_EQ(built.size(), 1u);
        EXPECT_EQ(built[0].NumRenderTargets, 8u);
        EXPECT_EQ(built[0].RTVFormats[7], DXGI_FORMAT_R8G8B8A8_UNORM);
        EXPECT_FALSE(wide->usesFallback);

        Dx12TargetOperations srgb(nullptr), linear(nullptr);
        srgb.addColorTarget(TargetDescriptor(renderTarget("srgb", 4, 4, R8G8B8A8_UNORM, true)));
        linear.addColorTarget(TargetDescriptor(renderTarget("linear", 4, 4, R8G8B8A8_UNORM, false)));
        // Size and format are the same here; the sRGB flag has to reach the key, or the second
        // request would get a pipeline with the wrong view format.
        EXPECT_NE(srgb.getTargetsKey(), linear.getTargetsKey());
        Dx12Pso* gammaCorrected = request(&mesh, &srgb);
        EXPECT_NE(gammaCorrected, request(&mesh, &linear));
        ASSERT_EQ(built.size(), 3u);
        EXPECT_EQ(built[1].RTVFormats[0], DXGI_FORMAT_R8G8B8A8_UNORM_SRGB);
        EXPECT_EQ(built[2].RTVFormats[0], DXGI_FORMAT_R8G8B8A8_UNORM);
    }

    TEST_F(Dx12PsoTest, AFailedCreationIsLoggedUsesTheTriangleDefaultAndCountsAsLoaded)
    {
        Dx12TestMesh mesh(device, fullTargetTriangle());
        Dx12TargetOperations operations(nullptr);
        operations.addColorTarget(TargetDescriptor(renderTarget("target", 4, 4)));
        Dx12Pso* fallback = request(&mesh, &operations);
        ASSERT_FALSE(fallback->usesFallback);
        // Must be registered before the failing request, which borrows its pipeline state from
        // this entry.
        Dx12PsoManager::getInstanceRef().setDefault(DEFAULT_TRIANGLE_PSO, fallback);

        failCreation = true;
        Dx12TargetOperations other(nullptr);
        // A float format makes this a request the cache has not seen, so it reaches the hook and
        // is refused.
        other.addColorTarget(TargetDescriptor(renderTarget("other", 4, 4, R16G16B16A16_FLOAT)));
        Dx12Pso* failed = request(&mesh, &other);
        EXPECT_EQ(count("Could not create Graphics PSO. Aborting."), 1u);
        EXPECT_EQ(count("Error while trying to load PSO."), 1u);
        EXPECT_EQ(failed->loadState, LOADED);
        EXPECT_TRUE(failed->usesFallback);
        EXPECT_EQ(failed->pipelineState, fallback->pipelineState);
        // Not rebuilt on the next request.
        EXPECT_EQ(request(&mesh, &other), failed);
        EXPECT_EQ(count("Could not create Graphics PSO. Aborting."), 1u);

        // A patch list is no pipeline of its own either, and never the compute default.
        Dx12TestMesh patches(device, fullTargetTriangle());
        patches.setTopology(PRIMITIVE_TOPOLOGY_3_CONTROL_POINT_PATCHLIST);
        // Creation works again, so the fallback below comes from the patch topology and not from a
        // forced refusal.
        failCreation = false;
        Dx12TargetOperations third(nullptr);
        third.addColorTarget(TargetDescriptor(renderTarget("third", 4, 4, R8G8B8A8_UNORM, true)));
        Dx12Pso* patched = request(&patches, &third);
        EXPECT_TRUE(patched->usesFallback);
        EXPECT_EQ(patched->pipelineState, fallback->pipelineState);
    }

    TEST_F(Dx12PsoTest, AComputePassBuildsAComputePipelineOrLogsAProgramWithoutComputeStage)
    {
        TestComputePass pass;
        PsoDescription description;
        description.program = program.get();
        description.shader = &shader;
        description.pass = &pass;
        // The key is set by hand to the program's hash; mesh and targets stay unset.
        description.key = program->programHash;
        Dx12Pso* missing = Dx12PsoManager::getInstanceRef().getOrCreate(description);
        EXPECT_EQ(count("Creation of Compute PSO failure. Pass is compute, yet linked program 'Flat' has no compute shader available. "
                        "Aborting."),
                  1u);
        EXPECT_EQ(count("Error while trying to load PSO."), 1u);
        EXPECT_TRUE(missing->usesFallback);
        EXPECT_EQ(missing->loadState, LOADED);
        EXPECT_EQ(Dx12PsoManager::getInstanceRef().getOrCreate(description), missing);
        EXPECT_EQ(count("Error while trying to load PSO."), 1u);

        std::unique_ptr<Dx12Program> computeProgram =
            compiled("Compute", nullptr, nullptr, "[numthreads(1, 1, 1)] void main() {}\n");
        ASSERT_NE(computeProgram->bytecodes[COMPUTE_SHADER], nullptr);
        description.program = computeProgram.get();
        // The key has to change along with the program: with the old hash the lookup would find
        // the failed entry again.
        description.key = computeProgram->programHash;
        Dx12Pso* compute = Dx12PsoManager::getInstanceRef().getOrCreate(description);
        EXPECT_FALSE(compute->usesFallback);
        EXPECT_NE(compute->pipelineState, nullptr);
        EXPECT_EQ(compute->mesh, nullptr);
        EXPECT_EQ(compute->targetOperations, nullptr);
    }
}
