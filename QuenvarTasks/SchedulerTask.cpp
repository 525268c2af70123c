#include <QuenvarTasks/SchedulerTask.h>

namespace qvTasks
{
    SchedulerTask::~SchedulerTask() = default;
}
