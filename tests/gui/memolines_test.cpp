// A memo holds no more characters than its limit, counted as Qt's text
// document counts them: a fill that would take it past the limit is refused
// with a message before the memo changes, and one that reaches it exactly
// goes through. The limit is set small in the room the fills are given; the
// real one (2,000,000,000) would need gigabytes.

#include "memolines.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextDocument>

#include "memotext.h"
#include "testutil.h"

namespace {

// A room that holds at most limit characters.
vorlix::memo::Room holding(qsizetype limit) {
    vorlix::memo::Room room;
    room.characterLimit = limit;
    return room;
}

QString refusal(qsizetype total, qsizetype limit, const char* view = "a view") {
    return QStringLiteral(
               "Too much text for %1: it would hold %2 characters, line ends included, and a "
               "view holds at most %3")
        .arg(u8(view))
        .arg(total)
        .arg(limit);
}

TEST(MemoLinesTest, AFillPastTheCharacterLimitIsRefusedAndLeavesTheMemoAsItWas) {
    enum class Fill { Replace, Append };
    struct Row {
        const char* name;
        QStringList before;  // the memo's lines before the fill
        Fill fill;
        QStringList added;
        qsizetype total;  // what the document counts after the fill: text, line ends, one more
    };
    const QStringList two{u8("first"), u8("second")};
    const Row rows[] = {
        {"replace an empty memo", {}, Fill::Replace, {u8("abc"), u8("def")}, 8},
        // What the memo held is replaced, so it does not count.
        {"replace a memo that holds more",
         {QString(50, u'x'), u8("y")},
         Fill::Replace,
         {u8("abc")},
         4},
        {"replace by an empty line between two",
         {},
         Fill::Replace,
         {u8("a"), QString(), u8("b")},
         5},
        {"append to an empty memo", {}, Fill::Append, {u8("abc"), u8("de")}, 7},
        {"append to a memo with lines", two, Fill::Append, {u8("abc")}, 17},
        {"append an empty line", two, Fill::Append, {QString()}, 14},
        {"append several lines", two, Fill::Append, {u8("x"), u8("yz"), QString()}, 19},
        {"append a line with a non-BMP letter", {u8("a")}, Fill::Append, {u8("\U0001F600")}, 5},
    };
    for (const Row& row : rows) {
        for (const qsizetype over : {0, 1}) {
            SCOPED_TRACE(row.name);
            SCOPED_TRACE(over ? "one character over the limit" : "at the limit");
            QPlainTextEdit memo;
            vorlix::memo::setText(&memo, row.before.join(u'\n'));
            const vorlix::memo::Room room = holding(row.total - over);
            const QString message = errorOf([&] {
                if (row.fill == Fill::Replace)
                    vorlix::memo::setText(&memo, row.added.join(u'\n'), room);
                else
                    vorlix::memo::appendLines(&memo, row.added, room);
            });
            if (over) {
                EXPECT_EQ(message, refusal(row.total, row.total - 1));
                EXPECT_EQ(memoLines(&memo), row.before);
            } else {
                EXPECT_EQ(message, QString());
                EXPECT_EQ(memoLines(&memo),
                          row.fill == Fill::Replace ? row.added : row.before + row.added);
                // The count is the document's own.
                EXPECT_EQ(memo.document()->characterCount(), row.total);
            }
        }
    }
}

// The message names the view by its tab, and groups the digits of a large
// count the same way in every locale.
TEST(MemoLinesTest, TheRefusalNamesTheViewAndTheLimit) {
    QTabWidget tabs;
    auto* page = new QWidget;
    auto* memo = new QPlainTextEdit(page);
    tabs.addTab(page, u8("Error"));
    const QString message =
        errorOf([&] { vorlix::memo::setText(memo, QString(1'234'567, u'a'), holding(1'234'567)); });
    EXPECT_EQ(message, u8("Too much text for \"Error\": it would hold 1,234,568 characters, line "
                          "ends included, and a view holds at most 1,234,567"));
    EXPECT_TRUE(memo->document()->isEmpty());
}

}  // namespace
