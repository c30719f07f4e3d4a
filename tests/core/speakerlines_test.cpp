/*
 * Tests the first two speaker steps. rewriteSpeakers splits a speaker marker that follows text
 * into three lines: the text before it, the marker up to its first ], and the rest.
 * scrapeTwoSpeakers drops the upper of two adjacent lines that start with the speaker prefix.
 * Fixed cases go through checkCases, which also runs each step a second time to show that its
 * output is settled. Slow literal versions of both steps serve as the measure on random
 * transcripts and on one very long line; step 2 is measured both on raw lines and on what step 1
 * leaves.
 */
#include "speakerlines.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "testutil.h"
#include "text.h"

using namespace vorlix;

namespace {

// Step 1 the plain way, one marker at a time: the rest of a split line
// is copied, trimmed and searched again. Quadratic on long lines, which is why
// rewriteSpeakers walks each line once; kept here as the measure for it.
void literalRewriteSpeakers(LineList& text) {
    if (text.isEmpty()) return;
    qsizetype i = 0;
    do {
        // The search runs on the trimmed copy, but only the split branch writes back, so a line
        // without a split keeps its blanks.
        QString s = trimmed(text.at(i));
        // find counts from 1 and gives 0 for no match, as the split cases show. For "Thanks
        // [Speaker: SP_3]", p is 8: left(7) trims to "Thanks", the marker piece is the 15
        // characters up to ], and the rest is empty.
        const qsizetype p = find(kSpeakerMarker, s);
        // p >= 2 asks for a marker with at least one character before it; a line that starts with
        // the marker (p == 1) is left whole.
        if (p >= 2) {
            const QString before = trimmed(s.left(p - 1));
            s = trimmed(s.mid(p - 1));
            text.replace(i, before);
            // With no ] the position is 0, so the marker line is empty and the whole rest, marker
            // included, goes to the third line.
            const qsizetype q = find(u"]", s);
            const QString marker = s.left(q);
            const QString rest = trimmed(s.mid(q));
            text.insert(i + 1, marker);
            text.insert(i + 2, rest);
            // Together with the step below this moves i onto the rest line, which is searched
            // next, so a later marker in it is split in turn. The marker line is skipped, and a
            // rest that starts with a marker gives p == 1 and stays whole.
            i += 1;
        }
        i += 1;
    } while (i < text.count());
}

// Step 2 the plain way: both lines of every pair trimmed and tested.
void literalScrapeTwoSpeakers(LineList& text) {
    // Pairs are walked from the bottom up, so a removal at i only shifts lines already checked,
    // and a run of any length shrinks to its last line.
    const qsizetype n = text.count();
    if (n < 2) return;
    for (qsizetype i = n - 2; i >= 0; --i) {
        const QString a = trimmed(text.at(i));
        const QString b = trimmed(text.at(i + 1));
        // Only the upper line goes; the lower one stays as it was, untrimmed, because the trimming
        // only feeds the test.
        if (startsWith(a, kSpeakerPrefix) && startsWith(b, kSpeakerPrefix)) text.removeAt(i);
    }
}

// A named input with the lines a step must turn it into.
struct StepCase {
    const char* name;
    LineList before;
    LineList after;
};

// Runs step on every case, then once more on its own result, which must stay.
template <typename Step>
void checkCases(const std::vector<StepCase>& cases, Step step) {
    for (const StepCase& c : cases) {
        // SCOPED_TRACE adds the case name to every failure in this loop body.
        SCOPED_TRACE(c.name);
        LineList text = c.before;
        step(text);
        EXPECT_EQ(text, c.after);
        step(text);
        EXPECT_EQ(text, c.after) << "a second run changed the lines";
    }
}

TEST(RewriteSpeakers, SplitsMarkersThatFollowText) {
    // The cut falls right where the marker starts and right after its first ], even inside glued
    // text. Each piece is trimmed and an empty piece is kept, and a ] before the marker takes no
    // part. Markers of another form, such as Guest, are not split.
    checkCases(
        {
            {"one marker inside a line",
             lines({"Good morning [Speaker: SP_2] Hello there", "How are you"}),
             lines({"Good morning", "[Speaker: SP_2]", "Hello there", "How are you"})},
            {"two markers, each after text",
             lines({"yes [Speaker: SP_1] no [Speaker: SP_2] maybe"}),
             lines({"yes", "[Speaker: SP_1]", "no", "[Speaker: SP_2]", "maybe"})},
            {"a marker right after a marker", lines({"ok [Speaker: SP_1] [Speaker: SP_2] right"}),
             lines({"ok", "[Speaker: SP_1]", "[Speaker: SP_2] right"})},
            {"the line starts with a marker", lines({"[Speaker: SP_1] Hello [Speaker: SP_2] bye"}),
             lines({"[Speaker: SP_1] Hello [Speaker: SP_2] bye"})},
            {"the marker ends the line", lines({"Thanks [Speaker: SP_3]"}),
             lines({"Thanks", "[Speaker: SP_3]", ""})},
            {"a marker without ]", lines({"and so [Speaker: SP_4 goes on"}),
             lines({"and so", "", "[Speaker: SP_4 goes on"})},
            {"a marker of another form", lines({"hi [Speaker: Guest] there"}),
             lines({"hi [Speaker: Guest] there"})},
            {"text glued to the marker", lines({"Hello[Speaker: SP_1]there"}),
             lines({"Hello", "[Speaker: SP_1]", "there"})},
            {"a marker without ] before one with ]",
             lines({"a [Speaker: SP_1 x [Speaker: SP_2] y"}),
             lines({"a", "[Speaker: SP_1 x [Speaker: SP_2]", "y"})},
            {"the last of several markers without ]",
             lines({"a [Speaker: SP_1] b [Speaker: SP_2 c"}),
             lines({"a", "[Speaker: SP_1]", "b", "", "[Speaker: SP_2 c"})},
            {"a ] before the marker plays no part", lines({"a] b [Speaker: SP_1] c"}),
             lines({"a] b", "[Speaker: SP_1]", "c"})},
            {"the marker piece keeps its inside", lines({"x [Speaker: SP_1  y  ]  z"}),
             lines({"x", "[Speaker: SP_1  y  ]", "z"})},
            {"pieces are trimmed, lines that stay are not",
             lines({"  keep  ", " \tone\t[Speaker: SP_1]  two \r", "\tkeep\t"}),
             lines({"  keep  ", "one", "[Speaker: SP_1]", "two", "\tkeep\t"})},
            {"a marker that ends the line before blanks", lines({"Thanks [Speaker: SP_3] \t "}),
             lines({"Thanks", "[Speaker: SP_3]", ""})},
            // Trimming stops at U+0020: a no-break space stays in the pieces.
            {"no-break spaces around the marker", lines({"x\u00a0[Speaker: SP_1]\u00a0y"}),
             lines({"x\u00a0", "[Speaker: SP_1]", "\u00a0y"})},
            {"a character outside the BMP before the marker", lines({"😀[Speaker: SP_1]"}),
             lines({"😀", "[Speaker: SP_1]", ""})},
        },
        rewriteSpeakers);
}

// A line is written back only when it is split, so indentation and blank lines stay. The marker
// must match in letter case and needs more than the bare prefix.
TEST(RewriteSpeakers, LeavesLinesWithoutASplitUntouched) {
    checkCases(
        {
            {"an empty transcript", LineList(), LineList()},
            {"a marker line with blanks around it",
             lines({"  [Speaker: SP_1] hi  ", "\t[Speaker: SP_2]"}),
             lines({"  [Speaker: SP_1] hi  ", "\t[Speaker: SP_2]"})},
            {"blank lines", lines({"", "   ", "\t"}), lines({"", "   ", "\t"})},
            {"another letter case",
             lines({"hi [speaker: SP_1] x", "hi [Speaker: sp_1] x", "a [SPEAKER: SP_1]"}),
             lines({"hi [speaker: SP_1] x", "hi [Speaker: sp_1] x", "a [SPEAKER: SP_1]"})},
            {"the prefix alone", lines({"so [Speaker: SP", "so [Speaker: "}),
             lines({"so [Speaker: SP", "so [Speaker: "})},
        },
        rewriteSpeakers);
}

// The prefix test takes any speaker form, Guest and single letters included, unlike the marker
// that step 1 splits at. Any other line between two speaker lines, even a blank one, keeps both.
TEST(ScrapeTwoSpeakers, DeletesTheUpperOfTwoAdjacentSpeakerLines) {
    checkCases(
        {
            {"two speaker lines", lines({"[Speaker: SP_1]", "[Speaker: SP_2]", "Hello"}),
             lines({"[Speaker: SP_2]", "Hello"})},
            {"a run of three",
             lines({"[Speaker: SP_1]", "[Speaker: SP_2]", "[Speaker: SP_3]", "Fine"}),
             lines({"[Speaker: SP_3]", "Fine"})},
            {"the upper line carries text",
             lines({"[Speaker: SP_1] Hi", "[Speaker: SP_2]", "there"}),
             lines({"[Speaker: SP_2]", "there"})},
            {"a marker of another form", lines({"[Speaker: Guest]", "[Speaker: SP_1]", "Welcome"}),
             lines({"[Speaker: SP_1]", "Welcome"})},
            {"a line between them", lines({"[Speaker: SP_1]", "", "[Speaker: SP_2]"}),
             lines({"[Speaker: SP_1]", "", "[Speaker: SP_2]"})},
            {"the lower line stays untrimmed",
             lines({"  [Speaker: SP_1]  ", "\t[Speaker: Guest] x\t"}),
             lines({"\t[Speaker: Guest] x\t"})},
            {"a run at the end and one at the start",
             lines({"[Speaker: A]", "[Speaker: B]", "x", "[Speaker: C]", "[Speaker: D]"}),
             lines({"[Speaker: B]", "x", "[Speaker: D]"})},
            {"blanks, a time marker and another case between",
             lines({"[Speaker: SP_1]", "  ", "[Speaker: SP_2]", "[StartTime: 1.0]",
                    "[Speaker: SP_3]", "[speaker: SP_4]", "[Speaker: SP_5]"}),
             lines({"[Speaker: SP_1]", "  ", "[Speaker: SP_2]", "[StartTime: 1.0]",
                    "[Speaker: SP_3]", "[speaker: SP_4]", "[Speaker: SP_5]"})},
            // Trimmed, "[Speaker: " loses its space and is no speaker line.
            {"the bare prefix", lines({"[Speaker: ", "[Speaker: SP_1]"}),
             lines({"[Speaker: ", "[Speaker: SP_1]"})},
            {"an empty transcript", LineList(), LineList()},
            {"a single speaker line", lines({"[Speaker: SP_1]"}), lines({"[Speaker: SP_1]"})},
        },
        scrapeTwoSpeakers);
}

// Step 1 leaves the two markers on adjacent lines, the second still holding its text, and step 2
// then drops the first.
TEST(SpeakerLines, StepsOneAndTwoTogether) {
    LineList text = lines({"Hi [Speaker: SP_1] [Speaker: SP_2] yes"});
    rewriteSpeakers(text);
    EXPECT_EQ(text, lines({"Hi", "[Speaker: SP_1]", "[Speaker: SP_2] yes"}));
    scrapeTwoSpeakers(text);
    EXPECT_EQ(text, lines({"Hi", "[Speaker: SP_2] yes"}));
}

// Lines glued together from pieces chosen to hit the corners of both steps:
// markers with and without "]", markers glued to text, other forms and letter
// cases, blanks of every kind, and no-break spaces, which are not blanks.
QString randomLine(std::mt19937& rng) {
    static const char* const kPieces[] = {
        "[Speaker: SP_1]",
        "[Speaker: SP_2]",
        "[Speaker: SP_1",
        "[Speaker: SP_",
        "[speaker: SP_1]",
        "[Speaker: sp_1]",
        "[Speaker: Guest]",
        "[Speaker: ",
        "[StartTime: 1.5]",
        "]",
        "[",
        "hello",
        "x",
        " ",
        "  ",
        "\t",
        "\u00a0",
        "😀",
    };
    const int kinds = int(std::size(kPieces));
    QString line;
    // Zero pieces gives an empty line, which counts as a blank case of its own.
    const int pieces = std::uniform_int_distribution<int>(0, 8)(rng);
    for (int k = 0; k < pieces; ++k)
        line += QString::fromUtf8(kPieces[std::uniform_int_distribution<int>(0, kinds - 1)(rng)]);
    return line;
}

LineList randomTranscript(std::mt19937& rng) {
    LineList text;
    // n may be 0, so empty transcripts are tested too.
    const int n = std::uniform_int_distribution<int>(0, 10)(rng);
    for (int i = 0; i < n; ++i) {
        // Every third line is a bare speaker line, so that runs of them occur.
        if (std::uniform_int_distribution<int>(0, 2)(rng) == 0)
            text.append(QStringLiteral("[Speaker: SP_%1]").arg(i % 3));
        else
            text.append(randomLine(rng));
    }
    return text;
}

TEST(SpeakerLines, MatchTheLiteralStepsOnRandomTranscripts) {
    // Fixed seeds make a failing round reproducible; the trace names seed and round.
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        for (int round = 0; round < 3000; ++round) {
            const LineList original = randomTranscript(rng);
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", round " << round);

            LineList fast;
            // fast receives step 1's result, which is used as step 2 input below.
            ASSERT_TRUE(
                sameAsLiteralAndSettled(original, rewriteSpeakers, literalRewriteSpeakers, &fast))
                << "step 1";

            // Step 2 both on raw lines and on what step 1 leaves.
            for (const LineList& input : {original, fast})
                ASSERT_TRUE(
                    sameAsLiteralAndSettled(input, scrapeTwoSpeakers, literalScrapeTwoSpeakers))
                    << "step 2";
        }
    }
}

TEST(RewriteSpeakers, OneLongLineWithManyMarkers) {
    // A whole transcript exported as one line: every marker after the first
    // piece of text is split off, in order.
    QString line;
    LineList expected;
    // Each round adds "said k", a marker for speaker k % 7 and a space, so every marker follows
    // text. After each split, the rest line starts with "said" and is split again.
    for (int k = 0; k < 2000; ++k) {
        line += QStringLiteral("said %1 [Speaker: SP_%2] ").arg(k).arg(k % 7);
        expected.append(QStringLiteral("said %1").arg(k));
        expected.append(QStringLiteral("[Speaker: SP_%1]").arg(k % 7));
    }
    // The line ends in a marker and a space; trimmed, the last rest is empty.
    expected.append(QString());
    LineList text{line};
    rewriteSpeakers(text);
    EXPECT_EQ(text, expected);
    LineList literal{line};
    literalRewriteSpeakers(literal);
    // Besides the written expectation, the result must also match the literal step on this one
    // long line.
    EXPECT_EQ(text, literal);
}

}  // namespace
