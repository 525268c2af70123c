/*
 * Tests script threads and tasks by building them in Lua, letting the worker run their work
 * functions, and reading the results back once a task reports "_done". Two sets of globals are in
 * play: those of the test's environment, and those of the thread's environment, which last from
 * one task to the next. Data crosses between them through a task's buffers and user data entries,
 * so most checks are about who owns an entry, whether it is copied or shared, and when it becomes
 * visible. The last fixture repeats the main mistakes in the environment of a started engine.
 */
#include <QuenvarCalverin/Engine.h>
#include <QuenvarCalverin/lua/ScriptThread.h>
#include <QuenvarScripts/EnvironmentManager.h>
#include <QuenvarScripts/ScriptManager.h>
#include <testSupport/nullGraphics/NullGraphicsFixture.h>

#include "LuaBindingFixture.h"

#include <chrono>
#include <thread>

using namespace qvCalverinTests;

namespace
{
    // Runs the Lua condition in the environment until it holds, for at most 20 seconds; false when it never
    // does or a run fails.
    template <class Run>
    bool waitIn(qvScripts::Environment& environment, Run&& run, const std::string& condition)
    {
        // A steady clock keeps the limit at 20 seconds even if the system time is changed
        // meanwhile.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline)
        {
            // The condition is pasted after an assignment, so it must be a single Lua expression;
            // anything longer has to be wrapped in a function that is called on the spot.
            if (!run("waited = " + condition))
                return false;
            if (environment.getVar("waited", false))
                return true;
            // Gives the worker a chance to run between polls without adding a fixed delay.
            std::this_thread::yield();
        }
        return false;
    }

    // A work function keeps its current task in the global "kept", and the task's input buffer in "keptIn";
    // the task is then released and collected, and the buffer with it.
    template <class Run, class Wait>
    void keepACurrentTaskPastItsTask(Run&& run, Wait&& waitFor)
    {
        // A failed ASSERT leaves only this helper, so callers must test HasFatalFailure
        // afterwards. "kept" and "keptIn" become globals of the thread's environment, where a
        // later task on the same "th" finds them. "gone" holds the task through a weak value, so
        // gone[1] turns nil once the task has been collected and does not itself keep it alive.
        ASSERT_TRUE(run("th = qvTasks.Thread.new() th:run() t = qvTasks.Task.new() "
                        "t:addInputUserData(qvMaths.Vector.newVec4(1, 2, 3, 4), false) "
                        "t._inputBinaryData = qvMemory.Buffer.fromString('in') "
                        "t._workFunc = function() kept = qvTasks.CURRENT_TASK keptIn = kept._inputBinaryData end "
                        "th:addTask(t) gone = setmetatable({}, {__mode = 'v'}) gone[1] = t"));
        // The work function must have run before the task is let go, otherwise "kept" would not be
        // set yet.
        ASSERT_TRUE(waitFor("t._done"));
        // Two holds have to go: the one of the thread, and the global "t" of this environment.
        ASSERT_TRUE(run("th:releaseTaskRef(t) t = nil"));
        // The thread lets go of its hold once the run has ended; each new call looks.
        ASSERT_TRUE(waitFor("(function() th:releaseTaskRef(qvTasks.Task.new()) collectgarbage() collectgarbage() "
                            "return gone[1] == nil end)()"));
    }

    // Script threads and their tasks. No fixed waits: each test polls a task's "_done" with an upper bound.
    // Run under ThreadSanitizer too, repeated.
    class LuaScriptThreads : public LuaBindingTest
    {
    protected:
        // Binds the polling helper to the fixture's own environment and run method.
        bool waitFor(const std::string& condition)
        {
            return waitIn(*environment, [this](const std::string& source) { return run(source); }, condition);
        }

        // Takes one Lua expression, stores it in the global "result" and reads that back as text.
        // A failing expression is reported without ending the test.
        std::string resultOf(const std::string& source)
        {
            EXPECT_TRUE(run("result = " + source)) << failure();
            return textOf(environment->getVar("result", ""));
        }
    };

    // Defines a global function, so it stays available to later runs in the same environment. It
    // gives 'none' when no output buffer is visible, which lets a skipped or failed work function
    // be compared as plain text.
    constexpr const char* OUTPUT_TEXT = "function outputText(task) local o = task._outputBinaryData "
                                        "return o and o:getData() or 'none' end ";
}

