/*
 * Checks what a Dx12Program derives from its shaders and holds on to: the register mask, the root
 * signature record, the default heaps, the hash and the input semantics, and what becomes of them
 * on a failed recompilation, an unload or a refused root signature. Records come from the
 * Dx12RootSignatureManager singleton, which programs with equal registers share. A test that needs
 * a given constant-buffer binding therefore kills the manager and sets the mode before it
 * compiles. The fixture's log and engine serve to observe messages and delayed releases.
 */
#include "Dx12ProgramTestSupport.h"

#include <QuenvarGraphics/dx12/Dx12DataAllocator.h>
#include <QuenvarGraphics/dx12/Dx12FenceManager.h>
#include <QuenvarGraphics/dx12/portable/Dx12ProgramHash.h>

using namespace qvGraphics;
using namespace qvGraphics::dx12;
using namespace qvTestSupport;

namespace
{
    using Key = std::pair<uint32_t, uint32_t>;

    class Dx12ProgramStateTest : public Dx12ProgramTest
    {
    protected:
        // Release returns the count left after it, so the AddRef and Release pair reads the
        // current count without changing it. The caller's own reference is included.
        ULONG references(IUnknown* object)
        {
            object->AddRef();
            return object->Release();
        }
    };

    // Records each notification in order. It keeps the program pointers for comparison and does
    // not own them.
    struct CountingListener : Dx12ShaderProgramChangeListener
    {
        void programUpdated(Dx12Program* program) override { told.push_back(program); }
        std::vector<Dx12Program*> told;
    };

