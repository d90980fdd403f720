#include "platform/thread/Worker.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

using k4::thread::Worker;

namespace {

TEST(WorkerTest, SynchronizedCallsRunOnTheOwnerThreadWhileTheWorkWaits) {
    QThread* owner = QThread::currentThread();
    std::atomic<int> step{0};
    QStringList seen;
    Worker worker([&](Worker& self) {
        for (int i = 1; i <= 3; ++i) {
            step = i;
            EXPECT_TRUE(self.synchronize([&] {
                // The work stands still while the call runs.
                EXPECT_EQ(QThread::currentThread(), owner);
                seen << QString::number(step.load());
                step = -i;
            }));
            EXPECT_EQ(step.load(), -i);
        }
        // An exception of a call is thrown in the work.
        EXPECT_THROW(self.synchronize([] { throw std::runtime_error("im Aufruf"); }), std::runtime_error);
    });
    bool finished = false;
    worker.onFinished = [&] {
        EXPECT_EQ(QThread::currentThread(), owner);
        finished = true;
    };
    worker.start();
    ASSERT_TRUE(worker.wait(10000));
    EXPECT_EQ(seen, QStringList({"1", "2", "3"}));
    EXPECT_TRUE(finished);
    EXPECT_TRUE(worker.isFinished());
}

TEST(WorkerTest, AnErrorOfTheWorkReachesTheOwnerBeforeTheEnd) {
    QStringList events;
    Worker worker([](Worker&) { throw std::runtime_error("Schreibfehler"); });
    worker.onError = [&](std::exception_ptr error) { events << "error: " + k4::thread::describe(error); };
    worker.onFinished = [&] { events << "finished"; };
    worker.start();
    // The owner's event loop delivers the calls as well as wait() does.
    while (!worker.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.wait();
    EXPECT_EQ(events, QStringList({"error: Schreibfehler", "finished"}));
}

TEST(WorkerTest, PauseHoldsTheWorkAtItsCheckpointAndCancelReleasesIt) {
    std::atomic<int> passed{0};
    std::atomic<bool> ended{false};
    Worker worker([&](Worker& self) {
        while (self.checkpoint()) {
            ++passed;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ended = true;
    });
    worker.start();
    while (passed < 3)
        std::this_thread::yield();
    worker.pause();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int held = passed;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_LE(passed.load(), held + 1); // at most the pass under way when the gate closed
    EXPECT_TRUE(worker.isPaused());

    worker.resume();
    while (passed < held + 5)
        std::this_thread::yield();
    worker.pause();
    worker.cancel(); // opens the gate; the checkpoint says stop
    ASSERT_TRUE(worker.wait(10000));
    EXPECT_TRUE(ended);
    EXPECT_TRUE(worker.isCancelled());
}

TEST(WorkerTest, DestroyingTheWorkerDropsAWaitingCallWithoutDeadlock) {
    std::atomic<bool> waiting{false};
    std::atomic<int> result{-1};
    bool ran = false;
    {
        Worker worker([&](Worker& self) {
            waiting = true;
            result = self.synchronize([&] { ran = true; }) ? 1 : 0;
        });
        worker.start();
        while (!waiting)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } // no event loop ran: the call is dropped
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents(); // the posted call finds no worker any more
    EXPECT_FALSE(ran);
}

} // namespace
