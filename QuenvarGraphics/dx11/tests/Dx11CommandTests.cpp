/*
 * Runs the Direct3D 11 commands one by one or in a list and reads the result back from the
 * context, or from rendered pixels for the draws. Some commands skip work by comparing with a
 * record of what was last set: Dx11PassUtils for the depth-stencil state, Dx11LayoutManager for
 * the input layout. The tests therefore change the context behind such a record to tell a skipped
 * call from a repeated one, and reset the record where that matters. Input slot 0 carries instance
 * data and mesh buffers start at slot 1. The last part checks, without a device, how
 * Dx11CommandList orders, stores and destroys its commands.
 */
#include "Dx11TestPrograms.h"
#include "Dx11TestSupport.h"

#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/ShaderCustomSlots.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/dx11/Dx11BindingCommands.h>
#include <QuenvarGraphics/dx11/Dx11Buffer.h>
#include <QuenvarGraphics/dx11/Dx11InputCommands.h>
#include <QuenvarGraphics/dx11/Dx11InputElements.h>
#include <QuenvarGraphics/dx11/Dx11LayoutManager.h>
#include <QuenvarGraphics/dx11/Dx11Mesh.h>
#include <QuenvarGraphics/dx11/Dx11PassUtils.h>
#include <QuenvarGraphics/dx11/Dx11PipelineCommands.h>
#include <QuenvarGraphics/dx11/Dx11Program.h>
#include <QuenvarGraphics/dx11/Dx11Sampler.h>
#include <QuenvarGraphics/dx11/Dx11Shader.h>
#include <QuenvarGraphics/dx11/Dx11States.h>
#include <QuenvarGraphics/dx11/Dx11Texture.h>

#include <cstring>
#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx11;
using qvTestSupport::bytesOf;
using qvTestSupport::meshAttribute;

namespace
{
    // Each instance moves the triangle by its own offset, read from input slot 0.
    const char* const offsetVertexStage =
        "struct VertexInput { float3 position : POSITION; float4 offset : INSTANCE_OFFSET; };\n"
        "float4 main(VertexInput input) : SV_POSITION { return float4(input.position + input.offset.xyz, 1.0); }\n";
    // The draw test looks for exactly this white at chosen pixels to tell whether an instance was
    // drawn there.
    const char* const whitePixelStage = "float4 main() : SV_TARGET { return float4(1.0, 1.0, 1.0, 1.0); }\n";

    // The least that makes a program with a compute stage and no other, for checking that a switch
    // unbinds the drawing stages.
    const char* const emptyCompute = "[numthreads(1, 1, 1)] void main() {}\n";

    // Sixteen bytes of nothing in particular per instance.
    class PlainSlot : public ShaderInstanceCustomSlot
    {
    public:
        explicit PlainSlot(const char* semantic) { _semanticName = semantic; }
        // Sixteen bytes make one four-float element, which matches the float4 INSTANCE_OFFSET of
        // the vertex stage.
        unsigned int getDataByteSize() override { return 16; }
        void fillDataBuffer(Entity*, void* destination) override { std::memset(destination, 0, 16); }
    };

    // The helpers build on each other: program compiles sources, shader attaches a program, and
    // preparedOffsetShader joins both and adds the instance slot.
    class Dx11CommandTest : public qvTestSupport::Dx11Test
    {
    protected:
        // Reports a failed compilation with the compiler's text but still returns the program,
        // since a fatal assertion cannot be used in a function that returns a value.
        Dx11Program* program(const char* name, const qvGraphics::ProgramSourcesHolder& sources)
        {
            auto* made = static_cast<Dx11Program*>(ProgramManager::getInstanceRef().createOrRetrieve(name));
            made->setFromMemory(sources);
            EXPECT_TRUE(made->load()) << qvTestSupport::textOf(made->getLastCompilationResult().getErrorMessage());
            return made;
        }

        Dx11Shader* shader(const char* name, Program* with)
        {
            auto* made = static_cast<Dx11Shader*>(ShaderManager::getInstanceRef().createOrRetrieve(name));
            made->setProgram(with);
            return made;
        }

        // A shader of a program of its own that reads INSTANCE_OFFSET per instance, prepared as for a draw.
        Dx11Shader* preparedOffsetShader(const char* name)
        {
            Dx11Shader* made = shader(name, program(name, qvTestSupport::sourcesOf(offsetVertexStage, whitePixelStage)));
            // The semantic has to be the one the vertex stage declares, or no input layout can be
            // created for this shader.
            made->addInstanceMemorySlot()->setAsCustom(new PlainSlot("INSTANCE_OFFSET"));
            // Preparation comes after the slot is added, because it is what takes up a change of
            // slots. The feeder is then told that writing is over, as no instance is written.
            made->prepareForRendering();
            made->getFeeder().finishWriting();
            return made;
        }