    TEST_F(Dx12ProgramStateTest, ReflectionGivesTheMaskAndTheRootSignatureTheDeviceAccepts)
    {
        for (Dx12ConstantBufferBinding mode : {Dx12ConstantBufferBinding::DESCRIPTOR_TABLE, Dx12ConstantBufferBinding::ROOT_VIEW})
        {
            // Dropping the old manager discards the records made under the previous mode;
            // otherwise the count of one checked below would not hold in the second pass.
            Dx12RootSignatureManager::kill();
            Dx12RootSignatureManager::getInstanceRef().setConstantBufferBinding(mode);
            auto program = makeProgram("Textured");
            ASSERT_TRUE(program->compileSources(sources(dx12Programs::offsetVertex, dx12Programs::texturedPixel)))
                << program->getLastCompilationResult().getErrorMessage().getData();
            const Dx12SignatureMask& mask = program->signatureMask;
            const std::vector<uint8_t>& pixel = mask.stageMasks[PIXEL_SHADER];
            // The vertex stage reads only b0 and its mask is a single 0, so b0 is code 0. The
            // pixel stage reads b0, t0 and s0 and has three zero entries, at 0, 19 and 57; 0xFF
            // fills the codes it does not use. The mask ends at the last used code, hence 57 + 1 =
            // 58 bytes.
            ASSERT_EQ(pixel.size(), 58u);
            for (size_t code = 0; code < pixel.size(); ++code)
                EXPECT_EQ(pixel[code], code == 0 || code == 19 || code == 57 ? 0 : 0xFF) << code;
            EXPECT_EQ(mask.stageMasks[VERTEX_SHADER], std::vector<uint8_t>{0});
            EXPECT_EQ(mask.srvDimensions.at(0), static_cast<uint32_t>(D3D_SRV_DIMENSION_TEXTURE2D));

            const Dx12RootSignature* record = program->rootSignature;
            ASSERT_NE(record, nullptr);
            ASSERT_NE(record->rootSignature, nullptr);
            // Textures and samplers sit in separate tables, each counted from 0, so t0 and s0 both
            // get index 0.
            EXPECT_EQ(record->srvIndices, (Dx12RegisterIndices{{Key(0, 0), 0}}));
            EXPECT_EQ(record->samplerIndices, (Dx12RegisterIndices{{Key(0, 0), 0}}));
            // In the table after the texture, or the root parameter after the two tables.
            EXPECT_EQ(record->cbvIndices, (Dx12RegisterIndices{{Key(0, 0), mode == Dx12ConstantBufferBinding::ROOT_VIEW ? 2u : 1u}}));
            // The device checks every register the stages read against the root signature.
            EXPECT_NE(pipelineOf(*program), nullptr);

            // Equal registers share the record.
            auto twin = makeProgram("Twin");
            ASSERT_TRUE(twin->compileSources(sources(dx12Programs::offsetVertex, dx12Programs::texturedPixel)));
            // Compares the pointers, not the contents: the twin must receive the very same record.
            EXPECT_EQ(twin->rootSignature, record);
            EXPECT_EQ(Dx12RootSignatureManager::getInstanceRef().getCount(), 1u);

            // Default heaps in root order: the texture (and the constant buffer when it is in the table), and the sampler.
            ASSERT_NE(program->defaultCbvSrvUavHeap, nullptr);
            const D3D12_DESCRIPTOR_HEAP_DESC resources = descriptionOf(program->defaultCbvSrvUavHeap.Get());
            EXPECT_EQ(resources.Type, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
            // Both stages read b0, yet it takes one descriptor, not two: t0 and b0 make 2 in table
            // mode, and t0 alone makes 1 when b0 is a root view.
            EXPECT_EQ(resources.NumDescriptors, mode == Dx12ConstantBufferBinding::ROOT_VIEW ? 1u : 2u);
            // Without the shader-visible flag the heap cannot be bound to a command list; its
            // descriptors serve as a source for copies.
            EXPECT_EQ(resources.Flags, D3D12_DESCRIPTOR_HEAP_FLAG_NONE);
            ASSERT_NE(program->defaultSamplerHeap, nullptr);
            EXPECT_EQ(descriptionOf(program->defaultSamplerHeap.Get()).NumDescriptors, 1u);
        }
    }

    TEST_F(Dx12ProgramStateTest, DefaultHeapsCountEveryRegisterAndAnUnmappedDimensionIsLogged)
    {
        // The vertex source used with this one reads no registers, so every index and heap size
        // below comes from these two textures, one sampler and one constant buffer.
        const char* pixel = "Texture2D flat : register(t0);\nTextureCube cube : register(t1);\nSamplerState smp : register(s0);\n"
                            "cbuffer Pass : register(b0) { float4 tint; };\n"
                            "struct PsIn { float4 position : SV_Position; float4 colour : COLOR0; };\n"
                            "float4 main(PsIn input) : SV_Target { return flat.Sample(smp, input.colour.xy) * "
                            "cube.Sample(smp, input.colour.xyz) * tint; }\n";
        // The constant buffer follows the textures in the table, or is the root parameter after the two tables.
        for (Dx12ConstantBufferBinding mode : {Dx12ConstantBufferBinding::DESCRIPTOR_TABLE, Dx12ConstantBufferBinding::ROOT_VIEW})
        {
            Dx12RootSignatureManager::kill();
            Dx12RootSignatureManager::getInstanceRef().setConstantBufferBinding(mode);
            auto program = makeProgram("Heaps");
            ASSERT_TRUE(program->compileSources(sources(dx12Programs::passThroughVertex, pixel)))
                << program->getLastCompilationResult().getErrorMessage().getData();
            EXPECT_EQ(program->signatureMask.srvDimensions.at(1), static_cast<uint32_t>(D3D_SRV_DIMENSION_TEXTURECUBE));
            // The second half of the key is the register number: t1 is Key(0, 1).
            EXPECT_EQ(program->rootSignature->srvIndices, (Dx12RegisterIndices{{Key(0, 0), 0}, {Key(0, 1), 1}}));
            EXPECT_EQ(program->rootSignature->cbvIndices, (Dx12RegisterIndices{{Key(0, 0), 2}}));
            // The constant buffer's index is 2 in both modes, so the heap size is what tells them
            // apart: t0, t1 and b0 make 3, and 2 remain when b0 is a root view.
            EXPECT_EQ(descriptionOf(program->defaultCbvSrvUavHeap.Get()).NumDescriptors,
                      mode == Dx12ConstantBufferBinding::ROOT_VIEW ? 2u : 3u);
            EXPECT_EQ(descriptionOf(program->defaultSamplerHeap.Get()).NumDescriptors, 1u);
        }
        // The 2D and cube dimensions both have a mapping, so neither pass may log the warning for
        // this program.
        EXPECT_FALSE(log.contains("Could not map an SRV slot to a dimension, for program 'Heaps'. Default heap dimensions might be misaligned.",
                                  "Dx12Program"));

        const char* volumePixel = "Texture3D volume : register(t0);\nSamplerState smp : register(s0);\n"
                                  "struct PsIn { float4 position : SV_Position; float4 colour : COLOR0; };\n"
                                  "float4 main(PsIn input) : SV_Target { return volume.Sample(smp, input.colour.xyz); }\n";
        // An unmapped dimension does not fail the compilation. Reflection still records TEXTURE3D
        // in the mask, and the warning is logged when the default heap is made.
        auto volume = makeProgram("Volume");
        ASSERT_TRUE(volume->compileSources(sources(dx12Programs::passThroughVertex, volumePixel)));
        EXPECT_EQ(volume->signatureMask.srvDimensions.at(0), static_cast<uint32_t>(D3D_SRV_DIMENSION_TEXTURE3D));
        EXPECT_TRUE(log.contains("Could not map an SRV slot to a dimension, for program 'Volume'. Default heap dimensions might be misaligned.",
                                 "Dx12Program"));
    }

    TEST_F(Dx12ProgramStateTest, AFailedRecompilationKeepsTheEarlierStateAndListenersHearOnlySuccesses)
    {
        auto program = makeProgram("Kept");
        CountingListener listener;
        // The list holds a plain pointer to a local, so the listener has to stay alive while the
        // program can still compile.
        program->programListeners.push_back(&listener);
        ASSERT_TRUE(program->compileSources(sources(dx12Programs::offsetVertex, dx12Programs::texturedPixel)));
        ASSERT_EQ(listener.told, std::vector<Dx12Program*>{program.get()});
        // Kept as plain pointers to check identity later: after the failure the slots must hold
        // these same blobs, not equal new ones.
        ID3DBlob* vertex = program->bytecodes[VERTEX_SHADER].Get();
        ID3DBlob* pixel = program->bytecodes[PIXEL_SHADER].Get();
        const Dx12RootSignature* record = program->rootSignature;
        const uint64_t hash = program->programHash;
        EXPECT_NE(hash, 0u);

        // Drops the messages of the first compilation, so that the count of three below covers the
        // failed one alone.
        log.entries.clear();
        EXPECT_FALSE(program->compileSources(sources(dx12Programs::offsetVertex, "float4 main() : SV_Target { return nope; }\n")));
        const std::vector<std::string> lines = log.messagesFrom("Dx12Program");
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], "Shader program failure. Error from the shader compilation try :");
        EXPECT_EQ(lines[1], "In pixel stage :");
        // The third line is the very text kept in the compilation result.
        EXPECT_EQ(lines[2], std::string(program->getLastCompilationResult().getErrorMessage().getData()));
        EXPECT_NE(lines[2].find("Kept_PS:1:"), std::string::npos) << lines[2];
        EXPECT_EQ(program->bytecodes[VERTEX_SHADER].Get(), vertex);
        EXPECT_EQ(program->bytecodes[PIXEL_SHADER].Get(), pixel);
        EXPECT_EQ(program->rootSignature, record);
        EXPECT_EQ(program->programHash, hash);
        // The last result now describes the failed attempt, while the load state, bytecode, record
        // and hash still belong to the earlier success. A caller must not take a failed result to
        // mean that the program is unusable.
        EXPECT_EQ(program->getLoadState(), LOADED);
        EXPECT_EQ(listener.told.size(), 1u);

