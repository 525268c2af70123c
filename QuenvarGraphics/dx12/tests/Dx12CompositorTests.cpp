/*
 * Checks how a compositor bakes its nodes into a command sequence, and how target operations turn
 * their slots into render target views, a key, a viewport and a scissor. The baking tests change
 * the structure, call renderChain and compare the resulting command codes. The view tests record
 * setupTargets, clear through the views it wrote, submit, and read the texels back, so a view is
 * judged by the texture its colour lands in. The tests share the fixture's renderer, context and
 * log, and the last one swaps a device function to make list creation fail.
 */
#include "Dx12CompositionTestSupport.h"

#include <QuenvarGraphics/dx12/Dx12BakedCommandList.h>
#include <QuenvarGraphics/dx12/Dx12Compositor.h>
#include <QuenvarGraphics/dx12/Dx12DataAllocator.h>
#include <QuenvarGraphics/dx12/Dx12DescriptorHeapPool.h>
#include <QuenvarGraphics/dx12/Dx12DeviceSeams.h>
#include <QuenvarGraphics/dx12/Dx12TargetOperations.h>
#include <QuenvarGraphics/dx12/portable/Dx12States.h>

#include <functional>

using namespace qvGraphics;
using namespace qvGraphics::dx12;
using namespace qvTestSupport;

namespace
{
    using Dx12CompositorTest = Dx12CompositionTest;

    // Keeps the codes and drops the payloads, so a whole sequence can be compared with a literal
    // list. Which object a command refers to has to be checked separately.
    std::vector<uint32_t> codesOf(const Dx12CommandSequence& sequence)
    {
        std::vector<uint32_t> codes;
        for (const BakedCommand& command : sequence.getCommands())
            codes.push_back(command.code);
        return codes;
    }

    // A dynamic_cast of a null pointer gives null, so a factory method that returned nothing would
    // fail here just like one returning the wrong type.
    TEST_F(Dx12CompositorTest, TheFactoryMakesThisBackEndsStatesAndCompositors)
    {
        Dx12DataAllocator factory;
        std::unique_ptr<BlendState> blend(factory.createBlendState());
        std::unique_ptr<DepthStencilState> depth(factory.createDepthStencilState());
        std::unique_ptr<RasterState> raster(factory.createRasterState());
        std::unique_ptr<Compositor> compositor(factory.createCompositor());
        EXPECT_NE(dynamic_cast<Dx12BlendState*>(blend.get()), nullptr);
        EXPECT_NE(dynamic_cast<Dx12DepthStencilState*>(depth.get()), nullptr);
        EXPECT_NE(dynamic_cast<Dx12RasterState*>(raster.get()), nullptr);
        // Fatal, unlike its neighbours, because the next lines call through the compositor.
        ASSERT_NE(dynamic_cast<Dx12Compositor*>(compositor.get()), nullptr);
        EXPECT_NE(dynamic_cast<Dx12CompositorNode*>(compositor->addNode()), nullptr);
        EXPECT_NE(dynamic_cast<Dx12TargetOperations*>(compositor->getNode(0)->addOperations()), nullptr);
    }

