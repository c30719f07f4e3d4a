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
    return label->fontMetrics().elidedText(label->text(), Qt::ElideMiddle,
                                           label->contentsRect().width());
}

}  // namespace vorlix
