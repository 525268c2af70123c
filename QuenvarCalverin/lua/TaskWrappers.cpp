/*
 * Exposes tasks and worker threads to scripts as two user types and passes the arguments of their
 * calls on to LuaSchedulerTask and ScriptThread. A script fills a task through its attributes and
 * user-data methods, adds it to a thread, starts the thread and can then poll _done. Script
 * objects that the native side uses later are passed with a ScriptObjectReference made from the
 * argument's view, while user data marked as owned changes its owner instead. Misuse that the
 * script can correct is thrown as ScriptErrorText.
 */
#include <QuenvarCalverin/lua/NativeAdapters.h>
#include <QuenvarCalverin/lua/LuaSchedulerTask.h>
#include <QuenvarCalverin/lua/ScriptThread.h>
#include <QuenvarCalverin/lua/TaskWrappers.h>
#include <QuenvarScripts/ScriptManager.h>

namespace qvCalverin
{
    namespace lua
    {
        // Gives the binding templates the script type of a LuaSchedulerTask parameter, such as the
        // one of releaseTaskRef. A specialization has to be declared before the first use that
        // would instantiate the general template, so it stands ahead of the bindings.
        template <>
        struct ScriptTypeOf<qvTasksWrap::LuaSchedulerTask>
        {
            static constexpr SCRIPT_NAME NAME = TASK;
        };

        namespace qvTasksWrap
        {
            namespace
            {
                using qvScripts::FunctionParameter;
                using qvScripts::FunctionParameters;

                LuaSchedulerTask& task(void* object) { return *static_cast<LuaSchedulerTask*>(object); }
                // args[0] is the object the method was called on, so a method's own arguments
                // start at args[1]. The cast is unchecked and relies on the binding being
                // registered on the THREAD type.
                ScriptThread& thread(const FunctionParameters& args) { return *static_cast<ScriptThread*>(args[0]._object); }

                // The closing false leaves the buffer with the task: the script's object only
                // points to it and must not delete it.
                FunctionParameter borrowedBuffer(qvMemory::Buffer* buffer)
                {
                    return FunctionParameter(buffer, scriptName(BUFFER), false);
                }

                // "addInputUserData" and "addOutputUserData": any user object, recorded with its own type name.
                // An owned entry takes the object from the adding script, whose object lets go of it: one owner
                // at a time, and no script copy left pointing at what the reader's collection deletes.
                Binding addUserData(const char* name, bool output)
                {
                    Binding binding;
                    binding._kind = Binding::METHOD;
                    binding._name = name;
                    // The script passes an object of any user type and a flag that says whether
                    // the task is to own it.
                    binding._parameters = {{qvScripts::USER_TYPE_OWNED, SCRIPT_NAME_COUNT}, {qvScripts::BOOL, SCRIPT_NAME_COUNT}};
                    binding._function = [output, name](const FunctionParameters& args) {
                        // The deleter starts empty and is filled by handOverObject. With the flag
                        // true, the object is taken from the script and its deleter stored; with
                        // false, the && below stops at entry.owned, the deleter stays empty and
                        // the script remains the owner.
                        TaskUserData entry{args[1]._string, args[1]._object, args[2]._bool, {}};
                        const qvScripts::ScriptObjectInterpreterView* given = args[1]._view.getInterpreterView();
                        // The hand-over comes before the entry is added, so an object that is
                        // refused raises the error and leaves the task as it was.
                        if (entry.owned && (given == nullptr || !given->handOverObject(entry.object, entry.deleter)))
                            throw qvScripts::ScriptErrorText(
                                qvMemory::String(name) +
                                ": the object is not the script's own, so the task cannot own it; add it with the owned "
                                "flag clear.");
                        task(args[0]._object).addUserData(output, entry);
                        return FunctionParameter();
                    };
                    return binding;
                }

                // The flag selects the same side that addUserData writes to: false for inputs,
                // true for outputs.
                FunctionParameter getInputUserData(LuaSchedulerTask& task, int index) { return task.readUserData(false, index); }
                FunctionParameter getOutputUserData(LuaSchedulerTask& task, int index) { return task.readUserData(true, index); }

