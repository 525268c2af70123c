#include <QuenvarDebug/TestObserver.h>
#include <QuenvarDebug/TestRunResult.h>
#include <QuenvarDebug/UnitTester.h>

#include <gtest/gtest.h>

#include <string>

using namespace qvDebug;

namespace
{
    class StackObserver : public TestObserver
    {
    public:
        void onTestFailure(const TestFunctionObserverInformation& information) override
        {
            const qvMemory::BufferView<TestStackLevel> stack = information.getRunResult()->getRejectionStack();
            levels = stack.getSize();
            for (const TestStackLevel& level : stack)
                if (!level.getFunctionName().empty())
                    ++named;
        }
        size_t levels = 0;
        size_t named = 0;
    };
}

TEST(StackCapture, FailedCheckCarriesTheCallStack)
{
    static TestClass stackClass("StackCaptureSample");
    stackClass.getFunctionSet().registerFunction("fails", [] { TestUtils::check(false, "captured"); });
    UnitTester::registerTestClass([] { return &stackClass; });

    StackObserver observer;
    TestRunParameters parameters;
    parameters.setClassNameFilter("^StackCaptureSample$");
    parameters.setObserver(&observer);
    UnitTester::run(parameters);
    EXPECT_GE(observer.levels, 1u);

    // Outside a run the levels are still there, unnamed.
    try
    {
        TestUtils::check(false, "outside");
    }
    catch (const TestRunException& exception)
    {
        EXPECT_GE(exception.getRejectionStack().getSize(), 1u);
        const TestRunException copy(exception);
        EXPECT_EQ(copy.getRejectionStack().getSize(), exception.getRejectionStack().getSize());
    }
}
