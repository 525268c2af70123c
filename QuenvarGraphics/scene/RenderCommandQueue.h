#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/scene/RecycledBlocks.h>
#include <QuenvarGraphics/scene/RenderCommand.h>
#include <cstddef>
#include <vector>

namespace qvGraphics
{
    // Lists of thousands of commands are baked and dropped every frame: their storage is recycled.
    using RenderCommandList = std::vector<RenderCommand, RecycledAllocator<RenderCommand>>;

    // The flat program a render strategy bakes for one pass. A list is a sequence of runs, each ended by a
    // draw: mesh and shader changes never come while instances are pending, and the last run is closed by
    // a draw whenever a mesh and a shader are current. Mesh and shader start as none in every list.
    class QV_GRAPHICS_API RenderCommandQueue
    {
    public:
        RenderCommandQueue() = default;
        RenderCommandQueue(const RenderCommandQueue&) = default;
        RenderCommandQueue(RenderCommandQueue&&) noexcept = default;
        RenderCommandQueue& operator=(const RenderCommandQueue&) = default;
        RenderCommandQueue& operator=(RenderCommandQueue&&) noexcept = default;

        // Grows geometrically: a bake appends one command per instance, and growing by one element each
        // time would make baking quadratic in the number of entities.
        void addCommand(const RenderCommand& command) { m_commands.push_back(command); }
        void reserve(size_t count) { m_commands.reserve(count); }
        const RenderCommandList& getCommands() const { return m_commands; }

    private:
        RenderCommandList m_commands;
    };
}
