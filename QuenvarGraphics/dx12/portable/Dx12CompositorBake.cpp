/*
 * Turns a compositor's nodes, target operations and passes into a flat command sequence, and
 * computes a hash key describing the targets a set of operations draws to. bakeChain walks the
 * hierarchy in order and sends each pass through appendPassCommand, which translates its type to a
 * command code. The commands point at the compositor's own objects, so these must outlive the
 * recording. targetsKeyOf works separately, with texture and format keys supplied by its caller.
 */
#include <QuenvarGraphics/dx12/portable/Dx12CompositorBake.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/Pass.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/dx12/portable/Dx12CommandSequence.h>
#include <QuenvarGraphics/dx12/portable/Dx12HashSteps.h>
#include <QuenvarGraphics/resources/Texture.h>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            constexpr uint64_t targetsSeed = 0xED202287F403D086ull;
            constexpr uint64_t backBufferMix = 0x6CE032EC9CC0210Bull;
            constexpr uint64_t chainDepthMix = 0xAD2ACA77E5CFD11Dull;

            // A fold without the golden-ratio constant, for the two markers.
            uint64_t mixHash(uint64_t hash, uint64_t value) { return hash ^ (value + (hash << 6) + (hash >> 2)); }

            struct PassCommand
            {
                PASS_TYPE type;
                DX12_COMMAND_CODE code;
            };

            // A pass type without a row here is logged and left out of the bake, so a new type
            // needs one.
            constexpr PassCommand passCommands[] = {
                {PASS_CLEAR_TARGETS, CLEAR_TARGETS_PASS}, {PASS_COMPUTE, COMPUTE_PASS},
                {PASS_INSTANCING, INSTANCING_PASS},       {PASS_MONO_MATERIAL, MONO_MATERIAL_PASS},
                {PASS_POST_PROCESS, POST_PROCESS_PASS},   {PASS_RENDER_SCENE, RENDER_SCENE_PASS},
                {PASS_RAYTRACING, RAYTRACING_PASS},
            };
        }

        uint32_t commandCodeOfPass(PASS_TYPE type)
        {
            for (const PassCommand& entry : passCommands)
                if (entry.type == type)
                    return entry.code;
            // Command codes start at 1, which leaves 0 free to mean that no command exists.
            return 0;
        }

        void appendPassCommand(Pass* pass, Dx12CommandSequence& sequence)
        {
            const uint32_t code = commandCodeOfPass(pass->getType());
            if (code == 0)
            {
                LogManager::getInstanceRef().log("Unknown pass type for command baking. Ignoring entry.", "Dx12CompositorBaked");
                return;
            }
            sequence.addCommand(code, pass);
        }

        // Appends to whatever the sequence already holds; it does not clear it. One active node
        // whose single operations object has a clear and a scene pass yields six commands:
        // CHAIN_BEGIN, TARGETS_SETUP, CLEAR_TARGETS_PASS, RENDER_SCENE_PASS, TARGETS_END and
        // CHAIN_END. Each but the clear gets a barrier record.
        void bakeChain(const Compositor& compositor, Dx12CommandSequence& sequence)
        {
            sequence.addCommand(CHAIN_BEGIN, nullptr);
            for (unsigned int n = 0; n < compositor.getNodeCount(); ++n)
            {
                CompositorNode* node = compositor.getNode(n);
                // Activity is read at bake time, so switching a node on or off later shows in the
                // commands after another bake.
                if (!node->getActive())
                    continue;
                for (unsigned int o = 0; o < node->getOperationsCount(); ++o)
                {
                    TargetOperations* operations = node->getOperations(o);
                    sequence.addCommand(TARGETS_SETUP, operations);
                    for (unsigned int p = 0; p < operations->getPassCount(); ++p)
                        appendPassCommand(operations->getPass(p), sequence);
                    // Setup and end carry the same operations pointer and bracket its passes, even
                    // when it has none.
                    sequence.addCommand(TARGETS_END, operations);
                }
            }
            sequence.addCommand(CHAIN_END, nullptr);
        }

        // Starts from a fixed seed and folds in the colour targets by index, then the depth. With
        // no colour target and no depth, the key is the seed itself.
        uint64_t targetsKeyOf(const TargetOperations& operations, const TargetsKeyInputs& inputs)
        {
            uint64_t hash = targetsSeed;
            for (unsigned int i = 0; i < operations.getColorTargetCount(); ++i)
            {
                if (operations.isToBackBuffer() && i == operations.getBackBufferViewIndex())
                {
                    // The back buffer's format comes with it, so that a gamma switch or another context never
                    // reuses a pipeline built for the other format.
                    hash = mixHash(hash, backBufferMix);
                    // The marker separates the back buffer from a texture, and this second fold
                    // separates its formats.
                    hash = combineHash(hash, inputs.backBufferFormatKey);
                    continue;
                }
                const TargetDescriptor* target = operations.getColorTargetDescriptor(i);
                if (target != nullptr && target->texture != nullptr && target->texture->getRenderFlag() == RENDER_TARGET)
                    hash = combineHash(hash, inputs.textureKey(*target->texture));
            }
            // An explicit depth target takes precedence over the chain's depth buffer, which adds
            // a fixed marker instead of a texture key. Without either, the hash stays as the
            // colour targets left it.
            if (inputs.depthTarget != nullptr)
                hash = combineHash(hash, inputs.textureKey(*inputs.depthTarget));
            else if (operations.isToChainDepthBuffer())
                hash = mixHash(hash, chainDepthMix);
            return hash;
        }
    }
}