TEST_F(LuaScriptThreads, OutputsAreCopiesAndCurrentTaskIsTheRunningTask)
{
    // The doubled backslash leaves an escape for Lua to read, so the string holds three bytes with
    // a zero in the middle. The output buffer is changed after it was assigned, while the vector
    // is changed through the entry read from the task; the two turn out differently below.
    ASSERT_TRUE(run("th = qvTasks.Thread.new() th:run() t = qvTasks.Task.new() "
                    "marker = qvMaths.Vector.newVec4(1, 2, 3, 4) t:addInputUserData(marker, false) "
                    "t._workFunc = function() local c = qvTasks.CURRENT_TASK local b = qvMemory.Buffer.fromString('a\\0c') "
                    "c._outputBinaryData = b b[0] = 120 local first = c:getInputUserData(0) first._x = 10 "
                    "c:addOutputUserData(first, false) end th:addTask(t)"))
        << failure();
    ASSERT_TRUE(waitFor("t._done")) << failure();
    // Size 3 shows that the zero byte did not cut the data short. The first byte is still 97, the
    // 'a', although b[0] became 120, since the assignment had copied the buffer. marker._x is 10
    // because an entry added without ownership is the same vector on both sides, and the output
    // entry is that vector too, with _y still 2. The final false shows that each read of the
    // output gives a new Lua object.
    EXPECT_EQ(resultOf("t._outputBinaryData:getSize() .. ' ' .. t._outputBinaryData:getData():byte(1) .. ' ' .. "
                       "marker._x .. ' ' .. t:getOutputUserData(0)._y .. ' ' .. t:getOutputUserData(0).__name .. ' ' .. "
                       "tostring(rawequal(t._outputBinaryData, t._outputBinaryData))"),
              "3 97 10 2 qvMaths.Vector false");

    // Between tasks the thread's environment holds no current task.
    auto* thread = static_cast<qvCalverin::lua::qvTasksWrap::ScriptThread*>(environment->getObject("th", "qvTasks.Thread"));
    // The pointer is used on the following lines, so a missing thread has to stop the test here.
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->getEnvironment()->getObject("qvTasks.CURRENT_TASK", "qvTasks.Task"), nullptr);
    // Shows that the null above comes from an empty CURRENT_TASK and not from a missing namespace.
    EXPECT_NE(thread->getEnvironment()->getNamespace("qvTasks"), nullptr);
}

TEST_F(LuaScriptThreads, FailuresAreLoggedAndAFailedInitialisationSkipsTheWork)
{
    // All three tasks share one thread. The initialisation script 'initA' is valid Lua, so it
    // loads and fails only when it is executed. Both script objects are dropped and collected
    // right after the tasks are queued, so the tasks must not depend on the Lua variables that
    // held them.
    ASSERT_TRUE(run(std::string(OUTPUT_TEXT) +
                    "th = qvTasks.Thread.new() th:run() "
                    "bad = qvTasks.Task.new() bad._workFunc = function() error('bad work') end "
                    "local init = qvScripts.Script.new() init:setName('initA') init:setTargetInterpreter(1) "
                    "init:setSources(\"error('bad init')\") init:load() "
                    "guarded = qvTasks.Task.new() guarded._initScript = init "
                    "guarded._workFunc = function() qvTasks.CURRENT_TASK._outputBinaryData = qvMemory.Buffer.fromString('ran') end "
                    "local good = qvScripts.Script.new() good:setName('initB') good:setTargetInterpreter(1) "
                    "good:setSources(\"fromInit = 'seen'\") good:load() "
                    "prepared = qvTasks.Task.new() prepared._initScript = good "
                    "prepared._workFunc = function() qvTasks.CURRENT_TASK._outputBinaryData = qvMemory.Buffer.fromString(fromInit) end "
                    "th:addTask(bad) th:addTask(guarded) th:addTask(prepared) init = nil good = nil collectgarbage() collectgarbage()"))
        << failure();
    // A task counts as done even when its work function raised an error or never ran, so this wait
    // ends for all three.
    ASSERT_TRUE(waitFor("prepared._done and guarded._done and bad._done")) << failure();
    // "guarded" gives none because its work was skipped, "prepared" gives seen because its script
    // and its work function share the thread's globals, and "bad" raised its error without writing
    // an output.
    EXPECT_EQ(resultOf("outputText(guarded) .. ' ' .. outputText(prepared) .. ' ' .. outputText(bad)"), "none seen none");

    const std::vector<std::string> lines = engineLog.messagesFrom("qvCalverin::lua");
    // Only the failing work function logs here; the failing initialisation script reports under a
    // source name of its own, checked next.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Runtime error during script execution :");
    EXPECT_NE(lines[1].find("bad work"), std::string::npos) << lines[1];
    const std::vector<std::string> initLines = engineLog.messagesFrom("LuaSchedulerTask");
    ASSERT_EQ(initLines.size(), 1u);
    const std::string prefix = "Task could not execute provided initialization script 'initA'. Error reported : ";
    // Comparing the first prefix.size() characters is a "starts with" test, since the
    // interpreter's own message follows the prefix.
    EXPECT_EQ(initLines[0].compare(0, prefix.size(), prefix), 0) << initLines[0];
    EXPECT_NE(initLines[0].find("bad init"), std::string::npos) << initLines[0];
}

