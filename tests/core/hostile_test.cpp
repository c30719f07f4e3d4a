// Transcripts far larger or stranger than a person types: one line of 20 MB,
// a million brackets in a row, thousands of fragments of one speaker, NUL
// bytes. Each must come through the read and a whole Check with the right
// lines. The sizes are such that the run takes a few seconds when every step
// is linear in the length of a line and in the number of lines; a step that
// is quadratic in either takes minutes here and shows as a CTest timeout.

#include <gtest/gtest.h>

#include <QByteArray>

#include "ninesteps.h"
#include "testutil.h"
#include "text.h"
#include "transcriptfile.h"

using namespace vorlix;

namespace {

QString repeated(QStringView unit, qsizetype times) {
    QString out;
    out.reserve(unit.size() * times);
    for (qsizetype i = 0; i < times; ++i) out += unit;
    return out;
}

CleaningState checked(LineList text) {
    CleaningState state;
    state.text = std::move(text);
    runCheck(state);
    return state;
}

// A failure message that does not print a line of a million characters.
QString head(const LineList& text) {
    QString out = QString::number(text.count()) + QStringLiteral(" lines:");
    for (qsizetype i = 0; i < text.count() && i < 6; ++i)
        out += QStringLiteral("\n  [") + QString::number(i) + QStringLiteral("] ") +
               text.at(i).left(80) + (text.at(i).size() > 80 ? QStringLiteral("...") : QString()) +
               QStringLiteral(" (") + QString::number(text.at(i).size()) + QStringLiteral(")");
    return out;
}

}  // namespace

// A transcript exported without line ends: every utterance behind its marker
// in one line of 20 MB. Five speakers take turns, each speaking twice in a
// row, then one speaker goes on to the end. It must come out as if it had
// been written one utterance per line: each speaker's run joined behind one
// marker line, the annotations cut. The last run joins some 800,000
// fragments into one line.
TEST(HostileTranscripts, TwentyMegabytesInOneLineComeOutOneUtterancePerLine) {
    const QByteArray utterance = " h\xC3\xA9llo [noise] w\xC3\xB6rld ";
    const QString cleaned = u8("héllo wörld");
    QByteArray bytes = "Intro ";
    QStringList expected = {u8("Intro")};
    for (int pair = 0; pair < 1000; ++pair) {
        const QByteArray marker = "[Speaker: SP_" + QByteArray::number(pair % 5) + "]";
        bytes += marker + utterance + marker + utterance;
        expected += QString::fromUtf8(marker);
        expected += cleaned + u8(" ") + cleaned;
    }
    const QByteArray last = "[Speaker: SP_9]";
    QString monologue;
    while (bytes.size() < 20 * 1024 * 1024) {
        bytes += last + utterance;
        monologue += (monologue.isEmpty() ? QString() : u8(" ")) + cleaned;
    }
    expected += QString::fromUtf8(last);
    expected += monologue;

    LineList read = decodeTranscript(bytes);
    ASSERT_EQ(read.count(), 1);
    const CleaningState state = checked(std::move(read));

    EXPECT_TRUE(state.text == LineList(expected)) << head(state.text).toStdString();
    EXPECT_EQ(state.speakers.count(), 6);
    EXPECT_TRUE(state.errorLines.isEmpty());
}

