// The search bar over "Text (checked)": scripts of clicks, each with what the
// memo must then select, or the line the search must remember after a miss.

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QTextBlock>
#include <functional>
#include <variant>

#include "windowfixture.h"

namespace {

// Line is the memo's block number. Column and length are counted in UTF-16 code units from the
// start of that block.
struct Hit {
    int line, column, length;
};
// The searchLine the fixture must hold after a miss. A right arrow that misses leaves -1; a left
// arrow that misses leaves the line count, for example 2 for "ab\nab" and 0 for an empty memo.
struct Miss {
    int searchLine;
};
using Outcome = std::variant<std::monostate, Hit, Miss>;  // monostate: nothing to check

// One user action in the window.
struct Action {
    enum Kind {
        Search,      // put text in the search field, click "Search..."
        Right,       // right arrow
        Left,        // left arrow
        TypeField,   // type text over the search field, no click
        Case,        // Case Sensitive on (text "1") or off
        TypeMemo,    // type text at the end of the checked text (\n is Return)
        ReplaceMemo  // the checked text becomes text, as a further Check would leave it
    } kind;
    // For Case, text carries "1" or "0", so that one field serves every kind.
    const char* text = "";
    Outcome expect = {};
};

// Only Search, Right and Left carry an outcome. Every other builder leaves monostate, so after
// those actions only the check that the text is unchanged applies.
Action search(const char* text, Outcome o) {
    return {Action::Search, text, o};
}
Action right(Outcome o) {
    return {Action::Right, "", o};
}
Action left(Outcome o) {
    return {Action::Left, "", o};
}
Action typeField(const char* text) {
    return {Action::TypeField, text};
}
Action caseSensitive(bool on) {
    return {Action::Case, on ? "1" : "0"};
}
Action typeMemo(const char* text) {
    return {Action::TypeMemo, text};
}
Action replaceMemo(const char* text) {
    return {Action::ReplaceMemo, text};
}
Outcome hit(int line, int column, int length) {
    return Hit{line, column, length};
}
Outcome none(int searchLine) {
    return Miss{searchLine};
}

// Each script runs in a fresh window, so no state passes from one script to the next.
struct Script {
    const char* name;
    const char* memoText;  // lines cut at \n; "" is a memo without lines
    std::vector<Action> actions;
};

// Text with astral characters: 😀 is two code units.
#define GRIN "\xF0\x9F\x98\x80"

const Script kScripts[] = {
    {"only the last line holds the text",
     "alpha\nbeta\ngamma delta",
     {search("delta", hit(2, 6, 5))}},
    {"two adjacent lines: search, right, left",
     "x\none cat\ntwo cat\ny",
     {search("cat", hit(1, 4, 3)), right(hit(2, 4, 3)), left(hit(1, 4, 3))}},
    {"a line holding the text twice selects its first, the arrow moves on",
     "ab ab\nzz\nxab",
     {search("ab", hit(0, 0, 2)), right(hit(2, 1, 2)), right(none(-1))}},
    {"right arrow after the last hit, then again from the top",
     "ab\nx\nab",
     {search("ab", hit(0, 0, 2)), right(hit(2, 0, 2)), right(none(-1)), right(hit(0, 0, 2))}},
    {"left arrow after a hit on line 0, then again from the last line",
     "ab\nx\nab\ny",
     {search("ab", hit(0, 0, 2)), left(none(4)), left(hit(2, 0, 2)), left(hit(0, 0, 2)),
      left(none(4))}},
    {"left arrow at start, or after a change of the field, examines nothing",
     "ab\nab",
     {left(none(2)), left(none(2)), search("ab", hit(0, 0, 2)), typeField("b"), left(none(2)),
      left(hit(1, 0, 2))}},
    {"an empty memo", "", {left(none(0)), search("ab", none(-1)), right(none(-1)), left(none(0))}},
    {"an empty or blank search text finds nothing",
     "ab\n  \n",
     {search("", none(-1)), search("   ", none(-1)), left(none(3)), right(none(-1))}},
    {"the search field is trimmed, its inner blanks kept",
     "a big  cat\nthe big cat sat\nconcatenate",
     {search("  big cat  ", hit(1, 4, 7)), right(none(-1)), search(" cat\t", hit(0, 7, 3)),
      right(hit(1, 8, 3)), right(hit(2, 3, 3))}},
    {"letter case: exact when checked, A to Z folded when not",
     "Hello there\nhello",
     {search("hello", hit(1, 0, 5)), caseSensitive(false), search("hello", hit(0, 0, 5)),
      search("HELLO", hit(0, 0, 5)), right(hit(1, 0, 5))}},
    {"only A to Z fold: an accented capital keeps its case",
     "CAF\xC3\x89\ncaf\xC3\xA9",
     {caseSensitive(false), search("caf\xC3\xA9", hit(1, 0, 4)),
      search("CAF\xC3\x89", hit(0, 0, 4)), right(none(-1)), search("\xC3\x89", hit(0, 3, 1)),
      right(none(-1))}},
    {"a change of Case Sensitive counts at the next arrow",
     "Ab\nab",
     {search("ab", hit(1, 0, 2)), caseSensitive(false), left(hit(0, 0, 2))}},
    {"typed text in the checked memo is searched",
     "one\ntwo",
     {search("needle", none(-1)), typeMemo(" needle\nneedle too"), search("needle", hit(1, 4, 6)),
      right(hit(2, 0, 6))}},
    {"after a change of the field the arrow looks for the old text from the top",
     "cat\ndog\ncat",
     {search("cat", hit(0, 0, 3)), right(hit(2, 0, 3)), typeField("dog"), right(hit(0, 0, 3)),
      typeField("cow"), left(none(3)), search("dog", hit(1, 0, 3))}},
    {"columns count UTF-16 code units",
     GRIN " x " GRIN "y",
     {search("y", hit(0, 7, 1)), search(GRIN "y", hit(0, 5, 3)), search("x", hit(0, 3, 1))}},
    {"a line beyond a text that has become shorter",
     "a\nb\nc\na",
     {search("a", hit(0, 0, 1)), right(hit(3, 0, 1)), replaceMemo("a\nb"), left(none(2)),
      left(hit(0, 0, 1))}},
    {"a miss leaves the selection where it was",
     "ab\ncd",
     {search("cd", hit(1, 0, 2)), right(none(-1)), left(none(2)), search("zz", none(-1)),
      left(none(2))}},
};

#undef GRIN

}  // namespace

class SearchTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The search state belongs to the program's run, not to the window;
        // each test starts as the program does.
        searchText.clear();
    }

    // Performs one action through the widgets, as the user would.
    void act(const Action& a) {
        TformVorlix& w = *window;
        const QString text = u8(a.text);
        switch (a.kind) {
            case Action::Search:
                w.edZoek->setText(text);
                w.btZoek->click();
                break;
            case Action::Right:
                w.btRechts->click();
                break;
            case Action::Left:
                w.btLinks->click();
                break;
            case Action::TypeField:
                // Selecting everything first makes the typed text replace the field's contents
                // rather than be appended to them. Unlike Search's setText, it arrives as key
                // events.
                w.edZoek->selectAll();
                QTest::keyClicks(w.edZoek, text);
                break;
            case Action::Case:
                w.cbCaseSensitive->setChecked(text == u8("1"));
                break;
            case Action::TypeMemo:
                // The caret is moved to the end so that typed text is appended to the last line.
                w.meChecked->moveCursor(QTextCursor::End);
                typeIntoMemo(text);
                break;
            case Action::ReplaceMemo:
                // Replaces the whole text without key events, the way a further Check would.
                vorlix::memo::setText(w.meChecked, text);
                break;
        }
    }

    // Splits the text at \n and presses Return between the pieces. For example, " needle\nneedle
    // too" types " needle", then Return, then "needle too". A trailing \n leaves an empty last
    // piece, so Return is pressed with nothing typed after it.
    void typeIntoMemo(const QString& text) {
        const QStringList pieces = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0) QTest::keyClick(window->meChecked, Qt::Key_Return);
            QTest::keyClicks(window->meChecked, pieces[i]);
        }
    }

    // The block is looked up from the selection's start. The fixture's searchLine must name that
    // same line, so the remembered line follows the hit. The anchor stays at the start of the
    // match and the caret ends at its end.
    void expectSelection(const Hit& h) {
        const QTextCursor c = window->meChecked->textCursor();
        const QTextBlock block = window->meChecked->document()->findBlock(c.selectionStart());
        EXPECT_EQ(searchLine, h.line);
        EXPECT_EQ(block.blockNumber(), h.line);
        EXPECT_EQ(c.selectionStart() - block.position(), h.column);
        EXPECT_EQ(c.selectionEnd() - c.selectionStart(), h.length);
        EXPECT_EQ(c.position(), c.selectionEnd()) << "the caret stands at the end of the hit";
        EXPECT_EQ(c.selectedText(), block.text().mid(h.column, h.length));
    }
};

