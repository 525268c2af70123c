/*
 * Fills the lower mip levels of textures by drawing a quad into them on the direct queue. Requests
 * wait in a queue, and each call to processNextRequest deals with the front one at most. It first
 * checks that what initialize built is usable, then takes a pipeline for the texture's format,
 * records one draw for each entry of a plan, submits the list and passes the request on.
 * initialize has to run first; until then requests simply stay queued. Allocators and
 * shader-visible heaps come from shared pools and are given back with a delay, because the GPU
 * still reads them after submission.
 */
#include <QuenvarGraphics/dx12/Dx12MipGenerator.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx12/portable/Dx12BuiltInTexts.h>
#include <QuenvarGraphics/dx12/Dx12CommandAllocatorPool.h>
#include <QuenvarGraphics/dx12/Dx12DescriptorHeapPool.h>
#include <QuenvarGraphics/dx12/Dx12DeviceSeams.h>
#include <QuenvarGraphics/dx12/Dx12DeviceState.h>
#include <QuenvarGraphics/dx12/Dx12Mesh.h>
#include <QuenvarGraphics/dx12/Dx12Program.h>
#include <QuenvarGraphics/dx12/Dx12Renderer.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngine.h>
#include <QuenvarGraphics/dx12/Dx12RootSignatureManager.h>
#include <QuenvarGraphics/dx12/Dx12Sampler.h>
#include <QuenvarGraphics/dx12/Dx12Shader.h>
#include <QuenvarGraphics/dx12/Dx12Texture.h>
#include <QuenvarGraphics/dx12/Dx12TextureMapper.h>
#include <QuenvarGraphics/dx12/portable/Dx12LayoutManager.h>
#include <QuenvarGraphics/dx12/portable/Dx12ValueCalls.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/TextureUtils.h>

#include <string>
#include <utility>

