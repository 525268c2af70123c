/*
 * Checks the runner itself: the order of hooks, bodies and notifications, the filters, the
 * handling of exceptions, and the registry and record types underneath. Sample classes are
 * registered once, and each test picks the ones it needs with an anchored name filter. The hooks
 * and bodies of the samples write to a shared call list, while a recording observer collects the
 * notifications, so the two orders are compared separately. Both the call list and the refusal
 * counter outlive a test and must be reset by tests that depend on them.
 */
#include "RecordingObserver.h"

#include <QuenvarDebug/LogManager.h>
#include <QuenvarDebug/UnitTester.h>

#include <testSupport/CapturingLogger.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace qvDebug;
using qvDebugTests::RecordingObserver;

namespace
{
    // Logger and observer are members, so each test starts with both empty. The receiver is
    // detached in TearDown, before the logger it points to is destroyed.
    class RunTest : public ::testing::Test
    {
    protected:
        void SetUp() override { LogManager::getInstance()->setReceiver(&logger); }
        void TearDown() override { LogManager::getInstance()->setReceiver(nullptr); }

        // Returns a copy of all events recorded so far, so a test that calls this more than once
        // clears the observer in between. An empty function filter selects every function.
        std::vector<std::string> run(const char* classFilter, const char* functionFilter = "")
        {
            TestRunParameters parameters;
            parameters.setClassNameFilter(classFilter);
            parameters.setFunctionNameFilter(functionFilter);
            parameters.setObserver(&observer);
            UnitTester::run(parameters);
            return observer.events;
        }

        // A separator is an empty message logged from TestClass. The count covers the whole test,
        // not just the latest run.
        size_t separators() const
        {
            size_t count = 0;
            for (const auto& e : logger.entries)
                count += e.source == "TestClass" && e.message.empty() ? 1 : 0;
            return count;
        }

        qvTestSupport::CapturingLogger logger;
        RecordingObserver observer;
    };

    // Registered once for the whole program: the registry only grows.
    struct OrderClasses
    {
        // The registry never frees its classes: the test owns them.
        std::vector<std::unique_ptr<TestClass>> owned;
        std::vector<std::string> calls;
        int functionInitCalls = 0;

        // Classes live on the heap, so the pointers handed to the registry stay valid when the
        // vector grows and moves its elements.
        TestClass* own(const char* name)
        {
            owned.push_back(std::make_unique<TestClass>(name));
            return owned.back().get();
        }

