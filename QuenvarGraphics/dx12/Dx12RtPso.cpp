/*
 * Turns the programs and hit shaders of a raytracing pass into one D3D12 state object. build()
 * collects a library source for the raygen/miss program and for each usable set entry, lets
 * describeRaytracingPipeline fill the builder and the export names, then hands the description to
 * the device. hitGroupNameOf() looks names up by shader resource name, so it answers for the last
 * build and not for later changes of the sets.
 */
#include <QuenvarGraphics/dx12/Dx12RtPso.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx12/Dx12Program.h>
#include <QuenvarGraphics/dx12/Dx12RaytracingDevice.h>
#include <QuenvarGraphics/dx12/Dx12RootSignatureManager.h>
#include <QuenvarGraphics/resources/Shader.h>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            std::string rtResourceName(const Resource& resource)
            {
                const qvMemory::StringView name = resource.getResourceName();
                return std::string(name.getData(), name.getSize());
            }

            // The source holds the address of the program's bytecode and no copy, so the program
            // must keep its blob until the state object has been created. A program that is not a
            // Dx12Program or has no raytracing bytecode still yields a source, with its name but
            // no bytecode.
            Dx12RtLibrarySource libraryOf(Program& program)
            {
                Dx12RtLibrarySource source;
                source.programName = rtResourceName(program);
                if (auto* dx12 = dynamic_cast<Dx12Program*>(&program))
                {
                    if (ID3DBlob* blob = dx12->bytecodes[RAYTRACING_SHADER].Get())
                    {
                        source.bytecode = blob->GetBufferPointer();
                        source.size = blob->GetBufferSize();
                    }
                    if (dx12->rootSignature != nullptr)
                        source.rootSignature = dx12->rootSignature->rootSignature.Get();
                }
                return source;
            }
        }

        // The 8 is a starting bucket count and no limit: the sets rehash as they grow.
        Dx12RtPso::Dx12RtPso() : hitPrograms(8), hitShaders(8)
        {
            hitPrograms.max_load_factor(1.0f);
            hitShaders.max_load_factor(1.0f);
        }

        void Dx12RtPso::release()
        {
            // The program and shader sets are left alone, which lets build() call this first and
            // still find its input.
            stateObject.Reset();
            names.closestHitExports.clear();
            names.hitGroups.clear();
        }

        const std::wstring* Dx12RtPso::hitGroupNameOf(const Shader& shader) const
        {
            const auto found = names.hitGroups.find(rtResourceName(shader));
            // The pointer leads into names.hitGroups, so the next release() or build() ends its
            // life.
            return found != names.hitGroups.end() ? &found->second : nullptr;
        }

        bool Dx12RtPso::build()
        {
            release();
            // By now the former state object and names are gone, so a false return never leaves an
            // older pipeline in place.
            if (raygenMissProgram == nullptr || raygenMissProgram->getType() != PROGRAM_RAYTRACING)
                return false;

            std::vector<Dx12RtLibrarySource> programs;
            for (Program* program : hitPrograms)
                if (isUsableRaytracingProgram(program))
                    programs.push_back(libraryOf(*program));
            std::vector<Dx12RtHitShaderSource> shaders;
            // The filter comes first because the shader and its program are dereferenced right
            // after it without another test.
            for (Shader* shader : hitShaders)
                if (hasHitGroup(shader))
                    shaders.push_back(Dx12RtHitShaderSource{rtResourceName(*shader), libraryOf(*shader->getProgram())});

            Dx12StateObjectBuilder builder;
            describeRaytracingPipeline(libraryOf(*raygenMissProgram), programs, shaders, maxTraceRecursionDepth, names, builder);
            // A refusal leaves names as the description step filled them, so a caller must test
            // stateObject to learn whether there is a pipeline to dispatch.
            if (FAILED(dx12RaytracingDevice().createStateObject(builder.getDescription(), stateObject)))
            {
                stateObject.Reset();
                LogManager::getInstanceRef().log("Failure while compiling RT PSO.", "Dx12RtPso");
            }
            return true;
        }
    }
}
