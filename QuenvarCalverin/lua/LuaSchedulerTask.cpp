/*
 * Runs a script function as a task in another environment and carries its data there and back. The
 * creating script sets an optional initialisation script, input and user data; onAsyncWork then
 * rebuilds the function from its bytes in _environment, calls it with CURRENT_TASK pointing to the
 * task, and marks the task done. Objects are shared as raw pointers, so the code keeps script
 * references beside them, tracks who owns each user data entry, and makes script objects let go
 * before their native object is deleted.
 */
#include <QuenvarCalverin/LogManager.h>
#include <QuenvarCalverin/lua/Binding.h>
#include <QuenvarCalverin/lua/ExecutionFailure.h>
#include <QuenvarCalverin/lua/LuaSchedulerTask.h>
#include <QuenvarCalverin/lua/ScriptThread.h>
#include <QuenvarScripts/NativeObjects.h>

#include <string>

namespace qvCalverin
{
    namespace lua
    {
        namespace qvTasksWrap
        {
            LuaSchedulerTask::LuaSchedulerTask(qvScripts::Environment* sourceEnvironment)
            : _sourceEnvironment(sourceEnvironment)
            {
                // The single slot for the work function's result: _run writes to _results[0], so
                // the vector must not be empty.
                _results.emplace_back(-1);
            }

            LuaSchedulerTask::~LuaSchedulerTask()
            {
                // A task that is still queued is withdrawn before anything it holds is freed, so
                // that the thread is not left with a pointer to a deleted task.
                ScriptThread* thread = _queuedOn.load(std::memory_order_acquire);
                if (thread != nullptr)
                    thread->withdraw(this);
                qvScripts::forgetNativeObject(this);
                // Frees the entries that were never handed over. If two owned outputs were added
                // and one was read, readUserData cleared that one's flag and just the other is
                // deleted here. An object may therefore be owned by one entry at most.
                for (std::vector<TaskUserData>* entries : {&_inputUserData, &_outputUserData})
                    for (TaskUserData& entry : *entries)
                        if (entry.owned && entry.deleter)
                            entry.deleter(entry.object);
                delete _outputBinaryData;
            }

            // The raw pointer is usable as long as the keeper holds the script object, so the two
            // are always replaced together.
            void LuaSchedulerTask::setInitScript(qvScripts::Script* script, const qvScripts::ScriptObjectReference& keeper)
            {
                _initScript = script;
                _initScriptRef = keeper;
            }

            void LuaSchedulerTask::setInputBinaryData(qvMemory::Buffer* buffer, const qvScripts::ScriptObjectReference& keeper)
            {
                // What was read of the buffer replaced kept the task alive, not the buffer, which the task alone
                // may have held: it lets go.
                if (buffer != _inputBinaryData)
                    qvScripts::forgetNativeObject(_inputBinaryData);
                _inputBinaryData = buffer;
                // Replaced last: dropping the old keeper may let the previous buffer be collected,
                // and script objects must have let go of it by then. Setting the same buffer again
                // skips that step, so objects already read from it stay usable.
                _inputBinaryDataRef = keeper;
            }

            void LuaSchedulerTask::setOutputBinaryData(const qvMemory::Buffer* buffer)
            {
                // A script object read for the copy before lets go of it, rather than reach it once deleted.
                qvScripts::forgetNativeObject(_outputBinaryData);
                delete _outputBinaryData;
                // The bytes are copied, so the script that supplied them may change or lose its
                // buffer afterwards. Passing null clears the output.
                _outputBinaryData = buffer != nullptr ? new qvMemory::Buffer(buffer->getData(), buffer->getSize()) : nullptr;
            }

            void LuaSchedulerTask::addUserData(bool output, const TaskUserData& entry)
            {
                // Covers the push as well as the reads in readUserData, since a growing vector
                // moves its entries while another thread may be looking at one.
                std::lock_guard<std::mutex> lock(_userDataMutex);
                (output ? _outputUserData : _inputUserData).push_back(entry);
            }

            // Output asked for before the task is done gives an empty value and no error, so a
            // script can poll. A bad index is an error: with two outputs, index 2 throws "Index 2
            // is outside the 2 output user data entries of the task."
            qvScripts::FunctionParameter LuaSchedulerTask::readUserData(bool output, int index)
            {
                if (output && !isDone())
                    return qvScripts::FunctionParameter();
                std::lock_guard<std::mutex> lock(_userDataMutex);
                std::vector<TaskUserData>& entries = output ? _outputUserData : _inputUserData;
                if (index < 0 || static_cast<size_t>(index) >= entries.size())
                    throw qvScripts::ScriptErrorText(qvMemory::String("Index ") + std::to_string(index).c_str() +
                                                     " is outside the " + std::to_string(entries.size()).c_str() +
                                                     (output ? " output" : " input") + " user data entries of the task.");
                TaskUserData& entry = entries[static_cast<size_t>(index)];
                // Ownership goes to the first reader only: a second owner would delete the object again.
                const bool owned = entry.owned;
                // Reading and clearing the flag under one lock means two threads cannot both
                // receive ownership. The first read returns an owned object, later reads of the
                // same index a borrowed one.
                entry.owned = false;
                return qvScripts::FunctionParameter(entry.object, entry.typeName, owned);
            }

            void LuaSchedulerTask::onAsyncWork()
            {
                _run();
                // Done means ended, not succeeded: it is set after the early returns of _run too.
                // The release order makes what _run wrote visible to a thread that sees the flag
                // through an acquiring load.
                _done.store(true, std::memory_order_release);
            }

            void LuaSchedulerTask::_run()
            {
                // Runs before the work function is rebuilt, so that the function can use globals
                // the script defines. If it fails, the work function is not called.
                if (_initScript != nullptr && !_environment->execute(*_initScript))
                {
                    logMessage(qvMemory::StringView("Task could not execute provided initialization script '") +
                                   _initScript->getName() + "'. Error reported : " +
                                   _environment->getLastExecutionResult()._failureMessage,
                               "LuaSchedulerTask");
                    return;
                }
                // A Lua function belongs to the state that made it and cannot be called from
                // another, so the task carries it as bytes and recreates it here.
                const qvScripts::ScriptObjectReference function = _environment->deserializeScriptObject(
                    qvMemory::BufferView<unsigned char>(_workFunc.getData(), _workFunc.getSize()));
                // Without an interpreter there is no function to call, and the run ends without a
                // log line.
                if (function.getInterpreterReference() == nullptr)
                    return;
                qvScripts::Namespace& tasks = scriptNamespace(_environment, TASKS_NAMESPACE);
                tasks.setObject("CURRENT_TASK", scriptName(TASK), this);
                // Overwrites the value of an earlier run before the call: a 3 left there becomes
                // -1 again.
                _results[0]._int = -1;
                qvScripts::FunctionParameters results(_results.data(), _results.size());
                if (!_environment->callScriptFunction(function, qvScripts::FunctionParameters(), results))
                    logExecutionFailure(_environment->getLastExecutionResult());
                // Reached after a failed call too, as failures are logged and do not leave the
                // method. The global is emptied before the task is forgotten, so later scripts in
                // this environment do not find a finished task there.
                tasks.setObject("CURRENT_TASK", scriptName(TASK), nullptr);
                // A copy the work function kept (in a global, say) must not reach the task once its creating
                // script has collected it, nor its input buffer, which the task alone keeps alive.
                qvScripts::forgetNativeObject(this);
                qvScripts::forgetNativeObject(_inputBinaryData);
            }
        }
    }
}
