#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/resources/Enums.h>

#include <cstdint>

namespace qvGraphics
{
    class Compositor;
    class Pass;
    class TargetOperations;
    class Texture;

    namespace dx12
    {
        class Dx12CommandSequence;

        // The command a pass of that type runs as; 0 for a type no command runs.
        QV_GRAPHICS_API uint32_t commandCodeOfPass(PASS_TYPE type);

        // Appends the pass's command, or logs and appends nothing for a type no command runs.
        QV_GRAPHICS_API void appendPassCommand(Pass* pass, Dx12CommandSequence& sequence);

        // The chain as commands: CHAIN_BEGIN; for every active node, for each of its target operations,
        // TARGETS_SETUP, the passes' commands and TARGETS_END; CHAIN_END. Inactive nodes emit nothing.
        QV_GRAPHICS_API void bakeChain(const Compositor& compositor, Dx12CommandSequence& sequence);

        // The inputs of a targets key the operations do not hold themselves: the key of a colour texture, the
        // depth target they were given (also while bound to the chain's depth buffer) and the back buffer's
        // format key.
        struct TargetsKeyInputs
        {
            uint64_t (*textureKey)(const Texture& texture) = nullptr;
            const Texture* depthTarget = nullptr;
            uint64_t backBufferFormatKey = 0;
        };

        // The hash of the formats the operations bind, which enters every graphics pipeline's key: equal
        // formats in equal slots give equal keys. A colour slot counts when it is the back buffer or a render
        // target; the depth target wins over the chain's depth buffer.
        QV_GRAPHICS_API uint64_t targetsKeyOf(const TargetOperations& operations, const TargetsKeyInputs& inputs);
    }
}