QV_DEFINE_SINGLETON(qvGraphics::dx12::Dx12MipGenerator);

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // The same name is used for the program and for the shader, each in its own manager.
            const char* const GENERATOR_NAME = dx12BuiltInPrograms[DX12_BUILT_IN_MIP_GENERATION].programName;

            void logDx12MipGenerator(const std::string& message)
            {
                LogManager::getInstanceRef().log(qvMemory::StringView(message.data(), message.size()), "Dx12MipGenerator");
            }

            // Affects one subresource only, so that one mip of a texture can be sampled while
            // another mip of it is a render target.
            D3D12_RESOURCE_BARRIER transitionOf(ID3D12Resource* resource, const Dx12MipTransition& transition)
            {
                D3D12_RESOURCE_BARRIER barrier = {};
                barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
                barrier.Flags = D3D12_RESOURCE_BARRIER_FLAG_NONE;
                barrier.Transition.pResource = resource;
                barrier.Transition.Subresource = transition.subresource;
                barrier.Transition.StateBefore = static_cast<D3D12_RESOURCE_STATES>(transition.before);
                barrier.Transition.StateAfter = static_cast<D3D12_RESOURCE_STATES>(transition.after);
                return barrier;
            }

            // Puts all the transitions into one ResourceBarrier call and makes no call when the
            // plan has none for this point.
            void recordTransitions(ID3D12GraphicsCommandList* list, ID3D12Resource* resource, const std::vector<Dx12MipTransition>& transitions)
            {
                std::vector<D3D12_RESOURCE_BARRIER> barriers;
                for (const Dx12MipTransition& transition : transitions)
                    barriers.push_back(transitionOf(resource, transition));
                if (!barriers.empty())
                    list->ResourceBarrier(static_cast<UINT>(barriers.size()), barriers.data());
            }

            // The cast relies on the shader's program being this back-end's class. A null shader
            // or a null program gives null.
            Dx12Program* programOf(Shader* shader) { return shader != nullptr ? static_cast<Dx12Program*>(shader->getProgram()) : nullptr; }

            // Looked up at each use, so no pointer to the quad is held between requests. _blocker
            // checks it for null before _record uses it unchecked.
            Mesh* quadMesh() { return MeshManager::getInstanceRef().get(MeshManager::POST_PROCESSING_MESH); }
        }

        Dx12MipGenerator::Dx12MipGenerator() : _psos(8) {}

        // Requests still waiting are handed on, not dropped, since the queue holds plain pointers
        // that nothing else would free from here.
        Dx12MipGenerator::~Dx12MipGenerator()
        {
            // getPso detached these pipelines from their smart pointers, so the map holds one
            // reference to each and it has to be released by hand.
            for (auto& entry : _psos)
                entry.second->Release();
            _psos.clear();
            if (_renderTargetHeap != nullptr)
                _renderTargetHeap->Release();
            while (!_queue.empty())
            {
                _handOn(_queue.front());
                _queue.pop_front();
            }
        }

        void Dx12MipGenerator::initialize()
        {
            _sampler = SamplerManager::getInstanceRef().createOrRetrieve("DX12_MIP_GENERATION_SAMPLER");
                if (_sampler != nullptr)
                {
                    _sampler->setHidden(true);
                    _sampler->setFilter(FILTER_MIN_MAG_MIP_LINEAR);
                    // Clamping keeps the filter at a texture's border from mixing in texels of the
                    // opposite edge.
                    _sampler->setAddressModeU(TEXTURE_ADDRESS_CLAMP);
                    _sampler->setAddressModeV(TEXTURE_ADDRESS_CLAMP);
                    _sampler->setAddressModeW(TEXTURE_ADDRESS_CLAMP);
                    _sampler->setBorderColor(0.f, 0.f, 0.f, 0.f);
                    _sampler->load();
                }
            Program* program = ProgramManager::getInstanceRef().createOrRetrieve(GENERATOR_NAME);
            if (program != nullptr)
            {
                program->setHidden(true);
                ProgramSourcesHolder sources;
                sources.setVertexMemory(dx12BuiltInPrograms[DX12_BUILT_IN_MIP_GENERATION].vertex);
                sources.setPixelMemory(dx12BuiltInPrograms[DX12_BUILT_IN_MIP_GENERATION].pixel);
                program->setFromMemory(sources);
                // A failed compilation is only logged here. The program then never becomes LOADED,
                // and _blocker refuses the requests for that reason.
                if (!program->load())
                {
                    const qvMemory::StringView errors = program->getLastCompilationResult().getErrorMessage();
                    logDx12MipGenerator("Error while compiling graphics shader for mip generation : " +
                                        std::string(errors.getData(), errors.getSize()));
                }
            }
            _shader = ShaderManager::getInstanceRef().createOrRetrieve(GENERATOR_NAME);
            if (_shader != nullptr)
            {
                _shader->setHidden(true);
                _shader->setProgram(program);
                // No texture is tied to the shader, because _record copies the source view for
                // each draw itself.
                _shader->forgetTexture(0, 0);
                if (_sampler != nullptr)
                    _shader->setSampler(_sampler, 0, 0);
                else
                    _shader->forgetSampler(0, 0);
                _shader->load();
            }
            // A list of its own rather than the pool's, made with an allocator of its own: tests and restarts
            // replace the pools while the generator lives on, and the pools' counts stay the frames' own.
            if (!_commandList)
            {
                // A new command list starts out open. It is closed right away because _record
                // begins with Reset, which fails on a list that is still recording.
                if (FAILED(createDx12DirectAllocator(_listAllocator)) || !_listAllocator ||
                    FAILED(createDx12DirectCommandList(_listAllocator.Get(), _commandList)) || !_commandList)
                {
                    // Leaves no half-made state: _blocker only looks at whether the pointer is
                    // set.
                    _commandList.Reset();
                    logDx12MipGenerator("Could not create the command list of mip generation.");
                }
                else
                    _commandList->Close();
            }
            // Made only when absent, like the command list, so calling initialize again keeps the
            // existing heap.
            if (_renderTargetHeap == nullptr)
            {
                D3D12_DESCRIPTOR_HEAP_DESC description = {};
                description.Type = D3D12_DESCRIPTOR_HEAP_TYPE_RTV;
                description.NumDescriptors = 1;
                ID3D12Device* device = currentDx12Device();
                if (device == nullptr || FAILED(device->CreateDescriptorHeap(&description, IID_PPV_ARGS(&_renderTargetHeap))))
                {
                    _renderTargetHeap = nullptr;
                    logDx12MipGenerator("RTV heap creation failure for mip generation. Aborting.");
                }
            }
            // Set even when one of the steps above failed. _blocker then reports the missing part
            // and the requests are passed on, where an unset flag would keep them waiting in the
            // queue.
            _initialized = true;
        }

        // Pipelines are cached by render-target format, the one setting here that varies between
        // requests. The map keeps the reference, so the caller must not release the result. A
        // failure is not cached: the next request with that format tries again and logs again.
        ID3D12PipelineState* Dx12MipGenerator::getPso(uint32_t format)
        {
            const auto found = _psos.find(format);
            if (found != _psos.end())
                return found->second;
            Mesh* mesh = quadMesh();
            Dx12Program* program = programOf(_shader);
            ComPtr<ID3D12PipelineState> created;
            // Without the quad, the root signature or either bytecode nothing is created, and the
            // code goes on to the common failure log below.
            if (mesh != nullptr && program != nullptr && program->rootSignature != nullptr && program->bytecodes[VERTEX_SHADER] &&
                program->bytecodes[PIXEL_SHADER])
            {
                D3D12_GRAPHICS_PIPELINE_STATE_DESC description = {};
                description.pRootSignature = program->rootSignature->rootSignature.Get();
                ID3DBlob* vertex = program->bytecodes[VERTEX_SHADER].Get();
                ID3DBlob* pixel = program->bytecodes[PIXEL_SHADER].Get();
                description.VS = {vertex->GetBufferPointer(), vertex->GetBufferSize()};
                description.PS = {pixel->GetBufferPointer(), pixel->GetBufferSize()};
                // Blending is off, as the description was zeroed, so the shader's output replaces
                // what the target holds.
                D3D12_RENDER_TARGET_BLEND_DESC& blend = description.BlendState.RenderTarget[0];
                blend.SrcBlend = blend.SrcBlendAlpha = D3D12_BLEND_ONE;
                blend.DestBlend = blend.DestBlendAlpha = D3D12_BLEND_ZERO;
                blend.BlendOp = blend.BlendOpAlpha = D3D12_BLEND_OP_ADD;
                blend.LogicOp = D3D12_LOGIC_OP_NOOP;
                blend.RenderTargetWriteMask = D3D12_COLOR_WRITE_ENABLE_ALL;
                description.SampleMask = 0xFFFFFFFFu;
                description.RasterizerState.FillMode = D3D12_FILL_MODE_SOLID;
                // Together with the counter-clockwise front face, this means a quad wound
                // clockwise would be culled and the mip left unwritten.
                description.RasterizerState.CullMode = D3D12_CULL_MODE_BACK;
                description.RasterizerState.FrontCounterClockwise = TRUE;
                description.RasterizerState.DepthClipEnable = TRUE;
                // _record binds no depth buffer, so depth and stencil tests stay off.
                description.DepthStencilState.DepthEnable = FALSE;
                description.DepthStencilState.StencilEnable = FALSE;
                auto* shader = static_cast<Dx12Shader*>(_shader);
                // Taken from the quad's own layout, so that the pipeline reads the vertex stream
                // the way _record binds it.
                description.InputLayout =
                    Dx12LayoutManager::getInstanceRef().getLayout(mesh->getInputLayout(), shader->getInstanceLayout(), false).getDescription();
                description.IBStripCutValue = D3D12_INDEX_BUFFER_STRIP_CUT_VALUE_DISABLED;
                description.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
                description.NumRenderTargets = 1;
                // Has to match the format of the render-target view _record creates, which is why
                // both get the same value from processNextRequest.
                description.RTVFormats[0] = static_cast<DXGI_FORMAT>(format);
                description.SampleDesc = {1, 0};
                if (FAILED(createDx12GraphicsPipelineState(description, created)))
                    created.Reset();
            }
            if (!created)
            {
                logDx12MipGenerator("Could not create PSO for mip map generation, beware.");
                return nullptr;
            }
            // Hands the reference over from the smart pointer to the map; the destructor releases
            // it.
            ID3D12PipelineState* pso = created.Detach();
            _psos.emplace(format, pso);
            return pso;
        }

        // From here the generator holds the request until _handOn. It must not be null, as
        // processNextRequest reads it unchecked.
        void Dx12MipGenerator::queueRequest(Dx12TextureMipsRequest* request) { _queue.push_back(request); }

        // Returns null when a request can be recorded, otherwise the reason as text for the log.
        // The postponed flag separates states that can still change, where the request waits, from
        // those where it is given up.
        const char* Dx12MipGenerator::_blocker(bool& postponed) const
        {
            postponed = false;
            if (!_initialized)
            {
                postponed = true;
                return "the generator is not initialised yet";
            }
            Program* program = _shader != nullptr ? _shader->getProgram() : nullptr;
            // Tested before the check for LOADED, which would otherwise treat a program still
            // loading as one that failed.
            if (program != nullptr && program->getLoadState() == LOADING)
            {
                postponed = true;
                return "its program is still loading";
            }
            if (program == nullptr || program->getLoadState() != LOADED)
                return "its program did not load";
            if (_renderTargetHeap == nullptr)
                return "it has no render-target heap";
            if (!_commandList)
                return "it has no command list";
            if (quadMesh() == nullptr)
                return "the post-process quad does not exist";
            return nullptr;
        }

        // Requests are taken strictly in order, so a postponed one at the front also holds back
        // those behind it.
        void Dx12MipGenerator::processNextRequest()
        {
            if (_queue.empty())
                return;
            Dx12TextureMipsRequest* request = _queue.front();
            Dx12Texture* texture = request->getTexture();
            // A texture unloaded since only needs its views given back.
            if (texture == nullptr || request->getResource() == nullptr)
            {
                _queue.pop_front();
                _handOn(request);
                return;
            }
            bool postponed = false;
            const char* blocker = _blocker(postponed);
            // The mips are written through the sRGB or the plain variant of the texture's format.
            // With an sRGB target the hardware encodes the shader's linear output as it is
            // written.
            const FORMAT format = texture->isGammaCorrected() ? TextureUtils::getFormatSrgbEquivalent(texture->getTextureFormat())
                                                             : TextureUtils::getFormatRgbEquivalent(texture->getTextureFormat());
            // Asked for only when nothing blocks, since getPso needs the loaded program and logs
            // each failure.
            ID3D12PipelineState* pso = blocker == nullptr ? getPso(format) : nullptr;
            if (blocker == nullptr && pso == nullptr)
                blocker = "no pipeline could be made for its format";
            // Leaves before the pop, so the same request is tried again at the next call. Nothing
            // is logged, as the message could repeat at every call.
            if (postponed)
                return;
            // Once popped, the request is no longer in the queue, so each path below has to end in
            // exactly one _handOn.
            _queue.pop_front();
            if (blocker != nullptr)
            {
                const qvMemory::StringView name = texture->getResourceName();
                logDx12MipGenerator("The mips of texture '" + std::string(name.getData(), name.getSize()) +
                                    "' are not generated: " + blocker + ". It keeps the mips it has.");
                _handOn(request);
                return;
            }
            // Recording can still give up when the list cannot be opened. The request is handed on
            // all the same and is not tried again.
            _record(*request, pso, format);
            _handOn(request);
        }

        // Records all draws of one request into a single list and submits it. The caller has
        // already checked the program, the quad, the command list and the render-target heap,
        // which are used here without further tests.
        void Dx12MipGenerator::_record(Dx12TextureMipsRequest& request, ID3D12PipelineState* pso, uint32_t format)
        {
            Dx12Texture& texture = *request.getTexture();
            ID3D12Resource* resource = request.getResource();
            Dx12Renderer* renderer = Dx12Renderer::getCurrent();
            ID3D12Device* device = currentDx12Device();
            Dx12CommandAllocatorPool& allocators = Dx12CommandAllocatorPool::getInstanceRef();
            // Each request gets an allocator from the pool, because an allocator must not be reset
            // while the GPU still runs its commands. The command list itself may be reset right
            // after submission.
            ID3D12CommandAllocator* allocator = allocators.acquire();
            // Cleared before anything can fail, so after an early return the recording shows the
            // format and no draws.
            _lastRecording = Dx12MipRecording();
            _lastRecording.renderTargetFormat = format;
            // Reset stands last in the condition, so the list is opened only when everything else
            // is at hand and is never left open by the early return.
            if (allocator == nullptr || renderer == nullptr || device == nullptr || FAILED(_commandList->Reset(allocator, pso)))
            {
                if (allocator != nullptr)
                    allocators.releaseDeferred(allocator);
                logDx12MipGenerator("The mip generation list could not be opened: the mips are left as they are.");
                return;
            }
            Dx12Program* program = programOf(_shader);
            ID3D12GraphicsCommandList* list = _commandList.Get();
            // The root signature goes first, since the descriptor tables set in the loop are bound
            // against it.
            list->SetGraphicsRootSignature(program->rootSignature->rootSignature.Get());
            auto* mesh = static_cast<Dx12Mesh*>(quadMesh());
            // Starts at slot 1, as slot 0 belongs to the instance buffer, and binds only the
            // quad's first stream.
            if (mesh->getVertexBufferViewCount() != 0)
                list->IASetVertexBuffers(1, 1, mesh->getVertexBufferViews());
            list->IASetIndexBuffer(mesh->getIndexBufferView());
            list->IASetPrimitiveTopology(static_cast<D3D12_PRIMITIVE_TOPOLOGY>(mesh->getTopology()));

            Dx12MipPlanInput plan;
            plan.width = texture.getWidth();
            plan.height = texture.getHeight();
            plan.slices = texture.getAddressedSlices();
            plan.mipLevels = texture.getEffectiveMipCount();
            plan.sourceMip = request.getFirstSourceMip();
            plan.mipCount = request.getGeneratedMips();
            // The transitions are planned from the state the holder reports now; this function
            // does not change what the holder reports.
            plan.state = texture.getHolder().getCurrentState();
            _lastRecording.draws = planMipDraws(plan);

            Dx12ShaderSrvHeapPool& shaderViews = Dx12ShaderSrvHeapPool::getInstanceRef();
            Dx12ShaderSamplerHeapPool& shaderSamplers = Dx12ShaderSamplerHeapPool::getInstanceRef();
            const Dx12SamplerHeapRecord* samplerRecord = _sampler != nullptr ? static_cast<Dx12Sampler*>(_sampler)->getHeapRecord() : nullptr;
            std::vector<std::pair<ID3D12DescriptorHeap*, ID3D12DescriptorHeap*>> pairs;
            // Every draw follows the same order: transitions before, descriptors, target, draw,
            // transitions after. The order of the draws matters too, because index also selects
            // the source view.
            for (size_t index = 0; index < _lastRecording.draws.size(); ++index)
            {
                const Dx12MipDraw& draw = _lastRecording.draws[index];
                recordTransitions(list, resource, draw.before);
                // Each draw needs heaps of its own. The GPU reads shader-visible descriptors when
                // the list executes, so overwriting one shared heap would make all draws sample
                // the last source.
                ID3D12DescriptorHeap* viewHeap = shaderViews.acquire(1);
                ID3D12DescriptorHeap* samplerHeap = shaderSamplers.acquire(1);
                ID3D12DescriptorHeap* bound[2];
                UINT boundCount = 0;
                if (viewHeap != nullptr && request.getShaderResourceViewHeap() != nullptr)
                {
                    D3D12_CPU_DESCRIPTOR_HANDLE source = cpuHeapStart(request.getShaderResourceViewHeap());
                    // The request's heap has to hold one source view per draw in plan order. With
                    // descriptors of 32 bytes, the third draw, index 2, reads 64 bytes past the
                    // start.
                    source.ptr += index * renderer->getCbvSrvUavDescriptorSize();
                    device->CopyDescriptorsSimple(1, cpuHeapStart(viewHeap), source, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
                    bound[boundCount++] = viewHeap;
                }
                if (samplerHeap != nullptr && samplerRecord != nullptr && samplerRecord->heap != nullptr)
                {
                    device->CopyDescriptorsSimple(1, cpuHeapStart(samplerHeap), cpuHeapStart(samplerRecord->heap), D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER);
                    bound[boundCount++] = samplerHeap;
                }
                // Both heaps go into one call, because each SetDescriptorHeaps call replaces the
                // heaps set before it. It also has to precede the tables, whose handles point into
                // these heaps.
                if (boundCount != 0)
                    list->SetDescriptorHeaps(boundCount, bound);
                if (viewHeap != nullptr)
                    list->SetGraphicsRootDescriptorTable(0, gpuHeapStart(viewHeap));
                if (samplerHeap != nullptr)
                    list->SetGraphicsRootDescriptorTable(1, gpuHeapStart(samplerHeap));
                // Either half may be null when a pool had no heap to give; the release loop at the
                // end skips those.
                pairs.emplace_back(viewHeap, samplerHeap);

                // Written, not copied, into the generator's own heap: the view of this slice's target mip.
                D3D12_RENDER_TARGET_VIEW_DESC target = {};
                target.Format = static_cast<DXGI_FORMAT>(format);
                // The array view reaches any slice through FirstArraySlice; a texture without an
                // array is simply slice 0.
                target.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2DARRAY;
                target.Texture2DArray.MipSlice = draw.targetMip;
                target.Texture2DArray.FirstArraySlice = draw.slice;
                target.Texture2DArray.ArraySize = 1;
                // The same descriptor is rewritten for every draw. That works because
                // OMSetRenderTargets takes its content while recording, unlike the shader-visible
                // heaps above.
                const D3D12_CPU_DESCRIPTOR_HANDLE targetView = cpuHeapStart(_renderTargetHeap);
                device->CreateRenderTargetView(resource, &target, targetView);
                list->OMSetRenderTargets(1, &targetView, FALSE, nullptr);
                const D3D12_VIEWPORT viewport = {0.f, 0.f, static_cast<float>(draw.viewportWidth), static_cast<float>(draw.viewportHeight), 0.f, 1.f};
                // Set along with the viewport because D3D12 always applies the scissor test, and
                // without a rectangle nothing would be drawn.
                const D3D12_RECT scissor = {0, 0, static_cast<LONG>(draw.viewportWidth), static_cast<LONG>(draw.viewportHeight)};
                list->RSSetViewports(1, &viewport);
                list->RSSetScissorRects(1, &scissor);
                list->DrawIndexedInstanced(mesh->getIndexCount(), 1, 0, 0, 0);
                // Recorded right after the draw, so that a later draw can use the subresources in
                // the states the plan expects.
                recordTransitions(list, resource, draw.after);
            }
            list->Close();
            ID3D12CommandList* lists[] = {list};
            // Submitted before the allocator and heaps are given back, as their deferred release
            // has to wait for this very work.
            currentDirectQueue()->ExecuteCommandLists(1, lists);
            allocators.releaseDeferred(allocator);
            for (const auto& pair : pairs)
            {
                if (pair.first != nullptr)
                    shaderViews.releaseDeferred(pair.first);
                if (pair.second != nullptr)
                    shaderSamplers.releaseDeferred(pair.second);
            }
            // One pair per draw, counting those in which a heap was missing.
            _lastRecording.heapPairs = pairs.size();
        }

        // Ends the generator's hold on a request, whether or not it was recorded. Normally the
        // request is passed on to wait for the direct queue, since draws just submitted may still
        // use its texture. Without an engine or a renderer there is nothing to pass it to, so it
        // is deleted at once.
        void Dx12MipGenerator::_handOn(Dx12TextureMipsRequest* request)
        {
            Dx12Renderer* renderer = Dx12Renderer::getCurrent();
            Dx12ResourceEngine* engine = Dx12ResourceEngine::getInstanceIfExisting();
            if (engine == nullptr || renderer == nullptr)
            {
                delete request;
                return;
            }
            handOverAfterDirect(request);
        }
    }
}