    // Follows the needs-bake flag through a compositor's life: low when new, raised by a change,
    // lowered by renderChain. The steps build on each other, so the node order and the operations
    // left by one step matter to the next.
    TEST_F(Dx12CompositorTest, StructuralChangesAskForABakeAndReorderingNodesDoesNot)
    {
        Dx12Compositor compositor;
        EXPECT_FALSE(compositor.getNeedsBake());
        CompositorNode* first = compositor.addNode();
        EXPECT_TRUE(compositor.getNeedsBake());
        compositor.renderChain();
        renderer->flushSystem();
        EXPECT_FALSE(compositor.getNeedsBake());
        ASSERT_EQ(compositor.getBakedLists().size(), 1u);
        // A node without target operations adds no commands, which leaves just the pair that
        // frames the chain.
        EXPECT_EQ(codesOf(*compositor.getBakedLists()[0]), (std::vector<uint32_t>{CHAIN_BEGIN, CHAIN_END}));
        ASSERT_NE(compositor.getBakedLists()[0]->getCommandList(), nullptr);

        // Adding target operations takes effect at the next bake only.
        auto* a = static_cast<Dx12TargetOperations*>(first->addOperations());
        CompositorNode* second = compositor.addNode();
        auto* b = static_cast<Dx12TargetOperations*>(second->addOperations());
        compositor.renderChain();
        renderer->flushSystem();
        // Each target operations object contributes a setup and an end, in between the chain's own
        // pair: 2 + 2 * 2 = 6 commands.
        EXPECT_EQ(codesOf(*compositor.getBakedLists()[0]),
                  (std::vector<uint32_t>{CHAIN_BEGIN, TARGETS_SETUP, TARGETS_END, TARGETS_SETUP, TARGETS_END, CHAIN_END}));
        // The flag stays low, but the order does change: first now sits at index 1, which the
        // delete at the end of this test depends on.
        compositor.changeNodeOrder(0, 1);
        EXPECT_FALSE(compositor.getNeedsBake());

        // An inactive node emits nothing; reactivating it re-bakes on the next frame.
        first->setActive(false);
        EXPECT_TRUE(compositor.getNeedsBake());
        compositor.renderChain();
        renderer->flushSystem();
        const std::vector<BakedCommand>& commands = compositor.getBakedLists()[0]->getCommands();
        // With first inactive only the second node's pair is left between the chain's begin and
        // end.
        ASSERT_EQ(commands.size(), 4u);
        // Codes alone could not tell a's setup from b's; the payload is the target operations
        // object itself, so it shows which node was skipped.
        EXPECT_EQ(commands[1].payload, b);
        first->setActive(true);
        EXPECT_TRUE(compositor.getNeedsBake());
        compositor.renderChain();
        renderer->flushSystem();
        EXPECT_EQ(compositor.getBakedLists()[0]->getCommands().size(), 6u);

        // Each of these asks for a bake, also with indices out of range or a pass the factory does not make.
        const struct
        {
            const char* what;
            // The lambdas capture by reference and run in table order. The entries that use a come
            // before the last one, which deletes the node holding it.
            std::function<void()> change;
        } changes[] = {
            {"add pass", [&] { a->addRenderScenePass(TargetOperations::APPEND); }},
            {"delete pass", [&] { a->deletePass(5); }},
            {"reorder passes", [&] { a->changePassOrder(0, 3); }},
            {"delete operations", [&] { second->deleteOperations(0); }},
            {"delete node", [&] { compositor.deleteNode(1); }},
        };
        for (const auto& change : changes)
        {
            compositor.renderChain();
            renderer->flushSystem();
            // The frame before has to lower the flag first, otherwise a flag left over from the
            // previous entry would pass for the effect of this one.
            ASSERT_FALSE(compositor.getNeedsBake()) << change.what;
            change.change();
            EXPECT_TRUE(compositor.getNeedsBake()) << change.what;
        }
        compositor.renderChain();
        renderer->flushSystem();
        // Both pairs are gone: second lost its operations by deleteOperations, and the node
        // deleted at index 1 was first, with a in it. The remaining node is second, now empty.
        EXPECT_EQ(codesOf(*compositor.getBakedLists()[0]), (std::vector<uint32_t>{CHAIN_BEGIN, CHAIN_END}));
    }

