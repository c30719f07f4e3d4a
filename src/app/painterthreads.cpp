#include "painterthreads.h"

#include <pthread.h>

#include <QDeadlineTimer>
#include <QSemaphore>
#include <QThread>
#include <memory>
#include <new>

#include "memoryroom.h"

namespace vorlix {

namespace {

// The stack a new thread gets, as the pool starts its threads.
size_t threadStackBytes() {
    size_t bytes = 8 << 20;
    pthread_attr_t attr;
    if (pthread_getattr_default_np(&attr) == 0) {
        pthread_attr_getstacksize(&attr, &bytes);
        pthread_attr_destroy(&attr);
    }
    return bytes;
}

}  // namespace

// The pool starts a thread when it needs one and ends it after 30 s idle. A
// thread that cannot start (no room for its stack once memory is short)
// never runs its part: the paint waits for good, and so does the pool when
// the program ends. A thread that starts but finds no memory for its own
// set-up ends the program, since nothing catches what is thrown there.
//
// The first is started whenever its stack can be had; without it the first
// paint would wait for good, so then the start-up fails as on any other lack
// of memory. The others start only with room to spare: the window takes some
// 40 MB to start, and each thread may reserve a heap of its own.
void startPainterThreads(QThreadPool* pool, std::chrono::milliseconds startWait) {
    constexpr size_t kRoomForTheFirst = 16 << 20;
    constexpr size_t kRoomToSpare = 128 << 20;
    pool->setExpiryTimeout(-1);
    struct Gate {
        QSemaphore started, go;
    };
    const auto gate = std::make_shared<Gate>();
    const size_t stack = threadStackBytes();
    int threads = 0;
    int queued = 0;
    while (threads < pool->maxThreadCount()) {
        if (!memoryAvailable(stack + (threads == 0 ? kRoomForTheFirst : kRoomToSpare))) {
            if (threads == 0) throw std::bad_alloc();
            break;
        }
        pool->start([gate] {
            gate->started.release();
            gate->go.acquire();
        });
        ++queued;
        if (!gate->started.tryAcquire(1, int(startWait.count()))) break;
        ++threads;
    }
    if (threads > 0) pool->setMaxThreadCount(threads);
    // One permit for every task queued, not only for those that started: a
    // task that did not start in time stays queued and runs later, on a late
    // thread or after another task; without its permit it would hold that
    // thread for good, and the application's exit waits for the pool.
    gate->go.release(queued);
    // Each thread then files itself as idle, which allocates: let that
    // happen now rather than beside a large allocation of the window.
    QDeadlineTimer deadline(startWait);
    while (pool->activeThreadCount() > 0 && !deadline.hasExpired()) QThread::yieldCurrentThread();
}

}  // namespace vorlix
