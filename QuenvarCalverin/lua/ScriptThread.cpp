/*
 * Runs script tasks and script copies one after another on a worker that has its own environment.
 * Callers append entries to a mutex-guarded list through _handOver, which posts a Drain only when
 * none is pending or running; _drain then empties the list on the worker. A task's atomic
 * _queuedOn names the thread it is handed to: addTask sets it, and the drain, withdraw or the
 * destructor clears it. _taskRefs keeps the script objects alive and has no lock, so the methods
 * that touch it must be called on the script's own thread.
 */
#include <QuenvarCalverin/LogManager.h>
#include <QuenvarCalverin/lua/LuaEngine.h>
#include <QuenvarCalverin/lua/LuaSchedulerTask.h>
#include <QuenvarCalverin/lua/ScriptThread.h>
#include <QuenvarTasks/LambdaTask.h>

namespace qvCalverin
{
    namespace lua
    {
        namespace qvTasksWrap
        {
            // What sits in the worker's slot: it runs the list, and is the worker's to delete.
            class ScriptThread::Drain : public qvTasks::Task
            {
            public:
                explicit Drain(ScriptThread* owner) : _owner(owner) {}
                void onAsyncWork() override { _owner->_drain(); }

            private:
                // Not owned. It stays valid because the destructor deletes the worker, and with it
                // a pending drain, before the list and the mutex go.
                ScriptThread* _owner;
            };

            ScriptThread::ScriptThread()
            : _thread(new qvTasks::Thread())
            , _environment(new qvScripts::Environment())
            {
                // The environment is set up on the worker, as its first work.
                qvScripts::Environment* environment = _environment;
                Entry setUp;
                setUp.work = qvMemory::UniquePtr<qvTasks::Task>(new qvTasks::LambdaTask([environment]() {
                    environment->setEnvironmentFor(qvScripts::INTERPRETER::LUA);
                    LuaEngine::initialize(environment);
                }));
                _handOver(std::move(setUp));
            }

            ScriptThread::~ScriptThread()
            {
                {
                    std::lock_guard<std::mutex> lock(_mutex);
                    // Set before the worker is deleted: _drain reads it between entries, so at
                    // most the entry running now is finished, not the whole list.
                    _stopping = true;
                }
                // Joins the worker once the work it runs has ended; a drain still in the slot is deleted unrun.
                delete _thread;
                // The worker is gone, so the list is walked without the lock. Tasks that never ran
                // still name this thread; the mark is cleared before _taskRefs lets go of their
                // objects, so that a task destroyed then does not turn to a thread that is itself
                // going away.
                for (Entry& entry : _queue)
                    if (entry.task != nullptr)
                        entry.task->_queuedOn.store(nullptr, std::memory_order_release);
                _queue.clear();
                _taskRefs.clear();
                delete _environment;
            }

            void ScriptThread::run()
            {
                _dropReleasedHolds();
                if (_running)
                {
                    logMessage("Script thread already running: 'run' does nothing.", "qvCalverin::lua");
                    return;
                }
                // Keeps the worker's own answer, so a start that reports false leaves a later call
                // free to try again.
                _running = _thread->run();
            }

            bool ScriptThread::addTask(LuaSchedulerTask* task, const qvScripts::ScriptObjectReference& taskObject)
            {
                _dropReleasedHolds();
                ScriptThread* none = nullptr;
                // Claims the task in one atomic step, whichever thread wants it. If a script adds
                // the same task twice before it runs, the first call turns null into this, while
                // the second finds it set and returns false before touching the fields of the
                // pending run.
                if (!task->_queuedOn.compare_exchange_strong(none, this, std::memory_order_acq_rel))
                    return false;
                // These fields are written before _handOver, since the worker may start the task
                // as soon as it is in the list.
                task->_environment = _environment;
                task->_done.store(false, std::memory_order_release);
                // An earlier hold may still be here, even one marked for release if the worker
                // ended that run just after the sweep above. Clearing the mark makes the new hold
                // last until the script releases it again.
                TaskHold& hold = _taskRefs[task];
                hold.object = taskObject;
                hold.releaseWhenRun = false;
                Entry entry;
                entry.task = task;
                _handOver(std::move(entry));
                return true;
            }

