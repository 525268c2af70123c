/*
 * Folds a program's sources and macros into one 64-bit key, starting from a fixed seed; each text
 * is hashed on its own first, then combined.
 */
#include <QuenvarGraphics/dx12/portable/Dx12ProgramHash.h>

#include <QuenvarGraphics/dx12/portable/Dx12HashSteps.h>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            constexpr uint64_t programSeed = 0x6ce032ebfe88a752ull;
        }

        uint64_t computeProgramHash(const ProgramSourcesHolder& sources)
        {
            uint64_t hash = programSeed;
            // A stage with an empty source still adds one step, so the seven sources keep their
            // places.
            for (const qvMemory::StringView& source :
                 {sources.getVertexMemory(), sources.getDomainMemory(), sources.getHullMemory(),
                  sources.getGeometryMemory(), sources.getPixelMemory(), sources.getComputeMemory(),
                  sources.getRaytracingMemory()})
                hash = combineHash(hash, fnv1a(fnv1aOffset, source));
            // Hull comes before domain here, unlike above, and an empty list adds no step. The
            // value's hash continues from the name's, so a pair is folded in as one.
            for (const ProgramSourcesHolder::MacroList* defines :
                 {&sources.getDefineMacrosVertex(), &sources.getDefineMacrosHull(), &sources.getDefineMacrosDomain(),
                  &sources.getDefineMacrosGeometry(), &sources.getDefineMacrosPixel(),
                  &sources.getDefineMacrosCompute(), &sources.getDefineMacrosRaytracing()})
                for (const MacroEntry& define : *defines)
                    hash = combineHash(hash, fnv1a(fnv1a(fnv1aOffset, define._name), define._value));
            return hash;
        }
    }
}
