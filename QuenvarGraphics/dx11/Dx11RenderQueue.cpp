#include <QuenvarGraphics/dx11/Dx11RenderQueue.h>

#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/scene/RenderCommandQueue.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/dx11/Dx11BindingCommands.h>
#include <QuenvarGraphics/dx11/Dx11CommandRecorder.h>
#include <QuenvarGraphics/dx11/Dx11InputCommands.h>
#include <QuenvarGraphics/dx11/Dx11LayoutManager.h>
#include <QuenvarGraphics/dx11/Dx11Mesh.h>
#include <QuenvarGraphics/dx11/Dx11PipelineCommands.h>
#include <QuenvarGraphics/dx11/Dx11Renderer.h>
#include <QuenvarGraphics/dx11/Dx11Sampler.h>
#include <QuenvarGraphics/dx11/Dx11Shader.h>

#include <cstdint>
#include <vector>

namespace qvGraphics
{
    namespace dx11
    {
        namespace
        {
            constexpr size_t reservedEntries = 50;
            // How far ahead of the instance being written the baked list is fetched, in bytes: thirty-two records,
            // some hundred nanoseconds of hook calls. An address, not a pointer: it may lie past the list's end.
            constexpr uintptr_t prefetchDistance = 1024;

            bool canDraw(const Shader* shader)
            {
                const Program* program = shader != nullptr ? shader->getProgram() : nullptr;
                return program != nullptr && program->isReadyForRendering() && program->getType() == PROGRAM_PIPELINE;
            }

            // The entities of a run of prepare-instance records, record after record, for the instance feeder.
            struct InstanceRecords
            {
                const RenderCommand* next;
                const RenderCommand* end;

                bool hasMore() const { return next != end && next->type == COMMAND_PREPARE_INSTANCE; }
                bool operator()(Entity*& entity)
                {
                    if (!hasMore())
                        return false;
                    // The list is long and read once per bake, with a slot call between two records: the lines
                    // ahead are asked for early, so that their reads do not wait on memory.
                    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(next) + prefetchDistance));
                    entity = next->entity;
                    ++next;
                    return true;
                }
            };

            // The walk over one baked list: what is current at each record, and the commands made so far.
            class Translation
            {
            public:
                // Fills the emptied lists.
                Translation(std::unordered_map<Shader*, uint64_t>& stamps, uint64_t stamp, Dx11CommandList& commands,
                            std::vector<Dx11Shader*>& prepared)
                : _stamps(stamps)
                , _stamp(stamp)
                , _context(currentContext())
                , _layouts(Dx11LayoutManager::getInstanceRef())
                , _commands(commands)
                , _recorder(commands)
                , _prepared(prepared)
                {
                    _commands.clear();
                    _prepared.clear();
                    _commands.reserve(reservedEntries);
                    _prepared.reserve(reservedEntries);
                }

                void changeShader(Shader* requested)
                {
                    // The empty shader is looked up by name, under the registry's lock: only when one is needed.
                    auto* shader = static_cast<Dx11Shader*>(
                        canDraw(requested) ? requested
                                           : ShaderManager::getInstanceRef().get(ShaderManager::DEFAULT_EMPTY_SHADER));
                    if (shader == nullptr)
                    {
                        _shader = nullptr;
                        return;
                    }
                    uint64_t& stamp = _stamps[shader];
                    if (stamp != _stamp)
                    {
                        stamp = _stamp;
                        shader->prepareForRendering();
                        _prepared.push_back(shader);
                    }
                    _commands.add<Dx11SwitchShaderCommand>(shader, _shader);
                    Dx11ShaderDataFeeder& feeder = shader->getFeeder();
                    if (shader != _shader)
                    {
                        shader->recordPreparedBindingCommands(_recorder);
                        if (feeder.getBufferCount() != 0)
                            _recorder.recordInstanceBuffer(feeder.getCurrentBuffer(), feeder.getStride(), 0);
                    }
                    _shader = shader;
                    _startInstance = feeder.getNextInstanceIndex();
                }

                void changeMesh(Mesh* mesh)
                {
                    _mesh = mesh;
                    if (mesh != nullptr)
                        _commands.add<Dx11SwitchRenderableCommand>(static_cast<Dx11Mesh*>(mesh), _context);
                }

                void draw()
                {
                    if (_mesh != nullptr && _mesh->getVertexBufferCount() != 0)
                        _appendDraw();
                    _startInstance += _pendingInstances;
                    _pendingInstances = 0;
                }

