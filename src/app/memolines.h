#pragma once
// The lines of a memo (QPlainTextEdit), as the cleaner sees them: a memo's
// lines are its text cut at line ends, and an empty memo has no lines. A
// memo is filled in one call with the joined text, never line by line.

#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>
#include <functional>

#include "memoryroom.h"

namespace vorlix::memo {

// Calls take with every line, in order, holding one line at a time.
void forEachLine(const QPlainTextEdit* memo, const std::function<void(QStringView)>& take);
// The lines joined with LF.
QString text(const QPlainTextEdit* memo);

// True when setText(memo, text) gives exactly the lines of text cut at LF:
// besides LF the memo also breaks lines at CR, U+2029 and its two frame
// marks (U+FDD0, U+FDD1), so a text holding one of those gives more lines.
bool cutsOnlyAtLineFeeds(QStringView text);

// The most characters a memo holds, counted as its document counts them:
// every character of its text, one for each line end and one after the last
// line. Qt's text document counts its positions with int: past 2^31 of them
// it fails inside Qt, a crash rather than an error. The limit keeps well
// clear of that.
inline constexpr qsizetype kCharacterLimit = 2'000'000'000;
// What the fills hold a memo to: the most characters it may hold, and where
// the memory the system has available is read. The defaults are the real
// ones; the window is given its own so that a test can make a small view or
// a machine short of memory.
struct Room {
    qsizetype characterLimit = kCharacterLimit;
    MemorySource systemMemory;  // empty: /proc/meminfo
};

// Replaces every line of the memo by text, whose lines are cut at LF.
// Both fills make two checks before the memo is touched, and leave it as it
// was when one fails:
//  - that the memo will then hold no more than room.characterLimit characters
//    (what it holds already included, for an append); else they raise
//    VorlixError with a message that names the view and the limit;
//  - that the memory the memo will need for the new text (its document and
//    the layout of a shown memo) can be had; else they raise std::bad_alloc.
//    Qt is not exception-safe, and an allocation that fails in the middle
//    of a fill leaves the memo's document corrupt or ends the program.
void setText(QPlainTextEdit* memo, const QString& text, const Room& room = Room());
void clear(QPlainTextEdit* memo);
// Adds lines after the last line of the memo, in order.
void appendLines(QPlainTextEdit* memo, const QStringList& lines, const Room& room = Room());

// Selects length code units of line i from column (0-based), puts the caret
// at the end of the stretch and scrolls it into view.
void selectText(QPlainTextEdit* memo, qsizetype line, qsizetype column, qsizetype length);

}  // namespace vorlix::memo
