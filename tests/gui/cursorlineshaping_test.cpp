// The block that holds a memo's text cursor keeps its shaping, so that a
// blink does not work a long line out again; every other block lets it go,
// so that no more than one block per memo holds it, wherever the cursor
// goes and whatever the memo is given.

#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "windowfixture.h"

namespace {

// The numbers of the memo's blocks whose layout keeps its shaping.
QList<int> keeping(const QPlainTextEdit* memo) {
    QList<int> numbers;
    for (QTextBlock b = memo->document()->firstBlock(); b.isValid(); b = b.next())
        if (b.layout()->cacheEnabled()) numbers.append(b.blockNumber());
    return numbers;
}

void moveTo(QPlainTextEdit* memo, int block, int column = 0) {
    QTextCursor c = memo->textCursor();
    c.setPosition(memo->document()->findBlockByNumber(block).position() + column);
    memo->setTextCursor(c);
}

}  // namespace

class CursorLineShapingTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        showActive();
    }
};

TEST_F(CursorLineShapingTest, OnlyTheCursorsBlockKeepsItsShaping) {
    QPlainTextEdit* memo = window->meText;
    const QByteArray longLine = QByteArray("word ").repeated(20'000);
    openText(u8("talk.txt"), "first\n" + longLine + "\nthird\nfourth\n");
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u8("; ")).toStdString();
    memo->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(keeping(memo), QList<int>{0}) << "after Open";

    const struct {
        const char* what;
        std::function<void()> act;
        int expected;  // the block that keeps its shaping
    } steps[] = {
        {"into the long line", [&] { moveTo(memo, 1, 5'000); }, 1},
        {"on within it", [&] { QTest::keyClick(memo, Qt::Key_Right); }, 1},
        {"typed into it", [&] { QTest::keyClicks(memo, u8("xy")); }, 1},
        {"line end typed in it", [&] { QTest::keyClick(memo, Qt::Key_Return); }, 2},
        {"back up", [&] { QTest::keyClick(memo, Qt::Key_Up); }, 1},
        {"to the last line", [&] { memo->moveCursor(QTextCursor::End); }, 4},
        {"the line end before it deleted",
         [&] {
             moveTo(memo, 4);
             QTest::keyClick(memo, Qt::Key_Backspace);
         },
         3},
        {"a new text", [&] { vorlix::memo::setText(memo, u8("one\ntwo")); }, 0},
    };
    for (const auto& step : steps) {
        step.act();
        QApplication::processEvents();
        EXPECT_EQ(keeping(memo), QList<int>{step.expected}) << step.what;
        EXPECT_EQ(memo->textCursor().blockNumber(), step.expected) << step.what;
    }
}

// The text shows and takes typing as before: only what Qt keeps changes.
TEST_F(CursorLineShapingTest, ALongLineStillTakesTypedText) {
    const QString line = QString(u8("talk ")).repeated(30'000);
    for (const bool wrap : {true, false}) {
        SCOPED_TRACE(wrap ? "word wrap on" : "word wrap off");
        window->chWordWrap->setChecked(wrap);
        vorlix::memo::setText(window->meText, line);
        window->tcData->setCurrentWidget(window->tiText);
        window->meText->setFocus(Qt::MouseFocusReason);
        moveTo(window->meText, 0, 100);
        QApplication::processEvents();
        QTest::keyClicks(window->meText, u8("ab"));
        QApplication::processEvents();
        EXPECT_EQ(linesOf(window->meText), QStringList{line.left(100) + u8("ab") + line.mid(100)});
    }
}

// The hit of a search moves the cursor, and the shaping with it.
TEST_F(CursorLineShapingTest, ASearchHitTakesTheShapingAlong) {
    openText(u8("talk.txt"), "[Speaker: SP_1] one\nsome words\n[Speaker: SP_2] two\nfar words\n");
    check();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u8("; ")).toStdString();
    window->edZoek->setText(u8("far"));
    window->btZoek->click();
    const int hit = window->meChecked->textCursor().blockNumber();
    ASSERT_GT(hit, 0);
    EXPECT_EQ(keeping(window->meChecked), QList<int>{hit});
}
