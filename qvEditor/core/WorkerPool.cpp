/*
 * Wraps each job in a task and hands it to a thread pool that is made with a single thread.
 */
#include <qvEditor/core/WorkerPool.h>

#include <QuenvarTasks/LambdaTask.h>

namespace qvEditor
{
    WorkerPool::WorkerPool() : m_pool(std::make_unique<qvTasks::ThreadPool>(1u)) {}

    WorkerPool::~WorkerPool() = default;

    void WorkerPool::addTask(std::function<void()> job)
    {
        m_pool->addTask(qvMemory::UniquePtr<qvTasks::Task>(new qvTasks::LambdaTask(std::move(job))));
    }
}
