// Tab and Shift+Tab move the focus out of every memo and never put a tab
// character into its text: the checked text is saved as the memo holds it,
// so a Tab pressed on the way from the search bar would change the file.

#include <QTest>

#include "windowfixture.h"

class MemoFocusTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        showActive();
    }
};

TEST_F(MemoFocusTest, TabAndShiftTabLeaveEveryMemoAndItsTextAlone) {
    const QList<QPlainTextEdit*> memos = window->findChildren<QPlainTextEdit*>();
    ASSERT_EQ(memos.size(), 6);  // meUitleg, meText, meChecked, meSpeakers, meWords, meError
    for (QPlainTextEdit* memo : memos) {
        SCOPED_TRACE(memo->objectName().toStdString());
        if (memo->document()->isEmpty()) memo->setPlainText(u8("a line"));
        const QString before = memo->toPlainText();
        const struct {
            const char* name;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        } presses[] = {{"Tab", Qt::Key_Tab, Qt::NoModifier},
                       {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier}};
        for (const auto& press : presses) {
            focusOnItsTab(memo);
            ASSERT_TRUE(memo->hasFocus());
            QTest::keyClick(memo, press.key, press.modifiers);
            EXPECT_EQ(memo->toPlainText(), before) << press.name;
            EXPECT_FALSE(memo->hasFocus()) << press.name;
        }
    }
}

TEST_F(MemoFocusTest, TheCheckedTextStillTakesTypedText) {
    openText(u8("talk.txt"), QByteArray("[Speaker: SP_1] hello\n"));
    check();
    QStringList expected = linesOf(window->meChecked);
    ASSERT_FALSE(expected.isEmpty());
    expected.last() += u8(" again");
    expected.append(u8("x"));
    focusOnItsTab(window->meChecked);
    window->meChecked->moveCursor(QTextCursor::End);
    QTest::keyClicks(window->meChecked, u8(" again"));
    QTest::keyClick(window->meChecked, Qt::Key_Return);
    QTest::keyClicks(window->meChecked, u8("x"));
    EXPECT_EQ(linesOf(window->meChecked), expected);
}
