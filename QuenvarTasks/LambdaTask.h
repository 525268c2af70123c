#pragma once

#include <QuenvarTasks/Task.h>

#include <functional>

namespace qvTasks
{
    // A task whose work is a function object; an empty one does nothing.
    class QV_TASKS_API LambdaTask : public Task
    {
    public:
        LambdaTask() = default;
        explicit LambdaTask(std::function<void()> function);
        LambdaTask(const LambdaTask&) = default;
        LambdaTask& operator=(const LambdaTask&) = default;
        ~LambdaTask() override;

        void setAsyncWorkFunction(std::function<void()> function);
        void onAsyncWork() override;

    private:
        std::function<void()> m_asyncFunction;
    };
}