    // The index is judged against the current number of colour targets: below it replaces, equal
    // to it appends, above it is refused. Here index 0 appends to an empty list, index 0 then
    // replaces at size 1, and index 3 at size 1 is refused.
    TEST_F(Dx12CompositorTest, ColourTargetsAppendAtTheListSizeReplaceInsideAndRefuseBeyondWithALogLine)
    {
        Dx12TargetOperations operations(nullptr);
        Texture* a = renderTarget("albedo", 4, 4);
        Texture* b = renderTarget("normals", 4, 4, R16G16B16A16_FLOAT);
        operations.setColorTarget(TargetDescriptor(a), 0);
        EXPECT_EQ(operations.getColorTargetCount(), 1u);
        const uint64_t keyWithA = operations.getTargetsKey();
        operations.setColorTarget(TargetDescriptor(b), 0);
        EXPECT_EQ(operations.getColorTargetCount(), 1u);
        EXPECT_EQ(operations.getColorTargetDescriptor(0)->texture, b);
        // The two textures have the same size and differ in format, and the key follows the
        // format.
        EXPECT_NE(operations.getTargetsKey(), keyWithA);

        // Taken just before the refused call, to show that a refusal leaves the key as well as the
        // list untouched.
        const uint64_t key = operations.getTargetsKey();
        operations.setColorTarget(TargetDescriptor(a, 2), 3);
        EXPECT_EQ(log.lastMessage(), "Error while setting a color target, index is out of bound and a emplacing back won't be sufficient. "
                                     "Request was setting target 'albedo' for target view 2 at index 3, while current color target array "
                                     "has a size of 1. Aborting color target setting.");
        // The text was compared above; this adds the check of the source that logged it.
        EXPECT_TRUE(log.contains(log.lastMessage(), "Dx12TargetOperations"));
        EXPECT_EQ(operations.getColorTargetCount(), 1u);
        EXPECT_EQ(operations.getColorTargetDescriptor(1), nullptr);
        EXPECT_EQ(operations.getTargetsKey(), key);

        // Equal formats in equal slots, equal keys; the depth target and the back buffer each move it.
        Dx12TargetOperations same(nullptr);
        // Another texture of another size, 8 x 8 instead of 4 x 4, but in the same format and
        // slot. The equal key shows that neither identity nor size enters it.
        same.addColorTarget(TargetDescriptor(renderTarget("other normals", 8, 8, R16G16B16A16_FLOAT)));
        EXPECT_EQ(same.getTargetsKey(), key);
        same.setDepthTarget(renderTarget("depth", 8, 8, D24_UNORM_S8_UINT, false, 1, 1, DEPTH_RENDER_TARGET));
        EXPECT_NE(same.getTargetsKey(), key);
        const uint64_t withDepth = same.getTargetsKey();
        // A depth target is already set, and asking for the chain's depth buffer on top of it does
        // not alter the key.
        same.setToChainDepthBuffer(true);
        EXPECT_EQ(same.getTargetsKey(), withDepth);
        same.setToBackBuffer(true, 0);
        EXPECT_NE(same.getTargetsKey(), withDepth);
    }

