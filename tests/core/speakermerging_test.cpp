/*
 * Tests two speaker steps. glueSpeakers blanks every later line that repeats a speaker marker
 * line. It also blanks the bracket lines between that speaker's first marker line and the repeat.
 * checkSpeakers gathers trimmed speaker marker lines into a SortedLineList and leaves the text as
 * it was. Fixed transcripts are checked against expected lines and must not change on a second
 * run. Random transcripts of a few line shapes are checked against a literal, quadratic version. A
 * run of 3000 repeats checks long input. Speaker lists use a fixed US English collation.
 */
#include "speakermerging.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <random>
#include <vector>

#include "speakerlines.h"
#include "testutil.h"
#include "text.h"

using namespace vorlix;

namespace {

// Step 4 the plain way: every repeat visits the run again from the line
// after its first marker line. Quadratic when a speaker repeats often, which
// is why glueSpeakers starts each visit after the previous repeat; kept here
// as the measure for it.
void literalGlueSpeakers(LineList& text) {
    // remembered is the trimmed text of the last marker line that differed from the one before it,
    // and runStart is its index. A repeat moves neither, so each repeat revisits from that same
    // start.
    QString remembered;
    qsizetype runStart = -1;
    const qsizetype n = text.count();
    for (qsizetype i = 0; i < n; ++i) {
        // The comparison uses trimmed text, so indentation does not separate markers; letter case
        // and any text after the marker do.
        const QString t = trimmed(text.at(i));
        // Lines that do not start with the marker, such as a Guest form or a lower-case one,
        // neither start nor end a run, but a later repeat blanks them if they start with [.
        if (!startsWith(t, kSpeakerMarker)) continue;
        if (t != remembered) {
            runStart = i;
            remembered = t;
            continue;
        }
        // The repeat at m == i starts with [ and is blanked too. Lines already blanked are empty
        // and no longer match, so starting after the previous repeat gives the same result.
        for (qsizetype m = runStart + 1; m <= i; ++m)
            if (startsWith(trimmed(text.at(m)), u"[")) text.replace(m, QString());
    }
}

const LineList kOneSpeakerThreeTimes = lines({
    "[Speaker: SP_3]",
    "[StartTime: 4.20]",
    "we can start",
    "[Speaker: SP_3]",
    "[StartTime: 9.75]",
    "if everyone is ready",
    "[EndTime: 11.02]",
    "[Speaker: SP_3]",
    "one moment",
    "[Speaker: SP_8]",
    "[StartTime: 12.10]",
    "yes",
});
// Each SP_3 after SP_8 starts a new run, and "[Speaker: SP_3] thanks" differs from the plain
// marker, so no line is a repeat and every line stays.
const LineList kAnotherSpeakerBetween = lines({
    "[Speaker: SP_3]",
    "hello",
    "[Speaker: SP_8]",
    "hi",
    "[Speaker: SP_3]",
    "fine",
    "[Speaker: SP_3] thanks",
    "bye",
    "[Speaker: SP_3]",
});
// SP_K and SP_k differ in case, so the first SP_k starts a run and the second is its repeat. The
// end-time line and the indented Chair line between them are blanked, while the blank and text
// lines stay.
const LineList kCaseMarkersBlanks = lines({
    "[Speaker: SP_K]",
    "well",
    "[Speaker: SP_k]",
    "[EndTime: 3.40]",
    "  [Speaker: Chair]",
    "   ",
    "so",
    "[Speaker: SP_k]",
    "ok",
});

struct GlueCase {
    const char* name;
    LineList before;
    LineList after;
};

TEST(GlueSpeakers, BlanksRepeatsAndTheBracketLinesBeforeThem) {
    const GlueCase cases[] = {
        {"one speaker three times", kOneSpeakerThreeTimes,
         lines({"[Speaker: SP_3]", "", "we can start", "", "", "if everyone is ready", "", "",
                "one moment", "[Speaker: SP_8]", "[StartTime: 12.10]", "yes"})},
        {"another speaker between", kAnotherSpeakerBetween, kAnotherSpeakerBetween},
        {"letter case, another marker, blanks", kCaseMarkersBlanks,
         lines({"[Speaker: SP_K]", "well", "[Speaker: SP_k]", "", "", "   ", "so", "", "ok"})},
        {"no speaker marker lines",
         lines({"[StartTime: 1]", "[Speaker: Guest]", "[Speaker: Guest]", "text"}),
         lines({"[StartTime: 1]", "[Speaker: Guest]", "[Speaker: Guest]", "text"})},
        {"indentation does not count, and goes with the blanked line",
         lines({"\t[Speaker: SP_1]", "[StartTime: 2]", "a", "  [Speaker: SP_1]  "}),
         lines({"\t[Speaker: SP_1]", "", "a", ""})},
        {"bracket lines after the last repeat stay",
         lines({"[Speaker: SP_1]", "[Speaker: SP_1]", "[EndTime: 3]", "b"}),
         lines({"[Speaker: SP_1]", "", "[EndTime: 3]", "b"})},
        // Only a line that starts with "[" after trimming is a bracket line;
        // a no-break space is not trimmed.
        {"what a repeat blanks",
         lines(
             {"[Speaker: SP_1]", "[speaker: SP_1]", "\u00a0[x]", "x [y]", "[", "[Speaker: SP_1]"}),
         lines({"[Speaker: SP_1]", "", "\u00a0[x]", "x [y]", "", ""})},
        {"text after the marker must match too",
         lines({"[Speaker: SP_3] thanks", "[T]", "[Speaker: SP_3] thanks", "[Speaker: SP_3]"}),
         lines({"[Speaker: SP_3] thanks", "", "", "[Speaker: SP_3]"})},
        {"an empty transcript", LineList(), LineList()},
    };
    for (const GlueCase& c : cases) {
        SCOPED_TRACE(c.name);
        LineList text = c.before;
        glueSpeakers(text);
        EXPECT_EQ(text, c.after);
        glueSpeakers(text);
        EXPECT_EQ(text, c.after) << "a second run changed the lines";
    }
}

// Lines of the shapes that step 4 meets, few speakers so that runs repeat.
LineList randomGlueInput(std::mt19937& rng) {
    // The exact SP_1 line is listed twice so that repeats come often.
    static const char* const kLines[] = {
        "[Speaker: SP_1]",
        "[Speaker: SP_1]",
        "[Speaker: SP_2]",
        "  [Speaker: SP_1]",
        "[Speaker: SP_1] hi",
        "[Speaker: SP_k]",
        "[Speaker: SP_K]",
        "[speaker: SP_1]",
        "[Speaker: Guest]",
        "[StartTime: 1]",
        "\t[EndTime: 2] ",
        "text",
        "",
        "   ",
        "\u00a0[x]",
        "[",
        "x [Speaker: SP_1]",
    };
    const int kinds = int(std::size(kLines));
    LineList text;
    // n may be 0, so empty transcripts are tested too.
    const int n = std::uniform_int_distribution<int>(0, 16)(rng);
    for (int i = 0; i < n; ++i)
        text.append(
            QString::fromUtf8(kLines[std::uniform_int_distribution<int>(0, kinds - 1)(rng)]));
    return text;
}

TEST(GlueSpeakers, MatchesTheLiteralStepOnRandomTranscripts) {
    // Fixed seeds make a failing round reproducible; the trace names seed and round.
    for (unsigned seed : {11u, 12u, 13u}) {
        std::mt19937 rng(seed);
        for (int round = 0; round < 4000; ++round) {
            const LineList original = randomGlueInput(rng);
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", round " << round);
            ASSERT_TRUE(sameAsLiteralAndSettled(original, glueSpeakers, literalGlueSpeakers));
        }
    }
}

