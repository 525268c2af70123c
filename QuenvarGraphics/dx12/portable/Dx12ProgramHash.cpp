#include <QuenvarGraphics/dx12/portable/Dx12ProgramHash.h>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            constexpr uint64_t fnvOffset = 0xcbf29ce484222325ull;
            constexpr uint64_t fnvPrime = 0x100000001b3ull;
            constexpr uint64_t programSeed = 0x6ce032ebfe88a752ull;

            uint64_t fnv1a(uint64_t hash, const qvMemory::StringView& text)
            {
                for (size_t i = 0; i < text.getSize(); ++i)
                {
                    hash ^= static_cast<unsigned char>(text.getData()[i]);
                    hash *= fnvPrime;
                }
                return hash;
            }

            uint64_t combine(uint64_t hash, uint64_t value)
            {
                return hash ^ (value + (hash << 6) + (hash >> 2) + 0x9e3779b9ull);
            }
        }

        uint64_t computeProgramHash(const ProgramSourcesHolder& sources)
        {
            uint64_t hash = programSeed;
            for (const qvMemory::StringView& source :
                 {sources.getVertexMemory(), sources.getDomainMemory(), sources.getHullMemory(),
                  sources.getGeometryMemory(), sources.getPixelMemory(), sources.getComputeMemory(),
                  sources.getRaytracingMemory()})
                hash = combine(hash, fnv1a(fnvOffset, source));
            for (const ProgramSourcesHolder::MacroList* defines :
                 {&sources.getDefineMacrosVertex(), &sources.getDefineMacrosHull(), &sources.getDefineMacrosDomain(),
                  &sources.getDefineMacrosGeometry(), &sources.getDefineMacrosPixel(),
                  &sources.getDefineMacrosCompute(), &sources.getDefineMacrosRaytracing()})
                for (const MacroEntry& define : *defines)
                    hash = combine(hash, fnv1a(fnv1a(fnvOffset, define._name), define._value));
            return hash;
        }
    }
}
