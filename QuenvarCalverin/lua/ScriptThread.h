#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarMemory/UniquePtr.h>
#include <QuenvarScripts/Environment.h>
#include <QuenvarTasks/Thread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace qvCalverin
{
    namespace lua
    {
        namespace qvTasksWrap
        {
            class LuaSchedulerTask;

            // The native side of "qvTasks.Thread": one worker with an environment of its own. Work is handed to
            // the worker in order through a first-in first-out list in front of its single pending slot, the
            // environment set-up first, so that nothing handed over is replaced or lost.
            class QV_CALVERIN_API ScriptThread
            {
            public:
                ScriptThread();
                ScriptThread(const ScriptThread&) = delete;
                ScriptThread& operator=(const ScriptThread&) = delete;
                // Stops the worker after the work it runs and drops the work still queued, then releases the
                // tasks' script objects and destroys the environment.
                ~ScriptThread();

                // Starts the worker; a second call logs a line and does nothing.
                void run();
                // Queues the task, keeping its script object (the reference) until it has run and the script
                // released it. False when the task is already handed to a thread and has not run yet.
                bool addTask(LuaSchedulerTask* task, const qvScripts::ScriptObjectReference& taskObject);
                // Releases the task's script object now, or once its hand-over has run.
                void releaseTaskRef(LuaSchedulerTask* task);
                // Queues a run of a copy of the script's sources in the thread's environment.
                void runScript(const qvScripts::Script& script);

                // Called by a task going away while it is handed over: withdraws it when queued, waits for it
                // when it runs.
                void withdraw(LuaSchedulerTask* task);

                qvScripts::Environment* getEnvironment() const { return _environment; }

            private:
                class Drain;

                // One piece of queued work: a task of a script, run in place, or a task of the thread's own.
                struct Entry
                {
                    LuaSchedulerTask* task = nullptr;
                    qvMemory::UniquePtr<qvTasks::Task> work;
                };

                struct TaskHold
                {
                    qvScripts::ScriptObjectReference object;
                    bool releaseWhenRun = false;
                };

                void _handOver(Entry&& entry);
                // On the worker: runs the queued work in order until the list is empty or the thread stops.
                void _drain();
                // On the script's thread: drops the holds released while their task still ran.
                void _dropReleasedHolds();

                qvTasks::Thread* _thread;
                qvScripts::Environment* _environment;
                std::unordered_map<LuaSchedulerTask*, TaskHold> _taskRefs;
                bool _running = false;

                std::mutex _mutex;
                std::condition_variable _ended;
                std::deque<Entry> _queue;
                // A drain sits in the worker's slot or runs: new work joins the list behind it.
                bool _draining = false;
                bool _stopping = false;
                // The task that the worker runs now, null between tasks.
                LuaSchedulerTask* _current = nullptr;
            };
        }
    }
}
