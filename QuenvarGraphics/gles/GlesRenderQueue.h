#pragma once

#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/gles/GlesHashing.h>

#include <cstdint>
#include <unordered_map>

namespace qvGraphics::gles
{
    // Turns the baked render commands into GL command objects, uploads the instance data they produced and
    // runs them: every instance of the execution is on the GPU before its first draw.
    class QV_GRAPHICS_API GlesRenderQueue : public RenderQueue
    {
    public:
        GlesRenderQueue();
        ~GlesRenderQueue() override;

        // With the GL context of the active render context current; the override shader may be null.
        void execute(Shader* overrideShader);
        void render(Shader* overrideShader) override { execute(overrideShader); }

        uint64_t getExecutionCount() const { return _executionCount; }
        size_t getPreparedShaderCount() const { return _preparedAt.size(); }

    private:
        // Per shader, the execution in which its pass data was last prepared.
        std::unordered_map<const Shader*, uint64_t, PointerHash> _preparedAt;
        uint64_t _executionCount = 0;
    };
}
