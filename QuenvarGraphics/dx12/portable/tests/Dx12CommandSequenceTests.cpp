/*
 * Checks the command sequence as a container: which command codes get a barrier record, how the
 * barrier arrays grow, how the walk pairs records with commands, and who frees the payloads.
 * Adding a command appends to one list and, for the codes that carry barriers, appends a record
 * naming that command's index to a second list. The walk later runs through both lists together,
 * so the record order has to follow the command order. The ownership tests assert little
 * themselves and rely on a sanitizer build to report a leak or a double free.
 */
#include <QuenvarGraphics/dx12/portable/Dx12CommandSequence.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace qvGraphics::dx12;

namespace
{
    // The range tested runs past the highest listed code, 26, so an unlisted code that started to
    // carry a record would fail here too. Any change to the set changes which commands the frame
    // analysis can attach barriers to.
    TEST(Dx12CommandSequenceTest, CommandsAre16BytesAndExactlyTheListedCodesCarryABarrierRecord)
    {
        EXPECT_EQ(sizeof(BakedCommand), 16u);
        const std::set<uint32_t> carrying = {3, 4, 11, 12, 13, 14, 15, 18, 19, 20, 26};
        for (uint32_t code = 0; code < 40; ++code)
            EXPECT_EQ(carriesBarrierRecord(code), carrying.count(code) == 1) << code;

        // The payload is the address of a local int, so the codes used here must be ones whose
        // payload the sequence does not free.
        Dx12CommandSequence sequence;
        int payload = 0;
        for (uint32_t code : {CHAIN_BEGIN, CLEAR_TARGETS_PASS, TARGETS_SETUP, RAYTRACING_PASS, BIND_PSO, MARKER})
            sequence.addCommand(code, &payload);
        ASSERT_EQ(sequence.getCommands().size(), 6u);
        EXPECT_EQ(sequence.getCommands()[1].code, static_cast<uint32_t>(CLEAR_TARGETS_PASS));
        EXPECT_EQ(sequence.getCommands()[1].payload, &payload);
        // Six commands give three records: CHAIN_BEGIN, TARGETS_SETUP and MARKER carry one, at
        // indices 0, 2 and 5, while the clear pass, the raytracing pass and BIND_PSO do not.
        // Position in the record list therefore differs from the command index.
        ASSERT_EQ(sequence.getRecords().size(), 3u);
        // Each record names its command, in both of its batches, and starts empty.
        const uint32_t indices[] = {0, 2, 5};
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(sequence.getRecords()[i].before.commandIndex, indices[i]);
            EXPECT_EQ(sequence.getRecords()[i].after.commandIndex, indices[i]);
            EXPECT_EQ(sequence.getRecords()[i].before.barrierCount, 0u);
            EXPECT_EQ(sequence.getRecords()[i].after.updateCount, 0u);
        }
        sequence.clear();
        EXPECT_TRUE(sequence.getCommands().empty());
        EXPECT_TRUE(sequence.getRecords().empty());
    }

    // Ten adds fill the first array exactly, the eleventh takes the capacity from 10 to 20.
    // Subresource serves as a serial number, so a lost or misplaced element shows up after the
    // copy.
    TEST(Dx12CommandSequenceTest, BatchArraysGrowByTenAndKeepTheirCapacityWhenEmptied)
    {
        BarrierBatch batch(4);
        D3D12_RESOURCE_BARRIER barrier = {};
        for (uint32_t i = 0; i < 10; ++i)
        {
            barrier.Transition.Subresource = i;
            batch.addBarrier(barrier);
        }
        EXPECT_EQ(batch.barrierCapacity, 10u);
        barrier.Transition.Subresource = 10;
        batch.addBarrier(barrier);
        EXPECT_EQ(batch.barrierCapacity, 20u);
        EXPECT_EQ(batch.barrierCount, 11u);
        // The grown array kept what was there.
        for (uint32_t i = 0; i < 11; ++i)
            EXPECT_EQ(batch.barriers[i].Transition.Subresource, i);
        // Updates have an array and a capacity of their own: the first update allocates 10 places
        // whatever the barrier array holds.
        batch.addUpdate({nullptr, D3D12_RESOURCE_STATE_COPY_DEST});
        EXPECT_EQ(batch.updateCapacity, 10u);
        EXPECT_EQ(batch.updates[0].state, D3D12_RESOURCE_STATE_COPY_DEST);

        // The pointer is kept to show that emptying resets the counts alone. The next add writes
        // into the same memory, so a list analysed each frame stops allocating once its arrays are
        // large enough.
        const D3D12_RESOURCE_BARRIER* array = batch.barriers;
        batch.empty();
        EXPECT_EQ(batch.barrierCount, 0u);
        EXPECT_EQ(batch.updateCount, 0u);
        EXPECT_EQ(batch.barrierCapacity, 20u);
        EXPECT_EQ(batch.updateCapacity, 10u);
        batch.addBarrier(barrier);
        EXPECT_EQ(batch.barriers, array);
        // Emptying must leave the command index alone, because the record still belongs to the
        // same command.
        EXPECT_EQ(batch.commandIndex, 4u);
    }

    TEST(Dx12CommandSequenceTest, TheWalkFlushesARecordOnlyAroundTheCommandItNames)
    {
        Dx12CommandSequence sequence;
        for (uint32_t code : {CHAIN_BEGIN, CLEAR_TARGETS_PASS, BIND_PSO, TARGETS_SETUP, CHAIN_END})
            sequence.addCommand(code, nullptr);
        // The second record is moved to name a later command: the cursor waits for it, skipping command 3.
        std::vector<CommandBarriers>& records = sequence.getRecords();
        ASSERT_EQ(records.size(), 3u);
        // Both batches hold the index separately, so both have to be moved together.
        records[1].before.commandIndex = 4;
        records[1].after.commandIndex = 4;
        std::vector<std::string> trace;
        sequence.walk([&](const BarrierBatch& batch) { trace.push_back("before " + std::to_string(batch.commandIndex)); },
                      [&](const BakedCommand& command) { trace.push_back("run " + std::to_string(command.code)); },
                      [&](const BarrierBatch& batch) { trace.push_back("after " + std::to_string(batch.commandIndex)); });
        // Records start out at commands 0, 3 and 4. With the second moved to 4, command 3 (code 3)
        // runs bare, and command 4 finds two records naming it but flushes just one pair: the
        // cursor passes at most one record per command.
        const std::vector<std::string> expected = {"before 0", "run 19", "after 0", "run 10", "run 22", "run 3",
                                                   "before 4", "run 18", "after 4"};
        EXPECT_EQ(trace, expected);

        // With no commands, none of the three callbacks may run.
        Dx12CommandSequence empty;
        int calls = 0;
        empty.walk([&](const BarrierBatch&) { ++calls; }, [&](const BakedCommand&) { ++calls; }, [&](const BarrierBatch&) { ++calls; });
        EXPECT_EQ(calls, 0);
    }

    TEST(Dx12CommandSequenceTest, OwnedPayloadsGoWithTheSequence)
    {
        // Under the sanitizers a leak or a double free of the signal cell or the barrier record fails here.
        auto* sequence = new Dx12CommandSequence();
        // The sequence takes over the heap cell of a GPU_SIGNAL, so the test never deletes it.
        sequence->addCommand(GPU_SIGNAL, new uint64_t(7));
        auto* barrier = new ResourceBarrierPayload();
        // The payload owns an array in turn, so releasing the command has to free the array as
        // well as the payload.
        barrier->barriers = new D3D12_RESOURCE_BARRIER[2]();
        barrier->count = 2;
        sequence->addCommand(RESOURCE_BARRIER, barrier);
        // The wait borrows the cell that the signal at index 0 owns. Two commands hold the same
        // pointer, and only the signal may free it.
        sequence->addCommand(CPU_WAIT, static_cast<uint64_t*>(sequence->getCommands()[0].payload));
        EXPECT_EQ(*static_cast<uint64_t*>(sequence->getCommands()[2].payload), 7u);
        delete sequence;
    }

    TEST(Dx12CommandSequenceTest, ADrawsPayloadsAreMadeOnceAndRewrittenWhenTheSequenceIsRefilled)
    {
        // Under the sanitizers a spare freed twice, or one left behind, fails here.
        Dx12CommandSequence sequence;
        DrawPayload* draw = sequence.makeDrawPayload({3, 256, 0});
        D3D12_VERTEX_BUFFER_VIEW* view = sequence.makeViewPayload({0x1000, 4096, 16});
        sequence.addCommand(BIND_INSTANCE_BUFFER, view);
        sequence.addCommand(DRAW_INDEXED_INSTANCED, draw);
        sequence.addCommand(DRAW_INSTANCED, sequence.makeDrawPayload({6, 1, 2}));
        // The first draw payload is still held by a command, so the second request must not be
        // given the same object.
        EXPECT_NE(sequence.getCommands()[2].payload, draw);

        // Cleared unexecuted, every payload becomes a spare: the next ones are the same objects, rewritten.
        sequence.clear();
        std::set<const void*> made;
        for (int i = 0; i < 2; ++i)
            made.insert(sequence.makeDrawPayload({4, 10u + i, 5}));
        // Two draws were cleared, so two requests yield two distinct objects and the first draw is
        // among them. The set compares addresses, which makes the check independent of the order
        // in which spares are handed out.
        EXPECT_EQ(made.count(draw), 1u);
        EXPECT_EQ(made.size(), 2u);
        const D3D12_VERTEX_BUFFER_VIEW* again = sequence.makeViewPayload({0x2000, 512, 32});
        // Views are reused apart from draws. All three fields are checked, since a stale address,
        // size or stride would bind the wrong memory range.
        EXPECT_EQ(again, view);
        EXPECT_EQ(again->BufferLocation, 0x2000u);
        EXPECT_EQ(again->SizeInBytes, 512u);
        EXPECT_EQ(again->StrideInBytes, 32u);
        for (const void* payload : made)
        {
            const auto* rewritten = static_cast<const DrawPayload*>(payload);
            EXPECT_EQ(rewritten->count, 4u);
            EXPECT_EQ(rewritten->firstInstance, 5u);
        }

        // One handed back (as an execution does) is the next one made; with none spare a new one is made.
        auto* handed = const_cast<DrawPayload*>(static_cast<const DrawPayload*>(*made.begin()));
        // Both draws are out at this point, so the one handed back is the single spare. The next
        // request must return it, and the request after that finds no spare and allocates.
        sequence.recyclePayload(handed);
        EXPECT_EQ(sequence.makeDrawPayload({1, 1, 1}), handed);
        DrawPayload* fresh = sequence.makeDrawPayload({2, 2, 2});
        EXPECT_EQ(made.count(fresh), 0u);
        // Added, they go with the sequence; the rest of the made ones are handed back as spares.
        sequence.addCommand(DRAW_INSTANCED, handed);
        sequence.addCommand(DRAW_INSTANCED, fresh);
        // The handed payload now belongs to a command, so recycling it as well would give it two
        // owners and free it twice.
        for (const void* payload : made)
            if (payload != handed)
                sequence.recyclePayload(const_cast<DrawPayload*>(static_cast<const DrawPayload*>(payload)));
        // The view was made but is in no command yet; adding it gives it an owner, without which
        // it would leak.
        sequence.addCommand(BIND_INSTANCE_BUFFER, const_cast<D3D12_VERTEX_BUFFER_VIEW*>(again));
    }
}
