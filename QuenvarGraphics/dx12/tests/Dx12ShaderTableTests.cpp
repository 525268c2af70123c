// A shader's descriptor tables for a program compiled on the device: heaps from the pools of their
// visibility, laid out by the program's root signature, handed back once a later use replaces them.
#include "Dx12ProgramTestSupport.h"

#include <QuenvarGraphics/dx12/Dx12ConstantBuffer.h>
#include <QuenvarGraphics/dx12/Dx12DescriptorHeapPool.h>
#include <QuenvarGraphics/dx12/Dx12HitShaderChangeListener.h>
#include <QuenvarGraphics/dx12/Dx12Sampler.h>
#include <QuenvarGraphics/dx12/Dx12Shader.h>
#include <QuenvarGraphics/dx12/Dx12Texture.h>
#include <QuenvarGraphics/dx12/portable/Dx12ValueCalls.h>
#include <QuenvarGraphics/resources/ShaderCustomSlots.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarMaths/Vector.h>

#include <memory>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx12;
using namespace qvTestSupport;

namespace
{
    // More than one page of constant memory: its allocation is refused.
    class OversizedValue : public ShaderPassCustomSlot
    {
    public:
        unsigned int getDataByteSize() override { return 70000; }
        void fillDataBuffer(void*) override {}
    };

    class Dx12ShaderTableTest : public Dx12ProgramTest
    {
    protected:
        void TearDown() override
        {
            shader.reset();
            texture.reset();
            Dx12ProgramTest::TearDown();
        }

        // Texture at t0, sampler at s0 and a tint at b0, compiled with the constant buffers where the mode puts them.
        std::unique_ptr<Dx12Program> texturedProgram(Dx12ConstantBufferBinding mode)
        {
            Dx12RootSignatureManager::kill();
            Dx12RootSignatureManager::getInstanceRef().setConstantBufferBinding(mode);
            auto program = makeProgram("Textured");
            EXPECT_TRUE(program->compileSources(sources(dx12Programs::offsetVertex, dx12Programs::texturedPixel)))
                << program->getLastCompilationResult().getErrorMessage().getData();
            return program;
        }

        // A gamma-corrected texture at t0, a sampler at s0 and the tint at b0.
        void bindEverything(Program* program)
        {
            shader = std::make_unique<Dx12Shader>();
            shader->setResourceName("tables");
            shader->setProgram(program);
            constants = static_cast<Dx12ConstantBuffer*>(shader->addConstantBuffer(0, 0));
            constants->addPassMemorySlot()->setFromVector(qvMaths::Vector(1, 2, 3, 4));
            texture = std::make_unique<Dx12Texture>();
            texture->setGammaCorrected(true);
            shader->addTexture(texture.get(), 0, 0);
            ASSERT_TRUE(sampler.load());
            shader->addSampler(&sampler, 0, 0);
        }

        std::unique_ptr<Dx12Shader> shader;
        std::unique_ptr<Dx12Texture> texture;
        Dx12Sampler sampler;
        Dx12ConstantBuffer* constants = nullptr;
    };