        // Three positions and no indices: a mesh whose layout is POSITION alone.
        static bool loadTriangle(Dx11Mesh& mesh, const char* name)
        {
            // Nine floats are three positions of 12 bytes. They can all be zero because the tests
            // using this mesh look at layouts and draw nothing.
            const std::vector<float> positions(9, 0.f);
            qvTestSupport::fillMesh(mesh, name, {meshAttribute("POSITION", R32G32B32_FLOAT)}, {bytesOf(positions)}, 3, {}, qvGraphics::UINT16, 0);
            return mesh.load();
        }

        // The layout the context holds now.
        ID3D11InputLayout* boundLayout()
        {
            // The getter adds a reference that the ComPtr gives back on return. The raw pointer is
            // meant for comparison and stays valid only while something else holds the layout.
            ComPtr<ID3D11InputLayout> layout;
            context->IAGetInputLayout(layout.GetAddressOf());
            return layout.Get();
        }
    };

    TEST_F(Dx11CommandTest, DrawCommandsDrawTheirIndicesOrVerticesAndInstances)
    {
        // Vertices 0-2: a small counter-clockwise triangle around the origin; indices 3-5 repeat it. Instances 0, 1 and 2 put it
        // at the left, the middle and the right of the target.
        const std::vector<float> positions = {-0.1f, -0.1f, 0.5f, 0.1f, -0.1f, 0.5f, 0.f, 0.1f, 0.5f};
        // The first three indices name one vertex and form a triangle without area, so an indexed
        // draw shows something only if it starts at index 3.
        const std::vector<uint16_t> indices = {2, 2, 2, 0, 1, 2};
        Dx11Mesh mesh;
        qvTestSupport::fillMesh(mesh, "small", {meshAttribute("POSITION", R32G32B32_FLOAT)}, {bytesOf(positions)}, 3, bytesOf(indices),
                                qvGraphics::UINT16, 6);
        ASSERT_TRUE(mesh.load());

        // Four floats per instance, of which the vertex stage adds the first three to the
        // position: x moves by -0.5, 0 and 0.5.
        const std::vector<float> offsets = {-0.5f, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0, 0, 0};
        Dx11Buffer instances;
        instances.setResourceName("offsets");
        instances.setUsage(USAGE_IMMUTABLE);
        instances.setBindFlags(BIND_VERTEX_BUFFER);
        instances.setElementByteSize(16);
        instances.setElementCount(3);
        instances.setCpuData(bytesOf(offsets));
        ASSERT_TRUE(instances.load());

        // The stages are compiled and set directly, without a program or shader object, so the
        // draw depends on no other command than the three in the list.
        ComPtr<ID3DBlob> vertexCode = qvTestSupport::compileStage(offsetVertexStage, "vs_5_0");
        ComPtr<ID3DBlob> pixelCode = qvTestSupport::compileStage(whitePixelStage, "ps_5_0");
        ASSERT_NE(vertexCode, nullptr);
        ASSERT_NE(pixelCode, nullptr);
        ComPtr<ID3D11VertexShader> vertexShader;
        ComPtr<ID3D11PixelShader> pixelShader;
        device->CreateVertexShader(vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(), nullptr, vertexShader.GetAddressOf());
        device->CreatePixelShader(pixelCode->GetBufferPointer(), pixelCode->GetBufferSize(), nullptr, pixelShader.GetAddressOf());
        Dx11InputElements elements;
        elements.addMeshAttributes(mesh.getInputLayout(), false);
        // One row of four floats, the 16 bytes that separate two instances in the buffer.
        elements.addInstanceValue("INSTANCE_OFFSET", R32G32B32A32_FLOAT, 1);
        // Direct3D 11 checks a layout against the input signature in the compiled vertex stage, so
        // the bytecode must be the one the draw uses.
        ID3D11InputLayout* inputLayout = Dx11LayoutManager::getInstanceRef().create(mesh.getInputLayout(), 1, vertexCode.Get(), elements, "offsets");
        ASSERT_NE(inputLayout, nullptr);

        // The numbers given to the draw are the first index or vertex, how many, the instance
        // count and the first instance. So 3, 3, 2, 1 draws indices 3 to 5 for instances 1 and 2,
        // in the middle and at the right. A count of 0 draws without instancing and reads instance
        // 0, at the left.
        const struct
        {
            const char* name;
            Dx11DrawCommand draw;
            bool left, middle, right;
        } cases[] = {
            {"IndexedWithoutInstances", Dx11DrawCommand(context, 3, 3, 0, 0, true), true, false, false},
            {"IndexedInstances", Dx11DrawCommand(context, 3, 3, 2, 1, true), false, true, true},
            {"DegenerateIndicesDrawNothing", Dx11DrawCommand(context, 0, 3, 3, 0, true), false, false, false},
            {"VerticesInstanced", Dx11DrawCommand(context, 0, 3, 1, 2, false), false, false, true},
        };
        for (const auto& c : cases)
        {
            // A new target for each case, so no pixel is left over from the draw before.
            qvTestSupport::OffscreenTarget target(device, context);
            target.bind();
            Dx11CommandList commands;
            // Binds the offsets with a stride of 16 bytes from byte 0. The mesh command after it
            // leaves this slot alone, and both must run before the draw.
            commands.push_back(std::make_unique<Dx11InstanceBufferCommand>(&instances, 16, 0));
            commands.push_back(std::make_unique<Dx11SwitchRenderableCommand>(&mesh, context));
            // The table is constant, so the list gets a copy of the command.
            commands.push_back(std::make_unique<Dx11DrawCommand>(c.draw));
            context->IASetInputLayout(inputLayout);
            context->VSSetShader(vertexShader.Get(), nullptr, 0);
            context->PSSetShader(pixelShader.Get(), nullptr, 0);
            executeCommands(commands);
            ASSERT_EQ(target.readAndSave(std::string("Dx11Draw") + c.name).size(), 64u * 64 * 4);
            const std::vector<unsigned char> white = {255, 255, 255, 255};
            // The target is 64 pixels wide, so an x of -0.5 lands at (-0.5 + 1) / 2 * 64 = 16, 0
            // at 32 and 0.5 at 48. A triangle reaches about 3 pixels to each side, so it cannot
            // touch the neighbouring test points.
            EXPECT_EQ(target.pixel(16, 32) == white, c.left) << c.name;
            EXPECT_EQ(target.pixel(32, 32) == white, c.middle) << c.name;
            EXPECT_EQ(target.pixel(48, 32) == white, c.right) << c.name;
        }
    }

