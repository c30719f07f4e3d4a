// The Check command through the window: the nine steps run over the working
// lines, what each run shows, and what carries over from one run, and from
// one Open, to the next.

#include <QTest>

#include "windowfixture.h"
#include "windowstate.h"

namespace {

QString bracketError(int line, int open, int close, const char* text) {
    return QStringLiteral("er ging iets fout in regel: %1 (po1,po2 = %2, %3) S: ")
               .arg(line)
               .arg(open)
               .arg(close) +
           u8(text);
}

}  // namespace

class CheckTest : public WindowTest {
protected:
    void TearDown() override {
        searchText.clear();  // the search state outlives the window
        WindowTest::TearDown();
    }

    // Types text at the end of a memo, as a user would.
    static void typeInto(QPlainTextEdit* memo, const QString& text) {
        memo->moveCursor(QTextCursor::End);
        const QStringList parts = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0) QTest::keyClick(memo, Qt::Key_Return);
            QTest::keyClicks(memo, parts[i]);
        }
    }

    QStringList words() const { return linesOf(window->meWords); }
};

// A transcript with nothing to clean: every step still runs, and those that
// show something refill their view.
TEST_F(CheckTest, EmptyAndBlankTranscriptsRunAllStepsAndShowNothing) {
    struct Row {
        const char* what;
        const char* name;
        QByteArray bytes;
    };
    const Row rows[] = {
        {"an empty transcript", "empty.txt", ""},
        {"blank lines only", "blank.txt", "\r\n   \r\n\t\r\n \x01 \x1F\r\n\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        window = makeWindow();
        errors.clear();
        openText(u8(row.name), row.bytes);
        // What the user typed into the memos that Check refills, and into
        // the one it only adds to.
        typeInto(window->meSpeakers, u8("typed speaker"));
        typeInto(window->meWords, u8("typed word"));
        typeInto(window->meChecked, u8("typed result"));
        typeInto(window->meError, u8("typed error"));
        ASSERT_TRUE(window->miCheck->isEnabled());

        check();

        EXPECT_TRUE(errors.isEmpty()) << errors.join(u8("; ")).toStdString();
        EXPECT_TRUE(window->deText.isEmpty());
        EXPECT_TRUE(linesOf(window->meChecked).isEmpty());
        EXPECT_EQ(window->tcData->currentWidget(), window->tiChecked);
        EXPECT_EQ(window->gbWords->title(), u8("0 Unique Words"));
        EXPECT_TRUE(linesOf(window->meSpeakers).isEmpty());
        EXPECT_TRUE(words().isEmpty());
        EXPECT_EQ(linesOf(window->meError), QStringList{u8("typed error")});
        EXPECT_TRUE(window->miSave->isEnabled());
        EXPECT_TRUE(window->miCheck->isEnabled());
    }
}

// Each run cleans what the run before it left, so a second and a third Check
// can still change the lines and the word list.
TEST_F(CheckTest, EachCheckCleansWhatTheCheckBeforeLeft) {
    openText(u8("three.txt"), "hello\n\n[Speaker: SP_2]\nbye\n");
    const QString fnText = window->fnText, fnChecked = window->fnChecked;
    const QString laOpen = window->laOpen->text();
    window->edZoek->setText(u8("bye"));
    searchText = u8("bye");
    searchForward = false;
    searchLine = 1;
    struct Run {
        QStringList lines;
        QStringList words;
        QString caption;
    };
    const Run runs[] = {
        {{u8("hello [Speaker: SP_2]"), u8("bye")}, {u8("bye"), u8("hello")}, u8("2 Unique Words")},
        {{u8("hello"), u8("[Speaker: SP_2] bye")}, {u8("bye"), u8("hello")}, u8("2 Unique Words")},
        {{u8("hello"), u8("[Speaker: SP_2] bye")}, {u8("hello")}, u8("1 Unique Words")},
    };
    int n = 0;
    for (const Run& run : runs) {
        SCOPED_TRACE(QStringLiteral("Check %1").arg(++n).toStdString());
        window->tcData->setCurrentWidget(window->tiText);
        ASSERT_TRUE(window->miCheck->isEnabled());
        check();
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u8("; ")).toStdString();
        EXPECT_EQ(window->deText.toStringList(), run.lines);
        EXPECT_EQ(linesOf(window->meChecked), run.lines);
        EXPECT_EQ(words(), run.words);
        EXPECT_EQ(window->gbWords->title(), run.caption);
        EXPECT_EQ(window->tcData->currentWidget(), window->tiChecked);
        EXPECT_TRUE(window->miCheck->isEnabled());
        EXPECT_TRUE(window->miSave->isEnabled());
        // The view of the input, the paths, the footer and the search state
        // are not Check's.
        EXPECT_EQ(linesOf(window->meText),
                  (QStringList{u8("hello"), u8(""), u8("[Speaker: SP_2]"), u8("bye")}));
        EXPECT_EQ(window->fnText, fnText);
        EXPECT_EQ(window->fnChecked, fnChecked);
        EXPECT_EQ(window->laOpen->text(), laOpen);
        EXPECT_TRUE(window->laSaved->text().isEmpty());
        EXPECT_EQ(window->edZoek->text(), u8("bye"));
        EXPECT_EQ(searchText, u8("bye"));
        EXPECT_FALSE(searchForward);
        EXPECT_EQ(searchLine, 1);
    }
}

