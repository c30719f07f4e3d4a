#include "finalsteps.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <algorithm>

#include "testutil.h"

using namespace vorlix;

namespace {

struct JoinCase {
    const char* name;
    LineList before;
    LineList after;
};

// The rule word for word, over a QStringList, with its own blank and trim
// (characters U+0000 to U+0020): first the blank lines at the end are
// deleted one at a time; then, with the line count taken once, the lines
// are visited from the bottom up, a blank line is deleted and sets the
// pending-join flag, and a line that is not blank while the flag is set is
// joined, both sides trimmed, with the line below it, which is deleted.
QStringList ruleAsWritten(QStringList list) {
    const auto control = [](QChar c) { return c.unicode() <= 0x20; };
    const auto blank = [&](const QString& s) { return std::all_of(s.begin(), s.end(), control); };
    const auto trim = [&](const QString& s) {
        qsizetype from = 0;
        qsizetype to = s.size();
        while (from < to && control(s[from])) ++from;
        while (to > from && control(s[to - 1])) --to;
        return s.mid(from, to - from);
    };
    while (!list.isEmpty() && blank(list.last())) list.removeLast();
    const qsizetype n = list.size();
    bool pendingJoin = false;
    for (qsizetype i = n - 1; i >= 0; --i) {
        if (blank(list[i])) {
            pendingJoin = true;
            list.removeAt(i);
        } else if (pendingJoin) {
            list[i] = trim(list[i]) + QLatin1Char(' ') + trim(list[i + 1]);
            list.removeAt(i + 1);
            pendingJoin = false;
        }
    }
    return list;
}

}  // namespace

TEST(DeleteEmptyLines, WorkedExamples) {
    const JoinCase cases[] = {
        {"one blank between two lines", lines({"A", "", "B"}), lines({"A B"})},
        {"a time marker is joined like text", lines({"A", "", "   ", "[EndTime: 00:01]"}),
         lines({"A [EndTime: 00:01]"})},
        {"a speaker marker is joined like text", lines({"[Speaker: SP_1]", "", "A"}),
         lines({"[Speaker: SP_1] A"})},
        {"blank lines at both ends go without a join", lines({"", "", "A", "B", "", "\t"}),
         lines({"A", "B"})},
        {"joins chain upwards", lines({"A", "", "B", "", "C"}), lines({"A B C"})},
        {"only the lines next to the run are joined", lines({"A", "B", "", "C", "D"}),
         lines({"A", "B C", "D"})},
        {"both sides of a join are trimmed", lines({"  A  ", "", "  B  ", "C"}),
         lines({"A B", "C"})},
        {"three blank lines give one join", lines({"A", "", "", "", "B ", " C"}),
         lines({"A B", " C"})},
        {"a no-break space is not blank", lines({"\u00a0", "A"}), lines({"\u00a0", "A"})},
        {"blank lines only", lines({"", ""}), lines({})},
        {"no lines", lines({}), lines({})},
    };
    for (const JoinCase& c : cases) {
        LineList text = c.before;
        deleteEmptyLines(text);
        EXPECT_EQ(text, c.after) << c.name;
        // The result holds no blank line, so a second run changes nothing.
        deleteEmptyLines(text);
        EXPECT_EQ(text, c.after) << c.name << " (second run)";
    }
}

TEST(DeleteEmptyLines, BlankMeansOnlyControlCharactersAndSpace) {
    // U+0000, U+001F and form feed make a line blank; a no-break space or a
    // zero-width space makes it text, which is then joined untrimmed of it.
    LineList text = lines({"A", "\x1f\f", "\t \u00a0 ", "", "B"});
    text.replace(1, QString(QChar(0)) + text.at(1));
    deleteEmptyLines(text);
    EXPECT_EQ(text, lines({"A \u00a0 B"}));

    LineList zeroWidth = lines({"\u200b", "", "B"});
    deleteEmptyLines(zeroWidth);
    EXPECT_EQ(zeroWidth, lines({"\u200b B"}));
}

TEST(DeleteEmptyLines, LinesAwayFromARunKeepTheirSpaces) {
    LineList text = lines({" first ", " A ", "", " B ", " last "});
    deleteEmptyLines(text);
    EXPECT_EQ(text, lines({" first ", "A B", " last "}));
}

TEST(DeleteEmptyLines, MatchesTheRuleAsWrittenOnRandomLists) {
    const char* const pool[] = {"", " ", "\t", "A", " B ", "\u00a0", "[Speaker: SP_1]", "C  D"};
    for (quint32 seed = 1; seed <= 40; ++seed) {
        QRandomGenerator rng(seed);
        QStringList in;
        const int n = rng.bounded(0, seed <= 30 ? 30 : 5000);
        for (int i = 0; i < n; ++i)
            in.append(QString::fromUtf8(pool[rng.bounded(int(std::size(pool)))]));
        const auto literal = [](LineList& text) {
            text = LineList(ruleAsWritten(text.toStringList()));
        };
        ASSERT_TRUE(sameAsLiteralAndSettled(LineList(in), deleteEmptyLines, literal))
            << "seed " << seed;
    }
}
