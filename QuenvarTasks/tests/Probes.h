#pragma once

#include <QuenvarTasks/SchedulerTask.h>
#include <QuenvarTasks/Task.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace qvTasksTests
{
    // A bound on waits that only a fault can reach; orderings are forced by gates, never by time.
    constexpr std::chrono::seconds kHang(60);

    // One-shot event: wait() blocks until open().
    class Gate
    {
    public:
        void open()
        {
            // Notified under the lock: the waiter may destroy the gate as soon as it returns.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
            m_condition.notify_all();
        }

        void wait()
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            const bool opened = m_condition.wait_for(lock, kHang, [this] { return m_open; });
            if (!opened)
                ADD_FAILURE() << "gate never opened";
        }

    private:
        std::mutex m_mutex;
        std::condition_variable m_condition;
        bool m_open = false;
    };

    // Thread-safe record of what the probes did, in order ("run A", "sync A", "delete A").
    class Journal
    {
    public:
        void add(std::string line)
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(std::move(line));
            m_condition.notify_all();
        }

        // Blocks until the line has been recorded.
        void waitFor(const std::string& line)
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            const bool seen = m_condition.wait_for(lock, kHang, [&] {
                for (const std::string& recorded : m_lines)
                    if (recorded == line)
                        return true;
                return false;
            });
            if (!seen)
                ADD_FAILURE() << "never recorded: " << line;
        }

        std::vector<std::string> lines() const
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            return m_lines;
        }

    private:
        mutable std::mutex m_mutex;
        std::condition_variable m_condition;
        std::vector<std::string> m_lines;
    };

    // Records its stages and its deletion; the asynchronous stage may announce its start and hold on a gate.
    template <class Base>
    class Probe : public Base
    {
    public:
        Probe(Journal& journal, std::string name, Gate* started = nullptr, Gate* release = nullptr)
        : m_journal(journal)
        , m_name(std::move(name))
        , m_started(started)
        , m_release(release)
        {
        }
        ~Probe() override { m_journal.add("delete " + m_name); }

        void onAsyncWork() override
        {
            m_journal.add("run " + m_name);
            if (m_started != nullptr)
                m_started->open();
            if (m_release != nullptr)
                m_release->wait();
        }

        void onSync() { m_journal.add("sync " + m_name); }

    private:
        Journal& m_journal;
        std::string m_name;
        Gate* m_started;
        Gate* m_release;
    };

    using TaskProbe = Probe<qvTasks::Task>;
    using SchedulerProbe = Probe<qvTasks::SchedulerTask>;
}
