#pragma once
// Keeps a test of a read that must refuse a FIFO or an endless device from
// hanging or flooding the machine when that refusal is broken. Meant to wrap
// a call that should return at once:
// - a FIFO that someone holds open for reading after a while (the read is
//   blocked on it) gets a writer that opens and closes at once, so the read
//   sees the end and the test goes on to fail on what it finds;
// - a process that grows by far more than any such test needs, or a call
//   that never returns, ends the test binary with a message.
// A correct read never opens the FIFO and takes no memory to speak of, so
// the guard never acts on it.

#include <fcntl.h>
#include <unistd.h>

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

class ReadGuard {
public:
    explicit ReadGuard(const QString& fifo = QString())
        : fifo_(fifo.toLocal8Bit()), startRss_(residentBytes()), thread_([this] { watch(); }) {}
    ~ReadGuard() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    ReadGuard(const ReadGuard&) = delete;
    ReadGuard& operator=(const ReadGuard&) = delete;

    // Whether a writer had to be opened on the FIFO: something read it.
    bool unblocked() const { return unblocked_; }

private:
    static long long residentBytes() {
        std::ifstream statm("/proc/self/statm");
        long long size = 0, resident = 0;
        statm >> size >> resident;
        return resident * ::sysconf(_SC_PAGESIZE);
    }

    [[noreturn]] static void stop(const char* why) {
        std::fprintf(stderr, "ReadGuard: %s\n", why);
        std::fflush(stderr);
        std::_Exit(3);
    }

    void watch() {
        using namespace std::chrono;
        const auto start = steady_clock::now();
        std::unique_lock<std::mutex> lock(mutex_);
        while (!wake_.wait_for(lock, milliseconds(50), [this] { return done_; })) {
            const auto waited = steady_clock::now() - start;
            if (residentBytes() - startRss_ > kMaxGrowth)
                stop("the read took over a gigabyte: it reads something without an end");
            if (waited > seconds(120)) stop("the read did not return in two minutes");
            if (!fifo_.isEmpty() && waited > seconds(2)) {
                // Succeeds only while a reader holds the FIFO open.
                const int fd = ::open(fifo_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    unblocked_ = true;
                    ::close(fd);
                }
            }
        }
    }

    static constexpr long long kMaxGrowth = 1LL << 30;
    const QByteArray fifo_;
    const long long startRss_;
    std::atomic<bool> unblocked_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;  // last: starts once everything it reads is set
};
