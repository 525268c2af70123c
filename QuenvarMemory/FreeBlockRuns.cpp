#include <QuenvarMemory/FreeBlockRuns.h>

#include <algorithm>
#include <cstring>

namespace qvMemory
{
    constexpr uint64_t FreeBlockRuns::PLACEMENT_ALIGNMENTS[];

    namespace
    {
        // The placement alignments are powers of two; any other alignment may not be.
        uint64_t alignedUp(uint64_t offset, uint64_t alignment)
        {
            if ((alignment & (alignment - 1)) == 0)
                return (offset + alignment - 1) & ~(alignment - 1);
            const uint64_t rest = offset % alignment;
            return rest == 0 ? offset : offset + (alignment - rest);
        }

        constexpr size_t NO_RUN = ~static_cast<size_t>(0);

        // How many of the sorted values are not above the key: where std::upper_bound stops, found with a
        // conditional move at each halving instead of a branch. The offsets freed and taken are random, so
        // a branch there goes the wrong way half the time, and a wrong guess costs more than the step.
        size_t countNotAbove(const uint64_t* values, size_t count, uint64_t key)
        {
            if (count == 0)
                return 0;
            const uint64_t* base = values;
            while (count > 1)
            {
                const size_t half = count / 2;
                base = base[half] <= key ? base + half : base;
                count -= half;
            }
            return static_cast<size_t>(base - values) + (*base <= key ? 1 : 0);
        }
    }

    FreeBlockRuns::~FreeBlockRuns() = default;

    void FreeBlockRuns::_prefetchRun(const Run& run)
    {
#if defined(__GNUC__)
        // Its offsets and its sizes are read side by side, and a shrunk maximum reads the whole run again:
        // all of its lines asked for at once rather than one after another.
        const char* const first = reinterpret_cast<const char*>(&run);
        for (size_t line = 0; line < sizeof(Run); line += 64)
            __builtin_prefetch(first + line);
        __builtin_prefetch(first + sizeof(Run) - 1);
#else
        (void)run;
#endif
    }

    FreeBlockRuns::Capacities FreeBlockRuns::_capacitiesOf(uint64_t offset, uint64_t size)
    {
        Capacities capacities;
        capacities.of[0] = size;
        for (int index = 0; index < ALIGNMENT_CLASSES; ++index)
        {
            // The placement alignments are powers of two: the gap to the next multiple is a mask away.
            const uint64_t gap = (0 - offset) & (PLACEMENT_ALIGNMENTS[index] - 1);
            capacities.of[1 + index] = gap < size ? size - gap : 0;
        }
        return capacities;
    }

    FreeBlockRuns::Capacities FreeBlockRuns::_capacitiesAt(const Run& run, uint32_t position)
    {
        return _capacitiesOf(run.offsets[position], run.sizes[position]);
    }

    void FreeBlockRuns::_moveBlocks(Run& to, uint32_t toPosition, const Run& from, uint32_t fromPosition, uint32_t count)
    {
        std::memmove(to.offsets + toPosition, from.offsets + fromPosition, count * sizeof(uint64_t));
        std::memmove(to.sizes + toPosition, from.sizes + fromPosition, count * sizeof(uint64_t));
    }

    size_t FreeBlockRuns::_runFor(uint64_t offset) const
    {
        const size_t after = countNotAbove(_firsts.data(), _firsts.size(), offset);
        return after == 0 ? 0 : after - 1;
    }

    FreeBlockRuns::Place FreeBlockRuns::_find(uint64_t offset) const
    {
        if (_runs.empty())
            return {NO_RUN, 0};
        const size_t run = _runFor(offset);
        const Run& found = _runs[run];
        // The block at offset, if any, is the last one not above it.
        const size_t notAbove = countNotAbove(found.offsets, found.count, offset);
        if (notAbove == 0 || found.offsets[notAbove - 1] != offset)
            return {NO_RUN, 0};
        return {run, static_cast<uint32_t>(notAbove - 1)};
    }

    void FreeBlockRuns::_recomputeRun(size_t run)
    {
        // All kinds in one pass: each block's capacities come from the same two loads. A block's size less
        // its gap to an alignment, taken as signed, is below zero when the gap is the larger; the clamp to
        // zero waits for the maximum, one step a run instead of one a block (the sizes are below 2^63).
        const Run& in = _runs[run];
        uint64_t plain = 0;
        int64_t aligned[ALIGNMENT_CLASSES] = {};
        for (uint32_t position = 0; position < in.count; ++position)
        {
            const uint64_t offset = in.offsets[position];
            const uint64_t size = in.sizes[position];
            plain = std::max(plain, size);
            for (int index = 0; index < ALIGNMENT_CLASSES; ++index)
            {
                const uint64_t gap = (0 - offset) & (PLACEMENT_ALIGNMENTS[index] - 1);
                aligned[index] = std::max(aligned[index], static_cast<int64_t>(size - gap));
            }
        }
        Capacities& most = _runMost[run];
        most.of[0] = plain;
        for (int index = 0; index < ALIGNMENT_CLASSES; ++index)
            most.of[1 + index] = static_cast<uint64_t>(aligned[index]);
    }