TEST(HostileTranscripts, OneLineOfAMillionCharacters) {
    const qsizetype n = 1'000'000;
    const QString openings = u8("a") + repeated(u"[", n);
    const QString bracketsOnly = repeated(u"[", n);
    const QString closings = u8("a") + repeated(u"]", n);
    const QString unclosed = u8("a") + repeated(u"[ ", n / 2);
    const QString unclosedMarkers = u8("a") + repeated(u"[Speaker: SP_", n / 13);
    const QString words = repeated(u"w ", n / 2);
    struct Shape {
        const char* name;
        QString line;
        QStringList expected;
        qsizetype errors;
    };
    const Shape shapes[] = {
        // No "]" after the first "[": reported, the line kept.
        {"a million openings after text", openings, QStringList{openings}, 1},
        // Starts with "[": an annotation line, left alone.
        {"a million openings alone", bracketsOnly, QStringList{bracketsOnly}, 0},
        {"a million closings", closings, QStringList{closings}, 0},
        {"a quarter million annotations", u8("a ") + repeated(u"[x] ", n / 4), QStringList{u8("a")},
         0},
        {"half a million empty annotations", u8("a") + repeated(u"[]", n / 2), QStringList{u8("a")},
         0},
        {"half a million unclosed openings", unclosed, QStringList{trimmed(unclosed)}, 1},
        // The first marker has no "]": an empty marker line and a rest that
        // starts with a marker, which step 9 joins back to "a".
        {"markers without a closing bracket", unclosedMarkers,
         QStringList{u8("a ") + unclosedMarkers.mid(1)}, 0},
        // One speaker's fragments: every repeat is glued to the first.
        {"one speaker marked sixty thousand times",
         u8("a ") + repeated(u"[Speaker: SP_1] x ", 60'000),
         QStringList{u8("a"), u8("[Speaker: SP_1]"), trimmed(repeated(u"x ", 60'000))}, 0},
        {"a million spaces", u8("a") + repeated(u" ", n) + u8("b"), QStringList{u8("a b")}, 0},
        // Each pair of full stops becomes three (1,500,000), then each four
        // of those three (1,125,000).
        {"a million full stops", u8("a") + repeated(u".", n),
         QStringList{u8("a") + repeated(u".", n / 8 * 9)}, 0},
        // Every comma gains a space, the last one trailing; once trimmed,
        // every double space is one again.
        {"half a million commas", u8("a") + repeated(u", ", n / 2),
         QStringList{u8("a") + repeated(u", ", n / 2 - 1) + u8(",")}, 0},
        {"half a million words", words, QStringList{trimmed(words)}, 0},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const CleaningState state = checked(LineList{shape.line});
        EXPECT_TRUE(state.text == LineList(shape.expected)) << head(state.text).toStdString();
        EXPECT_EQ(state.errorLines.size(), shape.errors);
    }
}

TEST(HostileTranscripts, TheBracketErrorLineHoldsTheWholeLine) {
    const QString line = u8("a") + repeated(u"[", 1'000'000);
    const CleaningState state = checked(LineList{line});
    ASSERT_EQ(state.errorLines.size(), 1);
    EXPECT_TRUE(state.errorLines[0] ==
                u8("er ging iets fout in regel: 0 (po1,po2 = 2, 0) S: ") + line);
}

// Many fragments of one speaker over many lines, in the two layouts that
// join them: a marker repeated (steps 4 and 9) and a named speaker marked
// twice between time markers (step 6). Each join adds to one growing line.
TEST(HostileTranscripts, ThousandsOfFragmentsOfOneSpeakerJoinIntoOneLine) {
    struct Layout {
        const char* name;
        QStringView unit;
        qsizetype times;
        QStringList expected;
    };
    const qsizetype fragments = 100'000;
    const Layout layouts[] = {
        {"a marker repeated", u"[StartTime: 1]\n[Speaker: SP_1]\ntext here\n[EndTime: 2]\n",
         fragments,
         QStringList{u8("intro"), u8("[StartTime: 1]"), u8("[Speaker: SP_1]"),
                     trimmed(repeated(u"text here ", fragments)), u8("[EndTime: 2]")}},
        {"a named speaker marked twice", u"[Speaker: John]\ntext\n[EndTime: 1]\n[StartTime: 2]\n",
         fragments,
         QStringList{u8("intro"), u8("[Speaker: John]"), trimmed(repeated(u"text ", fragments)),
                     u8("[EndTime: 1]"), u8("[StartTime: 2]")}},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const CleaningState state =
            checked(splitLines(u8("intro\n") + repeated(layout.unit, layout.times)));
        EXPECT_TRUE(state.text == LineList(layout.expected)) << head(state.text).toStdString();
        EXPECT_TRUE(state.errorLines.isEmpty());
    }
}

// NUL ends no line; like every character up to U+0020 it is trimmed away at
// the ends of a line and counts as blank.
TEST(HostileTranscripts, NulBytesAreTextThatTrimmingRemoves) {
    struct NulCase {
        const char* name;
        QByteArray bytes;
        qsizetype linesRead;
        QStringList expected;
    };
    const NulCase cases[] = {
        {"a file of NUL bytes", QByteArray(1 << 20, '\0'), 1, {}},
        {"NUL inside a word", QByteArray("a\0b", 3), 1, {QString::fromUtf8("a\0b", 3)}},
        {"NUL around a marker",
         QByteArray("x\0[Speaker: SP_1]\0text\0", 24),
         1,
         {u8("x"), u8("[Speaker: SP_1]"), u8("text")}},
        {"NUL lines between line ends", QByteArray("\0\n\0\r\n\0", 6), 3, {}},
        {"NUL inside an annotation", QByteArray("a [b\0] c", 8), 1, {u8("a c")}},
    };
    for (const NulCase& c : cases) {
        SCOPED_TRACE(c.name);
        LineList read = decodeTranscript(c.bytes);
        EXPECT_EQ(read.count(), c.linesRead);
        const CleaningState state = checked(std::move(read));
        EXPECT_EQ(state.text, LineList(c.expected));
        EXPECT_TRUE(state.errorLines.isEmpty());
    }
}
