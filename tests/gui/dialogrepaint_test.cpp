// Reading or writing a large transcript blocks the window for a while right
// after a file dialog closed over it. The window must be painted before that
// work starts, under the busy cursor, so that it does not show what the
// dialog left on the screen until the work is done.

#include <QApplication>
#include <QFile>

#include "windowfixture.h"

namespace {

// Notes every paint of the window's widgets while the busy cursor is shown,
// with what the window showed at that moment.
class BusyPaints : public QObject {
public:
    explicit BusyPaints(TformVorlix* window) : window_(window) { qApp->installEventFilter(this); }
    ~BusyPaints() override { qApp->removeEventFilter(this); }

    QStringList footersSeen;  // laOpen, laSaved at each busy paint

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == window_ && QApplication::overrideCursor() &&
            QApplication::overrideCursor()->shape() == Qt::WaitCursor)
            footersSeen.append(window_->laOpen->text() + u8(" | ") + window_->laSaved->text());
        return false;
    }

private:
    TformVorlix* window_;
};

class DialogRepaintTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window->show();
        QCoreApplication::processEvents();
    }
};

TEST_F(DialogRepaintTest, OpenPaintsTheWindowBeforeItReads) {
    const QString input = writeFile(u8("talk.txt"), QByteArray("hello\n"));
    BusyPaints paints(window.get());
    open(input);
    ASSERT_TRUE(errors.isEmpty());
    ASSERT_FALSE(paints.footersSeen.isEmpty()) << "no paint under the busy cursor";
    EXPECT_EQ(paints.footersSeen.first(), u8(" | ")) << "painted only after the read";
}

TEST_F(DialogRepaintTest, SavePaintsTheWindowBeforeItWrites) {
    openText(u8("talk.txt"), QByteArray("hello\n"));
    check();
    BusyPaints paints(window.get());
    save(path(u8("talk.txt")));
    ASSERT_TRUE(errors.isEmpty());
    ASSERT_FALSE(paints.footersSeen.isEmpty()) << "no paint under the busy cursor";
    EXPECT_FALSE(paints.footersSeen.first().contains(u8("Saved as: ")))
        << "painted only after the write";
}

TEST_F(DialogRepaintTest, ACancelledDialogStartsNoWork) {
    BusyPaints paints(window.get());
    open(std::nullopt);
    EXPECT_TRUE(paints.footersSeen.isEmpty());
}

}  // namespace
