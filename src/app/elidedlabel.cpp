#include "elidedlabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace vorlix {

namespace {

// QLabel cuts a long text at its right edge; this paints it in place of
// the label's own painting, which is all that changes.
class MiddleElision : public QObject {
public:
    explicit MiddleElision(QLabel* label) : QObject(label) { label->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* label = static_cast<QLabel*>(watched);
        switch (event->type()) {
            case QEvent::ToolTip:
                // Asked for only now, so every change of the text is met.
                label->setToolTip(label->text());
                return false;
            case QEvent::Paint: {
                QPainter painter(label);
                label->style()->drawItemText(&painter, label->contentsRect(), label->alignment(),
                                             label->palette(), label->isEnabled(), shownText(label),
                                             label->foregroundRole());
                return true;
            }
            default:
                return false;
        }
    }
};

}  // namespace

void elideInTheMiddle(QLabel* label) {
    new MiddleElision(label);
}

QString shownText(const QLabel* label) {
    const QFontMetrics metrics = label->fontMetrics();
    const int room = label->contentsRect().width();
    QString shown = metrics.elidedText(label->text(), Qt::ElideMiddle, room);
    // Qt measures the two ends apart; joined at the ellipsis, the line can
    // come out a few pixels wider than the room and lose its last letter.
    // Asked again for less, by what it went over, until it fits.
    for (int width = room; shown != label->text() && width > 0;) {
        const int over = metrics.horizontalAdvance(shown) - room;
        if (over <= 0) break;
        width -= over;
        shown = metrics.elidedText(label->text(), Qt::ElideMiddle, width);
    }
    return shown;
}

}  // namespace vorlix
