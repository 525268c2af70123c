/*
 * Checks how a compositor chain is turned into a flat command list, and how a set of render
 * targets is reduced to a 64-bit key. Baking visits the active nodes in order and brackets the
 * passes of each target operations object between TARGETS_SETUP and TARGETS_END, with CHAIN_BEGIN
 * and CHAIN_END around the whole. The key depends on the formats in the slots rather than on the
 * textures themselves, so operations with matching formats share it. The fixture builds its chains
 * and textures through the engine's managers on top of a null graphics backend.
 */
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/Pass.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/dx12/portable/Dx12CommandSequence.h>
#include <QuenvarGraphics/dx12/portable/Dx12CompositorBake.h>
#include <QuenvarGraphics/dx12/portable/Dx12TextureDescriptions.h>
#include <QuenvarGraphics/resources/TextureManager.h>

#include <testSupport/nullGraphics/NullGraphicsFixture.h>

#include <gtest/gtest.h>

#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx12;

namespace
{
    class Dx12CompositorBakeTest : public qvTestSupport::NullGraphicsTest
    {
    protected:
        // Looked up by name, so repeated calls within a test reach the same chain.
        Compositor* compositor() { return CompositorManager::getInstanceRef().createOrRetrieve("baked"); }

        // Reduces a sequence to its codes, so that a whole bake can be compared with one list;
        // payloads are checked separately.
        static std::vector<uint32_t> codesOf(const Dx12CommandSequence& sequence)
        {
            std::vector<uint32_t> codes;
            for (const BakedCommand& command : sequence.getCommands())
                codes.push_back(command.code);
            return codes;
        }

        // The format and the gamma flag feed the key, while the render flag decides whether the
        // texture counts as a target at all.
        Texture* target(const char* name, FORMAT format, bool gamma, TEX_RENDER_FLAG flag = RENDER_TARGET)
        {
            Texture* texture = TextureManager::getInstanceRef().createOrRetrieve(name);
            texture->setTextureFormat(format);
            texture->setGammaCorrected(gamma);
            texture->setRenderFlag(flag);
            return texture;
        }

        // Computes the key with the context's part passed in: the depth target and the back
        // buffer's format key are inputs, not something read from the operations. The defaults,
        // null and 0, stand for neither being supplied.
        static uint64_t keyOf(const TargetOperations& operations, const Texture* depth = nullptr, uint64_t backBuffer = 0)
        {
            TargetsKeyInputs inputs;
            // The key of a texture is built from its gamma flag and format alone, which is why two
            // different textures can give the same result.
            inputs.textureKey = [](const Texture& texture) { return textureTargetKeyOf(texture.isGammaCorrected(), texture.getTextureFormat()); };
            inputs.depthTarget = depth;
            inputs.backBufferFormatKey = backBuffer;
            return targetsKeyOf(operations, inputs);
        }
    };

    // A pass of a type no command runs.
    class StrayPass : public Pass
    {
    public:
        // PASS_UNKNOWN has no command code, which makes this pass the way to reach the refusal
        // branch.
        StrayPass() : Pass(PASS_UNKNOWN) {}
        void render() override {}
    };

    // The begin and end commands are emitted even without nodes, so code that hangs work on them,
    // such as moving the back buffer, still finds them.
    TEST_F(Dx12CompositorBakeTest, AnEmptyChainIsItsBeginAndEnd)
    {
        Dx12CommandSequence sequence;
        bakeChain(*compositor(), sequence);
        EXPECT_EQ(codesOf(sequence), (std::vector<uint32_t>{CHAIN_BEGIN, CHAIN_END}));
        EXPECT_EQ(sequence.getCommands()[0].payload, nullptr);
    }

    TEST_F(Dx12CompositorBakeTest, ActiveNodesEmitTheirOperationsAndPassesInOrder)
    {
        Compositor* chain = compositor();
        CompositorNode* first = chain->addNode();
        // Operations without passes still produce a setup and an end, because setting up the
        // targets can matter on its own.
        TargetOperations* empty = first->addOperations();
        TargetOperations* drawing = first->addOperations();
        const PASS_TYPE types[] = {PASS_CLEAR_TARGETS, PASS_COMPUTE, PASS_INSTANCING, PASS_MONO_MATERIAL,
                                   PASS_POST_PROCESS, PASS_RENDER_SCENE, PASS_RAYTRACING};
        drawing->addClearTargetsPass(TargetOperations::APPEND);
        drawing->addComputePass(TargetOperations::APPEND);
        drawing->addInstancingPass(TargetOperations::APPEND);
        drawing->addMonoMaterialPass(TargetOperations::APPEND);
        drawing->addPostProcessPass(TargetOperations::APPEND);
        drawing->addRenderScenePass(TargetOperations::APPEND);
        drawing->addRaytracingPass(TargetOperations::APPEND);
        CompositorNode* inactive = chain->addNode();
        inactive->addOperations()->addClearTargetsPass(TargetOperations::APPEND);
        // Activity is read when the chain is baked: the node has a pass, yet none of its commands
        // appear. Changing the flag afterwards would need another bake.
        inactive->setActive(false);

        Dx12CommandSequence sequence;
        bakeChain(*chain, sequence);
        // The thirteen commands are the chain begin, the pair of the empty operations at 1 and 2,
        // a setup at 3, seven passes at 4 to 10, their end at 11 and the chain end at 12. Pass
        // codes do not follow the order of adding, so the literals pin each type to its code.
        EXPECT_EQ(codesOf(sequence), (std::vector<uint32_t>{CHAIN_BEGIN, TARGETS_SETUP, TARGETS_END, TARGETS_SETUP, 10, 14, 15, 13, 12, 11, 16,
                                                             TARGETS_END, CHAIN_END}));
        const std::vector<BakedCommand>& commands = sequence.getCommands();
        // Setup and end both carry their operations object as payload, so either can be run
        // without looking at its neighbour.
        EXPECT_EQ(commands[1].payload, empty);
        EXPECT_EQ(commands[2].payload, empty);
        EXPECT_EQ(commands[3].payload, drawing);
        // Pass commands carry the pass itself, starting at index 4 right after the setup.
        for (unsigned int p = 0; p < 7; ++p)
        {
            EXPECT_EQ(commands[4 + p].payload, drawing->getPass(p));
            EXPECT_EQ(drawing->getPass(p)->getType(), types[p]);
        }
        EXPECT_EQ(commands[11].payload, drawing);
    }

