#include "LuaBindingFixture.h"

#include <thread>
#include <vector>

using namespace qvCalverinTests;

// Script threads set up environments of their own at the same time: the registrations share only the name
// strings and the binding tables, which are made once. Run under ThreadSanitizer in a process of its own, so
// that the first set-up of all happens on the threads.
TEST(LuaRegistrationThreads, EightEnvironmentsSetUpAtOnce)
{
    qvTestSupport::CapturingLogger engineLog;
    qvTestSupport::CapturingLogger scriptsLog;
    qvCalverin::LogManager::getInstanceRef().setReceiver(&engineLog);
    qvScripts::LogManager::getInstanceRef().setReceiver(&scriptsLog);

    constexpr int THREADS = 8;
    const char* const source =
        "local c = qvMaths.BufferCastVector.new(2) c[1] = qvMaths.Vector.newVec4(1, 2, 3, 4) "
        "local b = qvMemory.Buffer.new(8) local v = qvMemory.BufferViewFloat.view(b) v[1] = c[1]._w "
        "local f = qvMemory.BufferCastFloat.new(1) f[0] = qvMaths.MathConstants.PI "
        "local m = qvMaths.Matrix.new() m._m[1][2] = 3 print(qvExport.ARRAY_NATURE) "
        "result = tostring(c[1]) .. ' ' .. b[7] .. ' ' .. m:get(0, 1) .. ' ' .. #f:getData() .. ' ' .. "
        "qvGraphics.RESOURCE_LOAD_STATE.LOADED";
    std::vector<std::string> results(THREADS);
    std::vector<std::thread> threads;
    for (int i = 0; i < THREADS; ++i)
        threads.emplace_back([&results, source, i]() {
            qvScripts::Environment environment;
            environment.setEnvironmentFor(qvScripts::INTERPRETER::LUA);
            qvCalverin::lua::LuaEngine::initialize(&environment);
            qvScripts::Script script;
            script.setName("threaded");
            script.setTargetInterpreter(qvScripts::INTERPRETER::LUA);
            script.setSources(source);
            if (script.load() && environment.execute(script))
                results[static_cast<size_t>(i)] = textOf(environment.getVar("result", ""));
            else
                results[static_cast<size_t>(i)] = textOf(environment.getLastExecutionResult()._failureMessage);
        });
    for (std::thread& thread : threads)
        thread.join();

    for (const std::string& result : results)
        EXPECT_EQ(result, "Vec(1.000000, 2.000000, 3.000000, 4.000000) 64 3 4 3");
    EXPECT_EQ(engineLog.messagesFrom("qvCalverin::lua"), std::vector<std::string>(THREADS, "3"));
    EXPECT_TRUE(scriptsLog.entries.empty());
    qvScripts::LogManager::getInstanceRef().setReceiver(nullptr);
    qvCalverin::LogManager::getInstanceRef().setReceiver(nullptr);
}
