// The search over lines held as one text must give exactly what the search
// line by line gives: random lines, needles, start lines and directions,
// compared with searchLines over the same lines.

#include <gtest/gtest.h>

#include <random>

#include "search.h"
#include "testutil.h"

using namespace vorlix;

namespace {

// Asks searchLines for the reference answer, giving it the line count and a lambda that reads each
// line from the list by reference.
std::optional<SearchHit> lineByLine(const QStringList& lines, qsizetype from, bool forward,
                                    const QString& needle, bool caseSensitive) {
    return searchLines(
        lines.size(), [&](qsizetype i) { return lines[i]; }, from, forward, needle, caseSensitive);
}

void expectSame(const QStringList& lines, qsizetype from, bool forward, const QString& needle,
                bool caseSensitive) {
    // The lines joined with one line feed between each pair are what searchJoinedLines searches,
    // so a hit in line i of the text must match line i of the list.
    const JoinedLines joined(lines.join(QLatin1Char('\n')));
    const auto expected = lineByLine(lines, from, forward, needle, caseSensitive);
    const auto got = searchJoinedLines(joined, from, forward, needle, caseSensitive);
    // The trace is set before the checks, so every failure below reports the start line, the
    // direction, the needle and the lines.
    SCOPED_TRACE(testing::Message()
                 << "from " << from << (forward ? " down" : " up") << " for \""
                 << needle.toStdString() << "\" in " << testing::PrintToString(lines));
    // ASSERT rather than EXPECT: when only one search found a hit, the dereferences below would
    // read an empty optional.
    ASSERT_EQ(got.has_value(), expected.has_value());
    if (!got) return;
    EXPECT_EQ(got->line, expected->line);
    EXPECT_EQ(got->column, expected->column);
    EXPECT_EQ(got->length, expected->length);
}

}  // namespace

TEST(JoinedLines, CutsAtLineFeedsLikeAMemo) {
    EXPECT_EQ(JoinedLines(QString()).count(), 0);
    const JoinedLines oneEmpty(u8("\n"));
    ASSERT_EQ(oneEmpty.count(), 2);
    EXPECT_TRUE(oneEmpty.line(0).isEmpty());
    EXPECT_TRUE(oneEmpty.line(1).isEmpty());
    const JoinedLines three(u8("ab\n\ncd"));
    ASSERT_EQ(three.count(), 3);
    EXPECT_EQ(three.line(0), u8("ab"));
    EXPECT_EQ(three.line(2), u8("cd"));
    EXPECT_EQ(three.start(2), 4);
    EXPECT_EQ(three.lineOf(4), 2);
    EXPECT_EQ(three.lineOf(1), 0);
}

TEST(JoinedLines, EdgesOfTheSearch) {
    const QStringList lines = {u8("ab ab"), QString(), u8("xab"), u8("AB"), u8("b")};
    // The five lines have indices 0 to 4, so starts of -3, -1, 5 and 7 check starting before and
    // past the list. The needles include one that spans a line feed, an empty one, one that only
    // matches without case and one that never occurs.
    for (qsizetype from : {-3, -1, 0, 1, 2, 3, 4, 5, 7})
        for (bool forward : {true, false})
            for (const char* needle : {"ab", "b", "ab ab", "b\nx", "", "B", "abab"})
                for (bool cs : {true, false}) expectSame(lines, from, forward, u8(needle), cs);
}

TEST(JoinedLines, RandomLinesGiveTheSameHitsAsLineByLine) {
    // A fixed seed makes every run draw the same rounds, so a failure can be reproduced.
    std::mt19937 random(20261212);
    const QString alphabet = u8("abAB \t.\xC3\xA9");
    for (int round = 0; round < 3000; ++round) {
        QStringList lines;
        // From 0 to 6 lines, so the empty list is drawn too.
        const int count = int(random() % 7);
        for (int i = 0; i < count; ++i) {
            QString line;
            // Each line has 0 to 8 characters, so empty lines occur.
            for (int k = int(random() % 9); k > 0; --k)
                line += alphabet[random() % alphabet.size()];
            lines.append(line);
        }
        QString needle;
        // The needle has 1 to 3 characters and is never empty.
        for (int k = 1 + int(random() % 3); k > 0; --k)
            needle += alphabet[random() % alphabet.size()];
        // The start ranges from -1 to count + 1. For example, with count 4, random() % 7 gives
        // 0–6, and subtracting 1 gives -1 to 5.
        const qsizetype from = qsizetype(random() % (count + 3)) - 1;
        expectSame(lines, from, random() % 2 == 0, needle, random() % 2 == 0);
    }
}

// Long lines, so that the search runs over many blocks of eight code units,
// with needles that nearly match (first and last code unit right, the middle
// wrong) and hits at every position of a block, forwards and backwards.
TEST(JoinedLines, LongLinesGiveTheSameHitsAsLineByLine) {
    std::mt19937 random(99);
    const QString alphabet = u8("abcab");
    for (int round = 0; round < 400; ++round) {
        QStringList lines;
        const int count = 1 + int(random() % 4);
        for (int i = 0; i < count; ++i) {
            QString line;
            for (int k = int(random() % 70); k > 0; --k)
                line += alphabet[random() % alphabet.size()];
            lines.append(line);
        }
        QString needle;
        for (int k = 1 + int(random() % 6); k > 0; --k)
            needle += alphabet[random() % alphabet.size()];
        for (qsizetype from = -1; from <= count; ++from)
            for (bool forward : {true, false})
                expectSame(lines, from, forward, needle, random() % 2 == 0);
    }
}
