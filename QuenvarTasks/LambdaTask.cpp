/*
 * Runs one stored function object as the whole work of a task.
 */
#include <QuenvarTasks/LambdaTask.h>

#include <utility>

namespace qvTasks
{
    LambdaTask::LambdaTask(std::function<void()> function) : m_asyncFunction(std::move(function)) {}

    LambdaTask::~LambdaTask() = default;

    void LambdaTask::setAsyncWorkFunction(std::function<void()> function)
    {
        m_asyncFunction = std::move(function);
    }

    void LambdaTask::onAsyncWork()
    {
        // An empty std::function would throw std::bad_function_call if it were called.
        if (m_asyncFunction)
            m_asyncFunction();
    }
}