TEST_F(LuaScriptThreads, WorkAddedBeforeRunRunsInOrderAfterTheSetUp)
{
    // The manager holds this script, so the pointer must not be used once the name is erased
    // further down.
    qvScripts::Script* held = qvScripts::ScriptManager::getInstanceRef().createOrRetrieve("threadScript");
    held->setTargetInterpreter(qvScripts::INTERPRETER::LUA);
    held->setSources("seenHere = (seenHere or 0) + 5");
    ASSERT_TRUE(held->load());
    // Everything up to the first run call is only queued. "work" is reassigned after a has taken
    // it, so a keeps the counting function while b gets the empty one. The unknown name 'nope' and
    // the release of a task that was never added are accepted without an error.
    ASSERT_TRUE(run(std::string(OUTPUT_TEXT) +
                    "th = qvTasks.Thread.new() "
                    "work = function() count = (count or 0) + 1 "
                    "qvTasks.CURRENT_TASK._outputBinaryData = qvMemory.Buffer.fromString(count .. ' ' .. tostring(seenHere)) end "
                    "a = qvTasks.Task.new() a._workFunc = work work = function() end "
                    "b = qvTasks.Task.new() b._workFunc = work th:addTask(a) th:runScript('threadScript') "
                    "th:runScript('nope') c = qvTasks.Task.new() c._workFunc = a and function() "
                    "qvTasks.CURRENT_TASK._outputBinaryData = qvMemory.Buffer.fromString('last ' .. count) end "
                    "th:addTask(b) th:addTask(c) th:releaseTaskRef(qvTasks.Task.new()) th:run() th:run() "
                    "readBack = tostring(a._workFunc)"))
        << failure();
    // The script registered under that name is erased before the worker gets to it: the copy runs.
    qvScripts::ScriptManager::getInstanceRef().erase("threadScript");
    // Waiting for c alone is enough, because it was added last and the thread takes its work in
    // order.
    ASSERT_TRUE(waitFor("c._done")) << failure();
    // a was added before runScript, so it counts to 1 and sees no seenHere: "1 nil". b has the
    // empty function and gives none. c finds the count left by a, hence "last 1". The last two are
    // nil because the thread's globals do not appear in this environment and because _workFunc
    // cannot be read back.
    EXPECT_EQ(resultOf("outputText(a) .. ', ' .. outputText(b) .. ', ' .. outputText(c) .. ', ' .. tostring(seenHere) .. "
                       "', ' .. readBack"),
              "1 nil, none, last 1, nil, nil");
    // The exact list also shows that the unknown script name logs nothing under this source.
    EXPECT_EQ(engineLog.messagesFrom("qvCalverin::lua"),
              std::vector<std::string>{"Script thread already running: 'run' does nothing."});
}

TEST_F(LuaScriptThreads, OutputsAreHiddenUntilDone)
{
    // The script adds output entry 0 itself, so the worker's vector becomes entry 1. The counting
    // loop keeps the task unfinished for a while after its outputs are written, which gives look
    // something to catch. look must read the outputs before _done: if an output is visible, the
    // later read of _done has to be true. In the opposite order the task could finish between the
    // two reads and raise a false alarm.
    ASSERT_TRUE(run("th = qvTasks.Thread.new() th:run() t = qvTasks.Task.new() t:addOutputUserData(qvMaths.Vector.new(), false) "
                    "t._workFunc = function() local c = qvTasks.CURRENT_TASK "
                    "c._outputBinaryData = qvMemory.Buffer.fromString('x') c:addOutputUserData(qvMaths.Vector.new(), false) "
                    "local n = 0 for i = 1, 200000 do n = n + i end end "
                    "before = tostring(t._done) .. ' ' .. tostring(t._outputBinaryData) .. ' ' .. tostring((t:getOutputUserData(0))) "
                    "th:addTask(t) broken = false "
                    "function look() local o, u, d = t._outputBinaryData, t:getOutputUserData(1), t._done "
                    "broken = broken or ((o ~= nil or u ~= nil) and not d) return d end"))
        << failure();
    // look returns _done, so each poll is also one more check for an output shown too early.
    ASSERT_TRUE(waitFor("look()")) << failure();
    // The first three words were taken before the task was queued, when even the entry added by
    // the script read as nil. The fourth word says that no poll saw an output ahead of _done.
    EXPECT_EQ(resultOf("before .. ' ' .. tostring(broken) .. ' ' .. t._outputBinaryData:getData() .. ' ' .. "
                       "t:getOutputUserData(1).__name"),
              "false nil nil false x qvMaths.Vector");
}

