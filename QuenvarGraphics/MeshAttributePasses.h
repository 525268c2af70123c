#pragma once

#include <QuenvarGraphics/GraphicsApi.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace qvTasks
{
    class ThreadPool;
}

namespace qvGraphics::MeshAttributeKernels
{
    // The threads of one large generation: the calling thread and helpers. Passes are taken in turn by
    // whoever is free, so the caller never waits for a helper to start (a slow or busy helper leaves the
    // caller the work), and a helper that starts after the work is done finds nothing left to do.
    class QV_GRAPHICS_API AttributePasses
    {
    public:
        // Hands a helper's work to a thread other than the caller.
        using StartHelper = std::function<void(std::function<void()> help)>;

        // Below this many triangles a generation stays on the calling thread: starting helpers costs more
        // than they would save.
        static constexpr uint32_t MIN_SHARED_TRIANGLES = 1u << 17;
        // Memory bandwidth, not arithmetic, bounds the passes beyond a few threads.
        static constexpr uint32_t MAX_THREADS = 4;

        // The calling thread alone.
        AttributePasses();
        // The calling thread and up to `helpers` threads, each started by `startHelper`.
        AttributePasses(uint32_t helpers, StartHelper startHelper);
        AttributePasses(AttributePasses&&) noexcept;
        AttributePasses& operator=(AttributePasses&&) noexcept;
        // Waits for helpers still inside a pass.
        ~AttributePasses();

        // The threads for a generation of `triangles` triangles: the calling thread alone for small meshes,
        // else also the threads of a pool that lives as long as this object, one a processor up to
        // MAX_THREADS in all. The call owns its helpers: it shares no thread with other work and leaves
        // nothing running behind it.
        static AttributePasses forTriangles(uint32_t triangles);

        uint32_t getThreadCount() const { return m_helpers + 1; }

        // Runs pass(i) once for every i below `count` and returns when all have run. Passes that may run at
        // once must write disjoint memory.
        void run(uint32_t count, const std::function<void(uint32_t)>& pass) const;

    private:
        uint32_t m_helpers = 0;
        StartHelper m_startHelper;
        // Declared last so that it goes first, while the starter that refers to it is still whole.
        std::unique_ptr<qvTasks::ThreadPool> m_pool;
    };
}
