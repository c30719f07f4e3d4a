#include "memolines.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace vorlix::memo {

qsizetype lineCount(const QPlainTextEdit* memo) {
    const QTextDocument* doc = memo->document();
    // A document always holds one block; with no characters it holds no line.
    return doc->isEmpty() ? 0 : doc->blockCount();
}

QStringList lines(const QPlainTextEdit* memo) {
    QStringList out;
    if (memo->document()->isEmpty()) return out;
    out.reserve(memo->document()->blockCount());
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) out.append(b.text());
    return out;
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
    for (QChar c : text) {
        switch (c.unicode()) {
            case u'\r':
            case 0x2029:  // QChar::ParagraphSeparator
            case 0xFDD0:  // QTextBeginningOfFrame
            case 0xFDD1:  // QTextEndOfFrame
                return false;
            default:
                break;
        }
    }
    return true;
}

void setText(QPlainTextEdit* memo, const QString& text) {
    memo->setPlainText(text);
}

void clear(QPlainTextEdit* memo) {
    memo->clear();
}

void appendLines(QPlainTextEdit* memo, const QStringList& added) {
    if (added.isEmpty()) return;
    QString text = added.join(QLatin1Char('\n'));
    if (!memo->document()->isEmpty()) text.prepend(QLatin1Char('\n'));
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
