/*
 * Stores two function objects and runs one per stage: a pool worker calls onAsyncWork first, and
 * onSync follows on the thread that ticks the scheduler.
 */
#include <QuenvarTasks/LambdaSchedulerTask.h>

#include <utility>

namespace qvTasks
{
    LambdaSchedulerTask::LambdaSchedulerTask(std::function<void()> asyncFunction,
                                             std::function<void()> syncFunction)
    : m_asyncFunction(std::move(asyncFunction))
    , m_syncFunction(std::move(syncFunction))
    {
    }

    LambdaSchedulerTask::~LambdaSchedulerTask() = default;

    void LambdaSchedulerTask::setAsyncWorkFunction(std::function<void()> function)
    {
        m_asyncFunction = std::move(function);
    }

    void LambdaSchedulerTask::setSyncFunction(std::function<void()> function)
    {
        m_syncFunction = std::move(function);
    }

    void LambdaSchedulerTask::onAsyncWork()
    {
        // Calling an empty std::function throws std::bad_function_call, which the stage guard
        // would log as a failure.
        if (m_asyncFunction)
            m_asyncFunction();
    }

    void LambdaSchedulerTask::onSync()
    {
        if (m_syncFunction)
            m_syncFunction();
    }
}
