// The painter's threads are started at once and kept, and the start leaves
// nothing behind that could keep the pool busy: the application's exit waits
// until its pool is idle, so a task of the start that never ended would
// hang Exit.

#include "painterthreads.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QThreadPool>
#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;

// A pool of its own, left undestroyed when it never goes idle: its
// destructor would wait for good and hang the whole test run.
struct Pool {
    std::unique_ptr<QThreadPool> pool = std::make_unique<QThreadPool>();
    ~Pool() {
        if (!pool->waitForDone(1'000)) (void)pool.release();
    }
};

TEST(PainterThreadsTest, StartsEveryThreadAndLeavesThePoolIdle) {
    Pool p;
    p.pool->setMaxThreadCount(3);
    vorlix::startPainterThreads(p.pool.get(), 2s);
    EXPECT_EQ(p.pool->maxThreadCount(), 3);
    EXPECT_EQ(p.pool->expiryTimeout(), -1);
    EXPECT_TRUE(p.pool->waitForDone(5'000));
}

// A thread that does not start in time ends the start-up there. Its task
// stays queued and runs later, on whichever thread frees first; it must then
// end at once, as the tasks that started in time did.
TEST(PainterThreadsTest, ATaskThatStartsTooLateStillEndsSoThePoolGoesIdle) {
    for (int late : {1, 2}) {
        SCOPED_TRACE(late);
        Pool p;
        // A task of the test holds one thread through the whole start-up, so
        // that the start-up's task number `late` finds none free.
        p.pool->setMaxThreadCount(late + 1);
        QSemaphore hold;
        p.pool->start([&hold] { hold.acquire(); });
        vorlix::startPainterThreads(p.pool.get(), 200ms);
        EXPECT_EQ(p.pool->maxThreadCount(), late);

        hold.release();
        EXPECT_TRUE(p.pool->waitForDone(5'000)) << "a task of the start-up waits for good";
    }
}

}  // namespace
