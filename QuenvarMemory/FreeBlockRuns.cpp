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
    }

    FreeBlockRuns::~FreeBlockRuns() = default;

    FreeBlockRuns::Capacities FreeBlockRuns::_capacitiesOf(uint64_t offset, uint64_t size)
    {
        Capacities capacities;
        capacities.of[0] = size;
        for (int index = 0; index < ALIGNMENT_CLASSES; ++index)
        {
            const uint64_t gap = alignedUp(offset, PLACEMENT_ALIGNMENTS[index]) - offset;
            capacities.of[1 + index] = gap < size ? size - gap : 0;
        }
        return capacities;
    }

    FreeBlockRuns::Capacities FreeBlockRuns::_capacitiesAt(const Run& run, uint32_t position)
    {
        Capacities capacities;
        for (int kind = 0; kind <= ALIGNMENT_CLASSES; ++kind)
            capacities.of[kind] = run.held[kind][position];
        return capacities;
    }

    void FreeBlockRuns::_setBlock(Run& run, uint32_t position, uint64_t offset, uint64_t size)
    {
        const Capacities capacities = _capacitiesOf(offset, size);
        run.offsets[position] = offset;
        for (int kind = 0; kind <= ALIGNMENT_CLASSES; ++kind)
            run.held[kind][position] = capacities.of[kind];
    }

    void FreeBlockRuns::_moveBlocks(Run& to, uint32_t toPosition, const Run& from, uint32_t fromPosition, uint32_t count)
    {
        std::memmove(to.offsets + toPosition, from.offsets + fromPosition, count * sizeof(uint64_t));
        for (int kind = 0; kind <= ALIGNMENT_CLASSES; ++kind)
            std::memmove(to.held[kind] + toPosition, from.held[kind] + fromPosition, count * sizeof(uint64_t));
    }

    size_t FreeBlockRuns::_runFor(uint64_t offset) const
    {
        const size_t after = static_cast<size_t>(std::upper_bound(_firsts.begin(), _firsts.end(), offset) - _firsts.begin());
        return after == 0 ? 0 : after - 1;
    }

    FreeBlockRuns::Place FreeBlockRuns::_find(uint64_t offset) const
    {
        if (_runs.empty())
            return {static_cast<size_t>(NONE), 0};
        const size_t run = _runFor(offset);
        const Run& found = *_runs[run];
        const uint64_t* at = std::lower_bound(found.offsets, found.offsets + found.count, offset);
        if (at == found.offsets + found.count || *at != offset)
            return {static_cast<size_t>(NONE), 0};
        return {run, static_cast<uint32_t>(at - found.offsets)};
    }

    std::unique_ptr<FreeBlockRuns::Run> FreeBlockRuns::_newRun()
    {
        if (_spare.empty())
            return std::make_unique<Run>();
        std::unique_ptr<Run> run = std::move(_spare.back());
        _spare.pop_back();
        run->count = 0;
        run->most = Capacities();
        return run;
    }

    void FreeBlockRuns::_recomputeRun(Run& run)
    {
        for (int kind = 0; kind <= ALIGNMENT_CLASSES; ++kind)
        {
            uint64_t most = 0;
            for (uint32_t position = 0; position < run.count; ++position)
                most = std::max(most, run.held[kind][position]);
            run.most.of[kind] = most;
        }
    }

    void FreeBlockRuns::_recomputeSet()
    {
        _most = Capacities();
        for (const std::unique_ptr<Run>& run : _runs)
            for (int kind = 0; kind <= ALIGNMENT_CLASSES; ++kind)
                _most.of[kind] = std::max(_most.of[kind], run->most.of[kind]);
    }

    void FreeBlockRuns::_noteChanged(Run& run, const Capacities& before, const Capacities& now)
    {
        // A value above the maximum is the new maximum; a maximum that shrank may have been the only one
        // of its size, so its run (and then the set) is scanned again.
        const Capacities runBefore = run.most;
        bool runStale = false;
        for (int kind = 0; kind <= ALIGNMENT_CLASSES; ++kind)
            if (now.of[kind] >= run.most.of[kind])
                run.most.of[kind] = now.of[kind];
            else if (before.of[kind] == run.most.of[kind])
                runStale = true;
        if (runStale)
            _recomputeRun(run);
        bool setStale = false;
        for (int kind = 0; kind <= ALIGNMENT_CLASSES; ++kind)
            if (run.most.of[kind] >= _most.of[kind])
                _most.of[kind] = run.most.of[kind];
            else if (runBefore.of[kind] == _most.of[kind])
                setStale = true;
        if (setStale)
            _recomputeSet();
    }

    void FreeBlockRuns::_splitRun(size_t run)
    {
        Run& first = *_runs[run];
        std::unique_ptr<Run> second = _newRun();
        const uint32_t half = first.count / 2;
        second->count = first.count - half;
        _moveBlocks(*second, 0, first, half, second->count);
        first.count = half;
        _recomputeRun(first);
        _recomputeRun(*second);
        _firsts.insert(_firsts.begin() + static_cast<std::ptrdiff_t>(run + 1), second->offsets[0]);
        _runs.insert(_runs.begin() + static_cast<std::ptrdiff_t>(run + 1), std::move(second));
    }

    void FreeBlockRuns::_eraseRun(size_t run)
    {
        _spare.push_back(std::move(_runs[run]));
        _runs.erase(_runs.begin() + static_cast<std::ptrdiff_t>(run));
        _firsts.erase(_firsts.begin() + static_cast<std::ptrdiff_t>(run));
    }

    void FreeBlockRuns::_joinIfSparse(size_t run)
    {
        // Half a run at most, so that a run just split (two halves) never joins again at once.
        const auto sparse = [this](size_t first) {
            return first + 1 < _runs.size() && _runs[first]->count + _runs[first + 1]->count <= RUN_CAPACITY / 2;
        };
        size_t first;
        if (sparse(run))
            first = run;
        else if (run > 0 && sparse(run - 1))
            first = run - 1;
        else
            return;
        Run& into = *_runs[first];
        const Run& from = *_runs[first + 1];
        _moveBlocks(into, into.count, from, 0, from.count);
        into.count += from.count;
        for (int kind = 0; kind <= ALIGNMENT_CLASSES; ++kind)
            into.most.of[kind] = std::max(into.most.of[kind], from.most.of[kind]);
        _eraseRun(first + 1);
    }

    void FreeBlockRuns::_insertAt(size_t run, uint32_t position, uint64_t offset, uint64_t size)
    {
        if (_runs.empty())
        {
            _runs.push_back(_newRun());
            _firsts.push_back(offset);
        }
        if (_runs[run]->count == RUN_CAPACITY)
        {
            _splitRun(run);
            const uint32_t half = _runs[run]->count;
            if (position > half)
            {
                ++run;
                position -= half;
            }
        }
        Run& into = *_runs[run];
        _moveBlocks(into, position + 1, into, position, into.count - position);
        _setBlock(into, position, offset, size);
        ++into.count;
        if (position == 0)
            _firsts[run] = offset;
        _noteChanged(into, Capacities(), _capacitiesAt(into, position));
    }

    void FreeBlockRuns::_eraseAt(Place place)
    {
        Run& from = *_runs[place.run];
        const Capacities lost = _capacitiesAt(from, place.position);
        _moveBlocks(from, place.position, from, place.position + 1, from.count - place.position - 1);
        --from.count;
        if (from.count == 0)
        {
            _eraseRun(place.run);
            for (int kind = 0; kind <= ALIGNMENT_CLASSES; ++kind)
                if (lost.of[kind] == _most.of[kind])
                {
                    _recomputeSet();
                    break;
                }
            // Its neighbours meet: they may both be sparse.
            if (place.run > 0)
                _joinIfSparse(place.run - 1);
            return;
        }
        if (place.position == 0)
            _firsts[place.run] = from.offsets[0];
        _noteChanged(from, lost, Capacities());
        _joinIfSparse(place.run);
    }

    void FreeBlockRuns::_reshapeAt(Place place, uint64_t newOffset, uint64_t newSize)
    {
        Run& in = *_runs[place.run];
        const Capacities before = _capacitiesAt(in, place.position);
        _setBlock(in, place.position, newOffset, newSize);
        if (place.position == 0)
            _firsts[place.run] = newOffset;
        _noteChanged(in, before, _capacitiesAt(in, place.position));
    }

    void FreeBlockRuns::insert(uint64_t offset, uint64_t size)
    {
        if (_runs.empty())
        {
            _insertAt(0, 0, offset, size);
            return;
        }
        const size_t run = _runFor(offset);
        const Run& in = *_runs[run];
        _insertAt(run, static_cast<uint32_t>(std::upper_bound(in.offsets, in.offsets + in.count, offset) - in.offsets), offset, size);
    }

    void FreeBlockRuns::erase(uint64_t offset)
    {
        const Place place = _find(offset);
        if (place.run != static_cast<size_t>(NONE))
            _eraseAt(place);
    }

    void FreeBlockRuns::reshape(uint64_t offset, uint64_t newOffset, uint64_t newSize)
    {
        const Place place = _find(offset);
        if (place.run != static_cast<size_t>(NONE))
            _reshapeAt(place, newOffset, newSize);
    }

    uint64_t FreeBlockRuns::take(uint64_t size, uint64_t alignment)
    {
        const Place place = _firstFit(size, alignment);
        if (place.run == static_cast<size_t>(NONE))
            return NONE;
        const Run& in = *_runs[place.run];
        const uint64_t offset = in.offsets[place.position];
        const uint64_t blockSize = in.held[0][place.position];
        const uint64_t aligned = alignedUp(offset, alignment);
        const uint64_t rest = offset + blockSize - aligned - size;
        // The block keeps its place for whichever part of it stays free: the gap before the aligned start,
        // else the rest after the allocation; only a block with both needs a new entry, just after it.
        if (aligned != offset)
        {
            _reshapeAt(place, offset, aligned - offset);
            if (rest != 0)
                _insertAt(place.run, place.position + 1, aligned + size, rest);
        }
        else if (rest != 0)
            _reshapeAt(place, aligned + size, rest);
        else
            _eraseAt(place);
        return aligned;
    }

    void FreeBlockRuns::give(uint64_t offset, uint64_t size)
    {
        if (_runs.empty())
        {
            _insertAt(0, 0, offset, size);
            return;
        }
        const size_t runsAfter = static_cast<size_t>(std::upper_bound(_firsts.begin(), _firsts.end(), offset) - _firsts.begin());
        if (runsAfter == 0)
        {
            // Before every block: it joins the first one or comes before it.
            const Run& first = *_runs[0];
            if (offset + size == first.offsets[0])
                _reshapeAt({0, 0}, offset, size + first.held[0][0]);
            else
                _insertAt(0, 0, offset, size);
            return;
        }
        const size_t run = runsAfter - 1;
        const Run& in = *_runs[run];
        // At least 1: the run's first block is not above offset.
        const uint32_t next = static_cast<uint32_t>(std::upper_bound(in.offsets, in.offsets + in.count, offset) - in.offsets);
        const Place previous = {run, next - 1};
        const bool joinsPrevious = in.offsets[next - 1] + in.held[0][next - 1] == offset;
        Place after = {static_cast<size_t>(NONE), 0};
        if (next < in.count)
            after = {run, next};
        else if (run + 1 < _runs.size())
            after = {run + 1, 0};
        const bool joinsNext = after.run != static_cast<size_t>(NONE) && offset + size == _runs[after.run]->offsets[after.position];
        if (joinsPrevious)
        {
            // Grown first, then the next block erased: the erase may join runs and move the previous block.
            uint64_t merged = in.held[0][next - 1] + size;
            if (joinsNext)
                merged += _runs[after.run]->held[0][after.position];
            _reshapeAt(previous, in.offsets[next - 1], merged);
            if (joinsNext)
                _eraseAt(after);
        }
        else if (joinsNext)
            _reshapeAt(after, offset, size + _runs[after.run]->held[0][after.position]);
        else
            _insertAt(run, next, offset, size);
    }

    FreeBlockRuns::Neighbours FreeBlockRuns::around(uint64_t offset) const
    {
        Neighbours found = {{NONE, 0}, {NONE, 0}};
        if (_runs.empty())
            return found;
        const size_t runsAfter = static_cast<size_t>(std::upper_bound(_firsts.begin(), _firsts.end(), offset) - _firsts.begin());
        if (runsAfter == 0)
        {
            found.after = {_runs[0]->offsets[0], _runs[0]->held[0][0]};
            return found;
        }
        const size_t run = runsAfter - 1;
        const Run& in = *_runs[run];
        // At least 1: the run's first block is not above offset.
        const uint32_t next = static_cast<uint32_t>(std::upper_bound(in.offsets, in.offsets + in.count, offset) - in.offsets);
        found.atOrBefore = {in.offsets[next - 1], in.held[0][next - 1]};
        if (next < in.count)
            found.after = {in.offsets[next], in.held[0][next]};
        else if (run + 1 < _runs.size())
            found.after = {_runs[run + 1]->offsets[0], _runs[run + 1]->held[0][0]};
        return found;
    }

    FreeBlockRuns::Place FreeBlockRuns::_firstFit(uint64_t size, uint64_t alignment) const
    {
        // Any other alignment is bounded by the plain largest block, which may not hold it once aligned.
        const int kind = 1 + classOf(alignment);
        if (_most.of[kind] < size)
            return {static_cast<size_t>(NONE), 0};
        for (size_t index = 0; index < _runs.size(); ++index)
        {
            const Run& run = *_runs[index];
            if (run.most.of[kind] < size)
                continue;
            const uint64_t* held = run.held[kind];
            for (uint32_t position = 0; position < run.count; ++position)
            {
                if (held[position] < size)
                    continue;
                // What a block holds at a placement alignment is known; at any other it is found here.
                const uint64_t blockOffset = run.offsets[position];
                if (kind != 0 || alignedUp(blockOffset, alignment) - blockOffset <= run.held[0][position] - size)
                    return {index, position};
            }
        }
        return {static_cast<size_t>(NONE), 0};
    }

    FreeBlockRuns::Block FreeBlockRuns::firstFit(uint64_t size, uint64_t alignment) const
    {
        const Place place = _firstFit(size, alignment);
        if (place.run == static_cast<size_t>(NONE))
            return {NONE, 0};
        return {_runs[place.run]->offsets[place.position], _runs[place.run]->held[0][place.position]};
    }

    std::vector<FreeBlockRuns::Block> FreeBlockRuns::blocks() const
    {
        std::vector<Block> result;
        for (const std::unique_ptr<Run>& run : _runs)
            for (uint32_t position = 0; position < run->count; ++position)
                result.emplace_back(run->offsets[position], run->held[0][position]);
        return result;
    }
}
