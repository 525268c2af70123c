// A hit in the physically based program tracker (key from the settings record, lookup, count) beside a plain
// hash-map lookup of the same key made from the same record.

#include <QuenvarCalverin/PbsProgramTracker.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramManager.h>

#include <testSupport/nullGraphics/NullLibraryProbe.h>
#include <testSupport/nullGraphics/NullRendererStart.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <unordered_map>

namespace
{
    using Key = qvCalverin::PbsProgramIdGenerator::Key;

    // Hashes the id alone; the map still compares whole keys with Key's own equality.
    struct KeyHash
    {
        size_t operator()(const Key& key) const { return std::hash<uint64_t>()(key.id); }
    };

    // Shared by both benchmarks, so that they build the same key.
    qvCalverin::PbsMaterialInfo settings()
    {
        qvCalverin::PbsMaterialInfo info;
        info._metalnessTextureChannels = qvCalverin::ONE_CHANNEL_PACK_G;
        info._mixAlbedoColorAndTexture = true;
        return info;
    }

    // The tracker's programs come from the renderer's factory: the null back-end's.
    struct NullRendererSession
    {
        NullRendererSession() { qvTestSupport::startNullRenderer(probe); }
        // The probe is destroyed after this body, so it outlasts the renderer.
        ~NullRendererSession() { qvGraphics::MainSystem::kill(); }

        qvTestSupport::NullLibraryProbe probe;
    };

    void BM_TrackerHit(benchmark::State& state)
    {
        NullRendererSession session;
        const qvCalverin::PbsMaterialInfo info = settings();
        qvCalverin::PbsProgramTracker& tracker = qvCalverin::PbsProgramTracker::getInstanceRef();
        // The first request creates the program, so every timed one is a hit.
        qvGraphics::Program* held = tracker.acquireProgram(info);
        for (auto _ : state)
            benchmark::DoNotOptimize(tracker.acquireProgram(info));
        benchmark::DoNotOptimize(held);
        // Runs before the session's destructor, so the tracker goes while the renderer is still
        // up.
        qvCalverin::PbsProgramTracker::kill();
    }

    // Needs no renderer, as the map holds a plain int.
    void BM_PlainMapLookup(benchmark::State& state)
    {
        const qvCalverin::PbsMaterialInfo info = settings();
        std::unordered_map<Key, int, KeyHash> map;
        // Stored beforehand so that each lookup succeeds. The loop rebuilds the key every time,
        // because the tracker too starts from the record.
        map.emplace(qvCalverin::PbsProgramIdGenerator::key(info), 1);
        for (auto _ : state)
            benchmark::DoNotOptimize(map.find(qvCalverin::PbsProgramIdGenerator::key(info)));
    }
}

BENCHMARK(BM_TrackerHit);
BENCHMARK(BM_PlainMapLookup);
BENCHMARK_MAIN();
