// The window as it starts, its layout, word wrap, Exit and the error dialog.

#include <QSignalSpy>
#include <QTest>

#include "explanation.h"
#include "memotext.h"
#include "windowfixture.h"

// A fresh window: the global formVorlix points at it, the original text tab is current, Check and
// Save are disabled, and the search state is reset to no line and forward.
TEST_F(WindowTest, StartsOnTheOriginalTextWithCheckAndSaveDisabled) {
    TformVorlix& w = *window;
    EXPECT_EQ(formVorlix, &w);
    EXPECT_EQ(w.windowTitle(), u8("Vorlix"));
    EXPECT_EQ(w.tcData->currentWidget(), w.tiText);
    EXPECT_EQ(memoLineCount(w.meText), 0);
    EXPECT_TRUE(w.miExit->isEnabled());
    EXPECT_TRUE(w.miOpen->isEnabled());
    EXPECT_FALSE(w.miCheck->isEnabled());
    EXPECT_FALSE(w.miSave->isEnabled());
    EXPECT_TRUE(w.laOpen->text().isEmpty());
    EXPECT_TRUE(w.laSaved->text().isEmpty());
    EXPECT_TRUE(w.chWordWrap->isChecked());
    EXPECT_TRUE(w.cbCaseSensitive->isChecked());
    EXPECT_EQ(w.gbWords->title(), u8("Unique Words"));
    EXPECT_EQ(searchLine, -1);
    EXPECT_TRUE(searchForward);
    for (const QPlainTextEdit* memo : {w.meSpeakers, w.meWords, w.meError, w.meChecked})
        EXPECT_EQ(memoLineCount(memo), 0) << memo->objectName().toStdString();
    // Every plain-text memo of the window, found by its type, accepts typing, the explanation
    // included.
    for (QPlainTextEdit* memo : w.findChildren<QPlainTextEdit*>())
        EXPECT_FALSE(memo->isReadOnly()) << memo->objectName().toStdString();
}

TEST_F(WindowTest, ExplanationHoldsTheTwentyNineLines) {
    const QStringList shown = linesOf(window->meUitleg);
    ASSERT_EQ(shown, vorlix::explanationLines());
    ASSERT_EQ(shown.size(), 29);
    for (int i : {0, 2, 7, 28}) EXPECT_TRUE(shown[i].isEmpty()) << i;
    EXPECT_EQ(shown[25], u8("    "));
    EXPECT_EQ(shown[1], u8("Explanation"));
    EXPECT_EQ(shown[17], u8("    In that case, they are merged so that the same speaker never "
                            "appears twice in 2 adjacent rows."));
}

TEST_F(WindowTest, CaptionsAndTabsInOrder) {
    const TformVorlix& w = *window;
    const QStringList tabs = {u8("Settings"), u8("Text (original)"), u8("Text (checked)"),
                              u8("Words & more"), u8("Error")};
    ASSERT_EQ(w.tcData->count(), 5);
    // A tab's text escapes "&" as "&&", which it shows as one "&".
    for (int i = 0; i < 5; ++i) EXPECT_EQ(w.tcData->tabText(i).replace(u8("&&"), u8("&")), tabs[i]);
    // With the escaped pairs removed, no single "&" remains, so the tab text sets no keyboard
    // mnemonic.
    EXPECT_FALSE(w.tcData->tabText(3).remove(u8("&&")).contains(QLatin1Char('&')));
    // Of the three tabs checked, only the original text tab carries an icon.
    EXPECT_TRUE(w.tcData->tabIcon(0).isNull());
    EXPECT_FALSE(w.tcData->tabIcon(1).isNull());
    EXPECT_TRUE(w.tcData->tabIcon(4).isNull());
    const QList<QAction*> items = w.mbQuindle->actions();
    ASSERT_EQ(items.size(), 4);
    const QStringList captions = {u8("Exit"), u8("Open"), u8("Check"), u8("Save")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(items[i]->text(), captions[i]);
        EXPECT_FALSE(items[i]->icon().isNull());
        EXPECT_EQ(items[i]->menu(), nullptr);  // chosen directly, no drop-down
    }
    EXPECT_EQ(w.HeaderLabel->text(), u8("Vorlix V1.2"));
    EXPECT_EQ(w.btZoek->text(), u8("Search..."));
    EXPECT_EQ(w.laZoek->text(), u8("Search:"));
    EXPECT_EQ(w.OpenDialoog.filter(), u8("Text-files|*.txt|all files|*.*"));
    EXPECT_EQ(w.SaveDialoog.filter(), u8("Text-files|*.txt|All files|*.*"));
}

