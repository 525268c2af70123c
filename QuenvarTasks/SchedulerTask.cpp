#include <QuenvarTasks/SchedulerTask.h>

#include <QuenvarTasks/Scheduler.h>
#include <QuenvarTasks/StageGuard.h>

#include <utility>

namespace qvTasks
{
    SchedulerTask::~SchedulerTask() = default;

    void SchedulerTask::runOnWorker(qvMemory::UniquePtr<Task>& self, const char*)
    {
        runStageGuarded([this] { onAsyncWork(); }, "Scheduler");
        Scheduler* scheduler = std::exchange(m_scheduler, nullptr);
        if (scheduler == nullptr)
            return;
        // self holds this very task: its ownership passes to the scheduler's list, which deletes the task
        // when it cannot store it (the out-of-memory exception, logged here).
        runStageGuarded(
            [scheduler, &self] {
                scheduler->resolveTask(qvMemory::UniquePtr<SchedulerTask>(static_cast<SchedulerTask*>(self.release())));
            },
            "Scheduler");
    }
}
