#pragma once
// Synthetic diarised transcripts for the benchmark: the same seed and size
// always give the same text, on every machine (the random numbers come from
// a generator of our own, not from the standard library's distributions,
// whose output differs between implementations).
//
// The realistic shape imitates an exported recognition result: a speaker
// marker line "[Speaker: SP_n]" opens a turn, time markers "[StartTime: ..]"
// and "[EndTime: ..]" stand around its text lines, and turns are often
// separated by a blank line. Now and then a speaker carries on after their
// own turn (a repeated marker), a speaker has no text before the next one,
// a marker stands inside a line of text, a bracketed annotation such as
// "[laughs]" sits in the text and, rarely, its "]" is missing. The words
// come from a vocabulary of about 30,000 made-up words drawn with a Zipf
// law, with typos, numbers, contractions, hyphenated words and punctuation
// runs such as "..", "?." and " - ".
//
// The hostile shapes stress one thing each: the whole transcript on one line,
// a speaker marker inside every line, every other line blank, and a
// vocabulary of 500,000 distinct words drawn evenly.
//
// Every shape ends with a text line that holds kNeedle, a word found nowhere
// else, so that a search from the top hits only on the last line.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vorlix::bench {

enum class Shape {
    Realistic,
    OneLine,          // the whole transcript as a single line; size counts bytes
    InlineMarkers,    // every line holds a speaker marker after some text
    BlankEveryOther,  // the realistic lines with a blank line after each
    HugeVocabulary,   // realistic layout, 500,000 distinct words drawn evenly
};

inline constexpr Shape kAllShapes[] = {Shape::Realistic, Shape::OneLine, Shape::InlineMarkers,
                                       Shape::BlankEveryOther, Shape::HugeVocabulary};

// Short name for tables and file names ("realistic", "one-line", ...).
QString shapeName(Shape shape);

// The word that only the last line of every generated transcript holds.
inline constexpr char16_t kNeedle[] = u"zqxjvneedle";

struct TranscriptSpec {
    Shape shape = Shape::Realistic;
    // Lines (blank lines included), or for OneLine the approximate size of
    // the line in UTF-8 bytes.
    qsizetype size = 0;
    quint64 seed = 1;
};

// The transcript as text: lines separated by LF, no LF after the last line.
QString generateTranscript(const TranscriptSpec& spec);

// The same as the bytes of a file: UTF-8 without a byte-order mark.
QByteArray generateTranscriptFile(const TranscriptSpec& spec);

}  // namespace vorlix::bench
