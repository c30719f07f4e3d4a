#include "application.h"

#include <pthread.h>

#include <QDeadlineTimer>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>

#include "errorbox.h"
#include "memoryroom.h"
#include "vorlixerror.h"

namespace vorlix {

namespace {
bool reporting = false;

// Memory may be what ran out: when the message cannot be converted, its
// ASCII characters are written one by one, which allocates nothing.
void toStandardError(const QString& message) noexcept {
    try {
        const QByteArray bytes = message.toLocal8Bit();
        std::fprintf(stderr, "%s\n", bytes.constData());
    } catch (...) {
        for (QChar c : message) std::fputc(c.unicode() < 0x80 ? char(c.unicode()) : '?', stderr);
        std::fputc('\n', stderr);
    }
}

void reportWhat(const char* what) noexcept {
    QString message;
    try {
        message = QString::fromLocal8Bit(what);
    } catch (...) {
        std::fprintf(stderr, "%s\n", what);
        return;
    }
    Application::report(message);
}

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

// Qt's raster painter cuts a large fill into parts for the global thread
// pool and waits until all are done. The pool starts a thread when it needs
// one and ends it after 30 s idle. A thread that cannot start (no room for
// its stack once memory is short) never runs its part: the paint waits for
// good, and so does the pool when the program ends. A thread that starts
// but finds no memory for its own set-up ends the program, since nothing
// catches what is thrown there.
//
// So the threads are started now, one at a time, each first task holding
// its thread until all have started. They are kept, and the pool may have
// no more than started, so it never has to start one later. The first is
// started whenever its stack can be had; without it the first paint would
// wait for good, so then the start-up fails as on any other lack of memory.
// The others start only with room to spare: the window takes some 40 MB to
// start, and each thread may reserve a heap of its own.
void startPainterThreads() {
    constexpr size_t kRoomForTheFirst = 16 << 20;
    constexpr size_t kRoomToSpare = 128 << 20;
    constexpr int kStartMs = 5000;  // only a thread that failed to start waits this long
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    struct Gate {
        QSemaphore started, go;
    };
    const auto gate = std::make_shared<Gate>();
    const size_t stack = threadStackBytes();
    int threads = 0;
    while (threads < pool->maxThreadCount()) {
        if (!memoryAvailable(stack + (threads == 0 ? kRoomForTheFirst : kRoomToSpare))) {
            if (threads == 0) throw std::bad_alloc();
            break;
        }
        pool->start([gate] {
            gate->started.release();
            gate->go.acquire();
        });
        if (!gate->started.tryAcquire(1, kStartMs)) break;
        ++threads;
    }
    if (threads > 0) pool->setMaxThreadCount(threads);
    gate->go.release(threads);
    // Each thread then files itself as idle, which allocates: let that
    // happen now rather than beside a large allocation of the window.
    QDeadlineTimer deadline(kStartMs);
    while (pool->activeThreadCount() > 0 && !deadline.hasExpired()) QThread::yieldCurrentThread();
}
}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    startPainterThreads();
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const VorlixError& e) {
        report(e.message());
    } catch (const std::bad_alloc&) {
        report(QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
        reportWhat(e.what());
    }
    return false;
}

void Application::report(const QString& message) noexcept {
    if (reporting) {
        toStandardError(message);
        return;
    }
    // The dialog runs its own event loop, whose events come back through
    // notify(); a failure among them must not open a dialog of its own.
    reporting = true;
    try {
        ErrorBox::show(activeWindow(), message);
    } catch (...) {
        toStandardError(message);
    }
    reporting = false;
}

}  // namespace vorlix
