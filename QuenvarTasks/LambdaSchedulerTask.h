/*
 * Lets callers build a two-stage task from two callables instead of deriving a class for each job.
 */
#pragma once

#include <QuenvarTasks/SchedulerTask.h>

#include <functional>

namespace qvTasks
{
    // A scheduler task whose two stages are function objects; an empty one does nothing.
    class QV_TASKS_API LambdaSchedulerTask : public SchedulerTask
    {
    public:
        LambdaSchedulerTask() = default;
        LambdaSchedulerTask(std::function<void()> asyncFunction, std::function<void()> syncFunction);
        // Copying duplicates the callables; whatever they capture by reference or pointer stays
        // shared between the copies.
        LambdaSchedulerTask(const LambdaSchedulerTask&) = default;
        LambdaSchedulerTask& operator=(const LambdaSchedulerTask&) = default;
        ~LambdaSchedulerTask() override;

        // The setters take no lock: both functions are to be set before the task is added to a
        // scheduler, whose worker may read them at once.
        void setAsyncWorkFunction(std::function<void()> function);
        void setSyncFunction(std::function<void()> function);
        void onAsyncWork() override;
        void onSync() override;

    private:
        std::function<void()> m_asyncFunction;
        std::function<void()> m_syncFunction;
    };
}
