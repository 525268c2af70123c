// The renderer's hidden default objects, made once at start-up: what an unbound slot, a resource not on the
// GPU yet or a pipeline not built yet points at, so that no descriptor, draw or pipeline is ever left empty.

#include <QuenvarGraphics/dx12/Dx12Renderer.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx12/portable/Dx12BuiltInTexts.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/declarations/ContentLoader.h>
#include <QuenvarGraphics/dx12/Dx12Buffer.h>
#include <QuenvarGraphics/dx12/Dx12ConstantBuffer.h>
#include <QuenvarGraphics/dx12/Dx12Mesh.h>
#include <QuenvarGraphics/dx12/Dx12Program.h>
#include <QuenvarGraphics/dx12/Dx12Pso.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngine.h>
#include <QuenvarGraphics/dx12/Dx12Sampler.h>
#include <QuenvarGraphics/dx12/Dx12Shader.h>
#include <QuenvarGraphics/dx12/Dx12TargetOperations.h>
#include <QuenvarGraphics/dx12/Dx12Texture.h>
#include <QuenvarGraphics/dx12/portable/Dx12ValueCalls.h>
#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/resources/BufferManager.h>
#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>
#include <QuenvarGraphics/resources/RasterStateManager.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarMaths/Vector.h>

#include <cstring>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // Passes "Dx12Renderer" as the second argument for every message here, so the defaults
            // log under the same label as the renderer although they sit in their own source file.
            void logDx12RendererDefaults(const char* message)
            {
                LogManager::getInstanceRef().log(message, "Dx12Renderer");
            }

            // One node with one target operations and one compute pass. The shader it names is the
            // one defaultComputeRow registers, and _initDefaultPso looks the compositor up by the
            // name given here, so renaming either means changing the other places too.
            const char* const computeCompositor = "{\"name\": \"DX12_QUENVAR_COMPUTE_COMPOSITOR\", \"nodes\": [{\"operations\": "
                                                  "[{\"passes\": [{\"type\": \"compute\", \"shader\": \"DX12_QUENVAR_COMPUTE_SHADER\"}]}]}]}";

            // Which stage a default program's one text goes to.
            enum class DefaultStage
            {
                // The exception among the stages: it needs two texts, vertex and pixel, so
                // makeDefaultShader takes them from the built-in table and ignores the row's text.
                PIPELINE,
                COMPUTE,
                RAYTRACING
            };

            // A hidden program from its text and its hidden shader, each loaded; each failure logs its own line
            // when one is given.
            struct DefaultShaderRow
            {
                const char* programName;
                const char* shaderName;
                DefaultStage stage;
                // Source text for the COMPUTE and RAYTRACING stages; null in the PIPELINE row,
                // where it is not read.
                const char* text;
                // Logged when the program's load returns false. Null makes that failure silent, as
                // in defaultPipelineRow; the same holds for shaderFailure.
                const char* programFailure;
                const char* shaderFailure;
            };

            // Carries no text because the PIPELINE branch reads both of its texts from the table,
            // and no messages, so a failed load of this pair leaves no line in the log.
            const DefaultShaderRow defaultPipelineRow = {dx12BuiltInPrograms[DX12_BUILT_IN_DEFAULT].programName, "DX12_QUENVAR_DEFAULT_SHADER", DefaultStage::PIPELINE,
                                                         nullptr, nullptr, nullptr};
            const DefaultShaderRow defaultComputeRow = {
                dx12BuiltInPrograms[DX12_BUILT_IN_COMPUTE].programName, "DX12_QUENVAR_COMPUTE_SHADER", DefaultStage::COMPUTE,
                dx12BuiltInPrograms[DX12_BUILT_IN_COMPUTE].compute,
                "Could not initialize default compute program, this will be problematic for default pso generation.",
                "Could not initialize default compute shader, this will be problematic for default pso generation."};
            const DefaultShaderRow defaultRaygenMissRow = {
                dx12BuiltInPrograms[DX12_BUILT_IN_RAYGEN_MISS].programName, "DX12_QUENVAR_RAYGEN_MISS_SHADER", DefaultStage::RAYTRACING,
                dx12BuiltInPrograms[DX12_BUILT_IN_RAYGEN_MISS].raytracing,
                "Could not initialize default raygen / miss program, this will be problematic for default rt pso generation.",
                "Could not initialize default raygen / miss shader, this will be problematic for default rt pso generation."};
            const DefaultShaderRow defaultHitRow = {
                dx12BuiltInPrograms[DX12_BUILT_IN_HIT].programName, "QUENVAR_HIT_SHADER", DefaultStage::RAYTRACING,
                dx12BuiltInPrograms[DX12_BUILT_IN_HIT].raytracing,
                "Could not initialize default hit program, this will be problematic for default rt pso generation.",
                "Could not initialize default hit shader, this will be problematic for default rt pso generation."};

            // Registers the row's program under its name, gives it the source and loads it, then
            // does the same for the shader that uses it. Nothing is returned: a failed load is at
            // most logged, and the later steps run all the same, so a caller cannot tell from here
            // whether the pair is usable. _initDefaultPso finds the objects again through their
            // managers.
            void makeDefaultShader(const DefaultShaderRow& row)
            {
                Program* program = ProgramManager::getInstanceRef().createOrRetrieve(row.programName);
                if (program != nullptr)
                {
                    program->setHidden(true);
                    ProgramSourcesHolder sources;
                    switch (row.stage)
                    {
                    // Reads the DX12_BUILT_IN_DEFAULT entry whatever the row says, so a second row
                    // with this stage would get the same vertex and pixel texts under another
                    // name.
                    case DefaultStage::PIPELINE:
                        sources.setVertexMemory(dx12BuiltInPrograms[DX12_BUILT_IN_DEFAULT].vertex);
                        sources.setPixelMemory(dx12BuiltInPrograms[DX12_BUILT_IN_DEFAULT].pixel);
                        break;
                    case DefaultStage::COMPUTE: sources.setComputeMemory(row.text); break;
                    case DefaultStage::RAYTRACING: sources.setRaytracingMemory(row.text); break;
                    }
                    program->setFromMemory(sources);
                    // The load stands first in the condition on purpose: it must run even when the
                    // row has no message. Swapping the two operands would leave the default
                    // pipeline program unloaded, since its programFailure is null.
                    if (!program->load() && row.programFailure != nullptr)
                        logDx12RendererDefaults(row.programFailure);
                }
                Shader* shader = ShaderManager::getInstanceRef().createOrRetrieve(row.shaderName);
                if (shader == nullptr)
                    return;
                shader->setHidden(true);
                // The program is attached before the shader loads. It may be null here, when the
                // manager gave none; the shader is still created and its load decides whether a
                // message is logged.
                shader->setProgram(program);
                if (!shader->load() && row.shaderFailure != nullptr)
                    logDx12RendererDefaults(row.shaderFailure);
            }

            // The first node's first target operations, or null when the compositor has none.
            TargetOperations* firstOperationsOf(Compositor* compositor)
            {
                CompositorNode* node = compositor != nullptr ? compositor->getNode(0) : nullptr;
                return node != nullptr ? node->getOperations(0) : nullptr;
            }

            // A missing heap becomes a handle whose ptr is 0 instead of a call on a null pointer,
            // so the fields of Dx12Program::defaultViews() can be filled without a check at each
            // place.
            D3D12_CPU_DESCRIPTOR_HANDLE heapStartOr(ID3D12DescriptorHeap* heap)
            {
                return heap != nullptr ? cpuHeapStart(heap) : D3D12_CPU_DESCRIPTOR_HANDLE{0};
            }

            // Makes a hidden 1 by 1 texture and starts its load. The static_cast relies on the
            // texture manager of this back-end creating Dx12Texture objects. Returns null when the
            // manager gives none, which _initDefaultTex turns into null views and zero handles.
            Dx12Texture* makeDefaultTexture(const char* name, bool cube, const qvMemory::BufferView<unsigned char>& texel)
            {
                auto* texture = static_cast<Dx12Texture*>(TextureManager::getInstanceRef().createOrRetrieve(name));
                if (texture == nullptr)
                    return nullptr;
                if (cube)
                    texture->prepareAsCubemap();
                texture->setHidden(true);
                texture->setWidth(1);
                texture->setHeight(1);
                texture->addCpuDataSliceCopy(texel, 0, 0, 0);
                // The slice copied above serves as face 0; this adds the other five, so a cube
                // ends with six slices and a flat texture with one.
                if (cube)
                    for (int face = 1; face < 6; ++face)
                        texture->addCpuDataSliceRelativeToLast(0, 0, 0);
                texture->load();
                texture->freeCpuData();
                return texture;
            }
        }

        void Dx12Renderer::_initDefaultShaders() const { makeDefaultShader(defaultPipelineRow); }

        // Publishes the two textures in two forms. Dx12Texture receives pointers to the view
        // records inside the texture objects, while Dx12Program::defaultViews() receives plain
        // descriptor handles copied by value. Both stop being valid once the textures go, which is
        // why _forgetDefaults clears both.
        void Dx12Renderer::_initDefaultTex() const
        {
            unsigned char zeros[24] = {};
            const qvMemory::BufferView<unsigned char> texel(zeros, sizeof(zeros));
            Dx12Texture* cube = makeDefaultTexture("DX12_QUENVAR_DEFAULT_CUBE_TEX", true, texel);
            Dx12Texture* flat = makeDefaultTexture("DX12_QUENVAR_DEFAULT_2D_TEX", false, texel);
            // The flush sits between the loads and the first use of the views, so that requests
            // queued by the loads are dealt with before the heaps are read below.
            Dx12ResourceEngine::getInstanceRef().flushRequests();
            Dx12Texture::setDefaultViews(flat != nullptr ? &flat->getViews() : nullptr, cube != nullptr ? &cube->getViews() : nullptr);
            Dx12ProgramDefaultViews& views = Dx12Program::defaultViews();
            views.texture2d = heapStartOr(flat != nullptr ? flat->getViews().shaderResourceViewHeap : nullptr);
            views.textureCube = heapStartOr(cube != nullptr ? cube->getViews().shaderResourceViewHeap : nullptr);
        }

        // Loads the sampler first and reads its heap record afterwards. The record goes to
        // Dx12Sampler and its heap start to the program defaults; a null record gives a null
        // default and a zero handle. When the manager returns no sampler, both defaults stay as
        // they were.
        void Dx12Renderer::_initDefaultSampler() const
        {
            auto* sampler = static_cast<Dx12Sampler*>(SamplerManager::getInstanceRef().createOrRetrieve("DX12_QUENVAR_DEFAULT_SAMPLER"));
            if (sampler == nullptr)
                return;
            sampler->setHidden(true);
            sampler->load();
            Dx12Sampler::setDefaultHeapRecord(sampler->getHeapRecord());
            Dx12Program::defaultViews().sampler =
                heapStartOr(sampler->getHeapRecord() != nullptr ? sampler->getHeapRecord()->heap : nullptr);
        }

        void Dx12Renderer::_initDefaultMesh() const
        {
            // This array, topologies and records share one index: 0 is points, 1 is lines, 2 is
            // triangles. setDefaultDrawInfos takes its arguments in that order, so a change to one
            // array has to be made in the others.
            static const char* const names[3] = {"DX12_QUENVAR_DEFAULT_POINT_MESH", "DX12_QUENVAR_DEFAULT_LINE_MESH",
                                                  "DX12_QUENVAR_DEFAULT_TRI_MESH"};
            static const PRIMITIVE_TOPOLOGY topologies[3] = {PRIMITIVE_TOPOLOGY_POINTLIST, PRIMITIVE_TOPOLOGY_LINELIST,
                                                             PRIMITIVE_TOPOLOGY_TRIANGLELIST};
            // One layout is shared by the three meshes: a single POSITION attribute of three
            // floats, at offset 0 of vertex buffer 0, read per vertex.
            MeshInputLayout layout;
            MeshInputLayoutAttribute position;
            position._name = "POSITION";
            position._bufferIndex = 0;
            position._offset = 0;
            position._instanceStepRate = 0;
            position._declarationSlots = 1;
            position._format = R32G32B32_FLOAT;
            position._granularity = PER_VERTEX;
            layout.addAttribute(position);
            // A position of three 32-bit floats takes 12 bytes, so 36 bytes hold three vertices,
            // all at the origin. That is enough for one triangle, the largest primitive of the
            // three topologies.
            unsigned char zeros[36] = {};
            // An entry stays null when its mesh could not be created, and is then passed on as
            // null without shifting the others. The pointers refer to data inside the meshes, so
            // they are good only as long as the meshes live.
            const Dx12MeshDrawInfo* records[3] = {nullptr, nullptr, nullptr};
            for (int index = 0; index < 3; ++index)
            {
                auto* mesh = static_cast<Dx12Mesh*>(MeshManager::getInstanceRef().createOrRetrieve(names[index]));
                if (mesh == nullptr)
                    continue;
                // Stride 0: the layout gives it.
                mesh->addVertexBufferCopy(qvMemory::BufferView<unsigned char>(zeros, sizeof(zeros)), 0);
                mesh->setInputLayout(layout);
                mesh->setTopology(topologies[index]);
                mesh->setAutoComputeBounds(false);
                mesh->setHidden(true);
                mesh->load();
                records[index] = &mesh->getDrawInfo();
            }
            Dx12Mesh::setDefaultDrawInfos(records[0], records[1], records[2]);
        }

        // Each state keeps the settings it was created with; only its hidden flag is changed. No
        // pointer is stored, so later users have to find these states by name in their managers.
        void Dx12Renderer::_initDefaultStates() const
        {
            if (BlendState* blend = BlendStateManager::getInstanceRef().createOrRetrieve("DX12_DEFAULT_BLEND_STATE"))
                blend->setHidden(true);
            if (DepthStencilState* depth = DepthStencilStateManager::getInstanceRef().createOrRetrieve("DX12_DEFAULT_DEPTH_STENCIL_STATE"))
                depth->setHidden(true);
            if (RasterState* raster = RasterStateManager::getInstanceRef().createOrRetrieve("DX12_DEFAULT_RASTER_STATE"))
                raster->setHidden(true);
        }

        // Unlike the other defaults, this buffer belongs to no manager: the renderer owns it
        // through the unique_ptr and _forgetDefaults destroys it. The steps run in order: a slot
        // with a default-constructed vector, prepare, the view, and last the heap start for the
        // program defaults.
        void Dx12Renderer::_initDefaultConstantBuffer()
        {
            _defaultConstantBuffer = std::make_unique<Dx12ConstantBuffer>("DX12_DEFAULT");
            if (ShaderPassMemorySlot* slot = _defaultConstantBuffer->addPassMemorySlot())
                slot->setFromVector(qvMaths::Vector());
            _defaultConstantBuffer->prepare();
            _defaultConstantBuffer->writeView();
            Dx12Program::defaultViews().constantBuffer = heapStartOr(_defaultConstantBuffer->getHeap());
        }

        // The smallest possible buffer, one element of one byte, since it only has to give a
        // descriptor for slots with nothing bound. The handle is taken after the load, and is zero
        // if there is no view heap by then.
        void Dx12Renderer::_initDefaultSrvBuffer() const
        {
            auto* buffer = static_cast<Dx12Buffer*>(BufferManager::getInstanceRef().createOrRetrieve("DX12_DEFAULT_SRV_BUFFER"));
            if (buffer == nullptr)
                return;
            buffer->setElementByteSize(1);
            buffer->setElementCount(1);
            buffer->prepareForShaderResourceUsage(true);
            buffer->load();
            buffer->setHidden(true);
            Dx12Program::defaultViews().shaderResourceBuffer = heapStartOr(buffer->getShaderResourceViewHeap());
        }

        // The counterpart of the shader resource buffer for unordered access, again one element of
        // one byte. It also keeps the pointer in a member, which is why this method is not const.
        void Dx12Renderer::_initDefaultUavBuffer()
        {
            auto* buffer = static_cast<Dx12Buffer*>(BufferManager::getInstanceRef().createOrRetrieve("DX12_DEFAULT_UAV_BUFFER"));
            if (buffer == nullptr)
                return;
            buffer->setElementByteSize(1);
            buffer->setElementCount(1);
            buffer->prepareForComputeResourceUsage(true);
            // Direct3D 12 requires a resource to be in this state while shaders access it through
            // an unordered access view, so the state is set before the load.
            buffer->setUsageState(D3D12_RESOURCE_STATE_UNORDERED_ACCESS);
            buffer->load();
            buffer->setHidden(true);
            // Not owned: the buffer manager created the object, and _forgetDefaults only sets this
            // pointer to null.
            _defaultUavBuffer = buffer;
            Dx12Program::defaultViews().unorderedAccessBuffer = heapStartOr(buffer->getUnorderedAccessViewHeap());
        }

        void Dx12Renderer::_initDefaultComputeShader() const { makeDefaultShader(defaultComputeRow); }

        // Builds the compositor from the text above, so that _initDefaultPso has a real compute
        // pass to describe the compute pipeline with.
        void Dx12Renderer::_initDefaultComputeCompositor() const
        {
            ContentLoadResult<Compositor> result = ContentLoader::processCompositorSources(computeCompositor);
            if (result._status == 2)
                logDx12RendererDefaults(
                    "Could not load default compute compositor, this will cause problems for default pso generation.");
            // Checked apart from the status, so a compositor that came back along with a status of
            // 2 is hidden as well.
            if (!result._objects.empty() && result._objects[0] != nullptr)
                result._objects[0]->setHidden(true);
        }

        // Gathers the defaults made by the other methods and builds four pipelines from them:
        // points, lines, triangles and compute. It must therefore run after the default meshes,
        // shaders and compute compositor exist, because it only looks them up and creates none of
        // them.
        void Dx12Renderer::_initDefaultPso() const
        {
            MeshManager& meshes = MeshManager::getInstanceRef();
            Mesh* defaults[3] = {meshes.get("DX12_QUENVAR_DEFAULT_POINT_MESH"), meshes.get("DX12_QUENVAR_DEFAULT_LINE_MESH"),
                                 meshes.get("DX12_QUENVAR_DEFAULT_TRI_MESH")};
            ProgramManager& programs = ProgramManager::getInstanceRef();
            ShaderManager& shaders = ShaderManager::getInstanceRef();
            // The names used for these lookups must match those registered by defaultPipelineRow
            // and defaultComputeRow. A dynamic_cast of null, or of an object of another type,
            // gives null, and that null goes into the descriptions below.
            auto* program = dynamic_cast<Dx12Program*>(programs.get("DX12_QUENVAR_DEFAULT_PROGRAM"));
            auto* shader = dynamic_cast<Dx12Shader*>(shaders.get("DX12_QUENVAR_DEFAULT_SHADER"));
            auto* computeProgram = dynamic_cast<Dx12Program*>(programs.get("DX12_QUENVAR_COMPUTE_PROGRAM"));
            auto* computeShader = dynamic_cast<Dx12Shader*>(shaders.get("DX12_QUENVAR_COMPUTE_SHADER"));
            CompositorManager& compositors = CompositorManager::getInstanceRef();
            Dx12PsoManager& psos = Dx12PsoManager::getInstanceRef();

            // The main system's compositor draws the scene in its second pass; its pipelines are the defaults.
            TargetOperations* operations = firstOperationsOf(compositors.get(CompositorManager::DEFAULT_COMPOSITOR));
            // Passes count from 0, so index 1 is the second. Without target operations the pass is
            // null and the three descriptions are still submitted.
            Pass* scenePass = operations != nullptr ? operations->getPass(1) : nullptr;
            static const DX12_DEFAULT_PSO slots[3] = {DEFAULT_POINT_PSO, DEFAULT_LINE_PSO, DEFAULT_TRIANGLE_PSO};
            // Only the mesh and the slot change from one turn to the next, and both arrays run in
            // the order point, line, triangle.
            for (int index = 0; index < 3; ++index)
            {
                PsoDescription description;
                description.mesh = defaults[index];
                description.program = program;
                description.shader = shader;
                description.pass = scenePass;
                description.targetOperations = static_cast<Dx12TargetOperations*>(operations);
                // Comes after the five fields are filled and before getOrCreate receives the
                // description; a field changed later would no longer agree with the key.
                description.computeKey();
                psos.setDefault(slots[index], psos.getOrCreate(description));
            }

            TargetOperations* computeOperations = firstOperationsOf(compositors.get("DX12_QUENVAR_COMPUTE_COMPOSITOR"));
            PsoDescription compute;
            compute.program = computeProgram;
            compute.shader = computeShader;
            compute.pass = computeOperations != nullptr ? computeOperations->getPass(0) : nullptr;
            compute.targetOperations = static_cast<Dx12TargetOperations*>(computeOperations);
            // The key is the program's hash taken directly, without computeKey, or 0 when there is
            // no compute program. The mesh is not set, as a compute dispatch has no geometry.
            compute.key = computeProgram != nullptr ? computeProgram->programHash : 0;
            // Without the compute compositor's pass the entry would be built as a graphics pipeline.
            if (compute.pass != nullptr)
                psos.setDefault(DEFAULT_COMPUTE_PSO, psos.getOrCreate(compute));
        }

        // Takes the same path as the compute default, but hands its text over as raytracing
        // source; _initDefaultHitShader does likewise with its own row.
        void Dx12Renderer::_initDefaultRaygenMissShader() const { makeDefaultShader(defaultRaygenMissRow); }

        void Dx12Renderer::_initDefaultHitShader() const { makeDefaultShader(defaultHitRow); }

        // Frees only the constant buffer, the one default the renderer owns; everywhere else it
        // just drops pointers and handles. Descriptor handles are bare addresses that keep no heap
        // alive, so they have to be cleared when the objects behind them go. A default added to
        // the methods above with a stored reference needs its reset here too.
        void Dx12Renderer::_forgetDefaults()
        {
            _defaultConstantBuffer.reset();
            _defaultUavBuffer = nullptr;
            Dx12Texture::setDefaultViews(nullptr, nullptr);
            Dx12Mesh::setDefaultDrawInfos(nullptr, nullptr, nullptr);
            Dx12Sampler::setDefaultHeapRecord(nullptr);
            // Assigning a fresh value resets every field at once, including the handle into the
            // constant buffer's heap.
            Dx12Program::defaultViews() = Dx12ProgramDefaultViews();
        }
    }
}
