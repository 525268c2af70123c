#pragma once

#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/dx11/Dx11BaseCommand.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qvGraphics
{
    namespace dx11
    {
        class Dx11Shader;

        // Draws its entities on the immediate context: the baked list becomes command objects while every
        // entity's instance data is written into its shader's instance buffers, which are closed before the
        // first command runs. Each shader is prepared once per render, however many runs of the list use it.
        class QV_GRAPHICS_API Dx11RenderQueue : public RenderQueue
        {
        public:
            Dx11RenderQueue();
            ~Dx11RenderQueue() override;

            // Null: every level's own shader.
            void render(Shader* overrideShader) override;

            // The commands of one render of that list. Shaders whose program cannot draw are replaced by the
            // empty built-in shader. The list is the queue's own, kept from render to render so that its
            // storage is reused: it holds until the next translation.
            const Dx11CommandList& translate(const RenderCommandQueue& baked);

            uint64_t getBakeCount() const { return _bakeCounter; }

        private:
            // The render that prepared each shader last.
            std::unordered_map<Shader*, uint64_t> _shaderStamps;
            uint64_t _bakeCounter = 0;
            Dx11CommandList _commands;
            std::vector<Dx11Shader*> _prepared;
        };
    }
}
