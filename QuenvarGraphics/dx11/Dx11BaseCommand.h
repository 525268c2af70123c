#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace qvGraphics
{
    namespace dx11
    {
        // One group of immediate-context calls of a draw (switch program, bind a mesh, bind a buffer, draw...).
        // Passes record lists of them for what they draw, then run the list in order and drop it.
        class QV_GRAPHICS_API Dx11BaseCommand
        {
        public:
            virtual ~Dx11BaseCommand() = default;
            virtual void execute() = 0;
        };

        // Commands in the order they run. They are built in place in blocks the list keeps: a list cleared and
        // filled again every frame, as a render queue's is, allocates nothing once its blocks suffice.
        class QV_GRAPHICS_API Dx11CommandList
        {
        public:
            Dx11CommandList() = default;
            ~Dx11CommandList() { clear(); }
            Dx11CommandList(const Dx11CommandList&) = delete;
            Dx11CommandList& operator=(const Dx11CommandList&) = delete;
            Dx11CommandList(Dx11CommandList&& other) noexcept { *this = std::move(other); }
            Dx11CommandList& operator=(Dx11CommandList&& other) noexcept
            {
                if (this != &other)
                {
                    clear();
                    _commands.swap(other._commands);
                    _blocks.swap(other._blocks);
                    std::swap(_block, other._block);
                    std::swap(_used, other._used);
                }
                return *this;
            }

            template <class Command, class... Arguments>
            Command& add(Arguments&&... arguments)
            {
                static_assert(alignof(Command) <= alignof(std::max_align_t), "commands are placed at the blocks' alignment");
                static_assert(sizeof(Command) <= BLOCK_SIZE, "a command fits one block");
                auto* command = new (_room(sizeof(Command))) Command(std::forward<Arguments>(arguments)...);
                _commands.push_back(command);
                return *command;
            }
            // A command made elsewhere is moved into the list.
            template <class Command>
            void push_back(std::unique_ptr<Command> command)
            {
                add<Command>(std::move(*command));
            }

            // Destroys the commands and keeps their blocks for the next ones.
            void clear()
            {
                for (Dx11BaseCommand* command : _commands)
                    command->~Dx11BaseCommand();
                _commands.clear();
                _block = 0;
                _used = 0;
            }
            void reserve(size_t count) { _commands.reserve(count); }

            size_t size() const { return _commands.size(); }
            bool empty() const { return _commands.empty(); }
            Dx11BaseCommand& operator[](size_t index) const { return *_commands[index]; }
            std::vector<Dx11BaseCommand*>::const_iterator begin() const { return _commands.begin(); }
            std::vector<Dx11BaseCommand*>::const_iterator end() const { return _commands.end(); }

        private:
            static constexpr size_t BLOCK_SIZE = 4096;

            struct alignas(std::max_align_t) Block
            {
                unsigned char bytes[BLOCK_SIZE];
            };

            void* _room(size_t bytes)
            {
                bytes = (bytes + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
                static_assert(sizeof(Block) == BLOCK_SIZE, "blocks hold their bytes only");
                if (_block < _blocks.size() && _used + bytes > BLOCK_SIZE)
                {
                    ++_block;
                    _used = 0;
                }
                if (_block == _blocks.size())
                    _blocks.push_back(std::make_unique<Block>());
                void* room = _blocks[_block]->bytes + _used;
                _used += bytes;
                return room;
            }

            std::vector<Dx11BaseCommand*> _commands;
            std::vector<std::unique_ptr<Block>> _blocks;
            // The block being filled and the bytes of it in use.
            size_t _block = 0;
            size_t _used = 0;
        };

        // Runs every command in order.
        inline void executeCommands(const Dx11CommandList& commands)
        {
            for (Dx11BaseCommand* command : commands)
                command->execute();
        }
    }
}