// Both sides call disableGc before adding the object as owned, so Lua no longer deletes it through
// the first variable. The work function reads the input twice and drops both readers, which makes
// a collection in the worker delete the vector there.
TEST_F(LuaScriptThreads, AnOwnedUserObjectGoesToItsFirstReaderOnly)
{
    // Read twice on each side; the sanitizer reports a second delete, and a leak if no reader owned it.
    ASSERT_TRUE(run("th = qvTasks.Thread.new() th:run() t = qvTasks.Task.new() "
                    "local v = qvMaths.Vector.newVec4(1, 2, 3, 4) v:disableGc() t:addInputUserData(v, true) "
                    "t._workFunc = function() local c = qvTasks.CURRENT_TASK local a = c:getInputUserData(0) "
                    "local b = c:getInputUserData(0) b._y = 7 a = nil b = nil collectgarbage() collectgarbage() "
                    "local o = qvMaths.Vector.newVec4(5, 6, 7, 8) o:disableGc() c:addOutputUserData(o, true) end "
                    "th:addTask(t)"))
        << failure();
    ASSERT_TRUE(waitFor("t._done")) << failure();
    // Reads the vector (5, 6, 7, 8) twice in one expression: _w gives 8 and _x gives 5, so the
    // second reader still reaches the object.
    EXPECT_EQ(resultOf("t:getOutputUserData(0)._w .. ' ' .. t:getOutputUserData(0)._x"), "8 5");
    // Asks for a collection inside the test, so that the reader's deletion of the vector happens
    // while the environment is still in use.
    environment->requestGarbageCollection();
}

TEST_F(LuaScriptThreads, AnOwnedEntryTakesTheObjectFromTheAddingScript)
{
    // No disableGc: the adding script's collection runs before and after the worker's reader owns the object;
    // the sanitizer reports a second delete, or a read of the deleted vector, if both sides owned it.
    ASSERT_TRUE(run("th = qvTasks.Thread.new() th:run() t = qvTasks.Task.new() "
                    "local v = qvMaths.Vector.newVec4(1, 2, 3, 4) t:addInputUserData(v, true) "
                    "local ok, err = pcall(function() return v._x end) given = tostring(ok) .. ' ' .. err "
                    "v = nil collectgarbage() collectgarbage() "
                    "t._workFunc = function() local c = qvTasks.CURRENT_TASK local a = c:getInputUserData(0) "
                    "local o = qvMaths.Vector.newVec4(a._x + 4, 6, 7, 8) a = nil collectgarbage() collectgarbage() "
                    "c:addOutputUserData(o, true) kept = o end "
                    "th:addTask(t)"))
        << failure();
    ASSERT_TRUE(waitFor("t._done")) << failure();
    // The handover takes effect at once: even before the task is queued, the script's variable no
    // longer reaches the vector. pcall turns the error into text that can be compared.
    EXPECT_EQ(textOf(environment->getVar("given", "")),
              "false Error while calling __index on user type 'qvMaths.Vector': the object holds no native object.");
    // The work function builds its vector from the input, 1 + 4 = 5, so a first component of 5
    // also proves that the worker could still read the input after the adding script had collected
    // its side.
    EXPECT_EQ(resultOf("t:getOutputUserData(0)._x .. ' ' .. t:getOutputUserData(0)._w"), "5 8");
    environment->requestGarbageCollection();
    environment->requestGarbageCollection();
}

// The kept objects live in the worker's environment, so only another task on the same thread can
// try them; "probe" does that and sends the error texts back through its output buffer.
TEST_F(LuaScriptThreads, ACurrentTaskKeptByTheWorkFunctionFailsOnceItsTaskIsGone)
{
    // run and waitFor are member functions, so lambdas carry the fixture to the helper.
    keepACurrentTaskPastItsTask([this](const std::string& source) { return run(source); },
                                [this](const std::string& condition) { return waitFor(condition); });
    // Assertions inside the helper do not end this test by themselves.
    ASSERT_FALSE(HasFatalFailure()) << failure();
    // Each access has its own pcall, so one failure does not hide the next. Assigning gsub to a
    // single variable drops its second result, the number of replacements.
    ASSERT_TRUE(run("probe = qvTasks.Task.new() probe._workFunc = function() "
                    "local ok, err = pcall(function() return kept:getInputUserData(0) end) "
                    // Whether the work function's serialised form keeps line numbers is the interpreter's.
                    "err = err:gsub('^Error l%.%-?%d+ ', 'Error l.N ') "
                    "local readOk, readErr = pcall(function() return kept._done end) "
                    "local inOk, inErr = pcall(function() return keptIn:getSize() end) "
                    "inErr = inErr:gsub('^Error l%.%-?%d+ ', 'Error l.N ') "
                    "qvTasks.CURRENT_TASK._outputBinaryData = qvMemory.Buffer.fromString(tostring(ok) .. ' ' .. err .. "
                    "' | ' .. tostring(readOk) .. ' ' .. readErr .. ' | ' .. tostring(inOk) .. ' ' .. inErr) end "
                    "th:addTask(probe)"))
        << failure();
    ASSERT_TRUE(waitFor("probe._done")) << failure();
    // Method calls fail in the argument check, which names the method and the expected type,
    // whereas reading an attribute fails in __index with a different text. The input buffer fails
    // as well, because it went away with its task.
    EXPECT_EQ(resultOf("probe._outputBinaryData:getData()"),
              "false Error l.N while calling getInputUserData. Expected qvTasks.Task, got userdata. | "
              "false Error while calling __index on user type 'qvTasks.Task': the object holds no native object. | "
              "false Error l.N while calling getSize. Expected qvMemory.Buffer, got userdata.");
}

