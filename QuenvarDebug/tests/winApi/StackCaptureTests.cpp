/*
 * Checks that a failed check brings its call stack along, both to an observer during a run and in
 * the exception thrown outside one. A class with a single failing function is registered and run
 * under an observer that records the stack. The recorded names are then searched for the check and
 * for the method that ran the function.
 */
#include <QuenvarDebug/TestObserver.h>
#include <QuenvarDebug/TestRunResult.h>
#include <QuenvarDebug/UnitTester.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvDebug;

namespace
{
    // Copies the names into its own strings so that they can be examined after the run. The level
    // count includes unnamed frames; the list of names leaves them out but keeps their order.
    class StackObserver : public TestObserver
    {
    public:
        void onTestFailure(const TestFunctionObserverInformation& information) override
        {
            const qvMemory::BufferView<TestStackLevel> stack = information.getRunResult()->getRejectionStack();
            levels = stack.getSize();
            for (const TestStackLevel& level : stack)
            {
                const std::string name(level.getFunctionName().getData(), level.getFunctionName().getSize());
                if (!name.empty())
                    names.push_back(name);
            }
        }
        size_t levels = 0;
        std::vector<std::string> names;
    };
}

TEST(StackCapture, FailedCheckCarriesTheCallStack)
{
    // Static because the registry is handed its address and the class must outlive this test.
    static TestClass stackClass("StackCaptureSample");
    stackClass.getFunctionSet().registerFunction("fails", [] { TestUtils::check(false, "captured"); });
    UnitTester::registerTestClass([] { return &stackClass; });

    StackObserver observer;
    TestRunParameters parameters;
    parameters.setClassNameFilter("^StackCaptureSample$");
    parameters.setObserver(&observer);
    UnitTester::run(parameters);
    EXPECT_GE(observer.levels, 1u);
    // With symbols present (DWARF 4, see the build), the levels name the frames, innermost first. Wine's
    // handler gives no line numbers for them.
    const auto position = [&observer](const char* name) {
        for (size_t i = 0; i < observer.names.size(); ++i)
            if (observer.names[i] == name)
                return static_cast<int>(i);
        // A name that was not captured gives -1, which the first check below turns into a failure.
        return -1;
    };
    const int check = position("qvDebug::TestUtils::check");
    const int execute = position("qvDebug::TestClass::execute");
    EXPECT_GE(check, 0);
    // Innermost frames come first, so the caller must have the larger index.
    EXPECT_GT(execute, check);

    // Outside a run the levels are still there, unnamed.
    try
    {
        TestUtils::check(false, "outside");
    }
    catch (const TestRunException& exception)
    {
        EXPECT_GE(exception.getRejectionStack().getSize(), 1u);
        // A copied exception has to keep its levels.
        const TestRunException copy(exception);
        EXPECT_EQ(copy.getRejectionStack().getSize(), exception.getRejectionStack().getSize());
    }
}
