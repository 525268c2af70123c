/*
 * Checks how pipeline keys and the blend, depth-stencil and raster descriptions are derived, first
 * from plain values and then from real composition passes. The plain tests pin the topology and
 * depth format mappings, the order in which keys are chained and the default descriptions. The
 * pass tests start a null graphics back-end whose allocator makes Direct3D 12 states, append
 * passes to one compositor node and compare what fillStateDescriptions and passStateKeyOf give for
 * them. A pass uses the states set on it, and defaults fill the rest.
 */
#include "Dx12GoldenHashes.h"

#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/InstancingPass.h>
#include <QuenvarGraphics/composition/PostProcessPass.h>
#include <QuenvarGraphics/composition/RenderScenePass.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/dx12/portable/Dx12PsoStates.h>
#include <QuenvarGraphics/dx12/portable/Dx12States.h>
#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/resources/RasterStateManager.h>

#include <testSupport/nullGraphics/NullGraphicsFixture.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace qvGraphics;
using namespace qvGraphics::dx12;

namespace
{
    using dx12Golden::combine;
    const auto f = dx12Golden::f8;

    // A pipeline stores only the class of a topology, so list, strip and adjacency variants of
    // lines or triangles share one type. The exact topology is set on the command list instead.
    TEST(Dx12PsoKeysTest, TopologiesMapToTheirClassAndPatchListsToPatch)
    {
        const struct
        {
            PRIMITIVE_TOPOLOGY topology;
            D3D12_PRIMITIVE_TOPOLOGY_TYPE type;
        } cases[] = {
            {PRIMITIVE_TOPOLOGY_UNDEFINED, D3D12_PRIMITIVE_TOPOLOGY_TYPE_UNDEFINED},
            {PRIMITIVE_TOPOLOGY_POINTLIST, D3D12_PRIMITIVE_TOPOLOGY_TYPE_POINT},
            {PRIMITIVE_TOPOLOGY_LINELIST, D3D12_PRIMITIVE_TOPOLOGY_TYPE_LINE},
            {PRIMITIVE_TOPOLOGY_LINESTRIP, D3D12_PRIMITIVE_TOPOLOGY_TYPE_LINE},
            {PRIMITIVE_TOPOLOGY_LINELIST_ADJ, D3D12_PRIMITIVE_TOPOLOGY_TYPE_LINE},
            {PRIMITIVE_TOPOLOGY_LINESTRIP_ADJ, D3D12_PRIMITIVE_TOPOLOGY_TYPE_LINE},
            {PRIMITIVE_TOPOLOGY_TRIANGLELIST, D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE},
            {PRIMITIVE_TOPOLOGY_TRIANGLESTRIP, D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE},
            {PRIMITIVE_TOPOLOGY_TRIANGLELIST_ADJ, D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE},
            {PRIMITIVE_TOPOLOGY_TRIANGLESTRIP_ADJ, D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE},
        };
        for (const auto& c : cases)
            EXPECT_EQ(toTopologyType(c.topology), c.type) << c.topology;
        // Relies on the patch list enumerators being consecutive, so that the loop visits the 32
        // values from 1 to 32 control points. All of them share the one patch type.
        for (unsigned int value = PRIMITIVE_TOPOLOGY_1_CONTROL_POINT_PATCHLIST; value <= PRIMITIVE_TOPOLOGY_32_CONTROL_POINT_PATCHLIST; ++value)
            EXPECT_EQ(toTopologyType(static_cast<PRIMITIVE_TOPOLOGY>(value)), D3D12_PRIMITIVE_TOPOLOGY_TYPE_PATCH) << value;
    }

