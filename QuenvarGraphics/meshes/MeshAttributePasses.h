#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

#include <cstdint>
#include <functional>

namespace qvGraphics::MeshAttributeKernels
{
    // The threads of one large generation: the calling thread and helpers borrowed from a pool that someone
    // else keeps. Passes are taken in turn by whoever is free, so the caller never waits for a helper to
    // start (a busy or absent pool leaves it all the work), and a helper that starts after the work is done
    // finds nothing left to do.
    class QV_GRAPHICS_API AttributePasses
    {
    public:
        // Hands a helper's work to a thread other than the caller.
        using StartHelper = std::function<void(std::function<void()> help)>;

        // Below this many triangles a generation stays on the calling thread: waking helpers costs more than
        // they would save.
        static constexpr uint32_t MIN_SHARED_TRIANGLES = 1u << 17;

        // The calling thread alone.
        AttributePasses() = default;
        // The calling thread and up to `helpers` threads, each started by `startHelper`.
        AttributePasses(uint32_t helpers, StartHelper startHelper);

        // The threads for a generation of `triangles` triangles: the calling thread alone for small meshes or
        // while the renderer's asynchronous worker does not exist, else also the worker's threads, which are
        // borrowed through its locked hand-over, never through an unguarded look at the instance.
        static AttributePasses forTriangles(uint32_t triangles);

        uint32_t getThreadCount() const { return m_helpers + 1; }

        // Runs pass(i) once for every i below `count` and returns when all have run. Passes that may run at
        // once must write disjoint memory.
        void run(uint32_t count, const std::function<void(uint32_t)>& pass) const;

    private:
        uint32_t m_helpers = 0;
        StartHelper m_startHelper;
    };
}
