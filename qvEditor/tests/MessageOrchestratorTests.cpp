/*
 * Checks the two message queues, one drained by the UI and one by the engine, and the worker pool.
 * Posting hands a message over to the orchestrator, and a drain runs its handler and then deletes
 * it. What a handler posts during a drain waits for the next one. Most tests use messages that
 * note their run and their deletion in a shared journal, so the order of events is compared as a
 * plain list of strings. The journal has to outlive the messages, as they write to it even when
 * they are deleted.
 */
#include "EditorTestSupport.h"

#include <qvEditor/core/LogMessage.h>
#include <qvEditor/core/WorkerPool.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using qvEditor::MessageOrchestrator;
using qvEditorTests::JournalMessage;

namespace
{
    MessageOrchestrator* orchestrator() { return MessageOrchestrator::getInstance(); }

    class Orchestrator : public qvEditorTests::EditorTest
    {
    };

    class OrchestratorThreads : public qvEditorTests::EditorTest
    {
    };

    TEST_F(OrchestratorThreads, TenMessagesFromAnotherThreadRunOnTheUiDrainInOrderEachDeletedAfterItsHandler)
    {
        std::vector<std::string> journal;
        std::thread poster([&] {
            for (int i = 0; i < 10; ++i)
                orchestrator()->postToUi(new JournalMessage(journal, std::to_string(i)));
        });
        poster.join();
        // Nothing has run on the posting thread, although each post asked the UI to wake up. The
        // join above makes it safe to read the journal and the counter here.
        EXPECT_TRUE(journal.empty());
        EXPECT_EQ(wakeUps, 10);

        orchestrator()->executeUiMessages();
        // Each deletion is expected right after its own handler and before the next message runs:
        // "ui 0", "delete 0", "ui 1" and so on.
        std::vector<std::string> expected;
        for (int i = 0; i < 10; ++i)
        {
            expected.push_back("ui " + std::to_string(i));
            expected.push_back("delete " + std::to_string(i));
        }
        EXPECT_EQ(journal, expected);
    }

    TEST_F(Orchestrator, APostFromAUiHandlerRunsAtTheNextDrainAndOneFromAnEngineHandlerAtTheNextTurn)
    {
        std::vector<std::string> journal;
        // The handler posts while its own queue is being drained. If the new message joined the
        // running drain, a handler that keeps posting itself again would never let the drain end.
        orchestrator()->postToUi(new JournalMessage(journal, "first", [&] {
            orchestrator()->postToUi(new JournalMessage(journal, "second"));
        }));
        orchestrator()->executeUiMessages();
        EXPECT_EQ(journal, (std::vector<std::string>{"ui first", "delete first"}));
        orchestrator()->executeUiMessages();
        EXPECT_EQ(journal.back(), "delete second");

        journal.clear();
        orchestrator()->postToEngine(new JournalMessage(journal, "turn1", [&] {
            orchestrator()->postToEngine(new JournalMessage(journal, "turn2"));
        }));
        orchestrator()->executeEngineMessages();
        EXPECT_EQ(journal, (std::vector<std::string>{"engine turn1", "delete turn1"}));
        orchestrator()->executeEngineMessages();
        EXPECT_EQ(journal, (std::vector<std::string>{"engine turn1", "delete turn1", "engine turn2", "delete turn2"}));
        // Posting to the engine wakes nothing.
        EXPECT_EQ(wakeUps, 2);
    }

    TEST_F(Orchestrator, AHandlerThatDrainsAgainContinuesTheSameBatchAndNoMessageRunsTwice)
    {
        std::vector<std::string> journal;
        // The batch is modal, b, c. The handler of the first message drains again, as a modal loop
        // would, and that inner drain runs b and c.
        orchestrator()->postToUi(new JournalMessage(journal, "modal", [&] {
            // A message of the next batch, posted while the modal loop runs: it waits for the next drain.
            orchestrator()->postToUi(new JournalMessage(journal, "later"));
            orchestrator()->executeUiMessages();
            journal.push_back("modal loop ends");
        }));
        orchestrator()->postToUi(new JournalMessage(journal, "b"));
        orchestrator()->postToUi(new JournalMessage(journal, "c"));
        // When the modal handler returns, this outer drain finds b and c already taken and does
        // not run them again. "delete modal" comes last because its handler was running all that
        // time.
        orchestrator()->executeUiMessages();
        EXPECT_EQ(journal, (std::vector<std::string>{"ui modal", "ui b", "delete b", "ui c", "delete c",
                                                     "modal loop ends", "delete modal"}));
        journal.clear();
        orchestrator()->executeUiMessages();
        EXPECT_EQ(journal, (std::vector<std::string>{"ui later", "delete later"}));
    }

    TEST_F(Orchestrator, MessagesStillQueuedAtTheEndAreDeletedWithoutRunning)
    {
        std::vector<std::string> journal;
        orchestrator()->postToUi(new JournalMessage(journal, "ui"));
        orchestrator()->postToEngine(new JournalMessage(journal, "engine"));
        // Killing the orchestrator deletes what is queued without calling a handler, so the
        // journal gets no "ui ui" or "engine engine" entry.
        MessageOrchestrator::kill();
        // Sorting keeps the test independent of which queue is emptied first.
        std::sort(journal.begin(), journal.end());
        EXPECT_EQ(journal, (std::vector<std::string>{"delete engine", "delete ui"}));
    }

