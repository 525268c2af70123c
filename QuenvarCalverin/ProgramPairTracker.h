#pragma once

#include <QuenvarCalverin/ProgramTracker.h>

#include <cstdint>

namespace qvCalverin
{
    // prefix + the id in unsigned decimal + suffix: one program of a pair that shares its id.
    template <const char* Prefix, const char* Suffix>
    struct SuffixedProgramName
    {
        qvMemory::String operator()(uint64_t id) const { return makeProgramName(Prefix, id) + Suffix; }
    };

    // For a family that computes its id itself: the id is the key.
    struct GivenProgramId
    {
        uint64_t operator()(uint64_t id) const { return id; }
    };

    // Two programs per id, made, counted and erased together: a family whose effect draws two passes of one
    // setting (the two directions of a blur, the two stages of a depth of field). Each half is the shared
    // tracker over the id, so the counting and the take-over of a program registered under a name are those of
    // every other family.
    template <const char* Prefix, const char* FirstSuffix, const char* SecondSuffix>
    class ProgramPairTracker
    {
    public:
        struct Pair
        {
            qvGraphics::Program* first;
            qvGraphics::Program* second;
        };

        ProgramPairTracker(const ProgramPairTracker&) = delete;
        ProgramPairTracker& operator=(const ProgramPairTracker&) = delete;
        virtual ~ProgramPairTracker() = default;

        // Both programs of the id, one more holder counted; never null.
        Pair acquirePrograms(uint64_t id) { return Pair{_first.acquireProgram(id), _second.acquireProgram(id)}; }
        // One hold given back on both; the last one erases them. An untracked id changes nothing.
        void releasePrograms(uint64_t id)
        {
            _first.releaseProgram(id);
            _second.releaseProgram(id);
        }

        int getHolderCount(uint64_t id) const { return _first.getHolderCount(id); }
        size_t getPairCount() const { return _first.getProgramCount(); }

    protected:
        ProgramPairTracker() = default;

    private:
        template <const char* Suffix>
        struct Half : ProgramTracker<uint64_t, GivenProgramId, SuffixedProgramName<Prefix, Suffix>>
        {
        };

        Half<FirstSuffix> _first;
        Half<SecondSuffix> _second;
    };
}
