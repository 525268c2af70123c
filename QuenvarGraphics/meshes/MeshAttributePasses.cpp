#include <QuenvarGraphics/meshes/MeshAttributePasses.h>

#include <QuenvarGraphics/declarations/AsyncWorker.h>
#include <QuenvarMemory/UniquePtr.h>
#include <QuenvarTasks/LambdaSchedulerTask.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace qvGraphics::MeshAttributeKernels
{
    namespace
    {
        // The passes of one run. Shared with the helpers, which may start after the run has returned: they
        // then find no pass left and never touch the caller's work.
        struct Job
        {
            const std::function<void(uint32_t)>* pass;
            uint32_t count;
            std::atomic<uint32_t> next{0};
            std::mutex mutex;
            std::condition_variable allDone;
            uint32_t done = 0;

            void takePasses()
            {
                for (uint32_t index = next.fetch_add(1); index < count; index = next.fetch_add(1))
                {
                    (*pass)(index);
                    std::lock_guard<std::mutex> lock(mutex);
                    if (++done == count)
                        allDone.notify_all();
                }
            }
        };
    }

    AttributePasses::AttributePasses(uint32_t helpers, StartHelper startHelper)
        : m_helpers(startHelper ? helpers : 0), m_startHelper(std::move(startHelper))
    {
    }

    AttributePasses AttributePasses::forTriangles(uint32_t triangles)
    {
        if (triangles < MIN_SHARED_TRIANGLES || !AsyncWorker::exists())
            return AttributePasses();
        // A helper that can no longer be handed over (the worker was killed meanwhile) leaves its passes to
        // the others.
        return AttributePasses(AsyncWorker::THREAD_COUNT, [](std::function<void()> help) {
            AsyncWorker::askIfExisting(qvMemory::makeUnique<qvTasks::LambdaSchedulerTask>(std::move(help), nullptr));
        });
    }

    void AttributePasses::run(uint32_t count, const std::function<void(uint32_t)>& pass) const
    {
        const std::shared_ptr<Job> job = std::make_shared<Job>();
        job->pass = &pass;
        job->count = count;
        const uint32_t helping = std::min(count > 0 ? count - 1 : 0, m_helpers);
        for (uint32_t helper = 0; helper < helping; ++helper)
            m_startHelper([job] { job->takePasses(); });
        job->takePasses();
        std::unique_lock<std::mutex> lock(job->mutex);
        job->allDone.wait(lock, [&job] { return job->done == job->count; });
    }
}
