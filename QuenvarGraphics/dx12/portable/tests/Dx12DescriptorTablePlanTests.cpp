// Where each descriptor of a shader's tables comes from, worked out without a device: the binding rules hold
// even where the platform's tables read zeros.
#include <testSupport/nullGraphics/NullBuffer.h>
#include <testSupport/nullGraphics/NullShader.h>
#include <testSupport/nullGraphics/NullTexture.h>

#include <QuenvarGraphics/dx12/portable/Dx12DescriptorTablePlan.h>

#include <gtest/gtest.h>

#include <unordered_map>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx12;

namespace
{
    // Holds everything a plan is computed from as plain members. A test fills in the registers the
    // program reads, binds objects to the shader and calls plan(), with no device involved.
    class Dx12DescriptorTablePlanTest : public ::testing::Test
    {
    protected:
        // Hands out pointers to the fixture's maps, so a change made to them before the next
        // plan() is seen, but rootViews is copied at the time of the call.
        Dx12TablePlanProgram program()
        {
            return {&cbvIndices, &srvIndices, &uavIndices, &samplerIndices, &dimensions, rootViews};
        }

        // Builds a new plan on each call from the current members. Whether a constant buffer is
        // allocated, and at which address, comes through the callback and not from the buffer.
        Dx12DescriptorTablePlan plan()
        {
            return planDescriptorTables(shader, program(), [this](const ConstantBuffer& buffer) {
                const auto found = uses.find(&buffer);
                // A buffer that a test does not list counts as allocated at 0x1000, so only tests
                // about refusal or addresses have to fill the map.
                return found != uses.end() ? found->second : Dx12ConstantBufferUse{true, 0x1000};
            });
        }

        qvTestSupport::NullShader shader;
        // Keys are {space, register}, the reverse of the shader's add calls, which take the
        // register first. The value is a position in the table, or a root parameter for constant
        // buffers in root view mode.
        Dx12RegisterIndices cbvIndices;
        Dx12RegisterIndices srvIndices;
        Dx12RegisterIndices uavIndices;
        Dx12RegisterIndices samplerIndices;
        // Dimension the program declares for its shader resources; a bound object that does not
        // fit it is not used.
        std::unordered_map<uint32_t, uint32_t> dimensions;
        std::unordered_map<const ConstantBuffer*, Dx12ConstantBufferUse> uses;
        bool rootViews = false;
    };

    // A value-initialised entry is what a position holds when nothing suitable is bound to it.
    const Dx12TableEntry defaultEntry{};

    // Buffers bound as shader resources are told apart by their resource type.
    class TypedBuffer : public qvTestSupport::NullBuffer
    {
    public:
        explicit TypedBuffer(RESOURCE_TYPE type) { _resourceType = type; }
    };

