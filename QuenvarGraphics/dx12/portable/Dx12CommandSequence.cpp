/*
 * Records a list of commands and, beside it, a pair of barrier batches for each command that may
 * have transitions around it. Commands enter through addCommand, later code fills the batches, and
 * walk replays both in order with a single cursor. The sequence owns some payloads and merely
 * points at others, and the command code alone tells which. clear ends a recording but keeps draw
 * payloads and barrier arrays as spares, which the next recording takes before it allocates.
 */
#include <QuenvarGraphics/dx12/portable/Dx12CommandSequence.h>

#include <algorithm>
#include <utility>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            constexpr uint32_t GROWTH = 10;

            // Adds a value at the end, growing the array first when it is full. From capacity 0,
            // the first call allocates 10 entries, and the eleventh copies those 10 into an array
            // of 20. The value must not lie in the array itself, whose old storage is deleted
            // before the value is read.
            template <class T>
            void append(T*& array, uint32_t& capacity, uint32_t& count, const T& value)
            {
                if (count == capacity)
                {
                    T* grown = new T[capacity + GROWTH];
                    std::copy(array, array + count, grown);
                    delete[] array;
                    array = grown;
                    capacity += GROWTH;
                }
                array[count++] = value;
            }
        }

        // addCommand relies on this answer to decide whether a command gets a record. A code that
        // falls to the default is run by walk without any batch, so a new command needing
        // transitions has to be listed here.
        bool carriesBarrierRecord(uint32_t code)
        {
            switch (code)
            {
                case TARGETS_SETUP:
                case TARGETS_END:
                case RENDER_SCENE_PASS:
                case POST_PROCESS_PASS:
                case MONO_MATERIAL_PASS:
                case COMPUTE_PASS:
                case INSTANCING_PASS:
                case CHAIN_END:
                case CHAIN_BEGIN:
                case BIND_SHADER:
                case MARKER:
                    return true;
                default:
                    return false;
            }
        }

        // Four bytes of code, four of padding and an eight-byte pointer, which holds for 64-bit
        // builds.
        static_assert(sizeof(BakedCommand) == 16, "a baked command is one code and one payload pointer");

        // The source is left with null arrays and zero counts, so its destructor frees nothing and
        // a later append to it starts from an empty array. The index is a plain label and is just
        // copied.
        BarrierBatch::BarrierBatch(BarrierBatch&& other) noexcept
        : barriers(std::exchange(other.barriers, nullptr))
        , updates(std::exchange(other.updates, nullptr))
        , commandIndex(other.commandIndex)
        , barrierCapacity(std::exchange(other.barrierCapacity, 0))
        , barrierCount(std::exchange(other.barrierCount, 0))
        , updateCapacity(std::exchange(other.updateCapacity, 0))
        , updateCount(std::exchange(other.updateCount, 0))
        {
        }

        BarrierBatch& BarrierBatch::operator=(BarrierBatch&& other) noexcept
        {
            if (this != &other)
            {
                // The arrays held so far are released before their pointers are overwritten. The
                // self-assignment test above keeps this from deleting the very arrays about to be
                // taken.
                _free();
                barriers = std::exchange(other.barriers, nullptr);
                updates = std::exchange(other.updates, nullptr);
                commandIndex = other.commandIndex;
                barrierCapacity = std::exchange(other.barrierCapacity, 0);
                barrierCount = std::exchange(other.barrierCount, 0);
                updateCapacity = std::exchange(other.updateCapacity, 0);
                updateCount = std::exchange(other.updateCount, 0);
            }
            return *this;
        }

        BarrierBatch::~BarrierBatch() { _free(); }

        // Counts and capacities are left as they were, so a caller must overwrite them, as the
        // move assignment does, or be ending the object, as the destructor does.
        void BarrierBatch::_free()
        {
            delete[] barriers;
            delete[] updates;
            barriers = nullptr;
            updates = nullptr;
        }

        void BarrierBatch::addBarrier(const D3D12_RESOURCE_BARRIER& barrier) { append(barriers, barrierCapacity, barrierCount, barrier); }

        void BarrierBatch::addUpdate(const StateUpdate& update) { append(updates, updateCapacity, updateCount, update); }

        void BarrierBatch::empty()
        {
            barrierCount = 0;
            updateCount = 0;
        }

        namespace
        {
            // Takes the last spare, if there is one, and overwrites it whole, so no field of its
            // former use survives. The caller holds the payload until addCommand stores it under a
            // matching code.
            template <class T>
            T* reuseOrMake(std::vector<T*>& spares, const T& value)
            {
                if (spares.empty())
                    return new T(value);
                T* payload = spares.back();
                spares.pop_back();
                *payload = value;
                return payload;
            }
        }

        Dx12CommandSequence::~Dx12CommandSequence()
        {
            // This comes first because it moves unconsumed draw and view payloads to the spares,
            // which the loops below then delete. In the other order they would leak.
            _freeOwnedPayloads();
            for (DrawPayload* payload : _spareDraws)
                delete payload;
            for (D3D12_VERTEX_BUFFER_VIEW* payload : _spareViews)
                delete payload;
        }

        DrawPayload* Dx12CommandSequence::makeDrawPayload(const DrawPayload& value) { return reuseOrMake(_spareDraws, value); }

        D3D12_VERTEX_BUFFER_VIEW* Dx12CommandSequence::makeViewPayload(const D3D12_VERTEX_BUFFER_VIEW& value)
        {
            return reuseOrMake(_spareViews, value);
        }

        // The code selects the cast, so a payload must have been added with the type its code
        // stands for.
        void Dx12CommandSequence::_freeOwnedPayloads()
        {
            // An executed command's consumed payload is null already.
            for (BakedCommand& command : _commands)
            {
                switch (command.code)
                {
                    case GPU_SIGNAL:
                        delete static_cast<uint64_t*>(command.payload);
                        break;
                    case RESOURCE_BARRIER:
                        delete static_cast<ResourceBarrierPayload*>(command.payload);
                        break;
                    case BIND_SHADER:
                        delete static_cast<BindShaderPayload*>(command.payload);
                        break;
                    case BIND_INSTANCE_BUFFER:
                        // A null kept as a spare would be written through by the next reuseOrMake.
                        if (command.payload != nullptr)
                            recyclePayload(static_cast<D3D12_VERTEX_BUFFER_VIEW*>(command.payload));
                        break;
                    case DRAW_INDEXED_INSTANCED:
                    case DRAW_INSTANCED:
                        if (command.payload != nullptr)
                            recyclePayload(static_cast<DrawPayload*>(command.payload));
                        break;
                    default:
                        // Passes, target operations and the like belong to others, so their
                        // pointers are neither freed nor cleared.
                        continue;
                }
                command.payload = nullptr;
            }
        }

        void Dx12CommandSequence::addCommand(uint32_t code, void* payload)
        {
            // Taken before the push, so it is the new command's own index. Records thus stay in
            // rising order, which walk needs: codes 3, 10 and 11 give records for indices 0 and 2,
            // and the cursor waits on the second while command 1 runs bare.
            const uint32_t index = static_cast<uint32_t>(_commands.size());
            _commands.push_back({code, payload});
            if (!carriesBarrierRecord(code))
                return;
            if (_spareRecords.empty())
            {
                _records.emplace_back(index);
                return;
            }
            _records.push_back(std::move(_spareRecords.back()));
            _spareRecords.pop_back();
            CommandBarriers& record = _records.back();
            record.before.commandIndex = index;
            record.after.commandIndex = index;
            // A spare still has the counts of its last recording, and without this reset its old
            // barriers would be issued again.
            record.before.empty();
            record.after.empty();
        }

        void Dx12CommandSequence::clear()
        {
            _freeOwnedPayloads();
            _commands.clear();
            // Moving hands over the arrays with their capacity; the emptied records are then
            // destroyed.
            for (CommandBarriers& record : _records)
                _spareRecords.push_back(std::move(record));
            _records.clear();
        }
    }
}