    // One target operations object goes through four setups: fresh, unchanged, with its texture
    // reloaded, and with another texture in the slot. The pool's pending count tells whether a
    // heap was given back, and a new clear colour each time tells where the view points.
    TEST_F(Dx12CompositorTest, SetupWritesTheViewsOfATextureAndTheBackBufferThatClearIntoTheRightTextures)
    {
        Dx12TargetOperations operations(nullptr);
        Dx12Texture* texture = renderTarget("colour", 8, 4);
        operations.addColorTarget(TargetDescriptor(texture));
        // The back buffer takes slot 1, behind the texture in slot 0, so the heap needs two views.
        operations.setToBackBuffer(true, 1);
        EXPECT_TRUE(texture->isDiscardPending());

        Recording recording(device);
        ASSERT_TRUE(recording.valid());
        operations.setupTargets(recording.list());
        // Setup also registers the operations as the current targets of the pipeline manager.
        EXPECT_EQ(Dx12PsoManager::getInstanceRef().getCurrentDescription().targetOperations, &operations);
        ASSERT_NE(operations.getRtvHeap(), nullptr);
        EXPECT_EQ(descriptionOf(operations.getRtvHeap()).NumDescriptors, 2u);
        EXPECT_EQ(operations.getWrittenViewCount(), 2u);
        EXPECT_FALSE(texture->isDiscardPending());
        // Two different colours, so that views written in the wrong order would show up as swapped
        // results.
        const float red[4] = {1.f, 0.f, 0.f, 1.f};
        const float green[4] = {0.f, 1.f, 0.f, 1.f};
        recording.list()->ClearRenderTargetView(writtenView(operations.getRtvHeap(), 0), red, 0, nullptr);
        recording.list()->ClearRenderTargetView(writtenView(operations.getRtvHeap(), 1), green, 0, nullptr);
        recording.submit(*renderer);
        // The texel read is the last one, (7, 3) of 8 x 4 and below (31, 15) of 32 x 16, so a
        // clear that covered only part of the target would be noticed.
        EXPECT_EQ(texel(texture, 0, 0, 7, 3, "Dx12SetupTextureRed"), (std::array<unsigned char, 4>{255, 0, 0, 255}));
        EXPECT_EQ(texel(context->getBackBuffer(), 0, 0, 31, 15, "Dx12SetupBackBufferGreen"), (std::array<unsigned char, 4>{0, 255, 0, 255}));

        // Slot 0 has a texture: its size is the viewport's, and the scissor matches.
        EXPECT_EQ(operations.getAppliedViewport().Width, 8.f);
        EXPECT_EQ(operations.getAppliedViewport().Height, 4.f);
        EXPECT_EQ(operations.getAppliedScissor().right, 8);
        EXPECT_EQ(operations.getAppliedScissor().bottom, 4);
        EXPECT_TRUE(context->getViewport()->getDirtyViewport());

        // A second setup of the same targets: the discard is not recorded again, and the heap and its views
        // serve again as they are.
        ID3D12DescriptorHeap* heap = operations.getRtvHeap();
        // The count must stand still over the second setup: a replaced heap would raise it by one,
        // as the later steps show.
        const size_t pending = Dx12RtvHeapPool::getInstanceRef().getPendingCount();
        Recording again(device);
        operations.setupTargets(again.list());
        EXPECT_EQ(operations.getRtvHeap(), heap);
        EXPECT_EQ(Dx12RtvHeapPool::getInstanceRef().getPendingCount(), pending);
        EXPECT_FALSE(texture->isDiscardPending());
        const float blue[4] = {0.f, 0.f, 1.f, 1.f};
        again.list()->ClearRenderTargetView(writtenView(operations.getRtvHeap(), 0), blue, 0, nullptr);
        again.submit(*renderer);
        // Blue over the earlier red proves that the reused view still leads to the texture.
        EXPECT_EQ(texel(texture, 0, 0, 7, 3, "Dx12SetupKeptViewBlue"), (std::array<unsigned char, 4>{0, 0, 255, 255}));

        // The texture made again has a new resource, possibly where the old one was: its view is written anew
        // into another heap, and the replaced one goes back to its pool.
        texture->unload();
        ASSERT_TRUE(texture->load());
        engine->flushRequests();
        // Read after the reload, so that the difference of one comes from the setup alone.
        const size_t pendingBeforeRemade = Dx12RtvHeapPool::getInstanceRef().getPendingCount();
        Recording remade(device);
        operations.setupTargets(remade.list());
        EXPECT_EQ(Dx12RtvHeapPool::getInstanceRef().getPendingCount(), pendingBeforeRemade + 1);
        ASSERT_NE(operations.getRtvHeap(), nullptr);
        // Both views are written again, the back buffer's too, because the new heap starts without
        // the old one's contents.
        EXPECT_EQ(operations.getWrittenViewCount(), 2u);
        const float white[4] = {1.f, 1.f, 1.f, 1.f};
        remade.list()->ClearRenderTargetView(writtenView(operations.getRtvHeap(), 0), white, 0, nullptr);
        remade.submit(*renderer);
        EXPECT_EQ(texel(texture, 0, 0, 7, 3, "Dx12SetupRemadeTextureWhite"),
                  (std::array<unsigned char, 4>{255, 255, 255, 255}));

        // Another texture in a slot changes the views the same way.
        Dx12Texture* other = renderTarget("other colour", 8, 4);
        // Index 0 is inside the list, so this replaces the texture and leaves the back buffer in
        // slot 1.
        operations.setColorTarget(TargetDescriptor(other), 0);
        const size_t pendingBeforeChange = Dx12RtvHeapPool::getInstanceRef().getPendingCount();
        Recording changed(device);
        operations.setupTargets(changed.list());
        EXPECT_EQ(Dx12RtvHeapPool::getInstanceRef().getPendingCount(), pendingBeforeChange + 1);
        changed.list()->ClearRenderTargetView(writtenView(operations.getRtvHeap(), 0), red, 0, nullptr);
        changed.submit(*renderer);
        EXPECT_EQ(texel(other, 0, 0, 7, 3, "Dx12SetupOtherTextureRed"), (std::array<unsigned char, 4>{255, 0, 0, 255}));
        // The former texture keeps its white from the previous step, so the red clear reached the
        // new one only.
        EXPECT_EQ(texel(texture, 0, 0, 7, 3), (std::array<unsigned char, 4>{255, 255, 255, 255}));
    }