// Each assignment to the output replaces the buffer behind it, so an object read earlier has
// nothing left to refer to.
TEST_F(LuaScriptThreads, AnOutputCopyReadBeforeAnotherIsAssignedFailsItsUse)
{
    ASSERT_TRUE(run("th = qvTasks.Thread.new() th:run() t = qvTasks.Task.new() t._workFunc = function() "
                    "qvTasks.CURRENT_TASK._outputBinaryData = qvMemory.Buffer.fromString('ab') end th:addTask(t)"))
        << failure();
    ASSERT_TRUE(waitFor("t._done")) << failure();
    // The error is not caught in Lua, so the whole run returns false and its message is left for
    // failure().
    EXPECT_FALSE(run("local before = t._outputBinaryData t._outputBinaryData = qvMemory.Buffer.fromString('c') "
                     "before:getSize()"));
    EXPECT_EQ(failure(), "Error l.1 while calling getSize. Expected qvMemory.Buffer, got userdata.");
    // The assignment came before the failing call, so the new content is in place even though that
    // run ended in an error.
    EXPECT_EQ(resultOf("t._outputBinaryData:getData()"), "c");
}

TEST_F(LuaScriptThreads, ThreadsAndTasksCollectedWhileWorkIsQueuedOrRunning)
{
    // In the first two cases all objects are locals, so they become garbage when the script ends.
    // The third keeps "held" and "last" as globals, because it needs the thread alive until the
    // released task and the one after it have run.
    const char* const cases[] = {
        // Never started: the queued task is dropped with its thread.
        "local th = qvTasks.Thread.new() local t = qvTasks.Task.new() t._workFunc = function() end th:addTask(t)",
        // Running: collecting the thread waits for the task, then stops the worker.
        "local th = qvTasks.Thread.new() th:run() local t = qvTasks.Task.new() "
        "t._workFunc = function() local n = 0 for i = 1, 100000 do n = n + i end end th:addTask(t) th:addTask(qvTasks.Task.new())",
        // Released while queued: the thread keeps the task until it has run.
        "held = qvTasks.Thread.new() local t = qvTasks.Task.new() t._inputBinaryData = qvMemory.Buffer.new(8) "
        "t._workFunc = function() qvTasks.CURRENT_TASK._outputBinaryData = qvTasks.CURRENT_TASK._inputBinaryData end "
        "held:addTask(t) held:releaseTaskRef(t) t = nil collectgarbage() collectgarbage() last = qvTasks.Task.new() "
        "last._workFunc = function() end held:addTask(last) held:run()",
    };
    for (const char* source : cases)
    {
        SCOPED_TRACE(source);
        // Each case starts with none of the globals of the one before, which matters because
        // "last" decides the branch below.
        environment = freshEnvironment();
        ASSERT_TRUE(run(source)) << failure();
        // Only the third case sets this global; the other two have nothing to wait for and go
        // straight to the collection.
        if (environment->isVarSet("last"))
        {
            // "last" was queued behind the released task, so once it is done the released one has
            // been dealt with too.
            ASSERT_TRUE(waitFor("last._done")) << failure();
            // Leaves a running thread with one more task that no variable refers to, just before
            // the collections are requested.
            ASSERT_TRUE(run("held:releaseTaskRef(last) last = nil held:addTask(qvTasks.Task.new())")) << failure();
        }
        // Collection runs the destructors of the threads and tasks, which is what these cases
        // exercise; there is no value to compare, and getting through without a crash, hang or
        // sanitizer report is the result.
        environment->requestGarbageCollection();
        environment->requestGarbageCollection();
    }
    // An environment destroyed with work queued on a thread it never started, the task going first or last.
    ASSERT_TRUE(run("keptThread = qvTasks.Thread.new() keptTask = qvTasks.Task.new() keptThread:addTask(keptTask)")) << failure();
    // Both objects are globals and so stay reachable until the environment closes. Closing it then
    // destroys them together, with the task still queued.
    environment.reset();
}