    void FreeBlockRuns::_recomputeSet()
    {
        Capacities most;
        for (const Capacities& run : _runMost)
            for (int kind = 0; kind <= ALIGNMENT_CLASSES; ++kind)
                most.of[kind] = std::max(most.of[kind], run.of[kind]);
        _most = most;
    }

    void FreeBlockRuns::_noteGrown(size_t run, const Capacities& gained)
    {
        Capacities& most = _runMost[run];
        for (int kind = 0; kind <= ALIGNMENT_CLASSES; ++kind)
        {
            most.of[kind] = std::max(most.of[kind], gained.of[kind]);
            _most.of[kind] = std::max(_most.of[kind], gained.of[kind]);
        }
    }

    void FreeBlockRuns::_noteShrunk(size_t run, const Capacities& lost, const Capacities& kept)
    {
        // Only a block that held one of the run's maxima and now holds less can lower it; the run is then
        // scanned once for every kind, and the set's maxima once if one of them was the run's.
        // The tests of every kind are joined without branches: which kinds a take lowers is random.
        const Capacities before = _runMost[run];
        bool lowered = false;
        for (int kind = 0; kind <= ALIGNMENT_CLASSES; ++kind)
            lowered |= (lost.of[kind] == before.of[kind]) & (kept.of[kind] < lost.of[kind]);
        if (!lowered)
            return;
        _recomputeRun(run);
        _noteRunLowered(before, _runMost[run]);
    }

    void FreeBlockRuns::_noteRunLowered(const Capacities& before, const Capacities& now)
    {
        bool lowered = false;
        for (int kind = 0; kind <= ALIGNMENT_CLASSES; ++kind)
            lowered |= (before.of[kind] == _most.of[kind]) & (now.of[kind] < before.of[kind]);
        if (lowered)
            _recomputeSet();
    }

    void FreeBlockRuns::_splitRun(size_t run)
    {
        _runs.insert(_runs.begin() + static_cast<std::ptrdiff_t>(run + 1), Run());
        Run& first = _runs[run];
        Run& second = _runs[run + 1];
        const uint32_t half = first.count / 2;
        second.count = first.count - half;
        _moveBlocks(second, 0, first, half, second.count);
        first.count = half;
        _firsts.insert(static_cast<uint32_t>(run + 1), second.offsets[0]);
        _runMost.insert(static_cast<uint32_t>(run + 1), Capacities());
        _recomputeRun(run);
        _recomputeRun(run + 1);
    }

    void FreeBlockRuns::_eraseRun(size_t run)
    {
        _runs.erase(_runs.begin() + static_cast<std::ptrdiff_t>(run));
        _firsts.erase(static_cast<uint32_t>(run));
        _runMost.erase(static_cast<uint32_t>(run));
    }

    void FreeBlockRuns::_joinIfSparse(size_t run)
    {
        // Half a run at most, so that a run just split (two halves) never joins again at once.
        const auto sparse = [this](size_t first) {
            return first + 1 < _runs.size() && _runs[first].count + _runs[first + 1].count <= RUN_CAPACITY / 2;
        };
        size_t first;
        if (sparse(run))
            first = run;
        else if (run > 0 && sparse(run - 1))
            first = run - 1;
        else
            return;
        Run& into = _runs[first];
        const Run& from = _runs[first + 1];
        _moveBlocks(into, into.count, from, 0, from.count);
        into.count += from.count;
        for (int kind = 0; kind <= ALIGNMENT_CLASSES; ++kind)
            _runMost[first].of[kind] = std::max(_runMost[first].of[kind], _runMost[first + 1].of[kind]);
        _eraseRun(first + 1);
    }

    size_t FreeBlockRuns::_placeAt(size_t run, uint32_t position, uint64_t offset, uint64_t size)
    {
        if (_runs.empty())
        {
            _runs.emplace_back();
            _firsts.push_back(offset);
            _runMost.push_back(Capacities());
        }
        if (_runs[run].count == RUN_CAPACITY)
        {
            _splitRun(run);
            const uint32_t half = _runs[run].count;
            if (position > half)
            {
                ++run;
                position -= half;
            }
        }
        Run& into = _runs[run];
        _moveBlocks(into, position + 1, into, position, into.count - position);
        into.offsets[position] = offset;
        into.sizes[position] = size;
        ++into.count;
        ++_blockCount;
        if (position == 0)
            _firsts[run] = offset;
        return run;
    }