        // The hooks capture this, so the object must live as long as runs can reach its classes.
        // Registration order is also the order in which the classes run.
        OrderClasses()
        {
            UnitTester::registerTestClass([this] {
                TestClass* c = own("OrderHooks");
                c->setClassInitFunction([this] { calls.push_back("classInit"); return true; });
                c->setClassShutdownFunction([this] { calls.push_back("classShutdown"); });
                // The counter goes up per call, not per function, so calls 3, 6 and so on are
                // refused. Starting from 0, the third call belongs to the function named refused.
                c->setTestFunctionInitFunction([this] {
                    calls.push_back("functionInit");
                    // The third function is refused.
                    return ++functionInitCalls % 3 != 0;
                });
                c->setTestFunctionShutdownFunction([this] { calls.push_back("functionShutdown"); });
                c->getFunctionSet().registerFunction("passes", [this] { calls.push_back("body passes"); });
                c->getFunctionSet().registerFunction("fails", [this] {
                    calls.push_back("body fails");
                    // The check throws, so the line after it must not show up in the call list.
                    TestUtils::check(false, "expected failure");
                    calls.push_back("after check");
                });
                c->getFunctionSet().registerFunction("refused", [this] { calls.push_back("body refused"); });
                // An empty callable is counted among the six functions, but it gets no hooks and
                // no notifications.
                c->getFunctionSet().registerFunction("empty", std::function<void()>());
                c->getFunctionSet().registerFunction("throws", [] { throw std::runtime_error("boom"); });
                // An int is not a std::exception, so this reaches the runner's handling of unknown
                // exceptions, where there is no message to report.
                c->getFunctionSet().registerFunction("throwsOther", [] { throw 42; });
                return c;
            });
            UnitTester::registerTestClass([this] {
                TestClass* c = own("OrderBypassed");
                // Refusing here bypasses the whole class. The hooks and the body below record
                // calls just to prove that they are not made.
                c->setClassInitFunction([] { return false; });
                c->setClassShutdownFunction([this] { calls.push_back("bypassed shutdown"); });
                c->setTestFunctionInitFunction([this] { calls.push_back("bypassed functionInit"); return true; });
                c->getFunctionSet().registerFunction("never", [this] { calls.push_back("bypassed body"); });
                return c;
            });
            UnitTester::registerTestClass([this] {
                TestClass* c = own("OrderTimed");
                c->getFunctionSet().registerFunction("sleeps", [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
                return c;
            });
            UnitTester::registerTestClass([this] {
                TestClass* c = own("OrderHookThrows");
                // Unlike an exception from a test body, one from a hook is not turned into a
                // failure but leaves the run.
                c->setClassShutdownFunction([] { throw std::runtime_error("hook"); });
                c->getFunctionSet().registerFunction("fine", [] {});
                return c;
            });
        }
    };

    OrderClasses& orderClasses()
    {
        // Created on first use, so the sample classes are registered once however many tests ask
        // for them.
        static OrderClasses classes;
        return classes;
    }
}

TEST_F(RunTest, NotificationsAndHooksComeInTheRunnersOrder)
{
    OrderClasses& classes = orderClasses();
    classes.calls.clear();
    // Without this reset, calls from an earlier test would shift the refusal to another function.
    classes.functionInitCalls = 0;
    const std::vector<std::string> expected = {
        "runLaunch",
        "classLaunch:OrderHooks:6/6",
        "testLaunch:passes",
        "testSuccess:passes",
        "testLaunch:fails",
        "testFailure:fails:expected failure",
        "testBypass:refused",
        "testLaunch:throws",
        "testFailure:throws:Exception thrown : boom",
        "testLaunch:throwsOther",
        "testFailure:throwsOther:Unknown exception thrown",
        "classEnd:OrderHooks:6/6",
        "classBypass:OrderBypassed:1/1",
        "runEnd",
    };
    EXPECT_EQ(run("^Order(Hooks|Bypassed)$"), expected);
    // The third functionInit is the refused one, so neither a body nor a functionShutdown follows
    // it. Functions that throw still get their functionShutdown, and classShutdown comes once at
    // the end. Nothing from OrderBypassed appears.
    const std::vector<std::string> calls = {
        "classInit",    "functionInit", "body passes",      "functionShutdown", "functionInit", "body fails",
        "functionShutdown", "functionInit", "functionInit", "functionShutdown", "functionInit", "functionShutdown",
        "classShutdown",
    };
    EXPECT_EQ(classes.calls, calls);
    EXPECT_FALSE(observer.launchSawResult);
    EXPECT_TRUE(observer.successesHadEmptyResults);
    // Separators follow each run function but the last by index: passes, fails, throws.
    EXPECT_EQ(separators(), 3u);
}

TEST_F(RunTest, FiltersSelectClassesAndFunctions)
{
    orderClasses();
    EXPECT_EQ(run("^NoSuchClass$"), (std::vector<std::string>{"runLaunch", "runEnd"}));
    observer.events.clear();
    // No selected function: not a word about the class, not even its refusing class-init hook.
    EXPECT_EQ(run("^Order(Hooks|Bypassed)$", "^nothing$"), (std::vector<std::string>{"runLaunch", "runEnd"}));
    observer.events.clear();
    // After five init calls in an earlier test the next one would be the sixth, 6 % 3 is 0, and
    // passes would be refused.
    orderClasses().functionInitCalls = 0;
    // The empty callable is counted in the filtered count though it never runs.
    const std::vector<std::string> expected = {"runLaunch", "classLaunch:OrderHooks:2/6", "testLaunch:passes",
                                               "testSuccess:passes", "classEnd:OrderHooks:2/6", "runEnd"};
    EXPECT_EQ(run("^OrderHooks$", "^(passes|empty)$"), expected);
    // Although passes is the one function that runs, it is followed by a separator, because the
    // empty callable after it is the last by index.
    EXPECT_EQ(separators(), 1u);
}

TEST_F(RunTest, InvalidFilterIsLoggedAndSelectsNothing)
{
    orderClasses();
    // The unclosed group makes the expression invalid. The run still starts and ends, but it
    // selects no class, rather than all of them.
    EXPECT_EQ(run("(unclosed"), (std::vector<std::string>{"runLaunch", "runEnd"}));
    ASSERT_FALSE(logger.entries.empty());
    EXPECT_EQ(logger.entries[0].message, "Invalid filter expression : (unclosed");
    EXPECT_EQ(logger.entries[0].source, "UnitTester");
}

TEST_F(RunTest, BodyTimeIsMeasuredInMicroseconds)
{
    orderClasses();
    run("^OrderTimed$");
    ASSERT_EQ(observer.times.size(), 1u);
    // The 20 ms sleep is at least 20000 microseconds. A value in milliseconds would be about 20
    // and fail here, while one in nanoseconds would break the upper limit, which is wide enough
    // for a slow machine.
    EXPECT_GE(observer.times[0], 20000u);
    EXPECT_LT(observer.times[0], 5000000u);
}

TEST_F(RunTest, HookExceptionsLeaveTheRunAndTheNextRunStillWorks)
{
    orderClasses();
    EXPECT_THROW(run("^OrderHookThrows$"), std::runtime_error);
    // The body had already succeeded when the shutdown hook threw, so both classEnd and runEnd are
    // missing.
    EXPECT_EQ(observer.events, (std::vector<std::string>{"runLaunch", "classLaunch:OrderHookThrows:1/1",
                                                         "testLaunch:fine", "testSuccess:fine"}));
    observer.events.clear();
    // Six events make a complete run of one function, so the aborted run left nothing behind that
    // blocks the next.
    EXPECT_EQ(run("^OrderTimed$").size(), 6u);
}

TEST(Registration, FunctionSetsAndClassesKeepOrderAndFilters)
{
    FunctionSet set;
    int calls = 0;
    // The returned function can be called directly, outside a run, and executes the registered
    // body.
    const std::function<void()> stored = set.registerFunction("ab", [&calls] { ++calls; });
    set.registerFunction("ba", [] {});
    set.registerFunction("a", [] {});
    stored();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(set.getSetSize(), 3u);
    // Valid indexes are 0 to 2. The index equal to the size gives null.
    EXPECT_EQ(set.getTestFunction(3), nullptr);
    ASSERT_NE(set.getTestFunction(0), nullptr);
    EXPECT_EQ(RecordingObserver::text(set.getTestFunction(0)->getName()), "ab");

    struct Case
    {
        const char* filter;
        std::vector<std::string> names;
    };
    // A filter matches anywhere in the name unless it is anchored: "b" finds both ab and ba, while
    // "^a$" finds just a. Results keep registration order.
    const Case cases[] = {{"", {"ab", "ba", "a"}}, {"^a", {"ab", "a"}}, {"b", {"ab", "ba"}}, {"^a$", {"a"}}, {"x", {}}};
    for (const Case& c : cases)
    {
        std::vector<std::string> names;
        for (TestFunction* f : set.getTestFunctions(c.filter))
            names.push_back(RecordingObserver::text(f->getName()));
        EXPECT_EQ(names, c.names) << c.filter;
    }

    TestClass unnamed;
    EXPECT_TRUE(unnamed.getName().empty());
    // The true comes from the setter, not from the hook, which would return false. An empty
    // function is accepted too and takes the hook away again.
    EXPECT_TRUE(unnamed.setClassInitFunction([] { return false; }));
    EXPECT_TRUE(static_cast<bool>(unnamed.getClassInitFunction()));
    EXPECT_TRUE(unnamed.setClassInitFunction(std::function<bool()>()));
    EXPECT_FALSE(static_cast<bool>(unnamed.getClassInitFunction()));
    EXPECT_FALSE(static_cast<bool>(unnamed.getFunctionShutdownFunction()));
}

TEST(Registration, RegistryKeepsEveryClassInOrder)
{
    qvTestSupport::CapturingLogger logger;
    LogManager::getInstance()->setReceiver(&logger);
    // These are static because the registry keeps the pointers after this test has returned.
    static TestClass twice("RegistryTwice");
    static TestClass unnamed;
    // Other tests may already have registered classes, so the checks below are relative to this
    // count.
    const uint32_t before = UnitTester::getRegisteredTestClassCount();
    EXPECT_EQ(UnitTester::registerTestClass([] { return &twice; }), &twice);
    UnitTester::registerTestClass([] { return &twice; });
    UnitTester::registerTestClass([] { return &unnamed; });
    // A missing factory or class is refused with a message.
    EXPECT_EQ(UnitTester::registerTestClass(std::function<TestClass*()>()), nullptr);
    EXPECT_EQ(UnitTester::registerTestClass([]() -> TestClass* { return nullptr; }), nullptr);
    // Detached before the first assertion that can leave the test early, since the receiver points
    // at a local logger.
    LogManager::getInstance()->setReceiver(nullptr);
    ASSERT_EQ(logger.entries.size(), 2u);
    EXPECT_EQ(logger.entries[0].message, "Empty test class factory");

    // The same class counts twice, because duplicates are not filtered out, and the two refused
    // registrations add nothing.
    EXPECT_EQ(UnitTester::getRegisteredTestClassCount(), before + 3);
    EXPECT_EQ(UnitTester::getRegisteredClasses("^RegistryTwice$").getSize(), 2u);
    const qvMemory::BufferCast<TestClass*> all = UnitTester::getRegisteredClasses("");
    ASSERT_EQ(all.getSize(), before + 3);
    // New classes go to the end, so the last index holds the unnamed class registered last.
    EXPECT_EQ(all[before + 2], &unnamed);
    EXPECT_EQ(UnitTester::getAllTests().getSize(), all.getSize());
}

TEST(TestRecords, DefaultsAndCopies)
{
    const TestRunResult success;
    EXPECT_TRUE(success.getSuccess());
    EXPECT_TRUE(success.getRejectionReason().empty());
    const TestRunResult reason("why");
    EXPECT_FALSE(reason.getSuccess());
    EXPECT_EQ(RecordingObserver::text(reason.getRejectionReason()), "why");
    EXPECT_TRUE(reason.getRejectionStack().empty());

    // Assigned in the inner block and checked after it, when the exception and its stack are gone,
    // so the result must hold its own copy of both.
    TestRunResult fromException;
    {
        qvMemory::BufferCast<TestStackLevel> stack;
        stack.append(TestStackLevel("inner", 12));
        stack.append(TestStackLevel("outer", 34));
        const TestRunException exception("failed here", stack);
        fromException = exception;
        const TestRunException copy(exception);
        EXPECT_EQ(copy.getRejectionStack().getSize(), 2u);
    }
    EXPECT_FALSE(fromException.getSuccess());
    ASSERT_EQ(fromException.getRejectionStack().getSize(), 2u);
    EXPECT_EQ(RecordingObserver::text(fromException.getRejectionStack()[1].getFunctionName()), "outer");
    EXPECT_EQ(fromException.getRejectionStack()[1].getLine(), 34u);
    EXPECT_EQ(TestRunException().getRejectionStack().getSize(), 0u);

    std::string filter = "Vec";
    TestRunParameters parameters;
    parameters.setClassNameFilter(filter.c_str());
    // Changing the source afterwards must not alter the stored filter, which shows that the
    // parameters copy the text.
    filter[0] = 'X';
    EXPECT_EQ(RecordingObserver::text(parameters.getClassNameFilter()), "Vec");
    const TestRunParameters copy(parameters);
    EXPECT_EQ(RecordingObserver::text(copy.getClassNameFilter()), "Vec");
    EXPECT_EQ(copy.getObserver(), nullptr);

    const TestFunctionObserverInformation function;
    EXPECT_TRUE(function.getName().empty());
    EXPECT_EQ(function.getTimeMicroS(), 0u);
    EXPECT_EQ(function.getRunResult(), nullptr);
}

TEST(TestUtils, CheckThrowsOnlyOnFailureWithTheMessage)
{
    EXPECT_NO_THROW(TestUtils::check(true, "never"));
    try
    {
        // The explicit length of 3 carries the zero byte in the middle. Code that treated the
        // message as a C string would keep just "a".
        TestUtils::check(false, qvMemory::StringView("a\0b", 3));
        // Reached only if the check returns, which would otherwise let the test pass without
        // testing anything.
        FAIL() << "check(false) returned";
    }
    catch (const TestRunException& exception)
    {
        EXPECT_EQ(RecordingObserver::text(exception.getRejectionReason()), std::string("a\0b", 3));
    }
}
