#include "screenfit.h"

#include <QEvent>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace vorlix {

std::optional<QRect> fittedGeometry(QSize form, QMargins frame, QRect room) {
    const QSize space = room.size().shrunkBy(frame);
    if (form.width() <= space.width() && form.height() <= space.height()) return std::nullopt;
    const QSize size(std::min(form.width(), space.width()),
                     std::min(form.height(), space.height()));
    return QRect(room.topLeft() + QPoint(frame.left(), frame.top()), size);
}

namespace {

void fit(QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen) return;
    const QMargins frame =
        window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    if (const auto fitted = fittedGeometry(window->size(), frame, screen->availableGeometry()))
        window->setGeometry(*fitted);
}

// The frame is known only once the window is shown: the fit is made again
// then, once, with it; later the user sizes the window as they like.
class FitOnShow : public QObject {
public:
    explicit FitOnShow(QWidget* window) : QObject(window) { window->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            fit(static_cast<QWidget*>(watched));
            deleteLater();
        }
        return false;
    }
};

}  // namespace

void fitToScreen(QWidget* window) {
    fit(window);
    new FitOnShow(window);
}

}  // namespace vorlix
