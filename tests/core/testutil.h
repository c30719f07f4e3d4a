#pragma once
// Helpers for the core tests: line lists from UTF-8 literals, the message of
// a raised error, and readable output of Qt texts in failure messages.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QStringView>
#include <initializer_list>
#include <ostream>

#include "linelist.h"
#include "transcriptfile.h"
#include "vorlixerror.h"

inline QString u8(const char* s) {
    return QString::fromUtf8(s);
}

inline vorlix::LineList lines(std::initializer_list<const char*> texts) {
    vorlix::LineList out;
    for (const char* t : texts) out.append(QString::fromUtf8(t));
    return out;
}

// "Replace every occurrence" for the literal versions of the steps: Qt's own
// QString::replace makes the same one left-to-right pass, so those versions
// owe nothing to the replace they are held against.
inline QString replaceEvery(QString s, QStringView from, QStringView to) {
    return s.replace(from.toString(), to.toString());
}

// The output file's bytes for a list of lines, and the file written with
// them: the program itself encodes its lines joined or from a memo, one at a
// time.
inline QByteArray encodeTranscript(const QStringList& lines) {
    return vorlix::encodeTranscript([&](const vorlix::LineVisitor& take) {
        for (const QString& line : lines) take(line);
    });
}
inline void writeTranscript(const QString& path, const QStringList& lines) {
    vorlix::writeTranscript(path, encodeTranscript(lines));
}

// The message of the VorlixError that f raises; the empty text when it
// raises none.
template <typename F>
QString errorOf(F&& f) {
    try {
        f();
    } catch (const vorlix::VorlixError& e) {
        return e.message();
    }
    return QString();
}

QT_BEGIN_NAMESPACE
void PrintTo(const QStringList& l, std::ostream* os);
QT_END_NAMESPACE
namespace vorlix {
void PrintTo(const LineList& l, std::ostream* os);
}  // namespace vorlix

// A cleaning step against its literal version, each on a copy of input: the
// two must give the same lines, and a second run of the step must change
// nothing, as none of the steps that this serves has more to do on its own
// result. The step's result goes to *result when asked.
template <typename Step, typename Literal>
::testing::AssertionResult sameAsLiteralAndSettled(const vorlix::LineList& input, Step step,
                                                   Literal literal,
                                                   vorlix::LineList* result = nullptr) {
    vorlix::LineList once = input;
    step(once);
    vorlix::LineList expected = input;
    literal(expected);
    if (!(once == expected))
        return ::testing::AssertionFailure()
               << "on " << ::testing::PrintToString(input) << "\n  the step gave "
               << ::testing::PrintToString(once) << "\n  the literal version "
               << ::testing::PrintToString(expected);
    vorlix::LineList twice = once;
    step(twice);
    if (!(twice == once))
        return ::testing::AssertionFailure() << "a second run on " << ::testing::PrintToString(once)
                                             << " gave " << ::testing::PrintToString(twice);
    if (result) *result = std::move(once);
    return ::testing::AssertionSuccess();
}

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[';
    for (qsizetype i = 0; i < l.size(); ++i)
        *os << (i ? ", \"" : "\"") << l[i].toStdString() << '"';
    *os << ']';
}
QT_END_NAMESPACE

namespace vorlix {
inline void PrintTo(const LineList& l, std::ostream* os) {
    ::PrintTo(l.toStringList(), os);
}
}  // namespace vorlix
