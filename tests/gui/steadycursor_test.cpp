// The text cursor holds still in a very long line of a memo that does not
// wrap, and blinks everywhere else; the blinking the user had comes back
// whenever the cursor, the focus or word wrap leaves that state.

#include "steadycursor.h"

#include <QStyleHints>
#include <QTest>
#include <QTextBlock>

#include "windowfixture.h"

using vorlix::SteadyCursor;

namespace {

// Reads the application-wide cursor flash time; the steps below expect 0 from it while the cursor
// holds still and the user's value otherwise.
int flashTime() {
    return QGuiApplication::styleHints()->cursorFlashTime();
}

// Moves the memo's cursor, with nothing selected, to the start of block number line, counted from
// 0, so a wrapped long line still counts as one line.
void moveToLine(QPlainTextEdit* memo, int line) {
    QTextCursor c = memo->textCursor();
    c.setPosition(memo->document()->findBlockByNumber(line).position());
    memo->setTextCursor(c);
}

}  // namespace

class SteadyCursorTest : public WindowTest {
protected:
    void SetUp() override {
        // Read before the window exists, so it is the user's own blinking; it must be above 0, or
        // a steady cursor could not be told from it.
        blinking = flashTime();
        ASSERT_GT(blinking, 0);
        WindowTest::SetUp();
        showActive();
    }
    void TearDown() override {
        // Runs after the window is destroyed, so the user's blinking must come back even when the
        // last step left the cursor steady.
        WindowTest::TearDown();
        EXPECT_EQ(flashTime(), blinking) << "the blinking did not come back with the window gone";
    }

    void focus(QWidget* widget) { focusOnItsTab(widget, Qt::MouseFocusReason); }

    int blinking = 0;
};

TEST_F(SteadyCursorTest, TheCursorHoldsStillOnlyInALongLineThatDoesNotWrap) {
    // One character over SteadyCursor::kLongLine makes the line long; the steps show that the
    // 1000-character line counts as short.
    const QString longLine(SteadyCursor::kLongLine + 1, QLatin1Char('a'));
    const QString shortLine(1000, QLatin1Char('b'));
    TformVorlix& w = *window;
    vorlix::memo::setText(w.meText, shortLine + u8("\n") + longLine);
    vorlix::memo::setText(w.meError, longLine + u8("\n") + shortLine);  // never wraps

    // The steps build on each other in this order: each acts, lets events run, then expects a
    // flash time of 0 when steady and the user's blinking otherwise.
    const struct {
        const char* what;
        std::function<void()> act;
        bool steady;
    } steps[] = {
        {"wrapped, long line", [&] { focus(w.meText), moveToLine(w.meText, 1); }, false},
        {"word wrap off", [&] { w.chWordWrap->setChecked(false), focus(w.meText); }, true},
        {"to the short line", [&] { moveToLine(w.meText, 0); }, false},
        {"back to the long line", [&] { moveToLine(w.meText, 1); }, true},
        {"the focus in the search field", [&] { focus(w.edZoek); }, false},
        {"back in the memo", [&] { focus(w.meText); }, true},
        {"the line cut in two",
         [&] {
             // The line of kLongLine + 1 characters is cut two before its end, which leaves a
             // block of kLongLine - 1 characters and puts the cursor on a new block of 2, so it
             // blinks.
             w.meText->moveCursor(QTextCursor::EndOfBlock);
             for (int i = 0; i < 2; ++i) w.meText->moveCursor(QTextCursor::Left);
             w.meText->textCursor().insertText(u8("\n"));
         },
         false},
        {"word wrap on again, long line",
         [&] {
             vorlix::memo::setText(w.meText, longLine);
             w.chWordWrap->setChecked(true);
         },
         false},
        {"the error memo's long line", [&] { focus(w.meError), moveToLine(w.meError, 0); }, true},
    };
    for (const auto& step : steps) {
        step.act();
        // Lets the queued focus and cursor events reach the cursor handling before the flash time
        // is checked.
        QApplication::processEvents();
        EXPECT_EQ(flashTime(), step.steady ? 0 : blinking) << step.what;
    }
}
