#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarMemory/Buffer.h>
#include <QuenvarMemory/String.h>
#include <QuenvarScripts/Environment.h>
#include <QuenvarScripts/Script.h>
#include <QuenvarTasks/SchedulerTask.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace qvCalverin
{
    namespace lua
    {
        namespace qvTasksWrap
        {
            class ScriptThread;

            // A native object handed to a task by pointer, with its script type name.
            struct TaskUserData
            {
                qvMemory::String typeName;
                void* object;
                // Whether the next reader's script object owns the object; only the first reader gets it.
                bool owned;
                // Deletes an owned object that no reader took, when the task goes.
                std::function<void(void*)> deleter;
            };

            // The native side of "qvTasks.Task": a serialised script function run in a script thread's
            // environment, with its input and output data. Owned by its script object; a thread runs it through
            // a forwarding task of its own and never deletes it.
            class QV_CALVERIN_API LuaSchedulerTask : public qvTasks::SchedulerTask
            {
            public:
                explicit LuaSchedulerTask(qvScripts::Environment* sourceEnvironment);
                // Waits for a run in progress and withdraws a hand-over still queued, so that no thread reaches
                // the task once it is gone; deletes the owned user objects that no reader took.
                ~LuaSchedulerTask() override;

                // On the worker, in _environment: the initialisation script, then the work function with
                // "qvTasks.CURRENT_TASK" set to this task. Marks the task done when it returns.
                void onAsyncWork() override;
                void onSync() override {}

                void setWorkFunc(qvMemory::Buffer&& bytes) { _workFunc = std::move(bytes); }
                void setInitScript(qvScripts::Script* script, const qvScripts::ScriptObjectReference& keeper);
                qvMemory::Buffer* getInputBinaryData() const { return _inputBinaryData; }
                void setInputBinaryData(qvMemory::Buffer* buffer, const qvScripts::ScriptObjectReference& keeper);
                // Null until the task is done.
                qvMemory::Buffer* getOutputBinaryData() const { return isDone() ? _outputBinaryData : nullptr; }
                // A copy of the bytes; null clears it.
                void setOutputBinaryData(const qvMemory::Buffer* buffer);

                void addUserData(bool output, const TaskUserData& entry);
                // The entry as a script result; a script error for an index outside the entries. Output entries
                // give nothing until the task is done.
                qvScripts::FunctionParameter readUserData(bool output, int index);

                // Set, with release ordering, once a run has ended and its outputs are stored.
                bool isDone() const { return _done.load(std::memory_order_acquire); }
                // Handed to a thread and not yet ended (nor dropped with its thread).
                bool isHandedOver() const { return _queuedOn.load(std::memory_order_acquire) != nullptr; }

                qvScripts::Environment* _sourceEnvironment;
                qvScripts::Environment* _environment = nullptr;
                qvMemory::Buffer _workFunc;

            private:
                friend class ScriptThread;

                // The parts of onAsyncWork that may end early.
                void _run();

                std::vector<TaskUserData> _inputUserData;
                std::vector<TaskUserData> _outputUserData;
                // The worker adds outputs while the script may read inputs: the entries and their read flags
                // are guarded.
                std::mutex _userDataMutex;
                qvScripts::Script* _initScript = nullptr;
                // Keeps the initialisation script's object alive while the task can run it.
                qvScripts::ScriptObjectReference _initScriptRef;
                std::vector<qvScripts::FunctionParameter> _results;
                qvMemory::Buffer* _inputBinaryData = nullptr;
                qvScripts::ScriptObjectReference _inputBinaryDataRef;
                qvMemory::Buffer* _outputBinaryData = nullptr;
                std::atomic<bool> _done{false};
                // The thread that holds a hand-over of the task, set by "addTask" and cleared by that thread.
                std::atomic<ScriptThread*> _queuedOn{nullptr};
            };
        }
    }
}