TEST(GlueSpeakers, ManyRepeatsOfOneSpeaker) {
    LineList text;
    LineList expected;
    text.append(QStringLiteral("[Speaker: SP_1]"));
    expected.append(QStringLiteral("[Speaker: SP_1]"));
    // Each block adds a time line, a text line and a repeat of SP_1. The repeat and the time line
    // are blanked and the words stay, so expected mirrors the input block by block.
    for (int k = 0; k < 3000; ++k) {
        for (const char* line : {"[StartTime: 1]", "words", "[Speaker: SP_1]"})
            text.append(u8(line));
        for (const char* line : {"", "words", ""}) expected.append(u8(line));
    }
    LineList literal = text;
    glueSpeakers(text);
    EXPECT_EQ(text, expected);
    literalGlueSpeakers(literal);
    EXPECT_EQ(text, literal);
}

// The collation is pinned to US English, so the order does not follow the locale of the machine
// that runs the tests.
SortedLineList englishList() {
    return SortedLineList(
        std::make_shared<ItemCollation>(QLocale(QLocale::English, QLocale::UnitedStates)));
}

TEST(CheckSpeakers, ListsEachSpeakerMarkerLineOnce) {
    LineList text = kOneSpeakerThreeTimes;
    text.appendAll(kAnotherSpeakerBetween);
    text.appendAll(kCaseMarkersBlanks);
    const LineList unchanged = text;
    SortedLineList speakers = englishList();
    // The list turns away an item that compares equal to one it holds and keeps the first form, so
    // running over the same lines again adds nothing.
    checkSpeakers(text, speakers);
    EXPECT_EQ(text, unchanged);
    // SP_k equals SP_K, which came first; [Speaker: Chair] is no marker line.
    const QStringList expected = {u8("[Speaker: SP_3]"), u8("[Speaker: SP_3] thanks"),
                                  u8("[Speaker: SP_8]"), u8("[Speaker: SP_K]")};
    EXPECT_EQ(speakers.items(), expected);
    checkSpeakers(text, speakers);
    EXPECT_EQ(speakers.items(), expected) << "a second run over the same lines";
}

TEST(CheckSpeakers, GathersAcrossCallsInTrimmedForm) {
    SortedLineList speakers = englishList();
    // None of these lines starts with the marker: the lower-case, Guest and blank lines add
    // nothing.
    checkSpeakers(lines({"no speakers", "[speaker: SP_1]", "[Speaker: Guest]", "  "}), speakers);
    EXPECT_TRUE(speakers.isEmpty());
    // The indented SP_2 line is stored trimmed, so the exact SP_2 in the next call is a duplicate.
    checkSpeakers(lines({"\t[Speaker: SP_2]  ", "[Speaker: SP_10]"}), speakers);
    checkSpeakers(lines({"[Speaker: SP_1]", "[Speaker: SP_2]"}), speakers);
    // Digits compare as characters: SP_10 sorts before SP_2.
    EXPECT_EQ(speakers.items(),
              (QStringList{u8("[Speaker: SP_1]"), u8("[Speaker: SP_10]"), u8("[Speaker: SP_2]")}));
}

}  // namespace
