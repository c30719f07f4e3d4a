// The search keeps the lines of "Text (checked)" as one text between clicks.
// What it finds must still be what the memo shows: after the user types into
// the memo, and when a line holds a character at which the memo itself
// breaks the line.

#include <QTest>

#include "memotext.h"
#include "windowfixture.h"

namespace {

class SearchCheckedLinesTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        searchText.clear();
    }

    void search(const QString& text) {
        window->edZoek->setText(text);
        window->btZoek->click();
    }
    QString selected() const { return window->meChecked->textCursor().selectedText(); }
};

TEST_F(SearchCheckedLinesTest, TextTypedAfterCheckIsFound) {
    openText(u8("a.txt"), QByteArray("one\ntwo\n"));
    check();
    search(u8("two"));
    ASSERT_EQ(searchLine, 1);

    window->meChecked->moveCursor(QTextCursor::Start);
    QTest::keyClicks(window->meChecked, u8("new"));
    QTest::keyClick(window->meChecked, Qt::Key_Return);
    search(u8("two"));
    EXPECT_EQ(searchLine, 2) << "the typed line moved it down";
    search(u8("new"));
    EXPECT_EQ(searchLine, 0);
    EXPECT_EQ(selected(), u8("new"));
}

TEST_F(SearchCheckedLinesTest, LinesCountAsTheMemoBreaksThem) {
    // U+2029 and U+FDD0 break a line in the memo, not in the transcript.
    openText(u8("a.txt"), QByteArray("a\xE2\x80\xA9"
                                     "b\nc\xEF\xB7\x90"
                                     "d\nneedle\n"));
    check();
    const qsizetype count = memoLineCount(window->meChecked);
    ASSERT_EQ(count, 5) << "a, b, c, d, needle";
    search(u8("needle"));
    EXPECT_EQ(searchLine, count - 1);
    EXPECT_EQ(selected(), u8("needle"));
    window->btLinks->click();
    window->btLinks->click();
    EXPECT_EQ(searchLine, count - 1) << "no other line holds it: up from the end finds it again";
}

TEST_F(SearchCheckedLinesTest, ANewCheckReplacesTheLines) {
    openText(u8("a.txt"), QByteArray("first\n"));
    check();
    search(u8("first"));
    ASSERT_EQ(searchLine, 0);
    openText(u8("b.txt"), QByteArray("x\nsecond\n"));
    search(u8("first"));
    EXPECT_EQ(searchLine, -1) << "Open empties the checked memo";
    check();
    search(u8("second"));
    EXPECT_EQ(searchLine, 1);
    search(u8("first"));
    EXPECT_EQ(searchLine, -1);
}

}  // namespace
