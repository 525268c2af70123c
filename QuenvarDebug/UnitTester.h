#pragma once

#include <QuenvarDebug/TestClass.h>
#include <QuenvarDebug/TestUtils.h>
#include <QuenvarMemory/BufferCast.h>

#include <cstdint>
#include <functional>

namespace qvDebug
{
    // The process-wide registry of test classes and the runner over it. The registry never frees the
    // classes: they must outlive its use.
    class QV_DEBUG_API UnitTester
    {
    public:
        // Calls the factory at once and keeps what it returns.
        static TestClass* registerTestClass(const std::function<TestClass*()>& factory);
        // Classes whose name the filter matches (as FunctionSet::getTestFunctions), in registration order.
        static qvMemory::BufferCast<TestClass*> getRegisteredClasses(const qvMemory::StringView& filter);
        static uint32_t getRegisteredTestClassCount();
        static qvMemory::BufferCast<TestClass*> getAllTests();

        // One complete run; without an observer in the parameters the console report goes to the log manager.
        static void run(const TestRunParameters& parameters);
    };
}
