// A memo lays out its text when it is filled, when its word wrap changes,
// when it is resized (its scroll bars come and go with the text, through
// queued events) and when it is painted; for a large text each takes
// seconds. All of that must happen under the busy cursor, which is gone
// once the command is over. The text here is small, so the test is quick:
// the same steps run for any size.

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTest>

#include "windowfixture.h"

namespace {

bool busy() {
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

// Notes each layout and paint of a memo, and whether the busy cursor showed.
class MemoWork : public QObject {
public:
    explicit MemoWork(QPlainTextEdit* memo) : viewport_(memo->viewport()) {
        viewport_->installEventFilter(this);
        const QAbstractTextDocumentLayout* layout = memo->document()->documentLayout();
        connect(layout, &QAbstractTextDocumentLayout::update, this,
                [this] { note(u8("laid out")); });
        connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this] { note(u8("sized")); });
    }
    ~MemoWork() override { viewport_->removeEventFilter(this); }

    QStringList seen;  // what happened, in order
    QStringList idle;  // what happened without the busy cursor

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) note(u8("resized"));
        if (event->type() == QEvent::Paint) note(u8("painted"));
        return false;
    }

private:
    void note(const QString& what) {
        seen.append(what);
        if (!busy()) idle.append(what);
    }
    QWidget* viewport_;
};

// Runs what the event loop has waiting, as it would once a handler is done.
void drain() {
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Lines long enough to wrap in the window's width, and enough of them to
// need a scroll bar.
QByteArray transcript() {
    QByteArray out;
    for (int i = 0; i < 300; ++i)
        out += "[Speaker: SP_" + QByteArray::number(i % 3) + "] " +
               QByteArray("some words said ").repeated(10) + "\n";
    return out;
}

class BusyCursorTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        drain();
    }

    // Runs command, then the event loop, watching memo; every layout and
    // paint it caused ran under the busy cursor, and the cursor is gone.
    void expectAllUnderBusyCursor(QPlainTextEdit* memo, const std::function<void()>& command) {
        MemoWork work(memo);
        command();
        drain();
        ASSERT_TRUE(errors.isEmpty()) << errors.join(u8("; ")).toStdString();
        for (const char* step : {"laid out", "resized", "painted"})
            EXPECT_TRUE(work.seen.contains(u8(step))) << step << " never happened";
        EXPECT_TRUE(work.idle.isEmpty())
            << "without the busy cursor: " << work.idle.join(u8(", ")).toStdString();
        EXPECT_FALSE(busy()) << "the busy cursor stayed";
    }
};

TEST_F(BusyCursorTest, OpenLaysOutAndPaintsTheTextUnderTheBusyCursor) {
    const QString input = writeFile(u8("talk.txt"), transcript());
    expectAllUnderBusyCursor(window->meText, [&] { open(input); });
}

TEST_F(BusyCursorTest, CheckLaysOutAndPaintsTheCheckedTextUnderTheBusyCursor) {
    openText(u8("talk.txt"), transcript());
    drain();
    expectAllUnderBusyCursor(window->meChecked, [&] { check(); });
}

TEST_F(BusyCursorTest, WordWrapLaysOutAndPaintsTheShownTextUnderTheBusyCursor) {
    openText(u8("talk.txt"), transcript());
    drain();
    expectAllUnderBusyCursor(window->meText, [&] { window->chWordWrap->setChecked(false); });
    expectAllUnderBusyCursor(window->meText, [&] { window->chWordWrap->setChecked(true); });
}

}  // namespace

// Word Wrap is switched on the "Settings" tab, where neither text memo
// shows: the first look at each afterwards must not lay it out with the
// normal cursor.
TEST_F(BusyCursorTest, TheFirstLookAtAMemoAfterAWordWrapChangeIsNoWaitWithTheNormalCursor) {
    openText(u8("talk.txt"), transcript());
    check();
    drain();
    const struct {
        const char* what;
        QPlainTextEdit* memo;
        QWidget* tab;
    } looks[] = {{"Text (original)", window->meText, window->tiText},
                 {"Text (checked)", window->meChecked, window->tiChecked}};
    for (const bool wrap : {false, true}) {
        window->tcData->setCurrentWidget(window->tiSettings);
        drain();
        window->chWordWrap->setChecked(wrap);
        drain();
        for (const auto& look : looks) {
            SCOPED_TRACE(std::string(look.what) + (wrap ? ", wrap on" : ", wrap off"));
            MemoWork work(look.memo);
            window->tcData->setCurrentWidget(look.tab);
            drain();
            // The watcher, installed last, sees the resize itself before the
            // window does; the work comes after it.
            work.idle.removeAll(u8("resized"));
            EXPECT_TRUE(work.idle.isEmpty())
                << "without the busy cursor: " << work.idle.join(u8(", ")).toStdString();
        }
    }
}
