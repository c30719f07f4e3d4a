/*
 * Checks forEachSpaceSeparatedItem by collecting the pieces it hands to the callback and comparing
 * them with a fixed list for each case. Only U+0020 separates items, so leading, trailing and
 * doubled spaces give empty items. Combining marks right after a space are dropped from both
 * neighbours, while a mark inside a word or at the very start stays. A lone high surrogate at the
 * end is kept as an item of its own.
 */
#include "spacesplit.h"

#include <gtest/gtest.h>

#include "testutil.h"

using namespace vorlix;

namespace {

// Each view is turned into a QString at once, so the list holds its own text and not views.
QStringList split(const QString& text) {
    QStringList items;
    forEachSpaceSeparatedItem(text, [&](QStringView item) { items.append(item.toString()); });
    return items;
}

}  // namespace

TEST(ForEachSpaceSeparatedItem, CutsAtEverySingleSpace) {
    struct Case {
        const char* name;
        QString text;
        QStringList items;
    };
    // U+0301 is the combining acute accent, a non-spacing mark inside the Basic Multilingual
    // Plane, set against the astral mark below.
    const QString acute = QStringLiteral("\u0301");
    // U+1D167, a non-spacing mark outside the Basic Multilingual Plane.
    const QString astralMark = QStringLiteral("\U0001D167");
    const Case cases[] = {
        {"empty text", QString(), {}},
        {"one word", QStringLiteral("word"), {QStringLiteral("word")}},
        {"words", QStringLiteral("a bc d"), {u8("a"), u8("bc"), u8("d")}},
        {"leading space", QStringLiteral(" a b"), {u8(""), u8("a"), u8("b")}},
        {"trailing space", QStringLiteral("a b "), {u8("a"), u8("b"), u8("")}},
        {"a space alone", QStringLiteral(" "), {u8(""), u8("")}},
        {"two spaces", QStringLiteral("a  b"), {u8("a"), u8(""), u8("b")}},
        {"tab and no-break space are no separators",
         QStringLiteral("a\tb c\u00a0d"),
         {u8("a\tb"), u8("c\u00a0d")}},
        {"a mark after a space belongs to no item",
         u8("a ") + acute + u8("b c"),
         {u8("a"), u8("b"), u8("c")}},
        {"a mark after a space at the end", u8("a ") + acute, {u8("a"), u8("")}},
        {"a run of marks after a space", u8("a ") + acute + acute + u8("b"), {u8("a"), u8("b")}},
        {"an astral mark after a space", u8("a ") + astralMark + u8("b"), {u8("a"), u8("b")}},
        {"a mark inside a word stays", u8("e") + acute + u8(" x"), {u8("e") + acute, u8("x")}},
        {"a mark at the start stays", acute + u8("a"), {acute + u8("a")}},
        {"a lone high surrogate at the end",
         u8("a ") + QChar(0xD834),
         {u8("a"), QString(QChar(0xD834))}},
    };
    // The case name goes into the failure message, so a mismatch shows which text produced it.
    for (const Case& c : cases) EXPECT_EQ(split(c.text), c.items) << c.name;
}
