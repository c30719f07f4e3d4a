#include "application.h"

#include <QThreadPool>
#include <cstdio>
#include <exception>

#include "errorbox.h"
#include "painterthreads.h"

namespace vorlix {

namespace {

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

// The message is made here, where making it may run out of memory too;
// then the exception's own text goes to standard error as it is.
void reportException(Application& app, const std::exception& e) noexcept {
    QString message;
    try {
        message = errorMessage(e);
    } catch (...) {
        std::fprintf(stderr, "%s\n", e.what());
        return;
    }
    app.report(message);
}
}  // namespace

Application::Application(int& argc, char** argv, ErrorBox errorBox)
    : QApplication(argc, argv), errorBox_(std::move(errorBox)) {
    startPainterThreads(QThreadPool::globalInstance());
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        reportException(*this, e);
    }
    return false;
}

void Application::report(const QString& message) noexcept {
    if (reporting_) {
        toStandardError(message);
        return;
    }
    // The dialog runs its own event loop, whose events come back through
    // notify(); a failure among them must not open a dialog of its own.
    reporting_ = true;
    try {
        errorBox_.show(activeWindow(), message);
    } catch (...) {
        toStandardError(message);
    }
    reporting_ = false;
}

}  // namespace vorlix
