// Any lines through the nine cleaning steps, in their order, checking after
// each step what must hold whatever the input:
//   1  every "[Speaker: SP_" in a line starts its trimmed text, and no text
//      other than blanks is lost or made;
//   2  no two adjacent lines are speaker lines;
//   3  every speaker listed starts with "[Speaker: SP_";
//   4  running it again on its own output changes nothing;
//   9  no blank line is left, running it again changes nothing, and again
//      only blanks come and go.
// Then the cleaned lines go through a second Check, as a user pressing Check
// twice does. Reads and writes outside the line list show as ASan reports
// or as the list's assertions.
//
// The first byte picks how the rest becomes lines: UTF-8 text cut at line
// ends (so transcripts serve as seeds), or a small grammar of one token per
// byte that is dense in markers, brackets, blanks and punctuation.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "brackets.h"
#include "ninesteps.h"
#include "finalsteps.h"
#include "fuzzcheck.h"
#include "linelist.h"
#include "scrapetext.h"
#include "sortedlist.h"
#include "speakerlines.h"
#include "speakermerging.h"
#include "text.h"
#include "transcriptfile.h"

namespace {

using vorlix::LineList;

// The tokens of the grammar; a byte past the table is a plain character.
const QStringView kTokens[] = {
    u"[Speaker: SP_",
    u"[Speaker: ",
    u"[",
    u"]",
    u" ",
    u"  ",
    u".",
    u",",
    u"\n",
    u"\n",
    u"\u00A0",
    u"\t",
    QStringView(u"\0", 1),
    u"SP_1]",
    u"SP_2]",
    u"...",
    u"?",
    u"!",
    u"[StartTime: ",
    u"[EndTime: ",
    u":",
    u"-",
    u"'",
    u"\u00E9",
    u"\U0001F600",
};
constexpr size_t kTokenCount = sizeof(kTokens) / sizeof(kTokens[0]);
constexpr char16_t kPlain[] = u"abAB01 .,;:?!'\"-";
constexpr size_t kPlainCount = sizeof(kPlain) / sizeof(kPlain[0]) - 1;

LineList fromGrammar(const uint8_t* data, size_t size) {
    QString text;
    for (size_t i = 0; i < size; ++i) {
        const size_t b = data[i];
        if (b < kTokenCount)
            text += kTokens[b];
        else
            text += QChar(kPlain[(b - kTokenCount) % kPlainCount]);
    }
    return vorlix::splitLines(text);
}

LineList toLines(const uint8_t* data, size_t size) {
    if (size == 0) return {};
    if (data[0] & 1) return fromGrammar(data + 1, size - 1);
    return vorlix::splitLines(
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
}

// Every code unit above U+0020, in order: what no step may lose or invent
// when it only splits, trims and joins lines.
QString solidText(const LineList& text) {
    QString out;
    for (qsizetype i = 0; i < text.count(); ++i)
        for (QChar c : text.at(i))
            if (!vorlix::isTrimChar(c)) out += c;
    return out;
}

QString describe(const LineList& text) {
    QString out;
    for (qsizetype i = 0; i < text.count(); ++i)
        out += QString::number(i) + QLatin1String(": \"") + text.at(i) + QLatin1String("\"\n");
    return out;
}

bool isSpeakerLine(const QString& line) {
    return vorlix::startsWith(vorlix::trimmedView(line), vorlix::kSpeakerPrefix);
}

const std::shared_ptr<const vorlix::ItemCollation>& collation() {
    static const auto shared = std::make_shared<const vorlix::ItemCollation>();
    return shared;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using fuzz::require;
    LineList text = toLines(data, size);
    vorlix::SortedLineList speakers(collation());
    vorlix::SortedLineList words(collation());
    QStringList errorLines;

    const QString solidBefore = solidText(text);
    vorlix::rewriteSpeakers(text);
    for (qsizetype i = 0; i < text.count(); ++i) {
        const QString& line = text.at(i);
        require(vorlix::find(vorlix::kSpeakerMarker, line) == 0 ||
                    vorlix::startsWith(vorlix::trimmedView(line), vorlix::kSpeakerMarker),
                "step 1: a marker follows other text", [&] { return describe(text); });
    }
    require(solidText(text) == solidBefore, "step 1 lost or made text",
            [&] { return describe(text); });

    vorlix::scrapeTwoSpeakers(text);
    for (qsizetype i = 0; i + 1 < text.count(); ++i)
        require(!(isSpeakerLine(text.at(i)) && isSpeakerLine(text.at(i + 1))),
                "step 2: two adjacent speaker lines", [&] { return describe(text); });

    vorlix::checkSpeakers(text, speakers);
    for (const QString& speaker : speakers.items())
        require(vorlix::startsWith(speaker, vorlix::kSpeakerMarker),
                "step 3: a listed speaker without a marker", [&] { return speaker; });

    vorlix::glueSpeakers(text);
    {
        LineList again = text;
        vorlix::glueSpeakers(again);
        require(again == text, "step 4 changed its own output", [&] { return describe(text); });
    }

    vorlix::removeSquareBrackets(text, errorLines);
    vorlix::schraapText(text, words);
    vorlix::cleanText(text);

    const QString solidBeforeJoin = solidText(text);
    vorlix::deleteEmptyLines(text);
    for (qsizetype i = 0; i < text.count(); ++i)
        require(!vorlix::isBlank(text.at(i)), "step 9 left a blank line",
                [&] { return describe(text); });
    require(solidText(text) == solidBeforeJoin, "step 9 lost or made text",
            [&] { return describe(text); });
    {
        LineList again = text;
        vorlix::deleteEmptyLines(again);
        require(again == text, "step 9 changed its own output", [&] { return describe(text); });
    }

    vorlix::CleaningState second{std::move(text), std::move(speakers), std::move(words),
                                 std::move(errorLines)};
    vorlix::runCheck(second);
    for (qsizetype i = 0; i < second.text.count(); ++i)
        require(!vorlix::isBlank(second.text.at(i)), "a second Check left a blank line",
                [&] { return describe(second.text); });
    return 0;
}