    TEST_F(Dx12CompositorBakeTest, APassOfAnotherTypeIsLoggedAndLeftOut)
    {
        StrayPass stray;
        Dx12CommandSequence sequence;
        appendPassCommand(&stray, sequence);
        EXPECT_TRUE(sequence.getCommands().empty());
        EXPECT_TRUE(log.contains("Unknown pass type for command baking. Ignoring entry.", "Dx12CompositorBaked"));
        // Code 0 is the answer for a type that has no command, and a value cast from outside the
        // enum's known types gets the same answer instead of reading past a table.
        EXPECT_EQ(commandCodeOfPass(PASS_UNKNOWN), 0u);
        EXPECT_EQ(commandCodeOfPass(static_cast<PASS_TYPE>(8)), 0u);
    }

    TEST_F(Dx12CompositorBakeTest, TargetsKeysFollowTheFormatsInTheirSlots)
    {
        CompositorNode* node = compositor()->addNode();
        TargetOperations* a = node->addOperations();
        TargetOperations* b = node->addOperations();
        Texture* colorA = target("colorA", R8G8B8A8_UNORM, true);
        Texture* colorB = target("colorB", R8G8B8A8_UNORM, true);
        Texture* normals = target("normals", R16G16B16A16_FLOAT, false);
        a->addColorTarget(TargetDescriptor(colorA));
        a->addColorTarget(TargetDescriptor(normals));
        b->addColorTarget(TargetDescriptor(colorB));
        b->addColorTarget(TargetDescriptor(normals));
        // The first slots hold different textures of equal format and gamma, so the keys must
        // agree; a key that mixed in addresses or names would fail here.
        EXPECT_EQ(keyOf(*a), keyOf(*b));

        // Linear instead of sRGB of the same base format: another key.
        const uint64_t before = keyOf(*b);
        // The texture is changed in place and the key computed again, which shows that it is
        // derived from the current state of the texture.
        colorB->setGammaCorrected(false);
        EXPECT_NE(keyOf(*b), before);

        // A slot that is not a render target contributes nothing.
        TargetOperations* plain = node->addOperations();
        plain->addColorTarget(TargetDescriptor(target("plain", R8G8B8A8_UNORM, true, NO_RENDER)));
        TargetOperations* none = node->addOperations();
        EXPECT_EQ(keyOf(*plain), keyOf(*none));
        // With no slot contributing, the key is the bare starting value of the hash. Pinning the
        // number catches a change of seed that comparisons between keys would miss.
        EXPECT_EQ(keyOf(*none), 0xED202287F403D086ull);
    }

    TEST_F(Dx12CompositorBakeTest, TheDepthTargetWinsOverTheChainDepthAndTheBackBufferBringsItsFormat)
    {
        CompositorNode* node = compositor()->addNode();
        Texture* depth = target("depth", D24_UNORM_S8_UINT, false, DEPTH_RENDER_TARGET);
        TargetOperations* withDepth = node->addOperations();
        withDepth->setToChainDepthBuffer(true);
        TargetOperations* chainOnly = node->addOperations();
        chainOnly->setToChainDepthBuffer(true);
        TargetOperations* depthOnly = node->addOperations();
        // One object asks for the chain depth and the other does not, yet with a depth target
        // supplied both give the same key: the flag adds nothing once a real depth target is
        // there. Without a depth target the flag leads to a different key.
        EXPECT_EQ(keyOf(*withDepth, depth), keyOf(*depthOnly, depth));
        EXPECT_NE(keyOf(*withDepth, depth), keyOf(*chainOnly));

        // The back-buffer slot by its marker and its format: two formats, two keys.
        TargetOperations* screen = node->addOperations();
        screen->setToBackBuffer(true, 0);
        const uint64_t srgb = textureTargetKeyOf(true, R8G8B8A8_UNORM);
        const uint64_t linear = textureTargetKeyOf(false, R8G8B8A8_UNORM);
        EXPECT_NE(keyOf(*screen, nullptr, srgb), keyOf(*screen, nullptr, linear));
        // Works the expected key out by hand: start from the seed, fold in the back-buffer marker,
        // then the format key. Each step shifts the running value into the next, so the order
        // matters as much as the constants, and unsigned overflow simply wraps.
        uint64_t h = 0xED202287F403D086ull;
        h ^= 0x6CE032EC9CC0210Bull + (h << 6) + (h >> 2);
        h ^= srgb + 0x9E3779B9ull + (h << 6) + (h >> 2);
        EXPECT_EQ(keyOf(*screen, nullptr, srgb), h);
    }
}