// The speaker list grows over every Check since the last Open; an Open
// empties the list, but its memo shows the old speakers until the next Check.
TEST_F(CheckTest, TheSpeakerListGrowsUntilAnOpen) {
    openText(u8("three.txt"), "hello\n\n[Speaker: SP_2]\nbye\n");
    const QStringList afterFirst = {u8("[Speaker: SP_2]")};
    const QStringList afterThird = {u8("[Speaker: SP_2]"), u8("[Speaker: SP_2] bye")};
    check();
    EXPECT_EQ(linesOf(window->meSpeakers), afterFirst);
    check();
    EXPECT_EQ(linesOf(window->meSpeakers), afterFirst);
    check();
    EXPECT_EQ(linesOf(window->meSpeakers), afterThird);
    EXPECT_EQ(window->deSprekers.items(), afterThird);

    openText(u8("other.txt"), "[Speaker: SP_1]\nhi\n[Speaker: SP_3] yes\n");
    EXPECT_TRUE(window->deSprekers.isEmpty());
    EXPECT_EQ(linesOf(window->meSpeakers), afterThird);
    check();
    EXPECT_EQ(linesOf(window->meSpeakers),
              (QStringList{u8("[Speaker: SP_1]"), u8("[Speaker: SP_3] yes")}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u8("; ")).toStdString();
}

// The error memo is only ever added to: one line per unpaired line and
// Check, kept across an Open.
TEST_F(CheckTest, AnUnpairedBracketAddsOneErrorLinePerCheck) {
    openText(u8("brackets.txt"), "first line\nYes [pause\nSo ] we [left] go\n");
    const QStringList once = {bracketError(1, 5, 0, "Yes [pause"),
                              bracketError(2, 9, 4, "So ] we [left] go")};
    check();
    EXPECT_EQ(linesOf(window->meError), once);
    EXPECT_EQ(window->tcData->currentWidget(), window->tiChecked);
    EXPECT_EQ(linesOf(window->meChecked),
              (QStringList{u8("first line"), u8("Yes [pause"), u8("So ] we [left] go")}));
    check();
    EXPECT_EQ(linesOf(window->meError), once + once);

    openText(u8("clean.txt"), "nothing [wrong] here\n");
    EXPECT_EQ(linesOf(window->meError), once + once);
    check();
    EXPECT_EQ(linesOf(window->meError), once + once);
    EXPECT_EQ(linesOf(window->meChecked), QStringList{u8("nothing here")});
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u8("; ")).toStdString();
}

// The error memo grows with every Check and is never emptied, so it can
// reach the most characters a view holds (set small here in the window's room).
// The Check that would take it past that ends at step 5 with a message and
// the memo as it was: what steps 1 to 5 did stays, steps 6 to 9 and the
// closing actions do not run.
TEST_F(CheckTest, ACheckThatWouldTakeTheErrorMemoPastItsLimitEndsAtStepFive) {
    openText(u8("first.txt"), "[Speaker: SP_1] first line\nYes [pause\nSo ] we [left] go\n");
    const QStringList once = {bracketError(1, 5, 0, "Yes [pause"),
                              bracketError(2, 9, 4, "So ] we [left] go")};
    const qsizetype limit = (once + once).join(u'\n').size() + 1;
    room.characterLimit = limit;
    // Two Checks fill the memo to the limit exactly.
    check();
    check();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u8("; ")).toStdString();
    ASSERT_EQ(linesOf(window->meError), once + once);

    // Another transcript: Save off, "Text (checked)" empty, the error memo kept.
    openText(u8("second.txt"),
             "[Speaker: SP_2] second line\nYes [pause\nSo ] we [left] go\nbye [laughs] now\n");
    window->tcData->setCurrentWidget(window->tiError);
    const WindowState before = WindowState::of(*window);
    ASSERT_FALSE(before.saveEnabled);
    ASSERT_EQ(before.meError, once + once);

    check();

    const qsizetype wanted = limit + once.join(u'\n').size() + 1;
    EXPECT_EQ(errors, QStringList{QStringLiteral("Too much text for \"Error\": it would hold %1 "
                                                 "characters, line ends included, and a view "
                                                 "holds at most %2")
                                      .arg(wanted)
                                      .arg(limit)});
    WindowState expected = before;
    // Steps 1 to 5 ran: the speakers listed and shown, the well-formed
    // bracket cut from the working lines.
    expected.deSprekers = QStringList{u8("[Speaker: SP_2] second line")};
    expected.meSpeakers = expected.deSprekers;
    expected.deText = QStringList{u8("[Speaker: SP_2] second line"), u8("Yes [pause"),
                                  u8("So ] we [left] go"), u8("bye now")};
    expectSame(WindowState::of(*window), expected);

    // The next Check fails the same way and adds nothing.
    errors.clear();
    check();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(linesOf(window->meError), once + once);
}

// Check works on the lines as opened, never on what the memos show.
TEST_F(CheckTest, TypedTextIsIgnoredInTheOriginalAndReplacedInTheChecked) {
    openText(u8("typed.txt"), "hello there\n");
    typeInto(window->meText, u8("\n[Speaker: SP_7] typed words"));
    ASSERT_EQ(linesOf(window->meText),
              (QStringList{u8("hello there"), u8("[Speaker: SP_7] typed words")}));
    check();
    const QStringList cleaned = linesOf(window->meChecked);
    EXPECT_EQ(cleaned, QStringList{u8("hello there")});
    EXPECT_TRUE(linesOf(window->meSpeakers).isEmpty());
    EXPECT_EQ(words(), (QStringList{u8("hello"), u8("there")}));

    typeInto(window->meChecked, u8(" and more\nanother line"));
    ASSERT_EQ(linesOf(window->meChecked),
              (QStringList{u8("hello there and more"), u8("another line")}));
    check();
    EXPECT_EQ(linesOf(window->meChecked), cleaned);
    EXPECT_EQ(words(), (QStringList{u8("hello"), u8("there")}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u8("; ")).toStdString();
}
