#pragma once

#include <QuenvarMemory/SingletonClass.h>
#include <QuenvarTasks/ThreadPool.h>

#include <functional>
#include <memory>

namespace qvEditor
{
    // One thread for the panels' long jobs, so that neither editor thread stalls on them. Jobs run one at a
    // time in the order they were added; they work on the data handed to them and report back by posting
    // messages, never by touching UI components.
    class WorkerPool : public qvCommon::SingletonClass<WorkerPool>
    {
        friend class qvCommon::SingletonClass<WorkerPool>;

    public:
        ~WorkerPool() override;

        void addTask(std::function<void()> job);

        // The pool the jobs run on: the owner of the editor's threads (and the tests) may flush it to wait
        // for every job added so far.
        qvTasks::ThreadPool& getThreadPool() { return *m_pool; }

    private:
        WorkerPool();

        std::unique_ptr<qvTasks::ThreadPool> m_pool;
    };
}
