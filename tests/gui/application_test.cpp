// What escapes an event is caught by the application object and shown in the
// error dialog; the event loop goes on, and a dialog that fails in turn falls
// back to standard error instead of recursing.

#include "application.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QThreadPool>
#include <functional>
#include <new>
#include <stdexcept>

#include "applicationerrors.h"
#include "testutil.h"
#include "vorlixerror.h"

namespace {

// An object whose handling of a user event runs the given body.
class Receiver : public QObject {
public:
    std::function<void()> body;
    int handled = 0;

protected:
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        if (body) body();
        ++handled;
        return true;
    }
};

bool deliver(Receiver& r) {
    QEvent e(QEvent::User);
    return QCoreApplication::sendEvent(&r, &e);
}

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(dynamic_cast<vorlix::Application*>(QCoreApplication::instance()), nullptr)
            << "the window tests must run under the program's application object";
        applicationErrors() = [this](const QString& message) {
            shown.append(message);
            if (presenter) presenter();
        };
    }
    void TearDown() override { applicationErrors() = nullptr; }

    QStringList shown;
    std::function<void()> presenter;  // runs inside the dialog
};

struct Escape {
    const char* name;
    std::function<void()> raise;
    const char* message;
};

TEST_F(ApplicationTest, AnErrorThatEscapesAnEventIsShownAndTheLoopGoesOn) {
    const Escape cases[] = {
        {"out of memory", [] { throw std::bad_alloc(); }, "Out of memory"},
        {"the cleaner's error",
         [] { throw vorlix::VorlixError(u8("Cannot open file \"/t/a.txt\": Permission denied")); },
         "Cannot open file \"/t/a.txt\": Permission denied"},
        {"another library error", [] { throw std::length_error("vector too long"); },
         "vector too long"},
        {"a message in UTF-8", [] { throw std::runtime_error("café"); }, "café"},
    };
    for (const Escape& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        Receiver r;
        r.body = c.raise;
        EXPECT_FALSE(deliver(r));
        EXPECT_EQ(shown, QStringList{u8(c.message)});
        // The next event is delivered as usual.
        r.body = nullptr;
        EXPECT_TRUE(deliver(r));
        EXPECT_EQ(r.handled, 1);
        EXPECT_EQ(shown.size(), 1);
    }
}

TEST_F(ApplicationTest, ADialogThatFailsWritesTheMessageToStandardError) {
    presenter = [] { throw std::bad_alloc(); };
    Receiver r;
    r.body = [] { throw vorlix::VorlixError(u8("Cannot read file \"/t/b.txt\"")); };
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(deliver(r));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Cannot read file \"/t/b.txt\""), std::string::npos) << err;

    // The failure leaves no report half-open: the next one reaches the dialog.
    presenter = nullptr;
    shown.clear();
    r.body = [] { throw std::bad_alloc(); };
    EXPECT_FALSE(deliver(r));
    EXPECT_EQ(shown, QStringList{u8("Out of memory")});
}

TEST_F(ApplicationTest, AFailureWhileTheDialogIsShownDoesNotOpenAnother) {
    // The dialog's own events fail too, as they would when memory is short.
    Receiver inner;
    inner.body = [] { throw std::bad_alloc(); };
    presenter = [&] { EXPECT_FALSE(deliver(inner)); };
    Receiver outer;
    outer.body = [] { throw std::runtime_error("first failure"); };
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(deliver(outer));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown, QStringList{u8("first failure")});
    EXPECT_EQ(err, "Out of memory\n");
}

// The painter waits for parts of a fill that it hands to these threads; one
// that had to be started later, when memory is short, could not start and
// the paint would never end.
TEST_F(ApplicationTest, ThePainterThreadsAreRunningFromTheStart) {
    qsizetype pooled = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "Thread (pooled)")
            ++pooled;
    }
    EXPECT_GE(pooled, QThreadPool::globalInstance()->maxThreadCount());
}

}  // namespace
