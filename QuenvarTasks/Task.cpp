#include <QuenvarTasks/Task.h>

namespace qvTasks
{
    Task::~Task() = default;
}