    TEST(Dx12PsoKeysTest, DepthFormatsMapToTheDepthFormatOfTheirMemoryAndOthersStay)
    {
        const struct
        {
            // Several formats can lead to one depth format: 19 and 21 both give 20, and 53 and 54
            // both give 55.
            unsigned int from, to;
        } mapped[] = {{19, 20}, {21, 20}, {39, 40}, {41, 40}, {44, 45}, {46, 45}, {53, 55}, {54, 55}};
        for (const auto& c : mapped)
            EXPECT_EQ(static_cast<unsigned int>(depthViewFormatOf(static_cast<FORMAT>(c.from))), c.to) << c.from;
        // The targets of the table above, 20, 40, 45 and 55, are among these values. Mapping a
        // format that is already a depth format therefore changes nothing, and applying the
        // function twice gives the same as once.
        for (unsigned int other : {0u, 2u, 20u, 28u, 29u, 40u, 45u, 55u, 87u})
            EXPECT_EQ(static_cast<unsigned int>(depthViewFormatOf(static_cast<FORMAT>(other))), other);
    }

    TEST(Dx12PsoKeysTest, TheGraphicsKeyChainsItsInputsInOrder)
    {
        const uint64_t mesh = 0x1111, instances = 0x2222, program = 0x3333, states = 0x4444, targets = 0x5555;
        // The mesh key is the seed of the chain and is not combined itself. The other four follow
        // in parameter order, and another order would give other keys for the same pipeline
        // inputs.
        uint64_t k = mesh;
        k = combine(k, f(instances));
        k = combine(k, f(program));
        k = combine(k, f(states));
        k = combine(k, f(targets));
        EXPECT_EQ(graphicsPsoKeyOf(mesh, instances, program, states, targets), k);
        // Every input moves it.
        EXPECT_NE(graphicsPsoKeyOf(mesh + 1, instances, program, states, targets), k);
        EXPECT_NE(graphicsPsoKeyOf(mesh, instances, program, states, targets + 1), k);

        Dx12BlendState blend;
        Dx12DepthStencilState depth;
        Dx12RasterState raster;
        // Unlike the graphics key, this chain starts from 0, so the blend key is combined as well.
        // The order is blend, depth-stencil, raster.
        const uint64_t expected =
            combine(combine(combine(0, f(blend.getDescriptionKey())), f(depth.getDescriptionKey())), f(raster.getDescriptionKey()));
        EXPECT_EQ(combineStateKeys(&blend, &depth, &raster), expected);
    }

    TEST(Dx12PsoKeysTest, DefaultDescriptionsHaveNoDepthTestAndNoopLogicOps)
    {
        D3D12_BLEND_DESC blend;
        D3D12_DEPTH_STENCIL_DESC depth;
        D3D12_RASTERIZER_DESC raster;
        // Filling the structure with a pattern first makes any byte that the function leaves alone
        // show up in the comparison with zero below.
        std::memset(&depth, 0xAB, sizeof(depth));
        fillDefaultStateDescriptions(blend, depth, raster);
        for (const D3D12_RENDER_TARGET_BLEND_DESC& target : blend.RenderTarget)
        {
            EXPECT_EQ(target.BlendEnable, FALSE);
            EXPECT_EQ(target.LogicOpEnable, FALSE);
            EXPECT_EQ(target.SrcBlend, D3D12_BLEND_ONE);
            EXPECT_EQ(target.DestBlend, D3D12_BLEND_ZERO);
            EXPECT_EQ(target.BlendOpAlpha, D3D12_BLEND_OP_ADD);
            EXPECT_EQ(target.LogicOp, D3D12_LOGIC_OP_NOOP);
            EXPECT_EQ(target.RenderTargetWriteMask, D3D12_COLOR_WRITE_ENABLE_ALL);
        }
        const D3D12_DEPTH_STENCIL_DESC zero = {};
        // The comparison covers the whole structure, including the padding after the two one-byte
        // stencil masks. Setting only the named fields would leave 0xAB there and fail.
        EXPECT_EQ(std::memcmp(&depth, &zero, sizeof(zero)), 0);
        EXPECT_EQ(raster.FillMode, D3D12_FILL_MODE_SOLID);
        EXPECT_EQ(raster.CullMode, D3D12_CULL_MODE_BACK);
        EXPECT_EQ(raster.FrontCounterClockwise, TRUE);
        EXPECT_EQ(raster.DepthClipEnable, TRUE);
        EXPECT_EQ(raster.ConservativeRaster, D3D12_CONSERVATIVE_RASTERIZATION_MODE_OFF);
    }