    // The array texture has two slices and two mips, so the last of each is index 1. Targets
    // outside that range are pulled back to it instead of being refused.
    TEST_F(Dx12CompositorTest, SlicesAndMipsBeyondTheTextureClearItsLastOnesAndNonTargetsWriteNoView)
    {
        Dx12Texture* array = renderTarget("array", 8, 8, R8G8B8A8_UNORM, false, 2, 2);
        Dx12Texture* plain = renderTarget("plain", 8, 8, R8G8B8A8_UNORM, false, 1, 1, NO_RENDER);
        Dx12Texture* after = renderTarget("after", 8, 8);
        Dx12TargetOperations first(nullptr);
        first.addColorTarget(TargetDescriptor(array, 0, 0));
        Dx12TargetOperations beyond(nullptr);
        beyond.addColorTarget(TargetDescriptor(plain));
        // Both 5 and 9 come down to 1, which makes this a view of slice 1 at mip 1.
        beyond.addColorTarget(TargetDescriptor(array, 5, 9));
        beyond.addColorTarget(TargetDescriptor(after));

        const float blue[4] = {0.f, 0.f, 1.f, 1.f};
        const float red[4] = {1.f, 0.f, 0.f, 1.f};
        const float white[4] = {1.f, 1.f, 1.f, 1.f};
        Recording recording(device);
        first.setupTargets(recording.list());
        // Marks slice 0, mip 0 in blue first. If an index out of range fell back to the first
        // subresource, the later red clear would overwrite it.
        recording.list()->ClearRenderTargetView(writtenView(first.getRtvHeap(), 0), blue, 0, nullptr);
        recording.submit(*renderer);
        Recording second(device);
        beyond.setupTargets(second.list());
        // The texture that is no render target writes no view: the later ones move down.
        EXPECT_EQ(beyond.getWrittenViewCount(), 2u);
        // The heap is sized for the three targets in the list, although only two views end up in
        // it.
        EXPECT_EQ(descriptionOf(beyond.getRtvHeap()).NumDescriptors, 3u);
        // View 0 is the array texture and view 1 is the last target, since the skipped one leaves
        // no gap.
        second.list()->ClearRenderTargetView(writtenView(beyond.getRtvHeap(), 0), red, 0, nullptr);
        second.list()->ClearRenderTargetView(writtenView(beyond.getRtvHeap(), 1), white, 0, nullptr);
        second.submit(*renderer);

        EXPECT_EQ(texel(array, 0, 0), (std::array<unsigned char, 4>{0, 0, 255, 255}));
        EXPECT_EQ(texel(array, 1, 1), (std::array<unsigned char, 4>{255, 0, 0, 255}));
        EXPECT_EQ(texel(after, 0, 0), (std::array<unsigned char, 4>{255, 255, 255, 255}));
    }

