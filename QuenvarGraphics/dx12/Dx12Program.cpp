/*
 * Turns HLSL sources into what a Direct3D 12 pipeline needs: stage bytecode, a register mask, a
 * root signature and CPU heaps of default descriptors. compileSources drives it: it compiles,
 * builds the mask, obtains the root signature, and then replaces the program's members and tells
 * the listeners. The steps that can reject a program work on locals, so a rejected compile leaves
 * the earlier bytecode, mask and heaps in place. Default heaps are laid out by the root
 * signature's index tables and filled from one set of views shared by the programs.
 */
#include <QuenvarGraphics/dx12/Dx12Program.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx11/Dx11HlslCompilation.h>
#include <QuenvarGraphics/dx12/Dx12DeviceState.h>
#include <QuenvarGraphics/dx12/Dx12ProgramReflection.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngine.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngineRequests.h>
#include <QuenvarGraphics/dx12/Dx12RootSignatureManager.h>
#include <QuenvarGraphics/dx12/portable/Dx12ProgramHash.h>
#include <QuenvarGraphics/resources/StructToString.h>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            void logDx12Program(const qvMemory::StringView& message)
            {
                LogManager::getInstanceRef().log(message, "Dx12Program");
            }

            // Returns null without a device or when creation fails, so callers must test the
            // result. The heap is not shader-visible, which Direct3D 12 requires of a heap that
            // descriptors are copied from.
            ComPtr<ID3D12DescriptorHeap> cpuHeap(D3D12_DESCRIPTOR_HEAP_TYPE type, size_t count)
            {
                ComPtr<ID3D12DescriptorHeap> heap;
                ID3D12Device* device = currentDx12Device();
                const D3D12_DESCRIPTOR_HEAP_DESC description = {type, static_cast<UINT>(count), D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
                if (device == nullptr || FAILED(device->CreateDescriptorHeap(&description, IID_PPV_ARGS(heap.GetAddressOf()))))
                    return nullptr;
                return heap;
            }

            // Writes one descriptor at a position of the heap. The heap must exist and the index
            // must lie inside it, since neither is checked here.
            void copyInto(ID3D12DescriptorHeap* heap, D3D12_DESCRIPTOR_HEAP_TYPE type, uint32_t index,
                          D3D12_CPU_DESCRIPTOR_HANDLE source)
            {
                if (source.ptr == 0)
                    return;
                ID3D12Device* device = currentDx12Device();
                D3D12_CPU_DESCRIPTOR_HANDLE target = cpuHeapStart(heap);
                // Descriptor size depends on the device and heap type, so the offset is computed
                // from it: with an increment of 32 bytes, index 3 lies 96 bytes after the heap
                // start.
                target.ptr += static_cast<SIZE_T>(index) * device->GetDescriptorHandleIncrementSize(type);
                device->CopyDescriptorsSimple(1, target, source, type);
            }

            // The default a shader-resource register starts with, by the dimension its shader declares.
            D3D12_CPU_DESCRIPTOR_HANDLE shaderResourceDefault(uint32_t dimension, const qvMemory::StringView& programName)
            {
                const Dx12ProgramDefaultViews& views = Dx12Program::defaultViews();
                switch (dimension)
                {
                // An unknown dimension is taken to mean a raytracing acceleration structure, which
                // is neither a buffer nor a texture view.
                case D3D_SRV_DIMENSION_UNKNOWN:
                    return views.accelerationStructure;
                case D3D_SRV_DIMENSION_BUFFER:
                case D3D_SRV_DIMENSION_BUFFEREX:
                    return views.shaderResourceBuffer;
                case D3D_SRV_DIMENSION_TEXTURE2D:
                case D3D_SRV_DIMENSION_TEXTURE2DARRAY:
                    return views.texture2d;
                case D3D_SRV_DIMENSION_TEXTURECUBE:
                    return views.textureCube;
                // Dimensions without a default of their own, such as 1D and 3D textures, are
                // logged and get the 2D texture view, so the slot is still filled.
                default:
                    logDx12Program(qvMemory::StringView("Could not map an SRV slot to a dimension, for program '") +
                                   programName + "'. Default heap dimensions might be misaligned.");
                    return views.texture2d;
                }
            }

            // Leaves the pointer null on both paths. Detach gives up the reference without
            // releasing it, so the heap lives until the queued request frees it.
            void releaseLater(ComPtr<ID3D12DescriptorHeap>& heap)
            {
                if (!heap)
                    return;
                // The engine's request takes over this reference. Without an engine no frame can be in flight.
                if (Dx12ResourceEngine* engine = Dx12ResourceEngine::getInstanceIfExisting())
                    engine->queueOnCopy(new Dx12FreeDxResourceRequest(heap.Detach()));
                else
                    heap.Reset();
            }
        }

        Dx12Program::Dx12Program() { setFileExtensions("hlsl"); }

        // Going through unload sends the default heaps to the resource engine; left to the member
        // destructors, they would be released at once, even if a frame in flight still needed
        // them.
        Dx12Program::~Dx12Program() { unload(); }

        // Created on the first call with zero handles and shared by the programs. Heaps copy these
        // views when they are built, so a view published later reaches a program at its next
        // successful compile.
        Dx12ProgramDefaultViews& Dx12Program::defaultViews()
        {
            static Dx12ProgramDefaultViews views;
            return views;
        }

        void Dx12Program::unload()
        {
            for (ComPtr<ID3DBlob>& bytecode : bytecodes)
                bytecode.Reset();
            _releaseDefaultHeaps();
            streamOutputEntries.clear();
            _loadState = UNLOADED;
        }

        bool Dx12Program::_compile() { return compileSources(*getMemory()); }

        // Nothing the program holds, apart from its last compilation result, may change before the
        // root signature has been obtained. Keep new steps that can fail above the point where the
        // bytecode is moved in.
        bool Dx12Program::compileSources(const ProgramSourcesHolder& sources)
        {
            const qvMemory::String name = getResourceName();
            Dx12HlslSettings settings;
            settings.name = name;
            settings.profile = getProfile();
            settings.crossCompilerDefines = getActivateCrossCompilerDefines();
            dx11::HlslCompilationResult result;
            Dx12CompiledStages stages = compileDx12Stages(sources, settings, result);
            // The signature check runs only after a successful compile and reports through the
            // same result object, so one failure path serves both.
            if (!result.success || !checkDx12StageSignatures(stages, name, result))
                return _fail(result.stage, result.message);

            Dx12SignatureMask mask;
            const Dx12MaskRefusal refusal = buildDx12SignatureMask(stages, name, mask);
            if (refusal.refused)
                return _fail(refusal.stage, qvMemory::StringView(refusal.message.data(), refusal.message.size()));
            // Set after the mask is built, because building resets it, and before the root
            // signature lookup, which is given the mask.
            mask.isRaytracing = getType() == PROGRAM_RAYTRACING;

            Dx12RootSignature* record = Dx12RootSignatureManager::getInstanceRef().getOrCreate(mask);
            if (record == nullptr)
            {
                // The manager logged why; the program keeps what it held.
                _lastCompilationResult.setSuccess(false);
                // This failure belongs to no single stage, so the vertex stage is merely a filler
                // value. The result is set by hand because _fail would also log.
                _lastCompilationResult.setStage(VERTEX_SHADER);
                _lastCompilationResult.setErrorMessage(qvMemory::StringView("Failed root signature creation for program '") + name +
                                                       "'. Program unusable.");
                return false;
            }

            // Every slot is overwritten, so a stage that the new sources no longer have becomes
            // null instead of keeping its old bytecode.
            for (unsigned int stage = 0; stage < Dx12SignatureMask::STAGE_COUNT; ++stage)
                bytecodes[stage] = std::move(stages.bytecodes[stage]);
            // Reads the vertex bytecode from the member array, so it has to follow the move above.
            _parseInputSemantics();
            // The mask and root signature must both be in place before the default heaps are
            // prepared, which reads slot positions from one and texture dimensions from the other.
            signatureMask.swap(mask);
            rootSignature = record;
            _prepareDefaultHeaps();
            programHash = computeProgramHash(sources);
            // Skips the copy when the caller passed the program's own source holder, as there is
            // nothing to store.
            if (&sources != _memory.get())
                *_memory = sources;
            _lastCompilationResult.setSuccess(true);
            _lastCompilationResult.setStage(VERTEX_SHADER);
            _lastCompilationResult.setErrorMessage("");
            _loadState = LOADED;
            // Listeners come last so that they see the new bytecode, mask, heaps and hash
            // together. A listener must not add or remove entries in this vector during the call,
            // as that can invalidate the iteration.
            for (Dx12ShaderProgramChangeListener* listener : programListeners)
                listener->programUpdated(this);
            return true;
        }

        // Returns false so that a caller can record the error and leave in one statement. The load
        // state is not touched, so a program that was loaded stays so.
        bool Dx12Program::_fail(SHADER_TYPE stage, const qvMemory::StringView& message)
        {
            _lastCompilationResult.setSuccess(false);
            _lastCompilationResult.setStage(stage);
            _lastCompilationResult.setErrorMessage(message);
            _logFailure();
            return false;
        }

        // Takes stage and message from the last compilation result, which must be filled in first.
        void Dx12Program::_logFailure() const
        {
            logDx12Program("Shader program failure. Error from the shader compilation try :");
            logDx12Program(qvMemory::StringView("In ") +
                           StructToString::getShaderTypeString(_lastCompilationResult.getStage()) + " stage :");
            logDx12Program(_lastCompilationResult.getErrorMessage());
        }

        // Clearing first keeps semantics of an earlier compile from lingering; without a vertex
        // stage the list ends up empty.
        void Dx12Program::_parseInputSemantics()
        {
            _inputSemantics.clear();
            for (const ProgramSemanticEntry& semantic : readDx12InputSemantics(bytecodes[VERTEX_SHADER].Get()))
                _inputSemantics.append(semantic);
        }

        void Dx12Program::_releaseDefaultHeaps()
        {
            releaseLater(defaultCbvSrvUavHeap);
            releaseLater(defaultSamplerHeap);
        }

        // Expects the root signature and mask of the current compile. A heap that cannot be
        // created is logged and stays null, and the compile still succeeds.
        void Dx12Program::_prepareDefaultHeaps()
        {
            _releaseDefaultHeaps();
            const qvMemory::StringView name = getResourceName();
            const Dx12ProgramDefaultViews& views = defaultViews();
            const size_t resourceCount =
                rootSignature->cbvIndices.size() + rootSignature->srvIndices.size() + rootSignature->uavIndices.size();
            // Constant buffers bound as root views have no place in the table.
            const bool constantBuffersInTable = !rootSignature->constantBuffersAsRootViews;
            // With 2 constant buffers, 3 shader resources and 1 unordered access view, the heap
            // has 6 places, or 4 when constant buffers are root views. The indices copied below
            // must stay under this count.
            const size_t tableCount = constantBuffersInTable ? resourceCount : resourceCount - rootSignature->cbvIndices.size();
            // Direct3D 12 cannot create a heap of zero descriptors, so a program without table
            // slots keeps a null heap.
            if (tableCount > 0)
            {
                defaultCbvSrvUavHeap = cpuHeap(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, tableCount);
                if (!defaultCbvSrvUavHeap)
                    logDx12Program(
                        qvMemory::StringView("Failure while creating default heaps for CBV SRC and UAV in program '") +
                        name + "'. This will hold unexpected results.");
                else
                {
                    ID3D12DescriptorHeap* heap = defaultCbvSrvUavHeap.Get();
                    const D3D12_DESCRIPTOR_HEAP_TYPE type = D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV;
                    if (constantBuffersInTable)
                        for (const auto& [key, index] : rootSignature->cbvIndices)
                            copyInto(heap, type, index, views.constantBuffer);
                    for (const auto& [key, index] : rootSignature->srvIndices)
                    {
                        // Dimensions are stored under the second part of the slot's key; a slot
                        // with no entry is treated as a 2D texture.
                        const auto dimension = signatureMask.srvDimensions.find(key.second);
                        const uint32_t declared = dimension != signatureMask.srvDimensions.end()
                                                      ? dimension->second
                                                      : static_cast<uint32_t>(D3D_SRV_DIMENSION_TEXTURE2D);
                        copyInto(heap, type, index, shaderResourceDefault(declared, name));
                    }
                    for (const auto& [key, index] : rootSignature->uavIndices)
                        copyInto(heap, type, index, views.unorderedAccessBuffer);
                }
            }
            const size_t samplerCount = rootSignature->samplerIndices.size();
            if (samplerCount == 0)
                return;
            defaultSamplerHeap = cpuHeap(D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER, samplerCount);
            if (!defaultSamplerHeap)
            {
                logDx12Program(qvMemory::StringView("Failure while creating default heaps for Samplers in program '") +
                               name + "'. This will hold unexpected results.");
                return;
            }
            // Every position gets the same sampler, so a plain count suffices and the indices
            // stored in the table are not consulted.
            for (uint32_t index = 0; index < samplerCount; ++index)
                copyInto(defaultSamplerHeap.Get(), D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER, index, views.sampler);
        }
    }
}
