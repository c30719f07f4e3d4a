#include "brackets.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>

#include "testutil.h"
#include "text.h"

using namespace vorlix;

namespace {

// The step's rule followed word for word, one cut at a time: on the trimmed
// line, while its first "[" is past the first character, cut from it to the
// first "]", then two passes of "two spaces -> one space" over the whole
// working text, and the line written back; a "]" missing or before the "["
// adds the error line and ends the line. Quadratic on long lines; the production code computes the
// same result in one pass, and the randomised test below holds them together.
void literalRemoveSquareBrackets(LineList& text, QStringList& errorLines) {
    const qsizetype n = text.count();
    for (qsizetype i = 0; i < n; ++i) {
        QString working = trimmed(text.at(i));
        qsizetype open = find(u"[", working);
        if (open == 0 || open == 1) continue;
        for (;;) {
            const qsizetype close = find(u"]", working);
            if (close <= open) {
                errorLines.append(QStringLiteral("er ging iets fout in regel: ") +
                                  QString::number(i) + QStringLiteral(" (po1,po2 = ") +
                                  QString::number(open) + QStringLiteral(", ") +
                                  QString::number(close) + QStringLiteral(") S: ") + working);
                break;
            }
            working.remove(open - 1, close - open + 1);
            working = replaceEvery(working, u"  ", u" ");
            working = replaceEvery(working, u"  ", u" ");
            text.replace(i, working);
            open = find(u"[", working);
            if (open < 2) break;
        }
    }
}

QString errorLine(const char* tail) {
    return u8("er ging iets fout in regel: ") + u8(tail);
}

struct Case {
    const char* name;
    qsizetype index;  // the line index the case runs at
    QString line;
    QString expected;
    QString error;  // empty: no error line
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class BracketExamples : public ::testing::TestWithParam<Case> {};

// Each case runs as line `index` of a list whose other lines are empty, with
// both the production step and the literal one.
TEST_P(BracketExamples, LineAndErrorLine) {
    const Case& c = GetParam();
    LineList input;
    for (qsizetype i = 0; i < c.index; ++i) input.append(QString());
    input.append(c.line);
    input.append(QString());

    LineList expected = input;
    expected.replace(c.index, c.expected);
    QStringList expectedErrors;
    if (!c.error.isEmpty()) expectedErrors.append(c.error);

    LineList text = input;
    QStringList errors;
    removeSquareBrackets(text, errors);
    EXPECT_EQ(text, expected);
    EXPECT_EQ(errors, expectedErrors);

    LineList literal = input;
    QStringList literalErrors;
    literalRemoveSquareBrackets(literal, literalErrors);
    EXPECT_EQ(literal, expected);
    EXPECT_EQ(literalErrors, expectedErrors);
}

const QString kNbsp = QStringLiteral("\u00a0");
const QString kAstral = QStringLiteral("\U0001F600");

INSTANTIATE_TEST_SUITE_P(
    Lines, BracketExamples,
    ::testing::Values(
        Case{"OneCut", 0, u8("Hello [laughs] world"), u8("Hello world"), {}},
        Case{"TrimmedAndTwoCuts",
             0,
             u8("  We [inaudible] went [crosstalk] home  "),
             u8("We went home"),
             {}},
        Case{"TimeMarkerLine",
             0,
             u8("[StartTime: 00:01:02] so [noise] we start"),
             u8("[StartTime: 00:01:02] so [noise] we start"),
             {}},
        Case{"IndentedBracketStart", 0, u8("   [x] y"), u8("   [x] y"), {}},
        Case{"NoBrackets", 0, u8("no brackets   here  "), u8("no brackets   here  "), {}},
        Case{"FiveSpacesBecomeTwo", 0, u8("one     two [x]"), u8("one  two "), {}},
        Case{"RunsShrinkAfterEveryCut", 0, u8("a [b]   c [d]     e"), u8("a c e"), {}},
        // The working text after the first cut of the case above, made
        // visible by a second "[" without "]".
        Case{"WorkingTextAfterFirstCut", 0, u8("a [b]   c [d     e"), u8("a c [d  e"),
             errorLine("0 (po1,po2 = 5, 0) S: a c [d  e")},
        Case{"CutAtEndLeavesSpace", 0, u8("text [note]"), u8("text "), {}},
        Case{"CutJoinsWords", 0, u8("abc[x]def"), u8("abcdef"), {}},
        Case{"EmptyBrackets", 0, u8("x []"), u8("x "), {}},
        Case{"FirstCloseEndsNested", 0, u8("a [b [c] d] e"), u8("a d] e"), {}},
        Case{"MissingClose", 4, u8("Yes [pause"), u8("Yes [pause"),
             errorLine("4 (po1,po2 = 5, 0) S: Yes [pause")},
        Case{"CloseBeforeOpen", 5, u8("So ] we [left] go"), u8("So ] we [left] go"),
             errorLine("5 (po1,po2 = 9, 4) S: So ] we [left] go")},
        Case{"FailureAfterCut", 6, u8("A [b] c [d"), u8("A c [d"),
             errorLine("6 (po1,po2 = 5, 0) S: A c [d")},
        // Failing before any cut leaves the line as stored; the error line
        // shows it trimmed.
        Case{"FailureKeepsUntrimmedLine", 2, u8("  Yes [pause  "), u8("  Yes [pause  "),
             errorLine("2 (po1,po2 = 5, 0) S: Yes [pause")},
        Case{"NoBreakSpaceIsText", 0, kNbsp + u8("[x] y"), kNbsp + u8(" y"), {}},
        // Positions count UTF-16 code units.
        Case{"AstralCountsTwo", 1, kAstral + u8(" [x] ") + kAstral + u8(" [y"),
             kAstral + u8(" ") + kAstral + u8(" [y"),
             errorLine("1 (po1,po2 = 7, 0) S: ") + kAstral + u8(" ") + kAstral + u8(" [y")},
        // Only U+0020 counts as a space in the passes.
        Case{"TabsAndNoBreakSpacesStay",
             0,
             u8("a\t\t[x]  ") + kNbsp + kNbsp + u8("b"),
             u8("a\t\t ") + kNbsp + kNbsp + u8("b"),
             {}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(RemoveSquareBrackets, EmptyListsAndEmptyLinesStay) {
    LineList empty;
    QStringList errors;
    removeSquareBrackets(empty, errors);
    EXPECT_TRUE(empty.isEmpty());

    LineList blanks = lines({"", "  ", "\t"});
    removeSquareBrackets(blanks, errors);
    EXPECT_EQ(blanks, lines({"", "  ", "\t"}));
    EXPECT_TRUE(errors.isEmpty());
}

// The error lines accumulate: earlier lines stay, and a line that still
// cannot be paired is reported again on every run.
TEST(RemoveSquareBrackets, ErrorLinesAccumulate) {
    LineList text = lines({"ok [x] fine", "bad [one"});
    QStringList errors{u8("from an earlier run")};
    removeSquareBrackets(text, errors);
    removeSquareBrackets(text, errors);
    EXPECT_EQ(text, lines({"ok fine", "bad [one"}));
    EXPECT_EQ(errors,
              (QStringList{u8("from an earlier run"), errorLine("1 (po1,po2 = 5, 0) S: bad [one"),
                           errorLine("1 (po1,po2 = 5, 0) S: bad [one")}));
}

// Random lines built from the pieces that make the step hard: nested and
// stray brackets, missing "]", runs of 1 to 9 spaces next to and far from the
// cuts, no-break spaces, tabs and characters outside the BMP.
QString randomLine(std::mt19937& rng) {
    static const QString pieces[] = {
        u8("a"),   u8("b"),  u8("word"), u8("["), u8("["),  u8("]"), u8("]"),
        u8("[x]"), u8("[]"), kNbsp,      kAstral, u8("\t"), u8(","), u8("[a [b] c]"),
    };
    std::uniform_int_distribution<int> length(0, 30);
    std::uniform_int_distribution<int> pick(0, int(std::size(pieces)) + 5);
    std::uniform_int_distribution<int> spaces(1, 9);
    QString line;
    const int n = length(rng);
    for (int k = 0; k < n; ++k) {
        const int p = pick(rng);
        if (p < int(std::size(pieces)))
            line += pieces[p];
        else
            line += QString(spaces(rng), QLatin1Char(' '));
    }
    return line;
}

TEST(RemoveSquareBrackets, SameAsTheLiteralStepOnRandomLines) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        std::mt19937 rng(seed);
        LineList text;
        for (int i = 0; i < 4000; ++i) text.append(randomLine(rng));
        LineList literal = text;
        QStringList errors, literalErrors;
        removeSquareBrackets(text, errors);
        literalRemoveSquareBrackets(literal, literalErrors);
        ASSERT_EQ(text, literal) << "seed " << seed;
        ASSERT_EQ(errors, literalErrors) << "seed " << seed;
    }
}

// Many cuts in one line: long runs far from the cuts shrink with every cut,
// and runs between neighbouring cuts join up.
TEST(RemoveSquareBrackets, SameAsTheLiteralStepOnLinesWithManyCuts) {
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> spaces(0, 40);
    std::uniform_int_distribution<int> kind(0, 3);
    LineList text;
    for (int i = 0; i < 300; ++i) {
        QString line = u8("x");
        for (int k = 0; k < 60; ++k) {
            line += QString(spaces(rng), QLatin1Char(' '));
            switch (kind(rng)) {
                case 0:
                    line += u8("w");
                    break;
                case 1:
                    line += u8("[n]");
                    break;
                case 2:
                    line += u8("[n [m] o]");
                    break;
                default:
                    line += u8("[") + QString(spaces(rng), QLatin1Char(' ')) + u8("]");
            }
        }
        if (i % 3 == 0) line += u8(" [open");
        text.append(line);
    }
    LineList literal = text;
    QStringList errors, literalErrors;
    removeSquareBrackets(text, errors);
    literalRemoveSquareBrackets(literal, literalErrors);
    EXPECT_EQ(text, literal);
    EXPECT_EQ(errors, literalErrors);
}

}  // namespace
