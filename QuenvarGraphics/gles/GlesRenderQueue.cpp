/*
 * Translates a baked list of render records into GL command objects and executes them in a second
 * pass. execute() bakes, feeds the records to a CommandBuilder and then calls run(); while the
 * list grows, shaders upload pass data and pack instances into their feeders' blocks. A draw
 * command is emitted when a run of instances ends, either at a draw record or because the feeder's
 * block filled up. The per-shader execution numbers outlive the builder, so pass data is prepared
 * once per execution without clearing the map.
 */
#include <QuenvarGraphics/gles/GlesRenderQueue.h>

#include <QuenvarGraphics/scene/RenderCommandQueue.h>
#include <QuenvarGraphics/scene/RenderStrategy.h>
#include <QuenvarGraphics/gles/GlesCommands.h>
#include <QuenvarGraphics/gles/GlesShader.h>

#include <vector>

namespace qvGraphics::gles
{
    namespace
    {
        constexpr size_t RESERVED_SHADERS = 50;

        // The command list of one execution, built from the baked records.
        class CommandBuilder
        {
        public:
            CommandBuilder(std::unordered_map<const Shader*, uint64_t, PointerHash>& preparedAt, uint64_t execution)
                : _preparedAt(preparedAt), _execution(execution)
            {
                _prepared.reserve(RESERVED_SHADERS);
            }

            void changeShader(GlesShader* shader)
            {
                if (shader == nullptr)
                    return;
                // Pass data is bound once per shader and execution, where the shader first occurs.
                auto [entry, added] = _preparedAt.try_emplace(shader, _execution);
                // A different number means the entry is left from an earlier execution, so the
                // shader must be prepared again.
                if (added || entry->second != _execution)
                {
                    entry->second = _execution;
                    shader->feedPassData(_commands);
                    shader->getDataFeeder().prepareInstanceBuffers();
                    _prepared.push_back(shader);
                }
                _commands.push_back(std::make_unique<GlesSwitchShaderCommand>(shader));
                // A shader that stays current keeps its instance buffer; feedInstance() adds the
                // binding itself when it moves to another one.
                if (shader != _current && shader->getDataFeeder().getInstanceBufferCount() != 0)
                    _commands.push_back(
                        std::make_unique<GlesInstanceBufferCommand>(shader->getDataFeeder().getCurrentInstanceBuffer()));
                _current = shader;
            }

            void changeMesh(Mesh* mesh) { _commands.push_back(std::make_unique<GlesSwitchRenderableCommand>(mesh)); }

            // Ends the run even when the block still has room. With 2 instances per buffer, three
            // instances and a draw record give a draw of 2, a switch to the next buffer and a draw
            // of 1.
            void draw()
            {
                _closeRun();
                if (_current != nullptr)
                    _current->getDataFeeder().markCurrentBufferFull();
            }

            void prepareInstance(Entity* entity)
            {
                if (_current == nullptr)
                    return;
                // Counted before feeding, so that the draw emitted for a full block includes this
                // instance. A shader without instance data never reports a full block, and its
                // whole run becomes one draw.
                ++_pendingInstances;
                if (!_current->getDataFeeder().feedInstance(entity, _commands))
                    _closeRun();
            }

            // Uploads every shader's last block, then runs the list.
            void run()
            {
                // Must precede the commands, whose draws read these buffers; flushing also rewinds
                // the feeders for the next execution.
                for (GlesShader* shader : _prepared)
                    shader->flushInstanceData();
                for (const std::unique_ptr<GlesCommand>& command : _commands)
                    command->execute();
            }

        private:
            // A run whose instances all went out with a full buffer has nothing left to draw.
            void _closeRun()
            {
                if (_pendingInstances != 0)
                    _commands.push_back(std::make_unique<GlesDrawCommand>(_pendingInstances));
                _pendingInstances = 0;
            }

            std::unordered_map<const Shader*, uint64_t, PointerHash>& _preparedAt;
            const uint64_t _execution;
            GlesCommandList _commands;
            std::vector<GlesShader*> _prepared;
            GlesShader* _current = nullptr;
            unsigned int _pendingInstances = 0;
        };
    }

    GlesRenderQueue::GlesRenderQueue()
    {
        _preparedAt.max_load_factor(1.0f);
        _preparedAt.rehash(8);
    }

    GlesRenderQueue::~GlesRenderQueue()
    {
        _preparedAt.clear();
    }

    void GlesRenderQueue::execute(Shader* overrideShader)
    {
        // Raised before the builder copies it, so the number differs from those stored by earlier
        // executions.
        ++_executionCount;
        CommandBuilder builder(_preparedAt, _executionCount);
        const RenderCommandQueue baked = bakeRenderCommandQueue(overrideShader, false);
        for (const RenderCommand& record : baked.getCommands())
        {
            switch (record.type)
            {
            case COMMAND_CHANGE_SHADER:
                builder.changeShader(static_cast<GlesShader*>(record.shader));
                break;
            case COMMAND_CHANGE_MESH:
                builder.changeMesh(record.mesh);
                break;
            case COMMAND_DRAW:
                builder.draw();
                break;
            case COMMAND_PREPARE_INSTANCE:
                builder.prepareInstance(record.entity);
                break;
            default:
                break;
            }
        }
        builder.run();
    }
}