                // Writes the instances of the run of prepare-instance records that starts there, buffer by buffer:
                // each buffer filled draws what it holds of the run, and the rest goes on from the first element of
                // the next one. Returns the first record past the run. The records are read once, as their
                // instances are written: a long run is not walked ahead for its end.
                const RenderCommand* prepareInstances(const RenderCommand* run, const RenderCommand* end)
                {
                    InstanceRecords records{run, end};
                    if (_shader == nullptr)
                    {
                        while (records.hasMore())
                            ++records.next;
                        return records.next;
                    }
                    Dx11ShaderDataFeeder& feeder = _shader->getFeeder();
                    while (records.hasMore())
                    {
                        const unsigned int fed = feeder.feedInstances(records, _recorder);
                        _pendingInstances += fed;
                        // Not full: the run has ended.
                        if (!feeder.isFull())
                            continue;
                        if (_mesh != nullptr)
                            _appendDraw();
                        // The rest of the run goes into a fresh buffer, from its first element.
                        _startInstance = 0;
                        _pendingInstances = 0;
                    }
                    return records.next;
                }

                // Closes the instance buffers the walk wrote, so that the commands can read them.
                void finish()
                {
                    for (Dx11Shader* shader : _prepared)
                        shader->getFeeder().finishWriting();
                }

            private:
                // A run whose instances all went out with a full buffer has nothing left to draw.
                void _appendDraw()
                {
                    if (_shader == nullptr || _pendingInstances == 0)
                        return;
                    const unsigned int indexCount = _mesh->getIndexCount();
                    const bool indexed = indexCount != 0;
                    _findLayout();
                    _commands.add<Dx11CheckLayoutCommand>(_shader, _mesh, _found.layout, _found.generation);
                    _commands.add<Dx11DrawCommand>(_context, 0, indexed ? indexCount : _mesh->getVertexCount(),
                                                   _pendingInstances, _startInstance, indexed);
                }

                // The layout cached for the current shader and mesh, looked up again only when one of them or the
                // cache changed: the commands carry it, so that checking it while they run reads nothing cold.
                void _findLayout()
                {
                    const uint64_t generation = _layouts.getGeneration();
                    if (_found.shader == _shader && _found.mesh == _mesh && _found.generation == generation)
                        return;
                    _found = {_shader, _mesh, _layouts.findInputLayout(_mesh->getInputLayout(), *_shader), generation};
                }

                struct FoundLayout
                {
                    const Dx11Shader* shader = nullptr;
                    const Mesh* mesh = nullptr;
                    ID3D11InputLayout* layout = nullptr;
                    uint64_t generation = 0;
                };

                std::unordered_map<Shader*, uint64_t>& _stamps;
                const uint64_t _stamp;
                ID3D11DeviceContext* const _context;
                Dx11LayoutManager& _layouts;
                FoundLayout _found;
                Dx11CommandList& _commands;
                Dx11CommandRecorder _recorder;
                std::vector<Dx11Shader*>& _prepared;
                Dx11Shader* _shader = nullptr;
                Mesh* _mesh = nullptr;
                unsigned int _startInstance = 0;
                unsigned int _pendingInstances = 0;
            };
        }

        Dx11RenderQueue::Dx11RenderQueue()
        {
            _shaderStamps.max_load_factor(1.0f);
            _shaderStamps.rehash(8);
        }

        Dx11RenderQueue::~Dx11RenderQueue() = default;

        void Dx11RenderQueue::render(Shader* overrideShader)
        {
            executeCommands(translate(bakeRenderCommandQueue(overrideShader, false)));
            // The commands are dropped; their storage stays for the next render.
            _commands.clear();
        }

        const Dx11CommandList& Dx11RenderQueue::translate(const RenderCommandQueue& baked)
        {
            Translation walk(_shaderStamps, ++_bakeCounter, _commands, _prepared);
            const RenderCommandList& records = baked.getCommands();
            const RenderCommand* const end = records.data() + records.size();
            for (const RenderCommand* command = records.data(); command != end; ++command)
            {
                switch (command->type)
                {
                case COMMAND_CHANGE_SHADER:
                    walk.changeShader(command->shader);
                    break;
                case COMMAND_CHANGE_MESH:
                    walk.changeMesh(command->mesh);
                    break;
                case COMMAND_DRAW:
                    walk.draw();
                    break;
                case COMMAND_PREPARE_INSTANCE:
                    // Consecutive instances go to the feeder together.
                    command = walk.prepareInstances(command, end) - 1;
                    break;
                default:
                    break;
                }
            }
            walk.finish();
            return _commands;
        }
    }
}
