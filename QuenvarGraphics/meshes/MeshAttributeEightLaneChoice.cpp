// Built without AVX: the choice runs before any eight-lane code may.
#include <QuenvarGraphics/meshes/MeshAttributeEightLanes.h>

#include <atomic>

namespace qvGraphics::MeshAttributeKernels
{
    namespace
    {
        // The processor's AVX, with the system saving its registers (the compiler's check reads both).
        bool avxUsable()
        {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
            __builtin_cpu_init();
            return __builtin_cpu_supports("avx");
#else
            return false;
#endif
        }

        std::atomic<bool>& used()
        {
            static std::atomic<bool> on{avxUsable()};
            return on;
        }
    }

    bool eightLanesUsed() { return used().load(std::memory_order_relaxed); }

    bool useEightLanes(bool on)
    {
        used().store(on && avxUsable(), std::memory_order_relaxed);
        return eightLanesUsed();
    }
}