    void FreeBlockRuns::_insertAt(size_t run, uint32_t position, uint64_t offset, uint64_t size)
    {
        _noteGrown(_placeAt(run, position, offset, size), _capacitiesOf(offset, size));
    }

    void FreeBlockRuns::_eraseAt(Place place)
    {
        Run& from = _runs[place.run];
        const Capacities lost = _capacitiesAt(from, place.position);
        _moveBlocks(from, place.position, from, place.position + 1, from.count - place.position - 1);
        --from.count;
        --_blockCount;
        if (from.count == 0)
        {
            const Capacities before = _runMost[place.run];
            _eraseRun(place.run);
            _noteRunLowered(before, Capacities());
            // Its neighbours meet: they may both be sparse.
            if (place.run > 0)
                _joinIfSparse(place.run - 1);
            return;
        }
        if (place.position == 0)
            _firsts[place.run] = from.offsets[0];
        _noteShrunk(place.run, lost, Capacities());
        _joinIfSparse(place.run);
    }

    void FreeBlockRuns::_reshapeAt(Place place, uint64_t newOffset, uint64_t newSize)
    {
        const Capacities before = _capacitiesAt(_runs[place.run], place.position);
        _rewriteAt(place, newOffset, newSize);
        // Some kinds may grow and others shrink: the growth first, so that a shrink is judged against the
        // run's maxima as they now are.
        const Capacities now = _capacitiesOf(newOffset, newSize);
        _noteGrown(place.run, now);
        _noteShrunk(place.run, before, now);
    }

    void FreeBlockRuns::_rewriteAt(Place place, uint64_t newOffset, uint64_t newSize)
    {
        Run& in = _runs[place.run];
        in.offsets[place.position] = newOffset;
        in.sizes[place.position] = newSize;
        if (place.position == 0)
            _firsts[place.run] = newOffset;
    }

    void FreeBlockRuns::_growAt(Place place, uint64_t newOffset, uint64_t newSize)
    {
        _rewriteAt(place, newOffset, newSize);
        _noteGrown(place.run, _capacitiesOf(newOffset, newSize));
    }

    void FreeBlockRuns::insert(uint64_t offset, uint64_t size)
    {
        if (_runs.empty())
        {
            _insertAt(0, 0, offset, size);
            return;
        }
        const size_t run = _runFor(offset);
        const Run& in = _runs[run];
        _insertAt(run, static_cast<uint32_t>(countNotAbove(in.offsets, in.count, offset)), offset, size);
    }

    void FreeBlockRuns::erase(uint64_t offset)
    {
        const Place place = _find(offset);
        if (place.run != NO_RUN)
            _eraseAt(place);
    }

    void FreeBlockRuns::reshape(uint64_t offset, uint64_t newOffset, uint64_t newSize)
    {
        const Place place = _find(offset);
        if (place.run != NO_RUN)
            _reshapeAt(place, newOffset, newSize);
    }

    uint64_t FreeBlockRuns::take(uint64_t size, uint64_t alignment)
    {
        const Place place = _firstFit(size, alignment);
        if (place.run == NO_RUN)
            return NONE;
        // No bytes hold no place: a split around them would leave two touching blocks.
        if (size == 0)
            return alignedUp(_runs[place.run].offsets[place.position], alignment);
        Run& in = _runs[place.run];
        const uint64_t offset = in.offsets[place.position];
        const uint64_t blockSize = in.sizes[place.position];
        const uint64_t aligned = alignedUp(offset, alignment);
        const uint64_t rest = offset + blockSize - aligned - size;
        const Capacities lost = _capacitiesOf(offset, blockSize);
        if (aligned == offset && rest == 0)
        {
            _eraseAt(place);
            return aligned;
        }
        // The block keeps its place for whichever part of it stays free: the gap before the aligned start,
        // else the rest after the allocation; only a block with both needs a new entry, just after it. What
        // stays holds less than the block did, so the maxima can only fall.
        Capacities kept;
        if (aligned != offset)
        {
            in.sizes[place.position] = aligned - offset;
            kept = _capacitiesOf(offset, aligned - offset);
            if (rest != 0)
            {
                const Capacities after = _capacitiesOf(aligned + size, rest);
                for (int kind = 0; kind <= ALIGNMENT_CLASSES; ++kind)
                    kept.of[kind] = std::max(kept.of[kind], after.of[kind]);
                const size_t runsBefore = _runs.size();
                const size_t landed = _placeAt(place.run, place.position + 1, aligned + size, rest);
                if (_runs.size() != runsBefore)
                {
                    // The run split before the rest went in, and both halves' maxima were worked out anew.
                    _noteGrown(landed, after);
                    _recomputeSet();
                    return aligned;
                }
            }
        }
        else
        {
            _rewriteAt(place, aligned + size, rest);
            kept = _capacitiesOf(aligned + size, rest);
        }
        _noteShrunk(place.run, lost, kept);
        return aligned;
    }