    TEST_F(Dx12ShaderTableTest, TablesFollowTheRootSignatureAndTheirHeapsGoBackOnceReplaced)
    {
        auto program = texturedProgram(Dx12ConstantBufferBinding::DESCRIPTOR_TABLE);
        ASSERT_NE(program->rootSignature, nullptr);
        bindEverything(program.get());

        shader->prepareForDraw();
        ASSERT_EQ(shader->getHeapCount(), 2u);
        const D3D12_DESCRIPTOR_HEAP_DESC resources = descriptionOf(shader->getHeap(0));
        EXPECT_EQ(resources.Type, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
        EXPECT_EQ(resources.NumDescriptors, 2u);
        EXPECT_EQ(resources.Flags, D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE);
        const D3D12_DESCRIPTOR_HEAP_DESC samplers = descriptionOf(shader->getHeap(1));
        EXPECT_EQ(samplers.Type, D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER);
        EXPECT_EQ(samplers.NumDescriptors, 1u);
        EXPECT_EQ(samplers.Flags, D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE);

        // The texture at t0 through its sRGB view, the tint after it.
        const Dx12DescriptorTablePlan& plan = shader->getTablePlan();
        const std::vector<Dx12TableEntry> table = {{TABLE_TEXTURE_SRGB_VIEW, texture.get()},
                                                   {TABLE_CONSTANT_BUFFER_VIEW, static_cast<ConstantBuffer*>(constants)}};
        EXPECT_EQ(plan.resourceTable, table);
        EXPECT_EQ(plan.samplerTable, (std::vector<Dx12TableEntry>{{TABLE_SAMPLER_VIEW, &sampler}}));
        EXPECT_TRUE(plan.rootViews.empty());
        // The tint reached this use's constant memory.
        const auto* tint = static_cast<const float*>(constants->getAllocation().cpuAddress);
        ASSERT_NE(tint, nullptr);
        EXPECT_EQ(std::vector<float>(tint, tint + 4), (std::vector<float>{1, 2, 3, 4}));

        // Recorded on a list the device closes without complaint.
        Recording recording(device);
        ASSERT_TRUE(recording.valid());
        shader->bindGraphicsRoot(recording.list());
        EXPECT_EQ(recording.list()->Close(), S_OK);

        ID3D12DescriptorHeap* first[2] = {shader->getHeap(0), shader->getHeap(1)};
        const size_t resourcesPending = Dx12ShaderSrvHeapPool::getInstanceRef().getPendingCount();
        const size_t samplersPending = Dx12ShaderSamplerHeapPool::getInstanceRef().getPendingCount();
        shader->prepareForDraw();
        EXPECT_EQ(Dx12ShaderSrvHeapPool::getInstanceRef().getPendingCount(), resourcesPending + 1);
        EXPECT_EQ(Dx12ShaderSamplerHeapPool::getInstanceRef().getPendingCount(), samplersPending + 1);
        EXPECT_NE(shader->getHeap(0), first[0]);
        EXPECT_NE(shader->getHeap(1), first[1]);

        // A buffer whose memory is refused writes nothing and leaves its slot to the default.
        constants->addPassMemorySlot()->setAsCustom(new OversizedValue());
        shader->prepareForDraw();
        EXPECT_FALSE(constants->hasCurrentView());
        EXPECT_EQ(shader->getTablePlan().resourceTable[1], Dx12TableEntry());
        EXPECT_EQ(shader->getTablePlan().resourceTable[0].source, TABLE_TEXTURE_SRGB_VIEW);
    }

    TEST_F(Dx12ShaderTableTest, InRootViewModeTheConstantBuffersBindTheirAddressesAsRootParameters)
    {
        auto program = texturedProgram(Dx12ConstantBufferBinding::ROOT_VIEW);
        ASSERT_NE(program->rootSignature, nullptr);
        bindEverything(program.get());
        shader->prepareForDraw();
        const Dx12DescriptorTablePlan& plan = shader->getTablePlan();
        // Only the texture is in the table; b0 is the parameter after the two tables.
        EXPECT_EQ(plan.resourceTable, (std::vector<Dx12TableEntry>{{TABLE_TEXTURE_SRGB_VIEW, texture.get()}}));
        ASSERT_EQ(plan.rootViews.size(), 1u);
        EXPECT_EQ(plan.rootViews[0].parameter, 2u);
        EXPECT_EQ(plan.rootViews[0].gpuAddress, constants->getAllocation().gpuAddress);
        EXPECT_NE(plan.rootViews[0].gpuAddress, 0u);
        EXPECT_EQ(descriptionOf(shader->getHeap(0)).NumDescriptors, 1u);

        Recording recording(device);
        shader->bindGraphicsRoot(recording.list());
        EXPECT_EQ(recording.list()->Close(), S_OK);
    }

    // A constant buffer's own view is made only for the uses whose tables copy it, and then for each use's
    // memory: a stale view would have the table read the values of an earlier use.
    TEST_F(Dx12ShaderTableTest, AConstantBuffersViewIsWrittenForEachUseWhoseTableCopiesIt)
    {
        const struct
        {
            Dx12ConstantBufferBinding mode;
            bool viewed;
            const char* name;
        } cases[] = {{Dx12ConstantBufferBinding::ROOT_VIEW, false, "root views"},
                     {Dx12ConstantBufferBinding::DESCRIPTOR_TABLE, true, "tables"}};
        for (const auto& test : cases)
        {
            SCOPED_TRACE(test.name);
            auto program = texturedProgram(test.mode);
            ASSERT_NE(program->rootSignature, nullptr);
            bindEverything(program.get());
            D3D12_GPU_VIRTUAL_ADDRESS previous = 0;
            for (int use = 0; use < 2; ++use)
            {
                shader->prepareForDraw();
                ASSERT_TRUE(constants->hasCurrentView());
                const D3D12_GPU_VIRTUAL_ADDRESS memory = constants->getAllocation().gpuAddress;
                EXPECT_NE(memory, previous);
                EXPECT_EQ(constants->getViewedAddress(), test.viewed ? memory : 0u) << use;
                previous = memory;
            }
            shader.reset();
        }

        // A shader whose buffer was bound as a root view, given a program that reads it through a table.
        auto rootViews = texturedProgram(Dx12ConstantBufferBinding::ROOT_VIEW);
        bindEverything(rootViews.get());
        shader->prepareForDraw();
        ASSERT_EQ(constants->getViewedAddress(), 0u);
        auto tables = texturedProgram(Dx12ConstantBufferBinding::DESCRIPTOR_TABLE);
        ASSERT_NE(tables->rootSignature, nullptr);
        shader->setProgram(tables.get());
        shader->prepareForDraw();
        EXPECT_EQ(shader->getTablePlan().resourceTable.back(), (Dx12TableEntry{TABLE_CONSTANT_BUFFER_VIEW, static_cast<ConstantBuffer*>(constants)}));
        EXPECT_EQ(constants->getViewedAddress(), constants->getAllocation().gpuAddress);
        shader.reset();
    }

    TEST_F(Dx12ShaderTableTest, ARaytracingProgramsShaderTakesCpuOnlyHeaps)
    {
        auto program = texturedProgram(Dx12ConstantBufferBinding::DESCRIPTOR_TABLE);
        ASSERT_NE(program->rootSignature, nullptr);
        bindEverything(program.get());
        // A library's shader tables copy the heaps: they are made as for a compiled library.
        program->signatureMask.isRaytracing = true;
        shader->prepareForDraw();
        ASSERT_EQ(shader->getHeapCount(), 2u);
        EXPECT_EQ(descriptionOf(shader->getHeap(0)).Flags, D3D12_DESCRIPTOR_HEAP_FLAG_NONE);
        EXPECT_EQ(descriptionOf(shader->getHeap(1)).Flags, D3D12_DESCRIPTOR_HEAP_FLAG_NONE);

        // Handed back to the CPU-only pools they came from.
        const size_t resourcesPending = Dx12SrvHeapPool::getInstanceRef().getPendingCount();
        const size_t samplersPending = Dx12SamplerHeapPool::getInstanceRef().getPendingCount();
        program->signatureMask.isRaytracing = false;
        shader->prepareForDraw();
        EXPECT_EQ(Dx12SrvHeapPool::getInstanceRef().getPendingCount(), resourcesPending + 1);
        EXPECT_EQ(Dx12SamplerHeapPool::getInstanceRef().getPendingCount(), samplersPending + 1);
        EXPECT_EQ(descriptionOf(shader->getHeap(0)).Flags, D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE);
    }

    TEST_F(Dx12ShaderTableTest, SamplersAloneTakeHeapSlotZeroAndNoProgramMeansNoHeaps)
    {
        auto program = texturedProgram(Dx12ConstantBufferBinding::DESCRIPTOR_TABLE);
        ASSERT_NE(program->rootSignature, nullptr);
        bindEverything(program.get());
        // The registers of a program that reads s0 and nothing else.
        Dx12RootSignature* compiled = program->rootSignature;
        Dx12RootSignature samplersOnly;
        samplersOnly.rootSignature = compiled->rootSignature;
        samplersOnly.samplerIndices = compiled->samplerIndices;
        program->rootSignature = &samplersOnly;
        shader->prepareForDraw();
        ASSERT_EQ(shader->getHeapCount(), 1u);
        EXPECT_EQ(descriptionOf(shader->getHeap(0)).Type, D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER);
        EXPECT_EQ(shader->getHeap(1), nullptr);
        EXPECT_EQ(shader->getTablePlan().samplerHeapSlot(), 0);
        // What a raytracing dispatch copies is told by the heaps' kinds, not by their slots.
        const Dx12ShaderDescriptorHeaps heaps = dx12ShaderHeapLookup()(*shader);
        EXPECT_EQ(heaps.resources, nullptr);
        ASSERT_NE(heaps.samplers, nullptr);
        EXPECT_EQ(heaps.samplers, shader->getHeap(0));
        EXPECT_EQ(descriptionOf(heaps.samplers).Type, D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER);
        program->rootSignature = compiled;

        shader->setProgram(nullptr);
        shader->prepareForDraw();
        EXPECT_EQ(shader->getHeapCount(), 0u);
        EXPECT_EQ(shader->getHeap(0), nullptr);
        Recording recording(device);
        shader->bindGraphicsRoot(recording.list());
        EXPECT_EQ(recording.list()->Close(), S_OK);
    }
}
