#pragma once

// Per-frame clocks for the Windows benchmarks: the calling thread's CPU time and the wall clock, both precise
// to well under a microsecond. Windows' thread times (and Wine's, read from the host in 10 ms ticks) are too
// coarse for frames of tens of microseconds; under Wine on Linux the host kernel's own thread clock is read
// instead, with the system call that Wine's code would make itself.

#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace qvBenchmarks
{
    class FrameClock
    {
    public:
        FrameClock()
        {
            LARGE_INTEGER frequency;
            QueryPerformanceFrequency(&frequency);
            _ticksPerSecond = double(frequency.QuadPart);
            _hostThreadClock = runsOnLinuxHost();
            _cpuOverhead = _ownCost();
        }

        // False: the thread's CPU time comes in the system's coarse ticks.
        bool isPrecise() const { return _hostThreadClock; }

        int64_t threadCpuNanoseconds() const
        {
            if (_hostThreadClock)
                return linuxThreadCpuNanoseconds();
            FILETIME creation, exit, kernel, user;
            if (!GetThreadTimes(GetCurrentThread(), &creation, &exit, &kernel, &user))
                return 0;
            return int64_t(hundredsOfNanoseconds(kernel) + hundredsOfNanoseconds(user)) * 100;
        }

        // What a span measured from one pair of reads costs the thread itself, to take out of each span.
        int64_t cpuOverheadNanoseconds() const { return _cpuOverhead; }

        int64_t wallNanoseconds() const
        {
            LARGE_INTEGER now;
            QueryPerformanceCounter(&now);
            return int64_t(double(now.QuadPart) * 1e9 / _ticksPerSecond);
        }

    private:
        static uint64_t hundredsOfNanoseconds(const FILETIME& time) { return (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

        // Wine names its host through ntdll; Windows' own ntdll has no such export.
        static bool runsOnLinuxHost()
        {
            using HostVersion = void(__cdecl*)(const char** system, const char** release);
            HMODULE ntdll = GetModuleHandleA("ntdll.dll");
            const FARPROC found = ntdll != nullptr ? GetProcAddress(ntdll, "wine_get_host_version") : nullptr;
            auto hostVersion = reinterpret_cast<HostVersion>(reinterpret_cast<void*>(found));
            if (hostVersion == nullptr)
                return false;
            const char* system = nullptr;
            const char* release = nullptr;
            hostVersion(&system, &release);
            return system != nullptr && lstrcmpA(system, "Linux") == 0;
        }

        // clock_gettime(CLOCK_THREAD_CPUTIME_ID) of x86-64 Linux.
        static int64_t linuxThreadCpuNanoseconds()
        {
            struct
            {
                int64_t seconds;
                int64_t nanoseconds;
            } time = {0, 0};
            long result = 0;
            constexpr long clockGettime = 228;
            constexpr long threadCpuClock = 3;
            asm volatile("syscall" : "=a"(result) : "a"(clockGettime), "D"(threadCpuClock), "S"(&time) : "rcx", "r11", "memory");
            return result == 0 ? time.seconds * 1000000000 + time.nanoseconds : 0;
        }

        // The median of many empty spans, read as a frame is read: the thread clock around the wall clock.
        int64_t _ownCost() const
        {
            constexpr int spans = 101;
            int64_t costs[spans];
            for (int64_t& cost : costs)
            {
                const int64_t start = threadCpuNanoseconds();
                wallNanoseconds();
                wallNanoseconds();
                cost = threadCpuNanoseconds() - start;
            }
            std::nth_element(costs, costs + spans / 2, costs + spans);
            return costs[spans / 2];
        }

        double _ticksPerSecond = 1.0;
        int64_t _cpuOverhead = 0;
        bool _hostThreadClock = false;
    };
}
