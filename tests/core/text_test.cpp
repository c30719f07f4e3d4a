/*
 * Tests the text helpers against case tables, each run in a loop that names the input on failure:
 * trimming and blank checks that count only control characters and the ASCII space as blank, a
 * one-based find that counts UTF-16 code units, and a one-pass replace that works through a spare
 * buffer.
 */
#include "text.h"

#include <gtest/gtest.h>

using namespace vorlix;

TEST(Trimmed, RemovesOnlyControlCharactersAndSpace) {
    EXPECT_EQ(trimmed(QStringLiteral(" \t\r\n\x01x y\x1f ")), QStringLiteral("x y"));
    // A no-break space is text, not blank.
    EXPECT_EQ(trimmed(QStringLiteral("\u00a0x\u00a0")), QStringLiteral("\u00a0x\u00a0"));
    // A zero character is trimmed like any other control character.
    EXPECT_EQ(trimmed(QString(QChar(0)) + QStringLiteral("a")), QStringLiteral("a"));
    EXPECT_TRUE(isBlank(QStringLiteral(" \t\x0b")));
    EXPECT_FALSE(isBlank(QStringLiteral(" \u00a0 ")));
}

TEST(Find, IsOneBasedAndCountsCodeUnits) {
    struct Case {
        QString needle, haystack;
        qsizetype expected;
    };
    const Case cases[] = {
        {QStringLiteral("b"), QStringLiteral("abc"), 2},
        {QStringLiteral("x"), QStringLiteral("abc"), 0},
        {QString(), QStringLiteral("abc"), 0},
        {QStringLiteral("a"), QString(), 0},
        {QStringLiteral("B"), QStringLiteral("abc"), 0},  // letter case counts
        // An astral character counts as two code units.
        {QStringLiteral("x"), QStringLiteral("\U0001F600x"), 3},
    };
    // Positions start at 1, so 0 means no match, an empty needle or an empty haystack; the emoji
    // takes two code units, 1 and 2, so "x" is at 3.
    for (const Case& c : cases)
        EXPECT_EQ(find(c.needle, c.haystack), c.expected) << c.haystack.toStdString();
    EXPECT_FALSE(startsWith(QStringLiteral("abc"), QString()));
    EXPECT_TRUE(startsWith(QStringLiteral("[Speaker: SP_1]"), QStringLiteral("[Speaker: ")));
}

TEST(ReplaceEveryInto, OnePassWithoutRescan) {
    struct Case {
        const char* in;
        const char* from;
        const char* to;
        const char* expected;  // nullptr: nothing replaced
    };
    // The scan resumes after each match: five spaces hold two separate "  " pairs, each made one
    // space, plus a fifth, leaving three.
    const Case cases[] = {
        {"a  b", "  ", " ", "a b"},
        {"a     b", "  ", " ", "a   b"},  // 5 spaces: one pass leaves 3
        {"..", "..", "...", "..."},       // what it brought in is not searched again
        {"....", "..", "...", "......"},
        {"aaa", "aa", "b", "ba"},  // no overlap
        {"x.y.", ".", "", "xy"},
        {"a.", ".", ". ", "a. "},  // at the very end
        {".a", ".", "", "a"},      // at the very start
        {"ab", "abc", "x", nullptr},
        {"abc", "", "x", nullptr},
        {"abc", "d", "x", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        QString s = QString::fromUtf8(c.in);
        // Spare starts with text so the check below can show that a call replacing nothing leaves
        // it untouched.
        QString spare = QStringLiteral("left from an earlier line");
        const bool replaced =
            replaceEveryInto(s, spare, QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        EXPECT_EQ(replaced, c.expected != nullptr);
        EXPECT_EQ(s, QString::fromUtf8(c.expected ? c.expected : c.in));
        if (!replaced) EXPECT_EQ(spare, QStringLiteral("left from an earlier line"));
    }
}
