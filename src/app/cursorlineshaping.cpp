#include "cursorlineshaping.h"

#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace vorlix {

namespace {

// A layout that does not keep its shaping frees it at the end of every
// draw. A draw clipped above its first line draws nothing and frees it now,
// also where the block is out of sight and would not be painted again soon.
void dropShaping(QTextLayout* layout) {
    layout->setCacheEnabled(false);
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    layout->draw(&painter, -layout->position(), {}, QRectF(0, -2, 1, 1));
}

class CursorLineShaping : public QObject {
public:
    explicit CursorLineShaping(QPlainTextEdit* memo)
        : QObject(memo), memo_(memo), held_(memo->document()) {
        connect(memo, &QPlainTextEdit::cursorPositionChanged, this, &CursorLineShaping::follow);
        // A new text or an edit can replace the cursor's block without moving
        // the cursor; the signal comes before the memo lays the change out.
        connect(memo->document(), &QTextDocument::contentsChange, this, &CursorLineShaping::follow);
        follow();
    }

private:
    void follow() {
        const QTextBlock now = memo_->textCursor().block();
        // held_ moves with the edits; where its block was removed it stands
        // in a neighbour, which keeps nothing unless it is the cursor's.
        const QTextBlock before = held_.block();
        if (before.isValid() && before != now && before.layout()->cacheEnabled())
            dropShaping(before.layout());
        if (now.isValid()) now.layout()->setCacheEnabled(true);
        held_.setPosition(now.isValid() ? now.position() : 0);
    }

    QPlainTextEdit* memo_;
    QTextCursor held_;  // in the block whose layout keeps its shaping
};

}  // namespace

void keepCursorLineShaping(QPlainTextEdit* memo) {
    new CursorLineShaping(memo);
}

}  // namespace vorlix