    TEST_F(Dx11CommandTest, SwitchRenderableBindsTheMeshFromSlotOneOrUnbindsWhenItHasNoBuffers)
    {
        const std::vector<float> positions(3 * 4, 0.f);
        // Given as 8-bit indices on purpose: Direct3D 11 index buffers hold 16 or 32 bits, so the
        // mesh has to widen them.
        const std::vector<uint8_t> indices = {0, 1, 2, 3};
        Dx11Mesh mesh;
        // Two vertex buffers, POSITION in the first and EXTRA in the second, to show that the mesh
        // takes consecutive slots.
        qvTestSupport::fillMesh(mesh, "strip", {meshAttribute("POSITION", R32G32B32_FLOAT), meshAttribute("EXTRA", R32_FLOAT, 1)},
                                {bytesOf(positions), bytesOf(positions)}, 4, bytesOf(indices), qvGraphics::UINT8, 4);
        mesh.setTopology(PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        ASSERT_TRUE(mesh.load());

        Dx11SwitchRenderableCommand(&mesh, context).execute();
        ID3D11Buffer* bound[3] = {};
        UINT strides[3] = {};
        UINT offsets[3] = {};
        context->IAGetVertexBuffers(0, 3, bound, strides, offsets);
        // Slot 0 is kept for the instance data, so a mesh must not bind anything there.
        EXPECT_EQ(bound[0], nullptr);
        EXPECT_EQ(bound[1], mesh.getApiVertexBuffers()[0]);
        EXPECT_EQ(bound[2], mesh.getApiVertexBuffers()[1]);
        // Each stride follows from the attribute in that buffer: three floats for POSITION, one
        // for EXTRA.
        EXPECT_EQ(strides[1], 12u);
        EXPECT_EQ(strides[2], 4u);
        // The context's getters add a reference to what they return; without the release the
        // buffers would outlive the mesh.
        for (ID3D11Buffer* buffer : bound)
            if (buffer != nullptr)
                buffer->Release();
        ID3D11Buffer* indexBuffer = nullptr;
        DXGI_FORMAT indexFormat = DXGI_FORMAT_UNKNOWN;
        // Starts at 1 so that the 0 expected below has to come from the context.
        UINT indexOffset = 1;
        context->IAGetIndexBuffer(&indexBuffer, &indexFormat, &indexOffset);
        EXPECT_EQ(indexBuffer, mesh.getGpuIndexBuffer().getApiBuffer());
        // The 8-bit indices have become 16-bit ones on the device.
        EXPECT_EQ(indexFormat, DXGI_FORMAT_R16_UINT);
        EXPECT_EQ(indexOffset, 0u);
        if (indexBuffer != nullptr)
            indexBuffer->Release();
        D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
        context->IAGetPrimitiveTopology(&topology);
        EXPECT_EQ(topology, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);

        // Not loaded: no buffer on the device. Slot 1 and the indices are unbound, the topology stays.
        Dx11Mesh unloaded;
        Dx11SwitchRenderableCommand(&unloaded, context).execute();
        // Reading starts at slot 1, so its buffer arrives in the first entry of the array.
        context->IAGetVertexBuffers(1, 1, bound, strides, offsets);
        EXPECT_EQ(bound[0], nullptr);
        context->IAGetIndexBuffer(&indexBuffer, &indexFormat, &indexOffset);
        EXPECT_EQ(indexBuffer, nullptr);
        context->IAGetPrimitiveTopology(&topology);
        EXPECT_EQ(topology, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    }

    TEST_F(Dx11CommandTest, BindingCommandsBindAtTheRegisterOfTheirStageOnly)
    {
        Dx11Buffer constants;
        constants.setResourceName("constants");
        constants.setUsage(USAGE_DEFAULT);
        constants.setBindFlags(BIND_CONSTANT_BUFFER);
        // Sixteen bytes is the smallest size a Direct3D 11 constant buffer can have.
        constants.setElementByteSize(16);
        constants.setElementCount(1);
        ASSERT_TRUE(constants.load());
        auto* sampler = static_cast<Dx11Sampler*>(SamplerManager::getInstanceRef().createOrRetrieve("commands"));
        ASSERT_TRUE(sampler->load());

        using GetBuffers = void (STDMETHODCALLTYPE ID3D11DeviceContext::*)(UINT, UINT, ID3D11Buffer**);
        using GetSamplers = void (STDMETHODCALLTYPE ID3D11DeviceContext::*)(UINT, UINT, ID3D11SamplerState**);
        // Each stage has getters of its own, so the table keeps them as member pointers and one
        // loop can read all six stages.
        const struct
        {
            SHADER_TYPE stage;
            GetBuffers buffers;
            GetSamplers samplers;
        } stages[] = {
            {VERTEX_SHADER, &ID3D11DeviceContext::VSGetConstantBuffers, &ID3D11DeviceContext::VSGetSamplers},
            {HULL_SHADER, &ID3D11DeviceContext::HSGetConstantBuffers, &ID3D11DeviceContext::HSGetSamplers},
            {DOMAIN_SHADER, &ID3D11DeviceContext::DSGetConstantBuffers, &ID3D11DeviceContext::DSGetSamplers},
            {GEOMETRY_SHADER, &ID3D11DeviceContext::GSGetConstantBuffers, &ID3D11DeviceContext::GSGetSamplers},
            {PIXEL_SHADER, &ID3D11DeviceContext::PSGetConstantBuffers, &ID3D11DeviceContext::PSGetSamplers},
            {COMPUTE_SHADER, &ID3D11DeviceContext::CSGetConstantBuffers, &ID3D11DeviceContext::CSGetSamplers},
        };
        for (const auto& bindStage : stages)
        {
            // Removes the bindings made for the stage before, which would otherwise be found again
            // at that stage.
            context->ClearState();
            Dx11ConstantBufferCommand(bindStage.stage, 3, 1, &constants).execute();
            Dx11ChangeSamplerCommand(sampler, bindStage.stage, 2).execute();
            // Stages past compute and missing objects bind nothing.
            Dx11ConstantBufferCommand(RAYTRACING_SHADER, 3, 1, &constants).execute();
            Dx11ConstantBufferCommand(bindStage.stage, 4, 1, nullptr).execute();
            Dx11ChangeSamplerCommand(nullptr, bindStage.stage, 1).execute();
            // Reading all stages after binding at one of them shows a command that reaches a wrong
            // stage or more than one.
            for (const auto& readStage : stages)
            {
                // Registers 0 to 4 take in register 3, where the buffer belongs, and register 4,
                // which the null command names.
                ID3D11Buffer* buffers[5] = {};
                (context->*readStage.buffers)(0, 5, buffers);
                ID3D11SamplerState* samplers[3] = {};
                (context->*readStage.samplers)(0, 3, samplers);
                // Only the stage that was bound may show the objects; the other five must show
                // null at the same registers.
                const bool same = readStage.stage == bindStage.stage;
                EXPECT_EQ(buffers[3], same ? constants.getApiBuffer() : nullptr) << bindStage.stage << " read at " << readStage.stage;
                EXPECT_EQ(samplers[2], same ? sampler->getSamplerState() : nullptr) << bindStage.stage << " read at " << readStage.stage;
                for (unsigned int other : {0u, 1u, 2u, 4u})
                    EXPECT_EQ(buffers[other], nullptr) << other;
                EXPECT_EQ(samplers[0], nullptr);
                EXPECT_EQ(samplers[1], nullptr);
                // Each getter call added references, and this runs 36 times, so they are given
                // back on each pass.
                for (ID3D11Buffer* buffer : buffers)
                    if (buffer != nullptr)
                        buffer->Release();
                for (ID3D11SamplerState* state : samplers)
                    if (state != nullptr)
                        state->Release();
            }
        }
    }

    TEST_F(Dx11CommandTest, DepthStencilCommandBindsOnlyAChangeOfState)
    {
        DepthStencilStateManager& states = DepthStencilStateManager::getInstanceRef();
        auto* noDepth = static_cast<Dx11DepthStencilState*>(states.get("QUENVAR_NO_DEPTH"));
        auto* behind = static_cast<Dx11DepthStencilState*>(states.get("QUENVAR_BEHIND_EVERYTHING"));
        ASSERT_NE(noDepth, nullptr);
        ASSERT_NE(behind, nullptr);
        auto* fallback = static_cast<Dx11DepthStencilState*>(states.getDefaultState());
        // Returns the state the context holds and, if asked, its stencil reference. The added
        // reference is dropped on return, so the pointer serves for comparison while the state
        // objects stay alive elsewhere.
        auto bound = [this](UINT* reference = nullptr) {
            ComPtr<ID3D11DepthStencilState> state;
            UINT stencil = 0;
            context->OMGetDepthStencilState(state.GetAddressOf(), &stencil);
            if (reference != nullptr)
                *reference = stencil;
            return state.Get();
        };

        Dx11ChangeDepthStencilStateCommand(noDepth).execute();
        UINT reference = 0;
        EXPECT_EQ(bound(&reference), noDepth->getStateObject());
        // The command passes a stencil reference of 1; the variable starts at 0 so that this
        // shows.
        EXPECT_EQ(reference, 1u);
        EXPECT_EQ(Dx11PassUtils::getInstanceRef().getLastDepthStencilState(), noDepth);

        // The same state again is not bound again: what the context holds behind the record's back stays.
        context->OMSetDepthStencilState(behind->getStateObject(), 1);
        Dx11ChangeDepthStencilStateCommand(noDepth).execute();
        // The context still holds the state put there by hand, which proves the command compared
        // with the record and made no call.
        EXPECT_EQ(bound(), behind->getStateObject());

        // Null stands for the default state, and is a change from the last one.
        Dx11ChangeDepthStencilStateCommand(nullptr).execute();
        EXPECT_EQ(bound(), fallback->getStateObject());
        // The record keeps the null it was given, not the default state it stands for. That is why
        // a second null counts as no change below.
        EXPECT_EQ(Dx11PassUtils::getInstanceRef().getLastDepthStencilState(), nullptr);
        // The same trick as before, now for null: the state set by hand must survive the second
        // command.
        context->OMSetDepthStencilState(behind->getStateObject(), 1);
        Dx11ChangeDepthStencilStateCommand(nullptr).execute();
        EXPECT_EQ(bound(), behind->getStateObject());
    }

    TEST_F(Dx11CommandTest, SwitchShaderBindsTheStagesOfItsProgramAndUnbindsThoseOfTheOneBefore)
    {
        Dx11Program* drawing = program("Drawing", qvTestSupport::sourcesOf(offsetVertexStage, whitePixelStage));
        qvGraphics::ProgramSourcesHolder computeSources;
        computeSources.setComputeMemory(emptyCompute);
        Dx11Program* computing = program("Computing", computeSources);
        // Without a compute shader the comparisons below would match null with null and show
        // nothing.
        ASSERT_NE(computing->getComputeShader(), nullptr);
        Dx11Shader* drawer = shader("Drawer", drawing);
        Dx11Shader* computer = shader("Computer", computing);
        // Gives the bound stages in the order vertex, pixel, compute, which is the order of the
        // expected lists. The pointers are compared and never used.
        const auto stages = [this]() {
            ComPtr<ID3D11VertexShader> vertex;
            ComPtr<ID3D11PixelShader> pixel;
            ComPtr<ID3D11ComputeShader> compute;
            context->VSGetShader(vertex.GetAddressOf(), nullptr, nullptr);
            context->PSGetShader(pixel.GetAddressOf(), nullptr, nullptr);
            context->CSGetShader(compute.GetAddressOf(), nullptr, nullptr);
            return std::vector<void*>{vertex.Get(), pixel.Get(), compute.Get()};
        };

        // No shader came before, so there are no stages to unbind.
        Dx11SwitchShaderCommand(drawer, nullptr).execute();
        EXPECT_EQ(stages(), (std::vector<void*>{drawing->getVertexShader(), drawing->getPixelShader(), nullptr}));
        EXPECT_EQ(Dx11PassUtils::getInstanceRef().getLastProgram(), drawing);
        // The same program again is bound again: the context may have changed behind the record's back.
        context->VSSetShader(nullptr, nullptr, 0);
        Dx11SwitchShaderCommand(drawer, drawer).execute();
        EXPECT_EQ(stages(), (std::vector<void*>{drawing->getVertexShader(), drawing->getPixelShader(), nullptr}));

        // The compute program has no vertex or pixel stage, so those of the drawing program must
        // be taken off rather than left bound.
        Dx11SwitchShaderCommand(computer, drawer).execute();
        EXPECT_EQ(stages(), (std::vector<void*>{nullptr, nullptr, computing->getComputeShader()}));
        // The drawing program's stages come back, and the compute stage the program before had goes.
        Dx11SwitchShaderCommand(drawer, computer).execute();
        EXPECT_EQ(stages(), (std::vector<void*>{drawing->getVertexShader(), drawing->getPixelShader(), nullptr}));
        // A null program unbinds the stages of the last one and leaves no program in the shared
        // record for the tests that follow.
        Dx11PassUtils::getInstanceRef().setProgram(nullptr);
        EXPECT_EQ(stages(), (std::vector<void*>{nullptr, nullptr, nullptr}));
    }

    TEST_F(Dx11CommandTest, CheckLayoutSetsTheMeshAndInstanceLayoutOnlyWhenItChanges)
    {
        Dx11Mesh mesh;
        ASSERT_TRUE(loadTriangle(mesh, "checked"));
        Dx11Shader* offsets = preparedOffsetShader("Offsets");
        const Program* drawing = offsets->getProgram();
        Dx11LayoutManager& layouts = Dx11LayoutManager::getInstanceRef();

        // Nothing is cached for this mesh layout and program yet, so the command has to build the
        // layout as well as set it.
        Dx11CheckLayoutCommand(offsets, &mesh).execute();
        // Only looks in the cache and never builds, unlike getInputLayout, so a result proves that
        // the command built it.
        ID3D11InputLayout* built = layouts.find(mesh.getInputLayout(), drawing->getId());
        ASSERT_NE(built, nullptr) << "the mesh's POSITION and the shader's INSTANCE_OFFSET";
        EXPECT_EQ(boundLayout(), built);
        EXPECT_EQ(layouts.getLastBoundLayout(), built);
        // The layout set last is not set again.
        context->IASetInputLayout(nullptr);
        Dx11CheckLayoutCommand(offsets, &mesh).execute();
        // The context was emptied by hand while the record still names this layout, so the command
        // finds no change and leaves the context empty.
        EXPECT_EQ(boundLayout(), nullptr);
        EXPECT_EQ(layouts.getInputLayout(mesh.getInputLayout(), *offsets), built) << "built once per mesh layout and program";

        // New instance slots drop the program's layouts at the next preparation; the next check builds anew.
        offsets->addInstanceMemorySlot()->setAsCustom(new PlainSlot("UNREAD"));
        // Adding a slot changes nothing in the cache by itself; the preparation is what drops the
        // layouts of this program.
        offsets->prepareForRendering();
        offsets->getFeeder().finishWriting();
        EXPECT_EQ(layouts.find(mesh.getInputLayout(), drawing->getId()), nullptr);
        // The record still names the dropped layout. A new one could be created at the same
        // address and then be taken for already set, so the record is cleared first.
        layouts.setLastBoundLayout(nullptr);
        Dx11CheckLayoutCommand(offsets, &mesh).execute();
        ASSERT_NE(layouts.find(mesh.getInputLayout(), drawing->getId()), nullptr);
        EXPECT_EQ(boundLayout(), layouts.find(mesh.getInputLayout(), drawing->getId()));
        // Context and record are reset together; a record naming a layout the context no longer
        // holds would make a later check skip its call.
        context->IASetInputLayout(nullptr);
        layouts.setLastBoundLayout(nullptr);
    }

    TEST_F(Dx11CommandTest, ACheckCarryingAFoundLayoutSetsItOnlyWhileTheCacheStillHoldsIt)
    {
        Dx11Mesh mesh;
        ASSERT_TRUE(loadTriangle(mesh, "carried"));
        Dx11Shader* offsets = preparedOffsetShader("Carried");
        Dx11LayoutManager& layouts = Dx11LayoutManager::getInstanceRef();
        // Makes sure the first check below sets its layout, whatever ran before.
        layouts.setLastBoundLayout(nullptr);
        Dx11CheckLayoutCommand(offsets, &mesh).execute();
        // Held here, so that the layout the cache builds next cannot take its address.
        const ComPtr<ID3D11InputLayout> first = layouts.findInputLayout(mesh.getInputLayout(), *offsets);
        ASSERT_NE(first.Get(), nullptr);
        // The found layout and the bound one are the same object, so it can stand for what a
        // command carries.
        ASSERT_EQ(first.Get(), boundLayout());

        // Found under the current generation: set as carried.
        context->IASetInputLayout(nullptr);
        layouts.setLastBoundLayout(nullptr);
        // The generation tells the command whether the cache has dropped layouts since the pointer
        // was taken. It is unchanged here, so the carried pointer can be used without a search.
        Dx11CheckLayoutCommand(offsets, &mesh, first.Get(), layouts.getGeneration()).execute();
        EXPECT_EQ(boundLayout(), first.Get());

        // The program's layouts dropped after the command was made: it builds and sets the new one.
        Dx11CheckLayoutCommand stale(offsets, &mesh, first.Get(), layouts.getGeneration());
        // The vertex stage does not read UNREAD; the slot is there only to change the instance
        // layout and so make the carried pointer out of date.
        offsets->addInstanceMemorySlot()->setAsCustom(new PlainSlot("UNREAD"));
        offsets->prepareForRendering();
        offsets->getFeeder().finishWriting();
        // Confirms that the drop has happened before the command runs, or the test would only
        // repeat the case above.
        ASSERT_EQ(layouts.findInputLayout(mesh.getInputLayout(), *offsets), nullptr);
        stale.execute();
        ID3D11InputLayout* rebuilt = layouts.findInputLayout(mesh.getInputLayout(), *offsets);
        ASSERT_NE(rebuilt, nullptr);
        // A real difference, since the first layout is still held and its address cannot have been
        // used again.
        EXPECT_NE(rebuilt, first.Get());
        EXPECT_EQ(boundLayout(), rebuilt);
        EXPECT_EQ(layouts.getLastBoundLayout(), rebuilt);
        context->IASetInputLayout(nullptr);
        layouts.setLastBoundLayout(nullptr);
    }

    TEST_F(Dx11CommandTest, InputLayoutsNameTheMeshRolesForBuiltInShadersOnly)
    {
        const std::vector<float> positions(9, 0.f);
        Dx11Mesh mesh;
        qvTestSupport::fillMesh(mesh, "roles", {meshAttribute("pos", R32G32B32_FLOAT)}, {bytesOf(positions)}, 3, {}, qvGraphics::UINT16, 0);
        // Works on a copy and hands it back before the load, so the mesh is loaded with its
        // position attribute already named.
        MeshInputLayout layout = mesh.getInputLayout();
        layout.setPositionAttributeName("pos");
        mesh.setInputLayout(layout);
        ASSERT_TRUE(mesh.load());
        auto* builtIn = static_cast<Dx11Shader*>(ShaderManager::getInstanceRef().get(ShaderManager::DEFAULT_POSITION_SHADER));
        ASSERT_NE(builtIn, nullptr);
        // The shader's slots have to be prepared before a layout is asked for, as with the shaders
        // made by the tests.
        builtIn->prepareForRendering();
        builtIn->getFeeder().finishWriting();
        EXPECT_NE(Dx11LayoutManager::getInstanceRef().getInputLayout(mesh.getInputLayout(), *builtIn), nullptr)
            << "pos read as POSITION, the world matrix as WORLD_MATRIX 0-3";

        // The same program under a shader of the user's: pos stays pos, which the vertex stage does not read.
        Dx11Shader* own = shader("Own", builtIn->getProgram());
        // Gives this shader the same world matrix values as the built-in one, so the missing
        // POSITION is what makes the creation fail.
        own->addInstanceMemorySlot()->setAsWorldMatrix();
        own->prepareForRendering();
        own->getFeeder().finishWriting();
        Dx11Mesh other;
        qvTestSupport::fillMesh(other, "other", {meshAttribute("pos", R32G32B32_FLOAT)}, {bytesOf(positions)}, 3, {}, qvGraphics::UINT16, 0);
        ASSERT_TRUE(other.load());
        // Leaves only messages of the call below for the check of the text.
        log.entries.clear();
        EXPECT_EQ(Dx11LayoutManager::getInstanceRef().getInputLayout(other.getInputLayout(), *own), nullptr);
        EXPECT_TRUE(logged("IA Input layout creation failed between shader 'Own' and mesh.", "Dx11LayoutManager"));
    }

    TEST_F(Dx11CommandTest, ShaderResourceCommandBindsTheViewAtItsStageAndRegister)
    {
        auto* texture = static_cast<Dx11Texture*>(TextureManager::getInstanceRef().createOrRetrieve("viewed"));
        texture->setWidth(4);
        texture->setHeight(4);
        ASSERT_TRUE(texture->load());
        // Tells the vertex stage from the rest only, and reads the pixel stage for any other
        // value, so it serves these two stages.
        const auto at = [this](SHADER_TYPE stage, UINT slot) {
            ComPtr<ID3D11ShaderResourceView> view;
            if (stage == VERTEX_SHADER)
                context->VSGetShaderResources(slot, 1, view.GetAddressOf());
            else
                context->PSGetShaderResources(slot, 1, view.GetAddressOf());
            return view.Get();
        };

        Dx11ShaderResourceCommand(PIXEL_SHADER, 2, texture).execute();
        EXPECT_EQ(at(PIXEL_SHADER, 2), texture->getShaderResourceView());
        // The same register at another stage stays empty: registers belong to a stage.
        EXPECT_EQ(at(VERTEX_SHADER, 2), nullptr);
        Dx11ShaderResourceCommand(VERTEX_SHADER, 5, texture).execute();
        EXPECT_EQ(at(VERTEX_SHADER, 5), texture->getShaderResourceView());
        // No resource: what is bound stays.
        Dx11ShaderResourceCommand(PIXEL_SHADER, 2, nullptr).execute();
        EXPECT_EQ(at(PIXEL_SHADER, 2), texture->getShaderResourceView());
    }
}

namespace
{
    // Counts its runs and its destruction, and records its place in the order of runs.
    class CountedCommand : public Dx11BaseCommand
    {
    public:
        // Counts itself in on creation, and the destructor counts it out, so alive is the number
        // of commands that exist. Both references must outlive the list holding the command.
        CountedCommand(int id, std::vector<int>& runs, int& alive) : id(id), runs(runs), alive(alive) { ++alive; }
        // With a copy constructor and a destructor declared, C++ adds no move constructor, so a
        // move also lands here. It counts the new object, and the old one is subtracted when it is
        // destroyed.
        CountedCommand(const CountedCommand& other) : id(other.id), runs(other.runs), alive(other.alive) { ++alive; }
        ~CountedCommand() override { --alive; }
        void execute() override { runs.push_back(id); }

        int id;
        std::vector<int>& runs;
        int& alive;
        // Large enough that a few hundred of them take several storage blocks.
        unsigned char payload[96] = {};
    };

    TEST(Dx11CommandListTest, CommandsRunInOrderAndAreDestroyedWhenClearedWhileTheirStorageIsReused)
    {
        // The counters are declared outside the block of the list, because its commands still
        // write to alive while the list is being destroyed.
        std::vector<int> runs;
        int alive = 0;
        std::vector<const Dx11BaseCommand*> firstPlaces;
        {
            Dx11CommandList commands;
            // The first round fills new storage; the second fills the storage left by clear, and
            // its addresses are compared with those of the first.
            for (int frame = 0; frame < 2; ++frame)
            {
                runs.clear();
                for (int i = 0; i < 300; ++i)
                    commands.add<CountedCommand>(i, runs, alive);
                // Takes the other way in, a command made outside the list. It gets id 300 and must
                // run after the 300 built in place.
                commands.push_back(std::make_unique<CountedCommand>(300, runs, alive));
                EXPECT_EQ(alive, 301) << "the command moved in replaces the one made outside, which is gone";
                ASSERT_EQ(commands.size(), 301u);
                // Running the list does not empty it: the commands are still there for their
                // addresses to be read below.
                executeCommands(commands);
                std::vector<int> expected(301);
                for (int i = 0; i < 301; ++i)
                    expected[i] = i;
                EXPECT_EQ(runs, expected) << frame;

                // Only addresses are kept. They are compared after the commands are gone but never
                // followed.
                std::vector<const Dx11BaseCommand*> places(commands.begin(), commands.end());
                if (frame == 0)
                    firstPlaces = places;
                else
                    EXPECT_EQ(places, firstPlaces) << "a refilled list builds its commands where the cleared ones were";
                commands.clear();
                // Clearing runs the destructors at once, although the storage stays for the next
                // round.
                EXPECT_EQ(alive, 0) << frame;
                EXPECT_TRUE(commands.empty());
            }
            commands.add<CountedCommand>(0, runs, alive);
            // The command changes owner without being doubled, so the source is empty and the new
            // list holds one.
            Dx11CommandList moved(std::move(commands));
            EXPECT_TRUE(commands.empty());
            ASSERT_EQ(moved.size(), 1u);
            // The emptied list is still usable.
            commands.add<CountedCommand>(1, runs, alive);
            // One command in each list; a copy left behind by the move would make it three.
            EXPECT_EQ(alive, 2);
        }
        EXPECT_EQ(alive, 0) << "destroying a list destroys its commands";
    }
}
