#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarScripts/Environment.h>

namespace qvCalverin
{
    namespace lua
    {
        namespace qvTasksWrap
        {
            // "qvTasks.Task": a script function with its data, run by a script thread.
            class QV_CALVERIN_API SchedulerTaskWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };

            // "qvTasks.Thread": a worker with an environment of its own that runs tasks and scripts in order.
            class QV_CALVERIN_API ThreadWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };
        }
    }
}
