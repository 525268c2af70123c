/*
 * Calls the stage methods of the lambda-backed tasks directly, with no thread involved, and reads
 * counters captured by reference to see which function ran. Originals and copies are changed apart
 * from each other to show that each holds its own function. The last test follows the lifetime of
 * a capture through a weak_ptr.
 */
#include <QuenvarTasks/LambdaSchedulerTask.h>
#include <QuenvarTasks/LambdaTask.h>

#include <gtest/gtest.h>

#include <memory>

using qvTasks::LambdaSchedulerTask;
using qvTasks::LambdaTask;

TEST(LambdaTask, RunsItsFunctionOrNothing)
{
    LambdaTask empty;
    empty.onAsyncWork();

    int calls = 0;
    LambdaTask task([&calls] { ++calls; });
    LambdaTask copy(task);
    task.onAsyncWork();
    copy.onAsyncWork();
    EXPECT_EQ(calls, 2);

    task.setAsyncWorkFunction([&calls] { calls += 10; });
    task.onAsyncWork();
    // The copy still holds the first lambda, so the count goes 2 + 10 + 1 = 13. After the
    // assignment below it adds 10 as well, giving 23.
    copy.onAsyncWork();
    EXPECT_EQ(calls, 13);
    copy = task;
    copy.onAsyncWork();
    EXPECT_EQ(calls, 23);
}

TEST(LambdaSchedulerTask, EachStageCallsItsOwnFunction)
{
    int async = 0;
    int sync = 0;
    LambdaSchedulerTask syncOnly;
    syncOnly.setSyncFunction([&sync] { ++sync; });
    syncOnly.onAsyncWork();
    EXPECT_EQ(sync, 0);
    syncOnly.onSync();
    EXPECT_EQ(sync, 1);

    LambdaSchedulerTask both([&async] { ++async; }, [&sync] { sync += 10; });
    LambdaSchedulerTask copy(both);
    // Clearing the original after copying must not reach the copy: only the copy adds to async,
    // and sync goes from 1 to 11.
    both.setAsyncWorkFunction(nullptr);
    both.onAsyncWork();
    copy.onAsyncWork();
    copy.onSync();
    EXPECT_EQ(async, 1);
    EXPECT_EQ(sync, 11);
}

TEST(LambdaTask, DeletingThroughTheBaseDestroysTheFunctions)
{
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> watch = captured;
    qvTasks::Task* task = new LambdaTask([captured] { ++*captured; });
    qvTasks::Task* schedulerTask = new LambdaSchedulerTask([captured] {}, [captured] {});
    // Without this reset the test's own reference would keep the int alive and watch could not
    // expire.
    captured.reset();
    task->onAsyncWork();
    EXPECT_FALSE(watch.expired());
    delete task;
    EXPECT_FALSE(watch.expired());
    delete schedulerTask;
    EXPECT_TRUE(watch.expired());
}