    void FreeBlockRuns::give(uint64_t offset, uint64_t size)
    {
        if (_runs.empty())
        {
            _insertAt(0, 0, offset, size);
            return;
        }
        const size_t runsAfter = countNotAbove(_firsts.data(), _firsts.size(), offset);
        if (runsAfter == 0)
        {
            // Before every block: it joins the first one or comes before it.
            const Run& first = _runs[0];
            if (offset + size == first.offsets[0])
                _growAt({0, 0}, offset, size + first.sizes[0]);
            else
                _insertAt(0, 0, offset, size);
            return;
        }
        const size_t run = runsAfter - 1;
        const Run& in = _runs[run];
        _prefetchRun(in);
        // At least 1: the run's first block is not above offset.
        const uint32_t next = static_cast<uint32_t>(1 + countNotAbove(in.offsets + 1, in.count - 1, offset));
        const Place previous = {run, next - 1};
        const uint64_t previousOffset = in.offsets[next - 1];
        const uint64_t previousSize = in.sizes[next - 1];
        Place after = {NO_RUN, 0};
        if (next < in.count)
            after = {run, next};
        else if (run + 1 < _runs.size())
            after = {run + 1, 0};
        const bool joinsPrevious = previousOffset + previousSize == offset;
        const bool joinsNext = after.run != NO_RUN && offset + size == _runs[after.run].offsets[after.position];
        const uint64_t nextSize = joinsNext ? _runs[after.run].sizes[after.position] : 0;
        if (joinsPrevious)
        {
            // Grown first, then the next block erased: the erase may join runs and move the previous block.
            _growAt(previous, previousOffset, previousSize + size + nextSize);
            if (joinsNext)
                _eraseAt(after);
        }
        else if (joinsNext)
            _growAt(after, offset, size + nextSize);
        else
            _insertAt(run, next, offset, size);
    }

    FreeBlockRuns::Neighbours FreeBlockRuns::around(uint64_t offset) const
    {
        Neighbours found = {{NONE, 0}, {NONE, 0}};
        if (_runs.empty())
            return found;
        const size_t runsAfter = countNotAbove(_firsts.data(), _firsts.size(), offset);
        if (runsAfter == 0)
        {
            found.after = {_runs[0].offsets[0], _runs[0].sizes[0]};
            return found;
        }
        const size_t run = runsAfter - 1;
        const Run& in = _runs[run];
        // At least 1: the run's first block is not above offset.
        const uint32_t next = static_cast<uint32_t>(1 + countNotAbove(in.offsets + 1, in.count - 1, offset));
        found.atOrBefore = {in.offsets[next - 1], in.sizes[next - 1]};
        if (next < in.count)
            found.after = {in.offsets[next], in.sizes[next]};
        else if (run + 1 < _runs.size())
            found.after = {_runs[run + 1].offsets[0], _runs[run + 1].sizes[0]};
        return found;
    }

    FreeBlockRuns::Place FreeBlockRuns::_firstFit(uint64_t size, uint64_t alignment) const
    {
        // Any other alignment is bounded by the plain largest block, which may not hold it once aligned.
        const int kind = 1 + classOf(alignment);
        if (_most.of[kind] < size)
            return {NO_RUN, 0};
        for (size_t index = 0; index < _runs.size(); ++index)
        {
            if (_runMost[index].of[kind] < size)
                continue;
            const Run& run = _runs[index];
            _prefetchRun(run);
            for (uint32_t position = 0; position < run.count; ++position)
            {
                const uint64_t blockOffset = run.offsets[position];
                const uint64_t blockSize = run.sizes[position];
                if (blockSize >= size && alignedUp(blockOffset, alignment) - blockOffset <= blockSize - size)
                    return {index, position};
            }
        }
        return {NO_RUN, 0};
    }

    FreeBlockRuns::Block FreeBlockRuns::firstFit(uint64_t size, uint64_t alignment) const
    {
        const Place place = _firstFit(size, alignment);
        if (place.run == NO_RUN)
            return {NONE, 0};
        return {_runs[place.run].offsets[place.position], _runs[place.run].sizes[place.position]};
    }

    std::vector<FreeBlockRuns::Block> FreeBlockRuns::blocks() const
    {
        std::vector<Block> result;
        for (const Run& run : _runs)
            for (uint32_t position = 0; position < run.count; ++position)
                result.emplace_back(run.offsets[position], run.sizes[position]);
        return result;
    }
}