    // The null back-end with this back-end's states, so that the passes' states and the shared defaults are
    // Direct3D 12 ones.
    class Dx12StateAllocator : public qvTestSupport::NullDataAllocator
    {
    public:
        // The tests cast states from the managers to their Dx12 types with static_cast. That is
        // valid only because these three overrides create exactly those types.
        BlendState* createBlendState() override { return new Dx12BlendState(); }
        DepthStencilState* createDepthStencilState() override { return new Dx12DepthStencilState(); }
        RasterState* createRasterState() override { return new Dx12RasterState(); }
    };

    class Dx12PassStatesTest : public qvTestSupport::NullGraphicsFixture
    {
    protected:
        void SetUp() override
        {
            NullGraphicsFixture::SetUp();
            // The factory has to be in place before start(), so that the states created from then
            // on come from this allocator.
            allocatorFactory = [] { return new Dx12StateAllocator(); };
            // A failed start leaves SetUp here with operations still null. GoogleTest then skips
            // the test body, so no test dereferences it.
            ASSERT_TRUE(start());
            operations = CompositorManager::getInstanceRef().createOrRetrieve("c")->addNode()->addOperations();
        }

        // Compares raw bytes, padding included, so both structures must have been filled the same
        // way and not merely hold equal fields.
        static bool same(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) == 0; }