    TEST_F(Dx12DescriptorTablePlanTest, TexturesTakeTheViewThatFitsTheDeclaredDimensionOrKeepTheDefault)
    {
        // t0 to t3 at table positions 0 to 3: Texture2D, TextureCube, Texture3D, Texture2DArray.
        for (uint32_t slot = 0; slot < 4; ++slot)
            srvIndices[{0, slot}] = slot;
        dimensions = {{0, D3D_SRV_DIMENSION_TEXTURE2D},
                      {1, D3D_SRV_DIMENSION_TEXTURECUBE},
                      {2, D3D_SRV_DIMENSION_TEXTURE3D},
                      {3, D3D_SRV_DIMENSION_TEXTURE2DARRAY}};
        const struct
        {
            TEX_TYPE type;
            uint32_t slot;
            bool gamma;
            // Expected source for the pairing: a fitting texture gives the linear or the sRGB view
            // according to its gamma flag, a misfit gives the program's default. A plain 2D
            // texture fits a Texture2DArray register too, but neither a cube nor a 3D one.
            DX12_TABLE_SOURCE expected;
        } cases[] = {
            {TEX_2D, 0, false, TABLE_TEXTURE_LINEAR_VIEW},     {TEX_2D, 0, true, TABLE_TEXTURE_SRGB_VIEW},
            {TEX_CUBEMAP, 0, false, TABLE_PROGRAM_DEFAULT},    {TEX_3D, 0, false, TABLE_PROGRAM_DEFAULT},
            {TEX_CUBEMAP, 1, true, TABLE_TEXTURE_SRGB_VIEW},   {TEX_2D, 1, false, TABLE_PROGRAM_DEFAULT},
            {TEX_3D, 2, false, TABLE_TEXTURE_LINEAR_VIEW},     {TEX_CUBEMAP, 2, false, TABLE_PROGRAM_DEFAULT},
            {TEX_2D, 3, false, TABLE_TEXTURE_LINEAR_VIEW},
        };
        for (const auto& test : cases)
        {
            SCOPED_TRACE(testing::Message() << "type " << test.type << " at t" << test.slot << " gamma " << test.gamma);
            qvTestSupport::NullTexture texture;
            if (test.type == TEX_CUBEMAP)
                texture.prepareAsCubemap();
            else if (test.type == TEX_3D)
                texture.prepareAsTexture3d();
            texture.setGammaCorrected(test.gamma);
            shader.addTexture(&texture, test.slot, 0);
            const Dx12DescriptorTablePlan made = plan();
            // The table has one entry for each register the program reads, four here, although a
            // single texture is bound at a time.
            ASSERT_EQ(made.resourceTable.size(), 4u);
            EXPECT_EQ(made.resourceTable[test.slot].source, test.expected);
            // A default entry must not keep a pointer to the rejected texture.
            EXPECT_EQ(made.resourceTable[test.slot].object, test.expected == TABLE_PROGRAM_DEFAULT ? nullptr : &texture);
            // The texture dies at the end of each round while the shader lives on in the fixture,
            // so the binding has to be removed before the next plan.
            shader.forgetTexture(test.slot, 0);
        }
    }

    TEST_F(Dx12DescriptorTablePlanTest, BindingsTheProgramDoesNotReadChangeNothing)
    {
        srvIndices[{0, 0}] = 0;
        samplerIndices[{0, 0}] = 0;
        dimensions = {{0, D3D_SRV_DIMENSION_TEXTURE2D}};
        qvTestSupport::NullTexture texture;
        qvTestSupport::NullSampler sampler;
        // t5, t0 in space 1, s3 and b0 are read by no stage.
        shader.addTexture(&texture, 5, 0);
        // The register number matches t0 but the space does not, and both are part of the key.
        shader.addTexture(&texture, 0, 1);
        shader.addSampler(&sampler, 3, 0);
        shader.addConstantBuffer(0, 0);
        const Dx12DescriptorTablePlan made = plan();
        // The registers that are read, t0 and s0, have nothing bound, so each table keeps its one
        // default entry and the stray bindings add none.
        EXPECT_EQ(made.resourceTable, std::vector<Dx12TableEntry>{defaultEntry});
        EXPECT_EQ(made.samplerTable, std::vector<Dx12TableEntry>{defaultEntry});
        EXPECT_TRUE(made.rootViews.empty());
    }

