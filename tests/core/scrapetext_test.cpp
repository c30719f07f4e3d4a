#include "scrapetext.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

#include "spacesplit.h"
#include "testutil.h"
#include "text.h"

using namespace vorlix;

namespace {

// ---------------------------------------------------------------------------
// The step's rule followed word for word, on a std::vector whose checked
// access throws when an index leaves the list:
//  A. bottom up, of two adjacent speaker lines (trimmed text starts with
//     "[Speaker: ") the upper one is deleted;
//  B. bottom up, a speaker line equal (trimmed) to the speaker line
//     remembered below it merges that lower one's turn into its own: the
//     lower marker line, then the line above it, then the one above that
//     are deleted each if it starts with "[", and the line three above the
//     lower marker's index is joined, with a space, to the line that then
//     follows it; a merge that would reach outside the list is not made;
//  C. every text line (trimmed, not empty, not starting with "[") loses
//     one leading comma, takes the 18 replacements in order, is trimmed and
//     has "two spaces -> one space" repeated until none is left; its words
//     are what stays between spaces once punctuation became spaces.
// The production code has its own search and replace, closes up runs of
// spaces in one pass where the rule loops, and guards the merge near the
// ends of the list; the randomised tests below hold the two together.

using Lines = std::vector<QString>;

const QString& lineAt(const Lines& l, qsizetype i) {
    if (i < 0 || size_t(i) >= l.size()) throw std::out_of_range("line index");
    return l[size_t(i)];
}

void eraseAt(Lines& l, qsizetype i) {
    lineAt(l, i);
    l.erase(l.begin() + i);
}

bool isSpeakerLine(const QString& line) {
    return startsWith(trimmed(line), u"[Speaker: ");
}

void literalPassA(Lines& l) {
    const qsizetype n = qsizetype(l.size());
    for (qsizetype i = n - 2; i >= 0; --i)
        if (isSpeakerLine(lineAt(l, i)) && isSpeakerLine(lineAt(l, i + 1))) eraseAt(l, i);
}

void literalMerge(Lines& l, qsizetype lower) {
    if (lineAt(l, lower).startsWith(QLatin1Char('['))) eraseAt(l, lower);
    if (lineAt(l, lower - 1).startsWith(QLatin1Char('['))) eraseAt(l, lower - 1);
    if (lineAt(l, lower - 2).startsWith(QLatin1Char('['))) eraseAt(l, lower - 2);
    const QString glued = lineAt(l, lower - 3) + QLatin1Char(' ') + lineAt(l, lower - 2);
    l[size_t(lower - 3)] = glued;
    eraseAt(l, lower - 2);
}

// Where the merge would reach outside the list it is not made at all.
void literalPassB(Lines& l) {
    const qsizetype n = qsizetype(l.size());
    if (n == 0) return;
    std::optional<QString> remembered = trimmed(l.back());
    qsizetype rememberedIndex = n - 1;
    for (qsizetype i = n - 2; i >= 0; --i) {
        QString line;
        try {
            line = trimmed(lineAt(l, i));
        } catch (const std::out_of_range&) {
            continue;
        }
        if (!startsWith(line, u"[Speaker: ")) continue;
        if (remembered && line == *remembered) {
            Lines merged = l;
            try {
                literalMerge(merged, rememberedIndex);
                l = std::move(merged);
            } catch (const std::out_of_range&) {
            }
        }
        try {
            remembered = trimmed(lineAt(l, i));
            rememberedIndex = i;
        } catch (const std::out_of_range&) {
            remembered.reset();
        }
    }
}

struct Stages {
    QString afterComma;         // trimmed, one leading comma removed
    QString afterReplacements;  // the 18 replacements
    QString stored;             // trimmed, spaces closed up
    QString split;              // the text that is split into words
};

Stages literalCleanLine(const QString& line) {
    Stages st;
    QString s = trimmed(line);
    if (s.startsWith(QLatin1Char(','))) s.remove(0, 1);
    st.afterComma = s;
    const char16_t* const table[][2] = {
        {u"`", u"'"},        {u",", u", "},   {u"\"", u" "},     {u" - ", u" "},  {u"- ", u" "},
        {u" -", u" "},       {u"/", u" "},    {u"?'.", u"'? "},  {u"?.", u"? "},  {u"!.", u"! "},
        {u".?", u". "},      {u".!", u". "},  {u".'", u"'. "},   {u". .", u".."}, {u".. ", u"... "},
        {u".... ", u"... "}, {u"..", u"..."}, {u"....", u"..."},
    };
    for (const auto& r : table) s = replaceEvery(s, QStringView(r[0]), QStringView(r[1]));
    st.afterReplacements = s;
    s = trimmed(s);
    while (s.contains(u"  ")) s = replaceEvery(s, u"  ", u" ");
    st.stored = s;
    for (const char16_t* c : {u",", u".", u"?", u"!", u"-", u"'", u":", u";", u"(", u")"})
        s = replaceEvery(s, QStringView(c), u" ");
    while (s.contains(u"  ")) s = replaceEvery(s, u"  ", u" ");
    st.split = s;
    return st;
}

void literalPassC(Lines& l, SortedLineList& words) {
    for (QString& line : l) {
        const QString t = trimmed(line);
        if (t.isEmpty() || t.startsWith(QLatin1Char('['))) continue;
        const Stages st = literalCleanLine(line);
        line = st.stored;
        forEachSpaceSeparatedItem(st.split, [&words](QStringView w) { words.add(w.toString()); });
    }
}

void literalSchraapText(Lines& l, SortedLineList& words) {
    words.clear();
    literalPassA(l);
    literalPassB(l);
    literalPassC(l, words);
}

Lines toLines(const LineList& list) {
    const QStringList l = list.toStringList();
    return Lines(l.begin(), l.end());
}

LineList fromLines(const Lines& l) {
    return LineList(QStringList(l.begin(), l.end()));
}

// ---------------------------------------------------------------------------

struct Scraped {
    LineList text;
    QStringList words;
    QString caption;
};

Scraped scrape(LineList text) {
    SortedLineList words;
    schraapText(text, words);
    return {text, words.items(), uniqueWordsCaption(words)};
}

// The items that the word list holds after adding these, in its order.
QStringList wordList(std::initializer_list<const char*> words) {
    SortedLineList list;
    for (const char* w : words) list.add(u8(w));
    return list.items();
}

TEST(SchraapText, AdjacentSpeakerLinesKeepOnlyTheLast) {
    const Scraped r =
        scrape(lines({"[Speaker: SP_1]", "[Speaker: SP_2]", "  [Speaker: SP_3]", "Fine"}));
    EXPECT_EQ(r.text, lines({"  [Speaker: SP_3]", "Fine"}));
}

struct MergeCase {
    const char* name;
    LineList before;
    LineList after;
};

void PrintTo(const MergeCase& c, std::ostream* os) {
    *os << c.name;
}

class SpeakerMerge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(SpeakerMerge, Lines) {
    const MergeCase& c = GetParam();
    EXPECT_EQ(scrape(c.before).text, c.after);
    // The literal step, whose merges reach outside the list only where the
    // production code refuses to merge.
    Lines literal = toLines(c.before);
    SortedLineList words;
    literalSchraapText(literal, words);
    EXPECT_EQ(fromLines(literal), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SpeakerMerge,
    ::testing::Values(
        MergeCase{"TheLayoutItServes",
                  lines({"intro", "[Speaker: Ann]", "text A", "[EndTime: 1]", "[StartTime: 2]",
                         "[Speaker: Ann]", "text B", "after"}),
                  lines({"intro", "[Speaker: Ann]", "text A text B", "after"})},
        MergeCase{
            "AnotherSpeakerBetween",
            lines({"intro", "[Speaker: Ann]", "a", "[EndTime: 1]", "[StartTime: 2]",
                   "[Speaker: Bob]", "b", "[EndTime: 3]", "[StartTime: 4]", "[Speaker: Ann]", "c"}),
            lines({"intro", "[Speaker: Ann]", "a", "[EndTime: 1]", "[StartTime: 2]",
                   "[Speaker: Bob]", "b", "[EndTime: 3]", "[StartTime: 4]", "[Speaker: Ann]",
                   "c"})},
        MergeCase{"LetterCaseDiffers",
                  lines({"intro", "[Speaker: Ann]", "text A", "[EndTime: 1]", "[StartTime: 2]",
                         "[Speaker: ann]", "text B"}),
                  lines({"intro", "[Speaker: Ann]", "text A", "[EndTime: 1]", "[StartTime: 2]",
                         "[Speaker: ann]", "text B"})},
        MergeCase{"OuterWhitespaceDiffers",
                  lines({"intro", "  [Speaker: Ann] ", "text A", "[EndTime: 1]", "[StartTime: 2]",
                         "[Speaker: Ann]\t", "text B"}),
                  lines({"intro", "  [Speaker: Ann] ", "text A text B"})},
        // The indented lower speaker line is no marker as stored: it is glued
        // to text A (pass C then closes up the spaces) and text B keeps its
        // own line.
        MergeCase{"IndentedLowerSpeakerLine",
                  lines({"intro", "[Speaker: Ann]", "text A", "[EndTime: 1]", "[StartTime: 2]",
                         "  [Speaker: Ann]", "text B"}),
                  lines({"intro", "[Speaker: Ann]", "text A [Speaker: Ann]", "text B"})},
        // One text line between the two speaker lines: both go, and the text
        // line is glued to the line above the upper one.
        MergeCase{"OneLineBetween", lines({"p", "X", "[Speaker: Ann]", "T", "[Speaker: Ann]", "Y"}),
                  lines({"p", "X T", "Y"})},
        // The lower speaker line is the last line: no line is left at the
        // upper one's index afterwards, so nothing is remembered and the
        // speaker line at the top cannot merge with a stale index.
        MergeCase{"OneLineBetweenAtTheEnd",
                  lines({"[Speaker: Ann]", "P", "Q", "X", "[Speaker: Ann]", "T", "[Speaker: Ann]"}),
                  lines({"[Speaker: Ann]", "P", "Q", "X T"})},
        // Near the top the merge would read or write above the first line:
        // it is not made, and nothing is lost.
        MergeCase{"LowerSpeakerOnLineTwo", lines({"[Speaker: Ann]", "T", "[Speaker: Ann]", "U"}),
                  lines({"[Speaker: Ann]", "T", "[Speaker: Ann]", "U"})},
        MergeCase{"LowerSpeakerOnLineTwoAtTheEnd", lines({"[Speaker: Ann]", "T", "[Speaker: Ann]"}),
                  lines({"[Speaker: Ann]", "T", "[Speaker: Ann]"})},
        // The lower speaker line is last and it and the two lines above it
        // are markers: no line would be left to glue.
        MergeCase{
            "NothingLeftToGlue",
            lines({"X", "[Speaker: Ann]", "T", "[EndTime: 1]", "[StartTime: 2]", "[Speaker: Ann]"}),
            lines({"X", "[Speaker: Ann]", "T", "[EndTime: 1]", "[StartTime: 2]",
                   "[Speaker: Ann]"})},
        // One line more below, and the same lines merge.
        MergeCase{"SomethingLeftToGlue",
                  lines({"X", "[Speaker: Ann]", "T", "[EndTime: 1]", "[StartTime: 2]",
                         "[Speaker: Ann]", "U"}),
                  lines({"X", "[Speaker: Ann]", "T U"})},
        // The first merge glues an indented speaker line onto a blank line,
        // making a speaker line right above the next one; the second merge
        // then leaves a single line, and the scan goes on below the end of
        // the list without reading there.
        MergeCase{"MergeLeavesFewerLinesThanTheScanIndex",
                  lines({"[Speaker: Ann]", "[StartTime: 2]", "[Speaker: Ann] ", "  ",
                         "[Speaker: Ann] ", "[StartTime: 2]", "  [Speaker: Ann]"}),
                  lines({"[Speaker: Ann]      [Speaker: Ann]"})},
        // Three turns of one speaker fold into one line, from the bottom up.
        MergeCase{
            "ThreeTurns",
            lines({"intro", "[Speaker: Ann]", "a", "[EndTime: 1]", "[StartTime: 2]",
                   "[Speaker: Ann]", "b", "[EndTime: 3]", "[StartTime: 4]", "[Speaker: Ann]", "c"}),
            lines({"intro", "[Speaker: Ann]", "a b c"})}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

TEST(SchraapText, WorkedExampleStageByStage) {
    const QString stored =
        u8("  ,well - I think so.. maybe/perhaps?. We're done,right (really)!. ");
    const Stages st = literalCleanLine(stored);
    EXPECT_EQ(st.afterComma, u8("well - I think so.. maybe/perhaps?. We're done,right (really)!."));
    EXPECT_EQ(st.afterReplacements,
              u8("well I think so... maybe perhaps?  We're done, right (really)! "));
    EXPECT_EQ(st.stored, u8("well I think so... maybe perhaps? We're done, right (really)!"));
    EXPECT_EQ(st.split, u8("well I think so maybe perhaps We re done right really "));

    LineList text;
    text.append(stored);
    const Scraped r = scrape(text);
    EXPECT_EQ(r.text, lines({"well I think so... maybe perhaps? We're done, right (really)!"}));
    const QStringList expected = wordList({"well", "I", "think", "so", "maybe", "perhaps", "We",
                                           "re", "done", "right", "really", ""});
    EXPECT_EQ(r.words, expected);
    EXPECT_EQ(r.words.size(), 12);
    EXPECT_EQ(r.words.first(), QString());  // the empty word sorts first
    EXPECT_EQ(r.caption, u8("12 Unique Words"));
}

// A run of n full stops is stored with stops[n] of them, wherever it stands.
TEST(SchraapText, FullStopRuns) {
    const int stops[] = {0, 1, 3, 3, 5, 6, 7, 8, 9, 10, 12};
    for (int n = 1; n <= 10; ++n) {
        const QString run(n, QLatin1Char('.'));
        const QString out(stops[n], QLatin1Char('.'));
        const QString contexts[][2] = {
            {u8("a") + run + u8(" b"), u8("a") + out + u8(" b")},
            {u8("a ") + run + u8(" b"), u8("a ") + out + u8(" b")},
            {u8("a") + run + u8("b"), u8("a") + out + u8("b")},
            {run + u8("a"), out + u8("a")},
            {u8("a") + run, u8("a") + out},
            {u8("a ") + run, u8("a ") + out},
        };
        for (const auto& c : contexts) {
            LineList text;
            text.append(c[0]);
            LineList expected;
            expected.append(c[1]);
            EXPECT_EQ(scrape(text).text, expected) << n << " stops in " << c[0].toStdString();
        }
    }
}

struct LineCase {
    const char* name;
    QString line;
    QString stored;
    QStringList words;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class TextLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(TextLine, StoredAndWords) {
    const LineCase& c = GetParam();
    LineList text;
    text.append(c.line);
    const Scraped r = scrape(text);
    ASSERT_EQ(r.text.count(), 1);
    EXPECT_EQ(r.text.at(0), c.stored);
    EXPECT_EQ(r.words, c.words);
    EXPECT_EQ(literalCleanLine(c.line).stored, c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextLine,
    ::testing::Values(
        LineCase{"OnlyOneLeadingComma", u8(",,a"), u8(", a"), wordList({"", "a"})},
        LineCase{"CommaGetsASpace", u8("a,b"), u8("a, b"), wordList({"a", "b"})},
        LineCase{"SpaceBeforeCommaStays", u8("a ,b"), u8("a , b"), wordList({"a", "b"})},
        LineCase{"HyphenBetweenSpaces", u8("a - b"), u8("a b"), wordList({"a", "b"})},
        LineCase{"HyphenBeforeSpace", u8("a- b"), u8("a b"), wordList({"a", "b"})},
        LineCase{"HyphenAfterSpace", u8("a -b"), u8("a b"), wordList({"a", "b"})},
        LineCase{"HyphenInsideWord", u8("a-b"), u8("a-b"), wordList({"a", "b"})},
        LineCase{"WellKnown", u8("well-known"), u8("well-known"), wordList({"well", "known"})},
        LineCase{"Apostrophe", u8("don't"), u8("don't"), wordList({"don", "t"})},
        LineCase{"GraveAccent", u8("don`t"), u8("don't"), wordList({"don", "t"})},
        LineCase{"OnlyAComma", u8(" , "), u8(""), {}},
        LineCase{"OnlyDoubleQuotes", u8("\"\""), u8(""), {}},
        LineCase{"QuotesAndSolidus", u8("\"yes\"/no"), u8("yes no"), wordList({"yes", "no"})},
        LineCase{"Parentheses", u8("(laughs) yes"), u8("(laughs) yes"),
                 wordList({"", "laughs", "yes"})},
        LineCase{"FullStopAtTheEnd", u8("the end."), u8("the end."), wordList({"the", "end", ""})},
        LineCase{"TabInsideAWord", u8("a\tb"), u8("a\tb"), wordList({"a\tb"})},
        LineCase{"LetterCaseIsOneWord", u8("The the THE"), u8("The the THE"), wordList({"The"})},
        LineCase{"QuestionThenStop", u8("What?. Yes"), u8("What? Yes"), wordList({"What", "Yes"})},
        LineCase{"StopThenExclamation", u8("Stop.! Now"), u8("Stop. Now"),
                 wordList({"Stop", "Now"})},
        LineCase{"StopThenApostrophe", u8("'quote.' then"), u8("'quote'. then"),
                 wordList({"", "quote", "then"})},
        LineCase{"QuestionApostropheStop", u8("'really?'. ok"), u8("'really'? ok"),
                 wordList({"", "really", "ok"})},
        LineCase{"StopSpaceStop", u8("so . . on"), u8("so ... on"), wordList({"so", "on"})},
        // The split passes over a combining mark right after a space.
        LineCase{"CombiningMarkAfterSpace", u8("a \u0301b"), u8("a \u0301b"), wordList({"a", "b"})},
        LineCase{"SpacesAndControlsTrimmed", u8("\t x   y \r"), u8("x y"), wordList({"x", "y"})}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(SchraapText, MarkerAndBlankLinesStayAndGiveNoWords) {
    const LineList text =
        lines({"[Speaker: SP_1]", "  [StartTime: 1]  ", "   ", "", "\t", "[x] y, z"});
    const Scraped r = scrape(text);
    EXPECT_EQ(r.text, text);
    EXPECT_TRUE(r.words.isEmpty());
    EXPECT_EQ(r.caption, u8("0 Unique Words"));
}

TEST(SchraapText, EmptyListGivesNoWords) {
    const Scraped r = scrape(LineList());
    EXPECT_TRUE(r.text.isEmpty());
    EXPECT_EQ(r.caption, u8("0 Unique Words"));
}

// The word list starts afresh on every run; the lines are cleaned again, so
// a run of four full stops gains one more each time.
TEST(SchraapText, EveryRunStartsAfreshAndCleansAgain) {
    LineList text = lines({"wait.... what"});
    SortedLineList words;
    words.add(u8("stale"));
    schraapText(text, words);
    EXPECT_EQ(text, lines({"wait..... what"}));
    EXPECT_EQ(words.items(), wordList({"wait", "what"}));
    schraapText(text, words);
    EXPECT_EQ(text, lines({"wait...... what"}));
    EXPECT_EQ(uniqueWordsCaption(words), u8("2 Unique Words"));
}

// Random text lines: the production passes against the literal ones, which
// loop the "two spaces -> one space" replacement until no pair is left.
QString randomTextLine(std::mt19937& rng) {
    static const QString pieces[] = {
        u8("a"), u8("Wo"), u8("wo"), u8(","), u8("."),      u8("."),      u8("?"),          u8("!"),
        u8("'"), u8("`"),  u8("\""), u8("-"), u8("/"),      u8(":"),      u8(";"),          u8("("),
        u8(")"), u8("\t"), u8("["),  u8("]"), u8("\u00a0"), u8("\u0301"), u8("\U0001F600"),
    };
    std::uniform_int_distribution<int> length(0, 25);
    std::uniform_int_distribution<int> pick(0, int(std::size(pieces)) + 6);
    std::uniform_int_distribution<int> spaces(1, 9);
    QString line;
    const int n = length(rng);
    for (int k = 0; k < n; ++k) {
        const int p = pick(rng);
        line += p < int(std::size(pieces)) ? pieces[p] : QString(spaces(rng), QLatin1Char(' '));
    }
    return line;
}

TEST(SchraapText, SameAsTheLiteralStepOnRandomTextLines) {
    for (unsigned seed : {11u, 12u, 13u}) {
        std::mt19937 rng(seed);
        Lines literal;
        for (int i = 0; i < 3000; ++i) literal.push_back(randomTextLine(rng));
        LineList text = fromLines(literal);
        SortedLineList words, literalWords;
        schraapText(text, words);
        literalSchraapText(literal, literalWords);
        ASSERT_EQ(text, fromLines(literal)) << "seed " << seed;
        ASSERT_EQ(words.items(), literalWords.items()) << "seed " << seed;
    }
}

// Random layouts of speaker, marker, text and blank lines, short enough that
// most merges happen near the top or the bottom of the list.
TEST(SchraapText, SameAsTheLiteralStepOnRandomLayouts) {
    static const char* const pieces[] = {
        "[Speaker: Ann]",
        "[Speaker: Ann]",
        "[Speaker: Bob]",
        "  [Speaker: Ann]",
        "[Speaker: Ann] ",
        "[Speaker: ann]",
        "[EndTime: 1]",
        "[StartTime: 2]",
        "text",
        "more, words.",
        "",
        "  ",
    };
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> length(0, 12);
    std::uniform_int_distribution<int> pick(0, int(std::size(pieces)) - 1);
    for (int round = 0; round < 20000; ++round) {
        Lines literal;
        const int n = length(rng);
        for (int k = 0; k < n; ++k) literal.push_back(u8(pieces[pick(rng)]));
        const LineList before = fromLines(literal);
        LineList text = before;
        SortedLineList words, literalWords;
        schraapText(text, words);
        literalSchraapText(literal, literalWords);
        ASSERT_EQ(text, fromLines(literal)) << ::testing::PrintToString(before);
        ASSERT_EQ(words.items(), literalWords.items());
    }
}

}  // namespace
