#include "memolines.h"

#include <QGroupBox>
#include <QLocale>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <limits>
#include <new>

#include "memoryroom.h"
#include "vorlixerror.h"

namespace vorlix::memo {

namespace {

bool breaksLine(char16_t c) {
    switch (c) {
        case u'\n':
        case u'\r':
        case 0x2029:  // QChar::ParagraphSeparator
        case 0xFDD0:  // QTextBeginningOfFrame
        case 0xFDD1:  // QTextEndOfFrame
            return true;
        default:
            return false;
    }
}

// What a memo takes for a text, measured with Qt 6.4 on Debian 12 (x86-64):
// the growth of the address space (VmPeak, which ulimit -v limits) over the
// fill and the layout and painting that follow, in a memo of the window
// shown at its design size, word wrap on and off:
//   1,000,000 and 5,000,000 empty lines          500 to 560 bytes a line
//   1,000,000 lines of 62 characters             about 670 bytes a line
//   lines of 20 to 50,000 characters             2.5 to 4.8 bytes a character
//                                                on top of the line's share
//   one line of 1 to 10 million characters       40 bytes a character while
//                                                the line is laid out
// A memo that is not shown takes about half. On top come steps of some
// 70 MB when another thread reserves a heap of its own (up to 370 MB more
// at 1,000,000 lines in some runs); that reservation gives way when the
// address space runs out, so it is no need. The figures below are about
// twice the most that was measured. A fill of a few lines took no memory
// that could be measured; a few MB cover the page that is laid out and
// painted.
constexpr double kBytesPerLine = 1024;
constexpr double kBytesPerCharacter = 8;
constexpr double kBytesPerCharacterOfLongestLine = 64;
constexpr double kBytesBesides = 4.0 * 1024 * 1024;

// The caption the user knows the memo by: of the group box around it, or of
// its tab; empty when it has neither.
QString caption(const QWidget* memo) {
    for (const QWidget* w = memo; w; w = w->parentWidget()) {
        if (const auto* box = qobject_cast<const QGroupBox*>(w)) return box->title();
        const QWidget* stack = w->parentWidget();
        if (!stack) break;
        if (const auto* tabs = qobject_cast<const QTabWidget*>(stack->parentWidget())) {
            const int i = tabs->indexOf(const_cast<QWidget*>(w));
            if (i >= 0) return tabs->tabText(i);
        }
    }
    return QString();
}

// Raises VorlixError when the memo would hold more than the limit: total
// characters as its document counts them.
void ensureCharactersFit(const QPlainTextEdit* memo, qsizetype total, qsizetype limit) {
    if (total <= limit) return;
    // Digits grouped the same way whatever the user's locale.
    const QLocale numbers(QLocale::English, QLocale::UnitedStates);
    const QString name = caption(memo);
    throw VorlixError(
        QStringLiteral("Too much text for %1: it would hold %2 characters, line ends included, "
                       "and a view holds at most %3")
            .arg(name.isEmpty() ? QStringLiteral("a view") : u'"' + name + u'"',
                 numbers.toString(total), numbers.toString(limit)));
}

// Raises std::bad_alloc unless the memory a memo needs for text can be had.
void ensureRoomFor(QStringView text, const MemorySource& systemMemory) {
    qsizetype lines = 1;
    qsizetype longest = 0;
    qsizetype start = 0;
    const char16_t* chars = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!breaksLine(chars[i])) continue;
        ++lines;
        longest = std::max(longest, i - start);
        start = i + 1;
    }
    longest = std::max(longest, text.size() - start);
    const double need = kBytesBesides + kBytesPerLine * double(lines) +
                        kBytesPerCharacter * double(text.size()) +
                        kBytesPerCharacterOfLongestLine * double(longest);
    if (need >= double(std::numeric_limits<size_t>::max() / 2) ||
        !memoryAvailable(size_t(need), systemMemory))
        throw std::bad_alloc();
}

}  // namespace

void forEachLine(const QPlainTextEdit* memo, const std::function<void(QStringView)>& take) {
    if (memo->document()->isEmpty()) return;
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) take(b.text());
}

QString text(const QPlainTextEdit* memo) {
    QString out;
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) {
        if (b != memo->document()->begin()) out += QLatin1Char('\n');
        out += b.text();
    }
    return out;
}

bool cutsOnlyAtLineFeeds(QStringView text) {
    for (QChar c : text)
        if (c != QLatin1Char('\n') && breaksLine(c.unicode())) return false;
    return true;
}

void setText(QPlainTextEdit* memo, const QString& text, const Room& room) {
    ensureCharactersFit(memo, text.size() + 1, room.characterLimit);
    ensureRoomFor(text, room.systemMemory);
    memo->setPlainText(text);
}

void clear(QPlainTextEdit* memo) {
    memo->clear();
}

void appendLines(QPlainTextEdit* memo, const QStringList& added, const Room& room) {
    if (added.isEmpty()) return;
    // Counted before the lines are joined: a text too long for the memo may
    // well be too long to join. Each line comes with one line end, before it
    // when the memo holds lines already, else after it; the memo's own count
    // ends in one line end.
    qsizetype total = memo->document()->characterCount();
    if (memo->document()->isEmpty()) total -= 1;
    for (const QString& line : added) total += line.size() + 1;
    ensureCharactersFit(memo, total, room.characterLimit);
    QString text = added.join(QLatin1Char('\n'));
    if (!memo->document()->isEmpty()) text.prepend(QLatin1Char('\n'));
    ensureRoomFor(text, room.systemMemory);
    QTextCursor cursor(memo->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

void selectText(QPlainTextEdit* memo, qsizetype line, qsizetype column, qsizetype length) {
    const QTextBlock block = memo->document()->findBlockByNumber(int(line));
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + int(column));
    cursor.setPosition(block.position() + int(column + length), QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
    memo->ensureCursorVisible();
}

}  // namespace vorlix::memo