        // A later success replaces everything and notifies again, which brings the listener's
        // total to two.
        ASSERT_TRUE(program->compileSources(sources(dx12Programs::passThroughVertex, dx12Programs::colourPixel)));
        EXPECT_EQ(listener.told.size(), 2u);
        // No register at all: a root signature without parameters, every stage denied.
        EXPECT_NE(program->rootSignature, record);
        EXPECT_TRUE(program->rootSignature->srvIndices.empty());
        // The first compilation had made both heaps. With no registers left they must be cleared
        // to null, not kept from before or replaced by empty ones.
        EXPECT_EQ(program->defaultCbvSrvUavHeap, nullptr);
        EXPECT_EQ(program->defaultSamplerHeap, nullptr);
        EXPECT_NE(pipelineOf(*program), nullptr);
    }

    TEST_F(Dx12ProgramStateTest, TheVertexInputsReadBackWithEveryMatrixRow)
    {
        // A float4x4 input takes four elements of the input signature. They share the semantic
        // name and differ in index, 0 to 3, and an input layout needs an entry for each.
        const char* vertex = "struct VsIn { float4 position : POSITION; float4x4 world : WORLD_MATRIX; };\n"
                             "struct VsOut { float4 position : SV_Position; float4 colour : COLOR0; };\n"
                             "VsOut main(VsIn input) { VsOut output; output.position = mul(input.position, input.world); "
                             "output.colour = input.position; return output; }\n";
        auto program = makeProgram("Inputs");
        ASSERT_TRUE(program->compileSources(sources(vertex, dx12Programs::colourPixel)))
            << program->getLastCompilationResult().getErrorMessage().getData();
        std::vector<std::pair<std::string, unsigned int>> read;
        for (const ProgramSemanticEntry& entry : program->getInputSemantics())
            read.emplace_back(std::string(entry._semanticName.getData(), entry._semanticName.getSize()), entry._semanticIndex);
        // The order is compared too: position first, then the matrix rows by rising index, as
        // declared in VsIn.
        EXPECT_EQ(read, (std::vector<std::pair<std::string, unsigned int>>{
                            {"POSITION", 0}, {"WORLD_MATRIX", 0}, {"WORLD_MATRIX", 1}, {"WORLD_MATRIX", 2}, {"WORLD_MATRIX", 3}}));
    }

    TEST_F(Dx12ProgramStateTest, UnloadHandsTheHeapsToTheEngineWhichReleasesThemAfterTheDirectQueue)
    {
        auto program = makeProgram("Unloaded");
        ASSERT_TRUE(program->compileSources(sources(dx12Programs::offsetVertex, dx12Programs::texturedPixel)));
        // These references of the test's own keep the heaps alive after the engine lets go, so
        // their counts can still be read at the end.
        ComPtr<ID3D12DescriptorHeap> resources = program->defaultCbvSrvUavHeap;
        ComPtr<ID3D12DescriptorHeap> samplers = program->defaultSamplerHeap;
        // One reference is the program's and one is the test's.
        ASSERT_EQ(references(resources.Get()), 2u);
        const Dx12RootSignature* record = program->rootSignature;

        program->unload();
        for (const ComPtr<ID3DBlob>& bytecode : program->bytecodes)
            EXPECT_EQ(bytecode, nullptr);
        EXPECT_EQ(program->defaultCbvSrvUavHeap, nullptr);
        EXPECT_EQ(program->defaultSamplerHeap, nullptr);
        EXPECT_EQ(program->getLoadState(), UNLOADED);
        // Unloading drops the bytecode and the heaps but keeps the root signature record and the
        // mask, so code that runs after an unload may still find both.
        EXPECT_EQ(program->rootSignature, record);
        EXPECT_FALSE(program->signatureMask.stageMasks[PIXEL_SHADER].empty());

        // An engine update with no flush before it must not release the heaps. The count stays at
        // 2 although the program's pointer is null, because the engine now holds the reference the
        // program gave up.
        engine->updateRequests();
        // Still the engine's: a frame in flight may read them.
        EXPECT_EQ(references(resources.Get()), 2u);
        EXPECT_EQ(references(samplers.Get()), 2u);
        // Once the queue has been flushed and the engine updated again, the count falls from 2 to
        // 1, which is the test's own reference.
        renderer->flushSystem();
        renderer->flushSystem();
        engine->updateRequests();
        EXPECT_EQ(references(resources.Get()), 1u);
        EXPECT_EQ(references(samplers.Get()), 1u);
    }

    TEST_F(Dx12ProgramStateTest, ARootSignatureThatCannotBeMadeIsLoggedNotCachedAndTriedAgain)
    {
        Dx12RootSignatureManager& manager = Dx12RootSignatureManager::getInstanceRef();
        int attempts = 0;
        // Stands in for the device's creation call, leaves the output pointer empty and counts its
        // calls. It captures a local by reference, so it must not be called after the test body
        // ends.
        manager.setCreateSeam([&attempts](const void*, size_t, ComPtr<ID3D12RootSignature>&) {
            ++attempts;
            return E_OUTOFMEMORY;
        });
        auto program = makeProgram("Refused");
        EXPECT_FALSE(program->compileSources(sources(dx12Programs::offsetVertex, dx12Programs::texturedPixel)));
        const ProgramCompilationResult& result = program->getLastCompilationResult();
        // Both shaders compile; the fault lies in the root signature, which belongs to no single
        // stage, and it is reported as the vertex stage's.
        EXPECT_EQ(result.getStage(), VERTEX_SHADER);
        EXPECT_EQ(std::string(result.getErrorMessage().getData()),
                  "Failed root signature creation for program 'Refused'. Program unusable.");
        EXPECT_TRUE(log.contains("Device failed Root Signature creation. Aborting.", "Dx12RootSignatureManager"));
        EXPECT_TRUE(log.contains("Error while creating Root Signature for signature mask. Aborting", "Dx12RootSignatureManager"));
        // The compiled bytecode is not kept when the root signature fails, so a first compilation
        // ends with the program as empty as before it.
        EXPECT_EQ(program->bytecodes[VERTEX_SHADER], nullptr);
        EXPECT_EQ(program->getLoadState(), UNLOADED);
        // A cached failure would be handed to the next program with the same registers; a count of
        // 0 shows that none was stored.
        EXPECT_EQ(manager.getCount(), 0u);

        // A null seam brings back the device's own creation. The second compilation then succeeds
        // with the same sources, and attempts stays at 1 because the lambda is no longer called.
        manager.setCreateSeam(nullptr);
        EXPECT_TRUE(program->compileSources(sources(dx12Programs::offsetVertex, dx12Programs::texturedPixel)));
        EXPECT_EQ(attempts, 1);
        EXPECT_EQ(manager.getCount(), 1u);
        EXPECT_NE(program->rootSignature->rootSignature, nullptr);
    }

    TEST_F(Dx12ProgramStateTest, ARegisterBeyondTheMaskEndsTheCompilationNamingIt)
    {
        // The shader compiler accepts t19, so the refusal comes later, when the register has to be
        // placed in the mask.
        const char* pixel = "Texture2D far : register(t19);\nSamplerState smp : register(s0);\n"
                            "struct PsIn { float4 position : SV_Position; float4 colour : COLOR0; };\n"
                            "float4 main(PsIn input) : SV_Target { return far.Sample(smp, input.colour.xy); }\n";
        auto program = makeProgram("Far");
        EXPECT_FALSE(program->compileSources(sources(dx12Programs::passThroughVertex, pixel)));
        const ProgramCompilationResult& result = program->getLastCompilationResult();
        EXPECT_EQ(result.getStage(), PIXEL_SHADER);
        const std::string message(result.getErrorMessage().getData());
        // The message must give both the shader's name for the resource and its register, enough
        // to find the declaration.
        EXPECT_NE(message.find("'far'"), std::string::npos) << message;
        EXPECT_NE(message.find("register 19"), std::string::npos) << message;
        // The compilation ends before any root signature is assigned, and a program compiled for
        // the first time has no earlier one to keep.
        EXPECT_EQ(program->rootSignature, nullptr);
    }

    TEST_F(Dx12ProgramStateTest, TheFactoryMakesProgramsWithRunningIdsAndEqualSourcesHashAlike)
    {
        Dx12DataAllocator factory;
        // createProgram returns a plain pointer that the caller must delete, so it goes straight
        // into a unique_ptr.
        std::unique_ptr<Program> first(factory.createProgram());
        std::unique_ptr<Program> second(factory.createProgram());
        // Confirms the concrete type before the static casts further down rely on it.
        ASSERT_NE(dynamic_cast<Dx12Program*>(first.get()), nullptr);
        EXPECT_EQ(second->getId(), first->getId() + 1);
        EXPECT_EQ(std::string(first->getFileExtension().getData(), first->getFileExtension().getSize()), "hlsl");
        EXPECT_EQ(first->getLoadState(), UNLOADED);
        ProgramSourcesHolder holder = sources(dx12Programs::passThroughVertex, dx12Programs::colourPixel);
        holder.addDefineMacroPixel("LIGHTS", "4");
        ASSERT_TRUE(first->compileSources(holder));
        ASSERT_TRUE(second->compileSources(holder));
        // The two programs have different ids and equal hashes, so the id plays no part in the
        // hash.
        EXPECT_EQ(static_cast<Dx12Program*>(first.get())->programHash, static_cast<Dx12Program*>(second.get())->programHash);
        // The stored value is what computeProgramHash gives for the holder that was passed in, so
        // it can be worked out without compiling.
        EXPECT_EQ(static_cast<Dx12Program*>(first.get())->programHash, computeProgramHash(holder));
    }
}
