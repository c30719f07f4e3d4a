#pragma once
// The program's application object. Every event passes through notify(), and
// no exception leaves it: what a handler's own boundary (runHandler) did not
// catch, or what Qt itself raised while it laid out or painted (running out
// of memory, above all), is shown in the error dialog and the event loop goes
// on. Qt is not exception-safe, so this is the last line, not the plan: the
// window checks for room before the big allocations it can foresee.
//
// It also starts the threads that Qt's painter uses at once and keeps them,
// so that painting never has to start a thread when memory is short; the
// constructor raises std::bad_alloc when not even one can start.

#include <QApplication>

#include "errorbox.h"

namespace vorlix {

class Application : public QApplication {
public:
    // errorBox shows what escapes an event (by default the message box).
    Application(int& argc, char** argv, ErrorBox errorBox = ErrorBox());

    // Delivers the event; an exception that escapes it is reported and the
    // event counts as not handled.
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows message in the error dialog. While a report is already being
    // shown, or when the dialog itself fails, the message goes to standard
    // error instead, so a dialog that keeps failing cannot recurse.
    void report(const QString& message) noexcept;

private:
    ErrorBox errorBox_;
    bool reporting_ = false;
};

}  // namespace vorlix
