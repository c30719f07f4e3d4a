#pragma once
// The threads of a thread pool, started at once and kept. Qt's raster
// painter cuts a large fill into parts for the global pool and waits until
// all are done; a thread that the pool had to start later, once memory is
// short, might not start, and the paint would then wait for good.
//
// startPainterThreads() starts the pool's threads one at a time, each first
// task holding its thread until all have started, keeps them (no expiry) and
// lowers the pool's maximum to the threads that started. It raises
// std::bad_alloc when not even the first thread's stack can be had. It
// returns within a bounded time, and leaves no task of its own waiting: a
// task that started too late to count still runs to its end at once, so the
// pool goes idle and a later waitForDone() (the application's exit) ends.

#include <QThreadPool>
#include <chrono>

namespace vorlix {

// startWait: how long a thread may take to start before the starting stops
// there; only a thread that fails to start waits this long.
void startPainterThreads(QThreadPool* pool,
                         std::chrono::milliseconds startWait = std::chrono::seconds(5));

}  // namespace vorlix
