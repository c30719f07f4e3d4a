/*
 * Stops the application's cursor blinking while the focused widget is one of the watched memos,
 * does not wrap, and has its caret in a block longer than kLongLine. Each focus change, caret
 * move, content change or layout resize reruns follow(), which checks the whole condition again;
 * setSteady() acts only on a change.
 */
#include "steadycursor.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextDocument>

namespace vorlix {

SteadyCursor::SteadyCursor(const QList<QPlainTextEdit*>& memos, QObject* parent)
    : QObject(parent), memos_(memos) {
    connect(qApp, &QApplication::focusChanged, this, &SteadyCursor::follow);
    for (QPlainTextEdit* memo : memos_) {
        connect(memo, &QPlainTextEdit::cursorPositionChanged, this, &SteadyCursor::follow);
        connect(memo->document(), &QTextDocument::contentsChanged, this, &SteadyCursor::follow);
        // A change of word wrap lays the text out again, which changes the
        // size of a long line's text.
        connect(memo->document()->documentLayout(),
                &QAbstractTextDocumentLayout::documentSizeChanged, this, &SteadyCursor::follow);
    }
}

SteadyCursor::~SteadyCursor() {
    // Gives back the saved blinking if it was held still when this goes.
    setSteady(false);
}

void SteadyCursor::follow() {
    auto* memo = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget());
    // A block's length counts one more than its characters, for its end, so a line of exactly
    // kLongLine code units already holds the cursor still.
    setSteady(memo && memos_.contains(memo) && memo->lineWrapMode() == QPlainTextEdit::NoWrap &&
              memo->textCursor().block().length() > kLongLine);
}

void SteadyCursor::setSteady(bool steady) {
    // Acting only on a change keeps flashTime_ from being overwritten with the 0 set here.
    if (steady == steady_) return;
    steady_ = steady;
    QStyleHints* hints = QGuiApplication::styleHints();
    if (steady) flashTime_ = hints->cursorFlashTime();
    hints->setCursorFlashTime(steady ? 0 : flashTime_);
}

}  // namespace vorlix