    TEST_F(Dx12DescriptorTablePlanTest, EachKindGoesToItsRegistersPosition)
    {
        // The root signature's order: shader resources, unordered access, then constant buffers.
        srvIndices = {{{0, 0}, 0}, {{0, 1}, 1}, {{0, 2}, 2}};
        // The numbering continues across the kinds because they share one table: shader resources
        // at 0 to 2, unordered access at 3 and constant buffers at 4 and 5. Samplers count from 0
        // again, as they have a table of their own.
        uavIndices = {{{0, 0}, 3}};
        cbvIndices = {{{0, 0}, 4}, {{2, 1}, 5}};
        samplerIndices = {{{0, 0}, 0}, {{0, 4}, 1}};
        // The acceleration structure's register is declared with the unknown dimension, which is
        // what tells it from the buffer registers on either side.
        dimensions = {{0, D3D_SRV_DIMENSION_BUFFER}, {1, D3D_SRV_DIMENSION_UNKNOWN}, {2, D3D_SRV_DIMENSION_BUFFER}};

        TypedBuffer buffer(BUFFER);
        TypedBuffer structure(ACCELERATION_STRUCTURE);
        TypedBuffer misplaced(ACCELERATION_STRUCTURE);
        qvTestSupport::NullBuffer unordered;
        qvTestSupport::NullSampler sampler;
        shader.addTexture(&buffer, 0, 0);
        shader.addTexture(&structure, 1, 0);
        // An acceleration structure at a register declared as a buffer keeps the default.
        shader.addTexture(&misplaced, 2, 0);
        shader.addUavBuffer(&unordered, 0, 0);
        ConstantBuffer* first = shader.addConstantBuffer(0, 0);
        // Register 1 in space 2, found under the key {2, 1} and so placed at position 5.
        ConstantBuffer* spaced = shader.addConstantBuffer(1, 2);
        shader.addSampler(&sampler, 4, 0);

        const Dx12DescriptorTablePlan made = plan();
        const std::vector<Dx12TableEntry> resources = {{TABLE_BUFFER_SHADER_VIEW, &buffer},
                                                       {TABLE_BUFFER_SHADER_VIEW, &structure},
                                                       defaultEntry,
                                                       {TABLE_BUFFER_UNORDERED_VIEW, &unordered},
                                                       {TABLE_CONSTANT_BUFFER_VIEW, first},
                                                       {TABLE_CONSTANT_BUFFER_VIEW, spaced}};
        EXPECT_EQ(made.resourceTable, resources);
        // s0 is read but unbound and stays at the default, while s4 lands at position 1: positions
        // follow the map, not the register numbers.
        EXPECT_EQ(made.samplerTable, (std::vector<Dx12TableEntry>{defaultEntry, {TABLE_SAMPLER_VIEW, &sampler}}));
        EXPECT_EQ(made.heapCount(), 2u);
        // With both tables present the resource heap comes first, so the samplers move to slot 1.
        EXPECT_EQ(made.samplerHeapSlot(), 1);

        // A buffer whose allocation was refused binds nothing: the default stays.
        uses[spaced] = Dx12ConstantBufferUse{false, 0};
        EXPECT_EQ(plan().resourceTable[5], defaultEntry);
    }

    TEST_F(Dx12DescriptorTablePlanTest, SamplersAloneTakeHeapSlotZero)
    {
        samplerIndices = {{{0, 0}, 0}};
        qvTestSupport::NullSampler sampler;
        shader.addSampler(&sampler, 0, 0);
        const Dx12DescriptorTablePlan made = plan();
        EXPECT_TRUE(made.resourceTable.empty());
        // Without resource entries no heap is reserved for them, so the sampler slot drops from 1
        // to 0. An empty plan needs no heap at all.
        EXPECT_EQ(made.heapCount(), 1u);
        EXPECT_EQ(made.samplerHeapSlot(), 0);
        EXPECT_EQ(made.samplerTable, (std::vector<Dx12TableEntry>{{TABLE_SAMPLER_VIEW, &sampler}}));
        EXPECT_EQ(Dx12DescriptorTablePlan().heapCount(), 0u);
    }

    TEST_F(Dx12DescriptorTablePlanTest, RootViewModeListsTheConstantBuffersParametersAndAddresses)
    {
        rootViews = true;
        // The table holds t0 alone; b0 and b1 are root parameters 1 and 2.
        srvIndices = {{{0, 0}, 0}};
        // In this mode the values are root parameter indices, so they do not extend the table: b0,
        // b1 and b2 are parameters 1, 2 and 3.
        cbvIndices = {{{0, 0}, 1}, {{0, 1}, 2}, {{0, 2}, 3}};
        dimensions = {{0, D3D_SRV_DIMENSION_TEXTURE2D}};
        ConstantBuffer* first = shader.addConstantBuffer(0, 0);
        ConstantBuffer* second = shader.addConstantBuffer(1, 0);
        ConstantBuffer* refused = shader.addConstantBuffer(2, 0);
        uses[first] = {true, 0x20000};
        uses[second] = {true, 0x20100};
        // The refused buffer is left out of the list altogether, not entered with address 0, so
        // parameter 3 does not appear.
        uses[refused] = {false, 0};
        const Dx12DescriptorTablePlan made = plan();
        // Nothing is bound at t0, and the three constant buffers must not show up here.
        EXPECT_EQ(made.resourceTable, std::vector<Dx12TableEntry>{defaultEntry});
        // Each binding joins the parameter from the map, the address from the callback and the
        // buffer itself: b1 becomes {2, 0x20100, second}.
        EXPECT_EQ(made.rootViews, (std::vector<Dx12RootViewBinding>{{1, 0x20000, first}, {2, 0x20100, second}}));
    }
}