// SetUp ran only once, so each script makes its own window and clears searchText again.
TEST_F(SearchTest, Scripts) {
    for (const Script& script : kScripts) {
        SCOPED_TRACE(script.name);
        window = makeWindow();
        searchText.clear();
        vorlix::memo::setText(window->meChecked, u8(script.memoText));
        int step = 0;
        for (const Action& a : script.actions) {
            SCOPED_TRACE(testing::Message() << "action " << ++step);
            // The cursor and lines are taken before each action, so a miss can be shown to leave
            // the selection where it was, and the search can be shown to leave the text as it was.
            const QTextCursor before = window->meChecked->textCursor();
            const QStringList linesBefore = linesOf(window->meChecked);
            act(a);
            if (const Hit* h = std::get_if<Hit>(&a.expect)) expectSelection(*h);
            if (const Miss* m = std::get_if<Miss>(&a.expect)) {
                EXPECT_EQ(searchLine, m->searchLine);
                const QTextCursor after = window->meChecked->textCursor();
                EXPECT_EQ(after.anchor(), before.anchor()) << "a miss moved the selection";
                EXPECT_EQ(after.position(), before.position()) << "a miss moved the caret";
            }
            // Only the two memo-changing kinds may alter the lines.
            if (a.kind != Action::TypeMemo && a.kind != Action::ReplaceMemo) {
                EXPECT_EQ(linesOf(window->meChecked), linesBefore) << "the search changed the text";
            }
        }
    }
    // Errors are checked once, after every script has run.
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SearchTest, TypingInTheFieldResetsOnlyTheLine) {
    vorlix::memo::setText(window->meChecked, u8("cat\ncat"));
    window->edZoek->setText(u8("cat"));
    window->btZoek->click();
    window->btRechts->click();
    ASSERT_EQ(searchLine, 1);
    window->btLinks->click();
    QTest::keyClicks(window->edZoek, u8("s"));
    EXPECT_EQ(searchLine, -1);
    EXPECT_EQ(searchText, u8("cat"));
    EXPECT_FALSE(searchForward) << "the direction stays until the next click";
}

// Open sets the line back, but the typed search text survives.
TEST_F(SearchTest, OpenResetsTheLineAndKeepsTheText) {
    openText(u8("a.txt"), QByteArray("cat\ndog\n"));
    check();
    window->edZoek->setText(u8("dog"));
    window->btZoek->click();
    ASSERT_EQ(searchLine, 1);
    openText(u8("b.txt"), QByteArray("dog\n"));
    EXPECT_EQ(searchLine, -1);
    EXPECT_EQ(searchText, u8("dog"));
    check();
    // Open put the line back to -1 and Check leaves it: the arrow starts at the top.
    window->btRechts->click();
    EXPECT_EQ(searchLine, 0);
    EXPECT_EQ(window->meChecked->textCursor().selectedText(), u8("dog"));
}

TEST_F(SearchTest, ASearchTextLongerThanAnEditFieldsDefaultLimitIsSearchedWhole) {
    // A line edit keeps 32,767 characters unless told otherwise. The first
    // line holds only the needle's first 32,767 characters: a field that cut
    // the needle there would find it on that line.
    const QString head(32767, QLatin1Char('a'));
    const QString needle = head + u8("b tail");
    vorlix::memo::setText(window->meChecked,
                          head + u8("c\nxy ") + needle + u8(" z\n") + needle.toUpper());
    struct Entry {
        const char* how;
        std::function<void(QLineEdit*)> enter;
    };
    const Entry entries[] = {
        {"set", [&](QLineEdit* field) { field->setText(needle); }},
        {"pasted",
         [&](QLineEdit* field) {
             // The pasted text carries two blanks on each side, so this route also tests trimming
             // after the paste.
             QGuiApplication::clipboard()->setText(u8("  ") + needle + u8("  "));
             field->clear();
             // The paste goes through the field's own paste handling, where a length limit on the
             // field would apply as well.
             QTest::keySequence(field, QKeySequence::Paste);
         }},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.how);
        e.enter(window->edZoek);
        // Compared whole, reported by length: the texts are too long to print.
        const QString field = window->edZoek->text().trimmed();
        EXPECT_TRUE(field == needle) << "the field holds " << field.size() << " characters";
        window->btZoek->click();
        expectSelection(Hit{1, 3, int(needle.size())});
        window->btRechts->click();
        EXPECT_EQ(searchLine, -1) << "the upper-case line holds it only without case";
    }
}
