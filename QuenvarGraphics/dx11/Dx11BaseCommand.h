#pragma once

#include <QuenvarGraphics/GraphicsApi.h>

#include <memory>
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

        using Dx11CommandList = std::vector<std::unique_ptr<Dx11BaseCommand>>;

        // Runs every command in order.
        inline void executeCommands(const Dx11CommandList& commands)
        {
            for (const std::unique_ptr<Dx11BaseCommand>& command : commands)
                command->execute();
        }
    }
}