        TargetOperations* operations = nullptr;
    };

    TEST_F(Dx12PassStatesTest, DrawingPassesTakeTheirOwnStatesOrTheSharedDefaults)
    {
        // The two passes complement each other: scene sets only a blend state and instancing only
        // a raster state. Each thus shows one state of its own next to defaults for the others.
        RenderScenePass* scene = operations->addRenderScenePass(TargetOperations::APPEND);
        InstancingPass* instancing = operations->addInstancingPass(TargetOperations::APPEND);
        ASSERT_NE(scene, nullptr);
        auto* additive = static_cast<Dx12BlendState*>(BlendStateManager::getInstanceRef().createOrRetrieve("additive"));
        additive->setBlendEnabled(true, 0);
        additive->setDestBlend(BLEND_ONE, 0);
        // The setters come before load(), and the state's description is read only after it. Keep
        // that order when adding a state here.
        additive->load();
        auto* wire = static_cast<Dx12RasterState*>(RasterStateManager::getInstanceRef().createOrRetrieve("wire"));
        wire->setFillMode(FILL_WIREFRAME);
        wire->load();
        scene->setBlendState(additive);
        instancing->setRasterState(wire);

        D3D12_BLEND_DESC blend;
        D3D12_DEPTH_STENCIL_DESC depth;
        D3D12_RASTERIZER_DESC raster;
        fillStateDescriptions(scene, blend, depth, raster);
        EXPECT_TRUE(same(&blend, &additive->getDescription(), sizeof(blend)));
        // The shared default is looked up by name, and the pointer is checked before its
        // description is read.
        auto* defaultDepth =
            static_cast<Dx12DepthStencilState*>(DepthStencilStateManager::getInstanceRef().get("DX12_DEFAULT_DEPTH_STENCIL_STATE"));
        ASSERT_NE(defaultDepth, nullptr);
        EXPECT_TRUE(same(&depth, &defaultDepth->getDescription(), sizeof(depth)));
        EXPECT_EQ(raster.FillMode, D3D12_FILL_MODE_SOLID);

        // The same three structures are filled again on purpose. Fill mode changes from solid to
        // wireframe and blending on target 0 goes back to off, so nothing of the scene pass
        // remains.
        fillStateDescriptions(instancing, blend, depth, raster);
        EXPECT_EQ(raster.FillMode, D3D12_FILL_MODE_WIREFRAME);
        EXPECT_EQ(blend.RenderTarget[0].BlendEnable, FALSE);

        // The state key combines the three states a pipeline of the pass is built with.
        auto* defaultRaster = static_cast<Dx12RasterState*>(RasterStateManager::getInstanceRef().get("DX12_DEFAULT_RASTER_STATE"));
        // The key uses the states that take effect, not just those set on the pass. Here that is
        // the pass's blend state with the default depth-stencil and raster states.
        EXPECT_EQ(passStateKeyOf(scene), combineStateKeys(additive, defaultDepth, defaultRaster));
        EXPECT_NE(passStateKeyOf(scene), passStateKeyOf(instancing));
        // No pass gives the key 0, without an error.
        EXPECT_EQ(passStateKeyOf(nullptr), 0u);
    }

    TEST_F(Dx12PassStatesTest, PostProcessPassesDrawBehindOrWithoutDepthAndKeyTheTwoApart)
    {
        PostProcessPass* front = operations->addPostProcessPass(TargetOperations::APPEND);
        PostProcessPass* behind = operations->addPostProcessPass(TargetOperations::APPEND);
        behind->setBackProcess(true);
        D3D12_BLEND_DESC blend;
        D3D12_DEPTH_STENCIL_DESC depth;
        D3D12_RASTERIZER_DESC raster;
        // Without setBackProcess the pass draws with the depth test off, so existing depth has no
        // influence on it.
        fillStateDescriptions(front, blend, depth, raster);
        EXPECT_EQ(depth.DepthEnable, FALSE);
        fillStateDescriptions(behind, blend, depth, raster);
        EXPECT_EQ(depth.DepthEnable, TRUE);
        // With depth cleared to 1, a pass drawn at depth 1 passes LESS_EQUAL where nothing nearer
        // was drawn, while LESS would reject it there too. The zero write mask leaves the depth
        // buffer as it was.
        EXPECT_EQ(depth.DepthFunc, D3D12_COMPARISON_FUNC_LESS_EQUAL);
        EXPECT_EQ(depth.DepthWriteMask, D3D12_DEPTH_WRITE_MASK_ZERO);

        // Without backProcess the key is the blend state's own; the two variants are two pipelines.
        auto* defaultBlend = static_cast<Dx12BlendState*>(BlendStateManager::getInstanceRef().get("DX12_DEFAULT_BLEND_STATE"));
        ASSERT_NE(defaultBlend, nullptr);
        // The blend key is returned as it is, not combined with 0 as combineStateKeys does.
        EXPECT_EQ(passStateKeyOf(front), defaultBlend->getDescriptionKey());
        EXPECT_NE(passStateKeyOf(front), passStateKeyOf(behind));
    }

    TEST_F(Dx12PassStatesTest, PassesWithoutPipelineOfTheirOwnGetTheDefaultsAfterALogLine)
    {
        Pass* clear = operations->addClearTargetsPass(TargetOperations::APPEND);
        D3D12_BLEND_DESC blend, expectedBlend;
        D3D12_DEPTH_STENCIL_DESC depth, expectedDepth;
        D3D12_RASTERIZER_DESC raster, expectedRaster;
        // The expected values come from the default filler itself, so this test follows the
        // defaults when they change. Their actual values are pinned in the test of the default
        // descriptions.
        fillDefaultStateDescriptions(expectedBlend, expectedDepth, expectedRaster);
        // The pattern proves that the call writes the depth description even for a pass type it
        // does not support.
        std::memset(&depth, 0xAB, sizeof(depth));
        fillStateDescriptions(clear, blend, depth, raster);
        EXPECT_TRUE(log.contains("Requested a fill of PSO's state describers from an unsupported pass type. Filling defaults", "Dx12Pso"));
        EXPECT_TRUE(same(&blend, &expectedBlend, sizeof(blend)));
        EXPECT_TRUE(same(&depth, &expectedDepth, sizeof(depth)));
        EXPECT_TRUE(same(&raster, &expectedRaster, sizeof(raster)));
        // An unsupported pass type shares the key 0 with a missing pass.
        EXPECT_EQ(passStateKeyOf(clear), 0u);

        // No pass: the defaults, silently.
        const size_t lines = log.entries.size();
        // The line count is taken just before this call because the clear pass has already logged.
        // Only a line added by the null pass would change it.
        fillStateDescriptions(nullptr, blend, depth, raster);
        EXPECT_EQ(log.entries.size(), lines);
        EXPECT_TRUE(same(&depth, &expectedDepth, sizeof(depth)));
    }
}