// No worker runs here: the argument checks stay out of the repeated ThreadSanitizer run.
TEST_F(LuaBindingTest, TaskArgumentsAndIndicesAreChecked)
{
    // Indices start at 0, so with one entry index 1 is already refused, and the message gives the
    // current count. An unfinished task answers differently for outputs: getOutputUserData(5)
    // yields nil instead of an index error. In the disableGc row, tostring takes only the first
    // value of each pcall, so "false false" means that the borrowed object was refused and that v
    // lost its vector. The last row shows inputs being shared, not copied: b[1] is set after the
    // assignment and still reads as 9 through the task.
    const Snippet snippets[] = {
        {"qvTasks.Thread.new():addTask(nil)", "Error l.1 while calling addTask. Expected qvTasks.Task, got nil.", FAILS},
        {"qvTasks.Thread.new():addTask(qvMaths.Vector.new())",
         "Error l.1 while calling addTask. Expected qvTasks.Task, got userdata.", FAILS},
        {"local th, t = qvTasks.Thread.new(), qvTasks.Task.new() th:addTask(t) qvTasks.Thread.new():addTask(t)",
         "addTask: the task is handed to a thread already and has not run yet.", FAILS},
        {"qvTasks.Thread.new():releaseTaskRef(nil)", "Error l.1 while calling releaseTaskRef. Expected qvTasks.Task, got nil.",
         FAILS},
        {"qvTasks.Thread.new():runScript({})", "Error l.1 while calling runScript. Expected string, got table.", FAILS},
        {"local t = qvTasks.Task.new() t:addInputUserData(qvMaths.Vector.new(), false) t:getInputUserData(1)",
         "Index 1 is outside the 1 input user data entries of the task.", FAILS},
        {"qvTasks.Task.new():getInputUserData(-1)", "Index -1 is outside the 0 input user data entries of the task.", FAILS},
        {"qvTasks.Task.new():addInputUserData(nil, true)",
         "Error l.1 while calling addInputUserData. Expected , got nil.", FAILS},
        {"qvTasks.Task.new():addInputUserData({}, true)",
         "Error l.1 while calling addInputUserData. Expected , got table.", FAILS},
        // Only what the script owns can be handed over owned: a borrowed object stays its owner's.
        {"local t = qvTasks.Task.new() t:addInputUserData(qvMaths.Vector.new(), false) "
         "t:addOutputUserData(t:getInputUserData(0), true)",
         "addOutputUserData: the object is not the script's own, so the task cannot own it; add it with the owned flag clear.",
         FAILS},
        // Handed over once, the script's object holds nothing to hand over again.
        {"local t, v = qvTasks.Task.new(), qvMaths.Vector.new() t:addInputUserData(v, true) t:addInputUserData(v, true)",
         "Error l.1 while calling addInputUserData. Expected , got userdata.", FAILS},
        // Given up through disableGc, it is still the script's to hand on (the task deletes it, no reader having
        // taken it); a borrowed one's disableGc changes nothing.
        {"local t, v, w = qvTasks.Task.new(), qvMaths.Vector.newVec4(1, 2, 3, 4), qvMaths.Vector.new() v:disableGc() "
         "t:addInputUserData(v, true) t:addInputUserData(w, false) local b = t:getInputUserData(1) b:disableGc() "
         "result = tostring(pcall(function() t:addInputUserData(b, true) end)) .. ' ' .. tostring(pcall(function() return v._x end))",
         "false false"},
        {"qvTasks.Task.new()._inputBinaryData = 5", "Error l.1 while calling _inputBinaryData. Expected qvMemory.Buffer, got number.",
         FAILS},
        {"qvTasks.Task.new()._workFunc = 5", "Error l.1 while calling _workFunc. Expected lua function, got number.", FAILS},
        {"qvTasks.Task.new()._initScript = nil", "Error l.1 while calling _initScript. Expected qvScripts.Script, got nil.", FAILS},
        // Write-only attributes read as nil; an output assigned nil is cleared; outputs of a task never run are hidden.
        {"local t = qvTasks.Task.new() t._workFunc = function() end t._outputBinaryData = qvMemory.Buffer.new(1) "
         "t._outputBinaryData = nil t:addOutputUserData(qvMaths.Vector.new(), false) result = tostring(t._workFunc) .. ' ' .. "
         "tostring(t._initScript) .. ' ' .. tostring(t._inputBinaryData) .. ' ' .. tostring((t:getOutputUserData(5))) .. ' ' .. "
         "tostring(t._done)",
         "nil nil nil nil false"},
        // Each entry keeps the type of its own object.
        {"local t = qvTasks.Task.new() t:addInputUserData(qvMaths.Vector.new(), false) "
         "t:addInputUserData(qvMaths.Quaternion.new(), false) t:addInputUserData(qvMaths.Vector.new(), false) "
         "result = t:getInputUserData(0).__name .. ' ' .. t:getInputUserData(1).__name .. ' ' .. t:getInputUserData(2).__name",
         "qvMaths.Vector qvMaths.Quaternion qvMaths.Vector"},
        // An input buffer read through the task goes from the script's reach when another replaces it.
        {"local t = qvTasks.Task.new() t._inputBinaryData = qvMemory.Buffer.fromString('a') local before = t._inputBinaryData "
         "t._inputBinaryData = qvMemory.Buffer.fromString('bc') collectgarbage() collectgarbage() before:getSize()",
         "Error l.1 while calling getSize. Expected qvMemory.Buffer, got userdata.", FAILS},
        {"local t = qvTasks.Task.new() local b = qvMemory.Buffer.new(3) t._inputBinaryData = b b[1] = 9 "
         "result = t._inputBinaryData[1] .. ' ' .. t._inputBinaryData:getSize()",
         "9 3"},
    };
    // The rows use full namespace names, so no alias prefix is passed.
    for (const Snippet& snippet : snippets)
        check(snippet);
}