    // Covers both sources of the viewport other than a texture in slot 0. The checks read values
    // kept on the CPU side, so one recording serves both setups and is submitted only at the end.
    TEST_F(Dx12CompositorTest, TheViewportIsTheContextsWithTheBackBufferFirstOrTheOverloadedOne)
    {
        Dx12TargetOperations screen(nullptr);
        screen.setToBackBuffer(true, 0);
        screen.addColorTarget(TargetDescriptor(renderTarget("second", 4, 4)));
        Recording recording(device);
        screen.setupTargets(recording.list());
        // Slot 0 is the back buffer, so the context's 32 x 16 applies and the 4 x 4 texture in
        // slot 1 has no say.
        EXPECT_EQ(screen.getAppliedViewport().Width, 32.f);
        EXPECT_EQ(screen.getAppliedViewport().Height, 16.f);
        EXPECT_EQ(screen.getAppliedScissor().right, 32);
        EXPECT_EQ(screen.getAppliedScissor().bottom, 16);

        Dx12Viewport overloaded;
        // Fractional sizes show the difference between the two results: the viewport keeps 5.7,
        // while the scissor is in whole pixels and cuts 5.7 to 5 and 3.2 to 3.
        overloaded.setWidth(5.7f);
        overloaded.setHeight(3.2f);
        Dx12TargetOperations textured(nullptr);
        textured.addColorTarget(TargetDescriptor(renderTarget("small", 8, 2)));
        textured.setOverloadedViewport(&overloaded);
        textured.setupTargets(recording.list());
        EXPECT_EQ(textured.getAppliedViewport().Width, 5.7f);
        EXPECT_EQ(textured.getAppliedScissor().right, 5);
        EXPECT_EQ(textured.getAppliedScissor().bottom, 3);
        // The context's viewport still took the size of slot 0.
        EXPECT_EQ(context->getViewport()->getWidth(), 8.f);
        EXPECT_EQ(context->getViewport()->getHeight(), 2.f);
        recording.submit(*renderer);
    }

    // Makes command list creation fail during the first frame and then checks that this frame's
    // bake survives without a list, and that a later frame does not try to use it.
    TEST_F(Dx12CompositorTest, AListWhoseCommandListCannotBeMadeIsNeverRecordedOrSubmitted)
    {
        dx12DeviceSeams().createCommandList = [](ID3D12CommandAllocator*, ComPtr<ID3D12GraphicsCommandList>&) { return E_OUTOFMEMORY; };
        Dx12Compositor compositor;
        compositor.addNode()->addOperations();
        compositor.renderChain();
        // Put back before the first ASSERT, which could leave the test early and pass the failing
        // function on to the tests that follow.
        dx12DeviceSeams().createCommandList = nullptr;
        EXPECT_TRUE(log.contains("Could not create Command List. Aborting.", "Dx12BakedCommandList"));
        ASSERT_EQ(compositor.getBakedLists().size(), 1u);
        EXPECT_EQ(compositor.getBakedLists()[0]->getCommandList(), nullptr);
        // The commands are baked; the frame records and submits nothing, and a later frame neither.
        EXPECT_EQ(compositor.getBakedLists()[0]->getCommands().size(), 4u);
        // The fence value is compared across a whole frame, so an unchanged value means that
        // nothing was submitted in it.
        const uint64_t before = renderer->getCurrentFenceValue();
        compositor.renderChain();
        EXPECT_EQ(renderer->getCurrentFenceValue(), before);
        // Recording the targets would have registered them here, as setupTargets does. SetUp
        // starts from a fresh manager, so null means that no setup ran in either frame.
        EXPECT_EQ(Dx12PsoManager::getInstanceRef().getCurrentDescription().targetOperations, nullptr);
    }
}
