#include "application.h"

#include <QSemaphore>
#include <QThreadPool>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>

#include "errorbox.h"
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
// Qt's raster painter cuts a large fill into parts for the global thread
// pool and waits until all are done. The pool starts a thread when it needs
// one and ends it after 30 s idle; a thread that cannot start (no room for
// its stack once memory is short) never runs its part, and the window hangs
// in that paint for good. So all of them are started now and kept: each
// first task holds its thread until every other one has started too.
void startPainterThreads() {
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    struct Gate {
        QSemaphore started, go;
    };
    const auto gate = std::make_shared<Gate>();
    const int threads = pool->maxThreadCount();
    for (int i = 0; i < threads; ++i)
        pool->start([gate] {
            gate->started.release();
            gate->go.acquire();
        });
    // Only a thread that could not start keeps this waiting; the program
    // then goes on with the threads it has.
    gate->started.tryAcquire(threads, 5000);
    gate->go.release(threads);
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
