/*
 * Builds D3D12 pipeline states and keeps them by 64-bit key. A caller fills a PsoDescription, sets
 * its key and passes it to getOrCreate(), which returns the cached entry or copies the
 * description's pointers into a new Dx12Pso and loads it. An entry either owns a pipeline it
 * created or borrows one of the manager's defaults, and usesFallback tells which, so that unload()
 * knows what it may release. After a failed build the entry holds a default, and callers go on
 * with that.
 */
#include <QuenvarGraphics/dx12/Dx12Pso.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/composition/Pass.h>
#include <QuenvarGraphics/dx12/Dx12DeviceSeams.h>
#include <QuenvarGraphics/dx12/Dx12DeviceState.h>
#include <QuenvarGraphics/dx12/Dx12Program.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngine.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngineRequests.h>
#include <QuenvarGraphics/dx12/Dx12RootSignatureManager.h>
#include <QuenvarGraphics/dx12/Dx12Shader.h>
#include <QuenvarGraphics/dx12/Dx12TargetOperations.h>
#include <QuenvarGraphics/dx12/portable/Dx12HashSteps.h>
#include <QuenvarGraphics/dx12/portable/Dx12LayoutManager.h>
#include <QuenvarGraphics/dx12/portable/Dx12PsoStates.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureUtils.h>

#include <algorithm>