// A hundred tasks over four script threads at once, each reading its own shared input and writing its output.
TEST_F(LuaScriptThreads, HundredTasksOverFourThreads)
{
    // The index (i % 4) + 1 spreads the tasks evenly, 25 to each thread: i = 1 goes to thread 2
    // and i = 4 to thread 1. Each input is a single integer passed as raw bytes, which the work
    // function views as an integer, doubles and sends back the same way. allDone stops at the
    // first unfinished task, so most polls stay short.
    ASSERT_TRUE(run("threads, tasks = {}, {} for i = 1, 4 do threads[i] = qvTasks.Thread.new() threads[i]:run() end "
                    "for i = 1, 100 do local t = qvTasks.Task.new() local input = qvMemory.BufferCastInt.new(1) input[0] = i "
                    "t._inputBinaryData = qvMemory.Buffer.fromString(input:getData()) "
                    "t._workFunc = function() local c = qvTasks.CURRENT_TASK local view = qvMemory.BufferViewInt.view(c._inputBinaryData) "
                    "local out = qvMemory.BufferCastInt.new(1) out[0] = view[0] * 2 c._outputBinaryData = qvMemory.Buffer.fromString(out:getData()) end "
                    "tasks[i] = t threads[(i % 4) + 1]:addTask(t) end "
                    "function allDone() for i = 1, 100 do if not tasks[i]._done then return false end end return true end"))
        << failure();
    ASSERT_TRUE(waitFor("allDone()")) << failure();
    // Each task returns twice its number, so the sum is 2 * (1 + ... + 100) = 2 * 5050 = 10100. A
    // lost output would raise an error, and a mixed-up one would normally change the sum.
    EXPECT_EQ(resultOf("(function() local sum = 0 for i = 1, 100 do sum = sum + qvMemory.BufferViewInt.view(tasks[i]._outputBinaryData)[0] end "
                       "return sum end)()"),
              "10100");
    // An empty log rules out a work function that failed along the way.
    EXPECT_TRUE(engineLog.entries.empty());
}

namespace
{
    // The engine as its users start it, on the null back-end: the script runs in the engine's own environment.
    class LuaScriptThreadsInTheEngine : public qvTestSupport::NullGraphicsFixture
    {
    protected:
        void SetUp() override
        {
            qvTestSupport::NullGraphicsFixture::SetUp();
            // Installed before the tests start the engine, so lines logged during start-up are
            // captured as well.
            qvCalverin::LogManager::getInstanceRef().setReceiver(&engineLog);
        }

        void TearDown() override
        {
            // The engine goes down first, while the log receiver is still installed and the base
            // fixture has not been torn down.
            qvCalverin::Engine::shutdown();
            // engineLog is a member of this fixture, so the manager must let go of its address
            // before the fixture is destroyed.
            qvCalverin::LogManager::getInstanceRef().setReceiver(nullptr);
            qvTestSupport::NullGraphicsFixture::TearDown();
        }

        // createOrRetrieve would make a new environment if the name were not known yet, so the
        // test calls this only after Engine::initialize.
        static qvScripts::Environment& engineEnvironment()
        {
            return *qvScripts::EnvironmentManager::getInstanceRef().createOrRetrieve("QV_CALVERIN_ENV_LUA");
        }

