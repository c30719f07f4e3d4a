#include "pendinglayout.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "busycursor.h"

namespace vorlix {

namespace {

class PendingLayout : public QObject {
public:
    explicit PendingLayout(QPlainTextEdit* memo) : QObject(memo), memo_(memo) {
        memo->installEventFilter(this);
        memo->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // A hidden widget's resize waits until it is shown, and comes just
        // before, while the widget does not count as visible yet.
        if (event->type() == QEvent::Resize && !static_cast<QWidget*>(watched)->isVisible() &&
            !busy_)
            holdBusy();
        return false;
    }

private:
    void holdBusy() {
        busy_ = std::make_unique<BusyCursor>();
        // Runs once the event that shows the memo is done.
        QTimer::singleShot(0, this, [this] {
            busy_->settle(memo_->window());
            busy_.reset();
        });
    }

    QPlainTextEdit* memo_;
    std::unique_ptr<BusyCursor> busy_;
};

}  // namespace

void busyOnPendingLayout(QPlainTextEdit* memo) {
    new PendingLayout(memo);
}

}  // namespace vorlix