QV_DEFINE_SINGLETON(qvGraphics::dx12::Dx12PsoManager);

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            constexpr const char* LOG_SOURCE = "Dx12Pso";

            void logDx12Pso(const qvMemory::StringView& message)
            {
                LogManager::getInstanceRef().log(message, LOG_SOURCE);
            }

            // The descriptor points into the blob the program holds, so the program has to outlive
            // the create call. A stage without a blob gives a null pointer and length 0, which
            // D3D12 reads as an absent stage.
            D3D12_SHADER_BYTECODE bytecodeOf(const Dx12Program& program, SHADER_TYPE stage)
            {
                ID3DBlob* blob = program.bytecodes[stage].Get();
                return blob != nullptr ? D3D12_SHADER_BYTECODE{blob->GetBufferPointer(), blob->GetBufferSize()} : D3D12_SHADER_BYTECODE{};
            }

            ID3D12RootSignature* rootSignatureOf(const Dx12Program* program)
            {
                return program != nullptr && program->rootSignature != nullptr ? program->rootSignature->rootSignature.Get() : nullptr;
            }

            // The formats of the first 8 colour slots that are render targets, in the form their gamma flag gives.
            void fillTargetFormats(Dx12TargetOperations* operations, D3D12_GRAPHICS_PIPELINE_STATE_DESC& description)
            {
                if (operations == nullptr)
                    return;
                const unsigned int slots = std::min(operations->getColorTargetCount(), 8u);
                for (unsigned int j = 0; j < slots; ++j)
                {
                    Texture* texture = operations->getColorTarget(j);
                    if (texture == nullptr || texture->getRenderFlag() != RENDER_TARGET)
                        continue;
                    const FORMAT format = texture->isGammaCorrected() ? TextureUtils::getFormatSrgbEquivalent(texture->getTextureFormat())
                                                                      : TextureUtils::getFormatRgbEquivalent(texture->getTextureFormat());
                    // NumRenderTargets is both the count and the write position, so the
                    // description must arrive zeroed and the formats come out packed: with slots 0
                    // and 2 as render targets and slot 1 empty, they land in RTVFormats[0] and [1]
                    // and the count is 2.
                    description.RTVFormats[description.NumRenderTargets++] = static_cast<DXGI_FORMAT>(format);
                }
                Texture* depth = operations->getDepthTarget();
                if (depth != nullptr)
                    description.DSVFormat = static_cast<DXGI_FORMAT>(depthViewFormatOf(depth->getTextureFormat()));
            }
        }

        // A missing mesh, shader, program or target set counts as 0, so a half-filled description
        // still gets a key. The key is a snapshot: after a pointer or the state behind it changes,
        // it has to be computed again before getOrCreate() looks it up.
        uint64_t PsoDescription::computeKey()
        {
            const uint64_t meshLayout = mesh != nullptr ? mesh->getInputLayout().getHash() : 0;
            const uint64_t instanceLayout = shader != nullptr ? shader->getInstanceLayout().hash : 0;
            const uint64_t programHash = program != nullptr ? program->programHash : 0;
            const uint64_t targets = targetOperations != nullptr ? targetOperations->getTargetsKey() : 0;
            key = graphicsPsoKeyOf(meshLayout, instanceLayout, programHash, passStateKeyOf(pass), targets);
            return key;
        }

        Dx12Pso::~Dx12Pso() { unload(); }

        bool Dx12Pso::_isCompute() const { return pass != nullptr && pass->getType() == PASS_COMPUTE; }

        ID3D12PipelineState* Dx12Pso::_fallback() const
        {
            Dx12PsoManager& manager = Dx12PsoManager::getInstanceRef();
            if (_isCompute())
                return manager.getDefault(DEFAULT_COMPUTE_PSO);
            if (mesh == nullptr)
                return manager.getDefault(DEFAULT_TRIANGLE_PSO);
            switch (toTopologyType(mesh->getTopology()))
            {
                case D3D12_PRIMITIVE_TOPOLOGY_TYPE_POINT:
                    return manager.getDefault(DEFAULT_POINT_PSO);
                case D3D12_PRIMITIVE_TOPOLOGY_TYPE_LINE:
                    return manager.getDefault(DEFAULT_LINE_PSO);
                default:
                    return manager.getDefault(DEFAULT_TRIANGLE_PSO);
            }
        }

        bool Dx12Pso::load()
        {
            // The pipeline of an earlier build is handed back first, since the create methods
            // overwrite pipelineState without releasing it. On a new entry, which still borrows,
            // this does nothing.
            unload();
            const bool built = _isCompute() ? createComputePso() : createGraphicsPso();
            if (!built)
                logDx12Pso("Error while trying to load PSO.");
            loadState = LOADED;
            return built;
        }

        void Dx12Pso::unload()
        {
            // A borrowed default belongs to another entry and must not be released here. The early
            // return also leaves loadState alone, so an entry whose build failed stays LOADED and
            // getOrCreate() does not build it again.
            if (usesFallback || loadState != LOADED || pipelineState == nullptr)
                return;
            if (Dx12ResourceEngine* engine = Dx12ResourceEngine::getInstanceIfExisting())
                engine->queueOnDirect(new Dx12FreeDxResourceRequest(pipelineState));
            else
                pipelineState->Release();
            // The entry must not keep the pointer it has just given away. A default replaces it,
            // and with usesFallback set a second unload(), such as the one in the destructor,
            // returns early.
            pipelineState = _fallback();
            usesFallback = true;
            loadState = UNLOADED;
        }

        bool Dx12Pso::createGraphicsPso()
        {
            const auto fail = [this](const char* message) {
                logDx12Pso(message);
                pipelineState = _fallback();
                usesFallback = true;
                return false;
            };
            // A draw without mesh or program, or of patches (no tessellation pipeline is built), keeps a default.
            if (program == nullptr || shader == nullptr || mesh == nullptr ||
                toTopologyType(mesh->getTopology()) == D3D12_PRIMITIVE_TOPOLOGY_TYPE_PATCH)
                return fail("Could not create Graphics PSO. Aborting.");

            D3D12_GRAPHICS_PIPELINE_STATE_DESC description = {};
            description.pRootSignature = rootSignatureOf(program);
            description.VS = bytecodeOf(*program, VERTEX_SHADER);
            description.HS = bytecodeOf(*program, HULL_SHADER);
            description.DS = bytecodeOf(*program, DOMAIN_SHADER);
            description.GS = bytecodeOf(*program, GEOMETRY_SHADER);
            description.PS = bytecodeOf(*program, PIXEL_SHADER);
            if (program->getType() == PROGRAM_GEOMETRY)
            {
                description.StreamOutput.pSODeclaration = program->streamOutputEntries.data();
                description.StreamOutput.NumEntries = static_cast<UINT>(program->streamOutputEntries.size());
                description.StreamOutput.RasterizedStream = D3D12_SO_NO_RASTERIZED_STREAM;
            }
            fillStateDescriptions(pass, description.BlendState, description.DepthStencilState, description.RasterizerState);
            // The description starts zeroed, and a zero mask would discard every sample, so all 32
            // bits are set.
            description.SampleMask = 0xFFFFFFFFu;
            description.InputLayout =
                Dx12LayoutManager::getInstanceRef().getLayout(mesh->getInputLayout(), shader->getInstanceLayout(), shader->getIsBuiltInShader())
                    .getDescription();
            description.IBStripCutValue = D3D12_INDEX_BUFFER_STRIP_CUT_VALUE_DISABLED;
            description.PrimitiveTopologyType = toTopologyType(mesh->getTopology());
            fillTargetFormats(targetOperations, description);
            // One sample per pixel; the count of 0 left from zeroing would make the creation fail.
            description.SampleDesc = {1, 0};

            ComPtr<ID3D12PipelineState> created;
            if (FAILED(createDx12GraphicsPipelineState(description, created)) || !created)
                return fail("Could not create Graphics PSO. Aborting.");
            // Detach passes the reference to the raw pointer, so from here on the entry owns it.
            // usesFallback must turn false with it, or unload() would never release the pipeline.
            pipelineState = created.Detach();
            usesFallback = false;
            return true;
        }

        bool Dx12Pso::createComputePso()
        {
            Dx12PsoManager& manager = Dx12PsoManager::getInstanceRef();
            // A compute build needs only a program with a compute stage. Both failures in this
            // method leave the compute default, because a graphics pipeline cannot be dispatched.
            if (program == nullptr || program->bytecodes[COMPUTE_SHADER] == nullptr)
            {
                logDx12Pso(qvMemory::String("Creation of Compute PSO failure. Pass is compute, yet linked program '") +
                           (program != nullptr ? program->getResourceName() : qvMemory::StringView()) +
                           "' has no compute shader available. Aborting.");
                pipelineState = manager.getDefault(DEFAULT_COMPUTE_PSO);
                usesFallback = true;
                return false;
            }
            D3D12_COMPUTE_PIPELINE_STATE_DESC description = {};
            description.pRootSignature = rootSignatureOf(program);
            description.CS = bytecodeOf(*program, COMPUTE_SHADER);
            ComPtr<ID3D12PipelineState> created;
            ID3D12Device* device = currentDx12Device();
            if (device == nullptr || FAILED(device->CreateComputePipelineState(&description, IID_PPV_ARGS(created.GetAddressOf()))))
            {
                logDx12Pso("Could not create Compute PSO. Aborting.");
                pipelineState = manager.getDefault(DEFAULT_COMPUTE_PSO);
                usesFallback = true;
                return false;
            }
            pipelineState = created.Detach();
            usesFallback = false;
            return true;
        }

        size_t Dx12PsoManager::KeyHash::operator()(uint64_t key) const
        {
            return static_cast<size_t>(fnv1aBytes(fnv1aOffset, &key, sizeof(key)));
        }

        Dx12PsoManager::~Dx12PsoManager()
        {
            // Unloading first turns each entry into a borrower, so the entry destructors run by
            // clear() find nothing left to release.
            for (auto& entry : _entries)
                entry.second->unload();
            _entries.clear();
        }

        // The lookup goes by description.key alone, which the caller must have set: two situations
        // with the same key share the pipeline built for the first.
        Dx12Pso* Dx12PsoManager::getOrCreate(PsoDescription& description)
        {
            auto found = _entries.find(description.key);
            if (found != _entries.end())
            {
                // An entry unloaded in the meantime is built again in place, from the pointers
                // stored when it was created and not from the description passed now, so those
                // objects must still exist.
                if (found->second->loadState == UNLOADED)
                    found->second->load();
                return found->second.get();
            }
            auto pso = std::make_unique<Dx12Pso>();
            pso->pipelineState = getDefault(DEFAULT_POINT_PSO);
            pso->program = description.program;
            pso->shader = description.shader;
            pso->pass = description.pass;
            // The key of a compute pass does not cover mesh or targets, so whatever an earlier
            // draw left of them in the description is not stored with the entry.
            if (description.pass == nullptr || description.pass->getType() != PASS_COMPUTE)
            {
                pso->mesh = description.mesh;
                pso->targetOperations = description.targetOperations;
            }
            pso->load();
            // The map holds the entry by unique_ptr, so this address stays good when later
            // insertions rehash the map.
            Dx12Pso* result = pso.get();
            _entries.emplace(description.key, std::move(pso));
            return result;
        }
    }
}