        // Static, as is waitFor, so that its plain address can be given to the shared helpers
        // above.
        static bool run(const std::string& source)
        {
            // The script object lasts only for this call; the globals and functions it defines
            // stay in the environment for the next run.
            qvScripts::Script script;
            script.setName("mistake");
            script.setTargetInterpreter(qvScripts::INTERPRETER::LUA);
            script.setSources(source.c_str());
            // False stands for a compile error as well as a runtime error, but lastError reads
            // only the execution result, so it describes just the second kind.
            return script.load() && engineEnvironment().execute(script);
        }

        static std::string lastError() { return textOf(engineEnvironment().getLastExecutionResult()._failureMessage); }

        static bool waitFor(const std::string& condition) { return waitIn(engineEnvironment(), &run, condition); }

        qvTestSupport::CapturingLogger engineLog;
    };
}

TEST_F(LuaScriptThreadsInTheEngine, EachMemoryMistakeOfAScriptIsAnErrorAndTheEngineRunsOn)
{
    qvGraphics::Configuration configuration;
    ASSERT_TRUE(qvCalverin::Engine::initialize(configuration));
    struct Mistake
    {
        const char* source;
        const char* error;
    };
    // Each source is valid Lua that fails while running. The texts are the same kind of errors the
    // plain environment gives, here raised inside the engine's own environment.
    const Mistake mistakes[] = {
        // Handing a task an object the script does not own.
        {"local t = qvTasks.Task.new() t:addInputUserData(qvMaths.Vector.new(), false) "
         "t:addInputUserData(t:getInputUserData(0), true)",
         "addInputUserData: the object is not the script's own, so the task cannot own it; add it with the owned flag clear."},
        // Using an object after handing it over owned.
        {"local t, v = qvTasks.Task.new(), qvMaths.Vector.new() t:addInputUserData(v, true) v:dotProductVec3(v)",
         "Error l.1 while calling dotProductVec3. Expected qvMaths.Vector, got userdata."},
        // Using a scene node after erasing it.
        {"local n = qvGraphics.NodeManager.createOrRetrieve('mistake') qvGraphics.NodeManager.erase('mistake') "
         "n:getPositionAbsolute()",
         "Error l.1 while calling getPositionAbsolute. Expected qvGraphics.Node, got userdata."},
    };
    // All mistakes run in the same environment one after another, so each also shows that the one
    // before left it usable.
    for (const Mistake& mistake : mistakes)
    {
        SCOPED_TRACE(mistake.source);
        EXPECT_FALSE(run(mistake.source));
        // Searches for the text instead of comparing the whole message, so anything the
        // interpreter puts around it does not matter.
        EXPECT_NE(lastError().find(mistake.error), std::string::npos) << lastError();
    }

    // Keeping the current task of a work function beyond its task: the next task's use of it fails its work.
    keepACurrentTaskPastItsTask(&run, &waitFor);
    // The helper's own assertions only end the helper, so this stops the test when its setup
    // failed.
    ASSERT_FALSE(HasFatalFailure()) << lastError();
    // "th" and "kept" come from the helper. "probe" does not catch its error, and "after" is
    // queued behind it on the same thread to show that the worker carries on with the next task.
    ASSERT_TRUE(run("probe = qvTasks.Task.new() probe._workFunc = function() kept:getInputUserData(0) end th:addTask(probe) "
                    "after = qvTasks.Task.new() after._workFunc = function() "
                    "qvTasks.CURRENT_TASK._outputBinaryData = qvMemory.Buffer.fromString('still running') end th:addTask(after)"))
        << lastError();
    // The failed task reports _done too, so waiting for both does not run into the time limit.
    ASSERT_TRUE(waitFor("probe._done and after._done")) << lastError();
    const std::vector<std::string> lines = engineLog.messagesFrom("qvCalverin::lua");
    // Only the two lines of "probe" are expected. The mistakes above were handed back to the
    // caller through the execution result and logged nothing under this source.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Runtime error during script execution :");
    EXPECT_NE(lines[1].find("while calling getInputUserData. Expected qvTasks.Task, got userdata."), std::string::npos)
        << lines[1];

    // The engine, its environment and the script thread go on.
    ASSERT_TRUE(run("result = after._outputBinaryData:getData() .. ' ' .. qvMaths.Vector.newVec3(1, 2, 3)._z")) << lastError();
    // The text was written by the task that followed the failed one, and the 3 is the _z of a
    // vector made afterwards in the engine's environment, so both sides still work.
    EXPECT_EQ(textOf(engineEnvironment().getVar("result", "")), "still running 3");
    EXPECT_TRUE(qvGraphics::MainSystem::getInstanceRef().isInitialized());
}