            void ScriptThread::releaseTaskRef(LuaSchedulerTask* task)
            {
                _dropReleasedHolds();
                auto found = _taskRefs.find(task);
                if (found == _taskRefs.end())
                    return;
                // The hold lasts until the task has run: its object must not be collected while queued.
                if (task->_queuedOn.load(std::memory_order_acquire) == this)
                    found->second.releaseWhenRun = true;
                else
                    _taskRefs.erase(found);
            }

            void ScriptThread::runScript(const qvScripts::Script& script)
            {
                _dropReleasedHolds();
                // A copy: the manager may erase or change its script before the worker gets to it.
                qvScripts::Environment* environment = _environment;
                // The strings are copied on the calling thread and captured by value; the Script
                // itself is built, loaded and executed on the worker.
                const qvMemory::String name(script.getName());
                const qvMemory::String sources(script.getSources());
                const qvScripts::INTERPRETER interpreter = script.getTargetInterpreter();
                Entry entry;
                entry.work = qvMemory::UniquePtr<qvTasks::Task>(new qvTasks::LambdaTask([=]() {
                    qvScripts::Script copy;
                    copy.setName(name);
                    copy.setTargetInterpreter(interpreter);
                    copy.setSources(sources);
                    copy.load();
                    environment->execute(copy);
                }));
                _handOver(std::move(entry));
            }

            void ScriptThread::withdraw(LuaSchedulerTask* task)
            {
                // A task is in the list at most once, because addTask refuses a second hand-over,
                // so the search stops at the first match.
                std::unique_lock<std::mutex> lock(_mutex);
                for (auto it = _queue.begin(); it != _queue.end(); ++it)
                    if (it->task == task)
                    {
                        _queue.erase(it);
                        break;
                    }
                // Waiting gives up the lock, which the drain needs to clear _current. A task must
                // not withdraw itself from within its own work, as it would wait for its own end.
                _ended.wait(lock, [this, task]() { return _current != task; });
                task->_queuedOn.store(nullptr, std::memory_order_release);
            }

            void ScriptThread::_handOver(Entry&& entry)
            {
                bool post = false;
                {
                    std::lock_guard<std::mutex> lock(_mutex);
                    _queue.push_back(std::move(entry));
                    // Three hand-overs in a row before the worker gets to them post one drain: the
                    // first finds _draining false and posts, the other two only append.
                    post = !_draining;
                    _draining = true;
                }
                // The slot is empty here: it is filled only while no drain is there or running.
                if (post)
                    _thread->addTask(qvMemory::UniquePtr<qvTasks::Task>(new Drain(this)));
            }

            void ScriptThread::_drain()
            {
                for (;;)
                {
                    Entry entry;
                    {
                        std::lock_guard<std::mutex> lock(_mutex);
                        // The empty check and the clearing of _draining share one lock with
                        // _handOver. An entry therefore arrives either before, and is run here, or
                        // after, and posts a new drain; none is left waiting unseen.
                        if (_stopping || _queue.empty())
                        {
                            _draining = false;
                            return;
                        }
                        entry = std::move(_queue.front());
                        _queue.pop_front();
                        // Set under the same lock as the pop, so withdraw finds the task either in
                        // the list or here, never in between.
                        _current = entry.task;
                    }
                    if (entry.task != nullptr)
                        entry.task->onAsyncWork();
                    else
                        entry.work->onAsyncWork();
                    entry.work.reset();
                    if (entry.task != nullptr)
                    {
                        {
                            // Both writes share one locked block: withdraw checks _current under
                            // this lock, so it cannot return, and let the task be destroyed,
                            // before the write to _queuedOn is done.
                            std::lock_guard<std::mutex> lock(_mutex);
                            _current = nullptr;
                            // The last touch of the task: from here its script may collect it.
                            entry.task->_queuedOn.store(nullptr, std::memory_order_release);
                        }
                        _ended.notify_all();
                    }
                }
            }

            void ScriptThread::_dropReleasedHolds()
            {
                for (auto it = _taskRefs.begin(); it != _taskRefs.end();)
                {
                    // Compares with this instead of null, because a task that has run here may by
                    // now be queued on another thread, which keeps its own hold.
                    if (it->second.releaseWhenRun && it->first->_queuedOn.load(std::memory_order_acquire) != this)
                        it = _taskRefs.erase(it);
                    else
                        ++it;
                }
            }
        }
    }
}