                // The work function's bytes are made in the environment the assignment runs in, which is the
                // one whose state holds the function.
                Attributes makeTaskAttributes(qvScripts::Environment* environment)
                {
                    // The order counts, because the entry at index 3, _outputBinaryData, is
                    // changed by position below: _workFunc is 0, _initScript 1 and
                    // _inputBinaryData 2. An attribute inserted before it needs that index moved
                    // as well. The empty getters leave _workFunc and _initScript without a native
                    // reader.
                    Attributes attributes = {
                        attribute("_workFunc", qvScripts::SCRIPT_FUNCTION, {},
                                  [environment](const FunctionParameters& args) {
                                      // The function is turned into bytes at the assignment, so
                                      // the task holds no link to the state that made it and can
                                      // be run in the environment of a thread.
                                      task(args[0]._object)
                                          .setWorkFunc(environment->serializeScriptObject(args[1]._scriptObject, false));
                                  }),
                        attribute("_initScript", qvScripts::USER_TYPE_OWNED, {},
                                  [](const FunctionParameters& args) {
                                      // The pointer is used in place, so the reference goes with
                                      // it to keep the script object, and the Script inside it,
                                      // from being collected.
                                      task(args[0]._object)
                                          .setInitScript(static_cast<qvScripts::Script*>(args[1]._object),
                                                         qvScripts::ScriptObjectReference(args[1]._view));
                                  },
                                  SCRIPT),
                        attribute(
                            "_inputBinaryData", qvScripts::USER_TYPE_OWNED,
                            [](void* object) { return borrowedBuffer(task(object).getInputBinaryData()); },
                            [](const FunctionParameters& args) {
                                task(args[0]._object)
                                    .setInputBinaryData(static_cast<qvMemory::Buffer*>(args[1]._object),
                                                        qvScripts::ScriptObjectReference(args[1]._view));
                            },
                            BUFFER, true),
                        attribute(
                            "_outputBinaryData", qvScripts::USER_TYPE_BORROWED,
                            [](void* object) { return borrowedBuffer(task(object).getOutputBinaryData()); },
                            [](const FunctionParameters& args) {
                                // No reference is passed here, unlike for the input: the task
                                // keeps a copy of the output bytes and does not depend on the
                                // assigned buffer.
                                task(args[0]._object).setOutputBinaryData(static_cast<const qvMemory::Buffer*>(args[1]._object));
                            },
                            BUFFER, true),
                        attribute("_done", qvScripts::BOOL, [](void* object) { return FunctionParameter(task(object).isDone()); }),
                    };
                    // Assigning nil clears the output copy.
                    attributes[3]._refusesNil = false;
                    return attributes;
                }

                Bindings makeTaskBindings()
                {
                    return {addUserData("addInputUserData", false), addUserData("addOutputUserData", true),
                            freeMethod("getInputUserData", &getInputUserData),
                            freeMethod("getOutputUserData", &getOutputUserData)};
                }

                // Plain functions with the receiver as their first parameter, the form in which
                // freeMethod binds a function as a method.
                void releaseTaskRef(ScriptThread& thread, LuaSchedulerTask* task) { thread.releaseTaskRef(task); }
                void runThread(ScriptThread& thread) { thread.run(); }

                // A name the script manager does not hold does nothing.
                void runScript(ScriptThread& thread, qvMemory::StringView name)
                {
                    // The manager's pointer is used only during this call; the thread copies the
                    // name and sources before it returns.
                    const qvScripts::Script* script = qvScripts::ScriptManager::getInstance()->get(name);
                    if (script != nullptr)
                        thread.runScript(*script);
                }

                Bindings makeThreadBindings()
                {
                    // Written by hand because it needs the argument's view to make the reference
                    // that keeps the task's object alive; a typed function such as releaseTaskRef
                    // receives only the native pointer.
                    Binding add;
                    add._kind = Binding::METHOD;
                    add._name = "addTask";
                    add._parameters = {{qvScripts::USER_TYPE_OWNED, TASK}};
                    add._function = [](const FunctionParameters& args) {
                        // Turns a false result into a script error, so adding a task again before
                        // it has run is not silently dropped.
                        if (!thread(args).addTask(&task(args[1]._object), qvScripts::ScriptObjectReference(args[1]._view)))
                            throw qvScripts::ScriptErrorText(
                                "addTask: the task is handed to a thread already and has not run yet.");
                        return FunctionParameter();
                    };
                    return {add, freeMethod("releaseTaskRef", &releaseTaskRef), freeMethod("run", &runThread),
                            freeMethod("runScript", &runScript)};
                }
            }

            void SchedulerTaskWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                static const Bindings bindings = makeTaskBindings();
                qvScripts::UserType& type = userType(environment, TASK);
                type.setConstructor(
                    [environment](const FunctionParameters&) -> void* { return new LuaSchedulerTask(environment); });
                type.setDestructor([](void* object) { delete static_cast<LuaSchedulerTask*>(object); });
                // Made anew for each environment, unlike the bindings: the setter of _workFunc
                // captures the environment, and a static list would keep serializing with the
                // first one registered.
                registerAttributes(type, makeTaskAttributes(environment));
                registerBindings(type, bindings);
            }

            void ThreadWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                static const Bindings bindings = makeThreadBindings();
                qvScripts::UserType& type = userType(environment, THREAD);
                // The new thread already has its environment set-up queued, but nothing runs until
                // the script calls "run".
                type.setConstructor([](const FunctionParameters&) -> void* { return new ScriptThread(); });
                // The destructor joins the worker, so collecting a thread object can hold up the
                // collecting script until the work in progress has ended.
                type.setDestructor([](void* object) { delete static_cast<ScriptThread*>(object); });
                registerBindings(type, bindings);
            }
        }
    }
}