TEST_F(WindowTest, LayoutAtDesignSizeAndWhenResized) {
    TformVorlix& w = *window;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The design size and a larger one. The four bars keep fixed heights and tcData takes the
    // rest: at 720 high that is 720 - 48 - 24 - 48 - 22 = 578.
    for (QSize size : {QSize(976, 720), QSize(1300, 900)}) {
        w.resize(size);
        QApplication::processEvents();
        SCOPED_TRACE(size.width());
        EXPECT_EQ(w.Header->height(), 48);
        EXPECT_EQ(w.mbQuindle->height(), 24);
        EXPECT_EQ(w.paFooter->height(), 48);
        EXPECT_EQ(w.StatusBar1->height(), 22);
        EXPECT_EQ(w.Header->y(), 0);
        EXPECT_EQ(w.mbQuindle->y(), 48);
        EXPECT_EQ(w.tcData->y(), 72);
        EXPECT_EQ(w.tcData->height(), size.height() - 48 - 24 - 48 - 22);
        EXPECT_EQ(w.Image2->geometry(), QRect(0, 0, 81, 48));
        // Image1 stays on the right edge, so at 1300 wide it starts at x = 1219.
        EXPECT_EQ(w.Image1->geometry(), QRect(size.width() - 81, 0, 81, 48));
        EXPECT_EQ(w.HeaderLabel->width(), size.width());
        EXPECT_TRUE(w.StatusBar1->isSizeGripEnabled());
    }
    // The search bar's controls stand side by side in this order.
    w.tcData->setCurrentWidget(w.tiChecked);
    QApplication::processEvents();
    const QList<QWidget*> bar = {w.laZoek, w.edZoek,   w.btLinks,
                                 w.btZoek, w.btRechts, w.cbCaseSensitive};
    // Each control must start at or after the right edge of the one before it; the controls may
    // have gaps between them but may not overlap.
    for (qsizetype i = 1; i < bar.size(); ++i)
        EXPECT_GE(bar[i]->x(), bar[i - 1]->x() + bar[i - 1]->width())
            << bar[i]->objectName().toStdString();
    EXPECT_EQ(w.Panel1->height(), 41);
    EXPECT_EQ(w.edZoek->width(), 164);
    EXPECT_EQ(w.btLinks->size(), QSize(21, 21));
    // The checked memo starts just below Panel1, which is 41 high.
    EXPECT_EQ(w.meChecked->y(), 41);
    // The two group boxes stand side by side at the left of their tab.
    w.tcData->setCurrentWidget(w.tiWords);
    QApplication::processEvents();
    EXPECT_EQ(w.gbSpeakers->x(), 0);
    EXPECT_EQ(w.gbSpeakers->width(), 233);
    // gbWords starts where gbSpeakers, 233 wide, ends.
    EXPECT_EQ(w.gbWords->x(), 233);
    EXPECT_EQ(w.gbWords->width(), 233);
    EXPECT_EQ(w.GroupBox1->width(), 225);
}

TEST_F(WindowTest, WordWrapSwitchesOnlyTheTwoTextMemos) {
    TformVorlix& w = *window;
    // Only wrapping at the widget's width counts as wrapping; any other mode counts as not.
    auto wraps = [](const QPlainTextEdit* m) {
        return m->lineWrapMode() == QPlainTextEdit::WidgetWidth;
    };
    w.chWordWrap->setChecked(false);
    EXPECT_FALSE(wraps(w.meText));
    EXPECT_FALSE(wraps(w.meChecked));
    // The explanation memo wraps whatever the check box says, and the three list memos do not wrap
    // while it is off.
    EXPECT_TRUE(wraps(w.meUitleg));
    for (const QPlainTextEdit* m : {w.meSpeakers, w.meWords, w.meError}) EXPECT_FALSE(wraps(m));
    // A click near the box's left edge, as a user would.
    QTest::mouseClick(w.chWordWrap, Qt::LeftButton, {}, QPoint(6, w.chWordWrap->height() / 2));
    EXPECT_TRUE(w.chWordWrap->isChecked());
    EXPECT_TRUE(wraps(w.meText));
    EXPECT_TRUE(wraps(w.meChecked));
    EXPECT_TRUE(wraps(w.meUitleg));
}

TEST_F(WindowTest, ExitClosesTheWindowWithoutAQuestion) {
    TformVorlix& w = *window;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // No dialog answer is queued, so any confirmation dialog would fail the test through the
    // fixture's askFile.
    w.miExit->trigger();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(WindowTest, DisabledItemsCannotBeChosen) {
    // Both items are disabled, so triggering them does nothing: the tab stays on the original text
    // and no error is logged.
    window->miCheck->trigger();
    window->miSave->trigger();
    EXPECT_EQ(window->tcData->currentWidget(), window->tiText);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(WindowTest, AnErrorInAHandlerReachesTheErrorDialogAndTheWindowGoesOn) {
    // Bytes that are no UTF-8 make Open's read fail inside its handler.
    openText(u8("bad.txt"), QByteArray("caf\xe9"));
    ASSERT_EQ(errors.size(), 1);
    // The message is compared word for word as the error dialog would show it.
    EXPECT_EQ(errors[0],
              u8("No mapping for the Unicode character exists in the target multi-byte code page"));
    // A second Open that succeeds adds no error and fills the memo, so the failure in the first
    // handler left the window usable.
    openText(u8("good.txt"), QByteArray("fine\n"));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(linesOf(window->meText), QStringList{u8("fine")});
}