    TEST_F(Orchestrator, ALogMessageKeepsATextThatCarriesItsCategoryAndFilesOthersUnderEditor)
    {
        // Only a bracket at the start counts as a category, so "x [y]" still gets the "[Editor]"
        // prefix.
        const struct
        {
            const char* text;
            const char* shown;
        } cases[] = {
            {"[GraphicsThread] x", "[GraphicsThread] x"},
            {"x", "[Editor] x"},
            {"", "[Editor] "},
            {"x [y]", "[Editor] x [y]"},
        };
        for (const auto& entry : cases)
            qvEditor::postLogLine(entry.text);
        // postLogLine only queues the line, so the history has it after this drain.
        orchestrator()->executeUiMessages();
        std::vector<std::string> expected;
        for (const auto& entry : cases)
            expected.push_back(entry.shown);
        EXPECT_EQ(qvEditorTests::history(), expected);
    }

    // Producers on two threads feed both queues while each queue's own thread drains it.
    TEST_F(OrchestratorThreads, ProducersAndConsumersOnBothQueuesLoseAndReorderNothing)
    {
        // Each queue has a single producer that posts 0 to 1999 in turn. The received list must
        // equal that sequence exactly, so a lost, repeated or swapped message would make it
        // differ.
        constexpr int COUNT = 2000;
        // Both handlers append to the vector passed in. Each vector is filled only by the thread
        // that drains its queue, which is why it needs no lock.
        struct Numbered : qvEditor::Message
        {
            Numbered(std::vector<int>& seen, int value) : seen(seen), value(value) {}
            void executeForUi() override { seen.push_back(value); }
            void executeForEngine() override { seen.push_back(value); }
            std::vector<int>& seen;
            int value;
        };
        std::vector<int> seenByUi;
        std::vector<int> seenByEngine;
        std::atomic<bool> producersDone{false};

        std::thread engineProducer([&] {
            for (int i = 0; i < COUNT; ++i)
                orchestrator()->postToEngine(new Numbered(seenByEngine, i));
        });
        std::thread uiProducer([&] {
            for (int i = 0; i < COUNT; ++i)
                orchestrator()->postToUi(new Numbered(seenByUi, i));
        });
        std::thread engineConsumer([&] {
            // The size is read on the thread that fills the vector. The loop goes on until the
            // producers are done and all 2000 messages have arrived, whichever comes last.
            while (!producersDone.load() || seenByEngine.size() < size_t(COUNT))
            {
                orchestrator()->executeEngineMessages();
                std::this_thread::yield();
            }
        });
        // The test's own thread plays the UI thread and drains its queue while the producers are
        // still posting.
        while (seenByUi.size() < size_t(COUNT))
        {
            orchestrator()->executeUiMessages();
            std::this_thread::yield();
        }
        engineProducer.join();
        uiProducer.join();
        producersDone = true;
        // After this join the main thread may read seenByEngine, which belonged to the consumer
        // until now.
        engineConsumer.join();

        std::vector<int> expected(COUNT);
        for (int i = 0; i < COUNT; ++i)
            expected[i] = i;
        EXPECT_EQ(seenByUi, expected);
        EXPECT_EQ(seenByEngine, expected);
    }

    class WorkerPoolThreads : public qvEditorTests::EditorTest
    {
    protected:
        void TearDown() override
        {
            // The pool is a singleton, so it is killed after each test to keep its thread and jobs
            // from reaching the next one.
            qvEditor::WorkerPool::kill();
            EditorTest::TearDown();
        }
    };

    TEST_F(WorkerPoolThreads, TwoJobsNeverOverlapAndRunInTheirOrder)
    {
        // This mutex guards all the state below, and the one condition variable serves both
        // directions: the job reports that it has started, and the test opens the gate.
        std::mutex mutex;
        std::condition_variable changed;
        bool firstStarted = false;
        bool gateOpen = false;
        int running = 0;
        int mostAtOnce = 0;
        std::vector<std::string> order;

        // The name and the gate flag are captured by value because they are parameters, gone by
        // the time the pool runs the job. The shared state is captured by reference and has to
        // outlive both jobs.
        auto job = [&](const char* name, bool waitAtGate) {
            return [&, name, waitAtGate] {
                std::unique_lock<std::mutex> lock(mutex);
                // A job counts itself before it compares. Two jobs inside together would raise the
                // mark to 2.
                mostAtOnce = std::max(mostAtOnce, ++running);
                order.push_back(name);
                if (waitAtGate)
                {
                    firstStarted = true;
                    changed.notify_all();
                    // Waiting releases the mutex, so the lock does not keep the second job out. If
                    // the pool ran it now, it would get in and be counted.
                    changed.wait(lock, [&] { return gateOpen; });
                }
                --running;
                changed.notify_all();
            };
        };
        qvEditor::WorkerPool* pool = qvEditor::WorkerPool::getInstance();
        pool->addTask(job("first", true));
        pool->addTask(job("second", false));
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return firstStarted; });
            // While the first job holds the pool's thread the second cannot have started.
            EXPECT_EQ(order, std::vector<std::string>{"first"});
            gateOpen = true;
            changed.notify_all();
            // Waiting for running to fall back to 0 makes sure that both jobs are finished with
            // the test's locals, not just that both have started.
            changed.wait(lock, [&] { return order.size() == 2 && running == 0; });
        }
        EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
        EXPECT_EQ(mostAtOnce, 1);
        // The pool's single thread is what keeps the jobs apart and in order.
        EXPECT_EQ(pool->getThreadPool().getThreadCount(), 1u);
    }
}
