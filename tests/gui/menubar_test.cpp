// The menu bar's captions read against what is painted behind them in every
// state of an item: at rest, under the pointer, pressed; enabled or not.

#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <map>

#include "appstyle.h"
#include "contrast.h"
#include "windowfixture.h"

namespace {

enum class Pointer { Away, Over, Pressed };

struct PointerCase {
    const char* name;
    Pointer pointer;
};

const PointerCase kPointerCases[] = {
    {"at rest", Pointer::Away},
    {"under the pointer", Pointer::Over},
    {"pressed", Pointer::Pressed},
};

// What the guidelines ask of text, and half of it for a caption that is
// greyed out on purpose but must still be read.
constexpr double kEnabledContrast = 4.5;
constexpr double kDisabledContrast = 2.0;

void send(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
          Qt::MouseButtons buttons) {
    QMouseEvent e(type, pos, w->mapTo(w->window(), pos), w->mapToGlobal(pos), button, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The pointer comes onto the bar at pos and, if asked, presses there.
void putPointer(QMenuBar* bar, Pointer pointer, QPoint pos) {
    if (pointer == Pointer::Away) return;
    QEnterEvent enter(pos, bar->mapTo(bar->window(), pos), bar->mapToGlobal(pos));
    QApplication::sendEvent(bar, &enter);
    send(bar, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
    if (pointer == Pointer::Pressed)
        send(bar, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
}

// The button comes up over the bar's empty end, which chooses nothing, and
// the pointer leaves.
void takePointerAway(QMenuBar* bar) {
    const QPoint empty(bar->width() - 2, bar->height() / 2);
    send(bar, QEvent::MouseButtonRelease, empty, Qt::LeftButton, Qt::NoButton);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar, &leave);
}

struct Caption {
    bool found = false;
    QColor ink, background;
    double contrast = 0;
};

QImage grabbed(QWidget* w) {
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image.devicePixelRatio(), 1.0) << "the bar is measured in pixels of the screen";
    return image;
}

// The rightmost column of an item's picture: where the bar at rest changes
// when the picture is taken away.
int pictureRight(QMenuBar* bar, QAction* action) {
    const QImage shown = grabbed(bar);
    const QIcon picture = action->icon();
    QPixmap nothing(16, 16);
    nothing.fill(Qt::transparent);
    action->setIcon(QIcon(nothing));
    const QImage withoutPicture = grabbed(bar);
    action->setIcon(picture);
    const QRect item = bar->actionGeometry(action);
    int right = -1;
    for (int y = item.top(); y <= item.bottom(); ++y)
        for (int x = item.left(); x <= item.right(); ++x)
            if (shown.pixel(x, y) != withoutPicture.pixel(x, y)) right = std::max(right, x);
    return right;
}

// Finds the caption of an item on the bar as it stands, to the right of its
// picture (with room for a picture that moves a pixel when pressed) and
// inside the item's edges, where styles draw frames and lines. The
// background is the commonest colour there, the caption the rest; its ink is
// the pixel that stands out most: the core of its strokes, past their
// smoothed edges.
Caption measureCaption(QMenuBar* bar, QAction* action, int pictureRight) {
    const QImage shown = grabbed(bar);
    const QRect item = bar->actionGeometry(action);
    const QRect area(QPoint(pictureRight + 3, item.top() + 2), item.bottomRight() - QPoint(2, 2));
    std::map<QRgb, int> colours;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++colours[shown.pixel(x, y)];
    Caption c;
    if (colours.empty()) return c;
    const QRgb background =
        std::max_element(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    c.background = QColor(background);
    for (const auto& [rgb, n] : colours) {
        if (rgb == background) continue;
        c.found = true;
        const double contrast = vorlix::contrastRatio(QColor(rgb), c.background);
        if (contrast > c.contrast) {
            c.contrast = contrast;
            c.ink = QColor(rgb);
        }
    }
    return c;
}

}  // namespace

TEST_F(WindowTest, MenuBarCaptionsReadInEveryStateAndStyle) {
    for (const char* style : kWindowStyles) {
        SCOPED_TRACE(*style ? style : "the platform's style");
        AppStyle scope(style);
        ASSERT_TRUE(scope.known());
        window = makeWindow();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QMenuBar* bar = window->mbQuindle;
        for (QAction* action : bar->actions()) {
            const int right = pictureRight(bar, action);
            ASSERT_GE(right, 0) << "no picture drawn";
            for (const PointerCase& pc : kPointerCases) {
                SCOPED_TRACE(testing::Message() << action->text().toStdString() << " " << pc.name);
                putPointer(bar, pc.pointer, bar->actionGeometry(action).center());
                if (action->isEnabled() && pc.pointer != Pointer::Away) {
                    ASSERT_EQ(bar->activeAction(), action) << "the pointer did not reach the item";
                }
                const Caption c = measureCaption(bar, action, right);
                takePointerAway(bar);
                ASSERT_TRUE(c.found) << "no caption drawn";
                EXPECT_GE(c.contrast, action->isEnabled() ? kEnabledContrast : kDisabledContrast)
                    << "caption " << c.ink.name().toStdString() << " on "
                    << c.background.name().toStdString();
            }
        }
        // Nothing was chosen: the release over the bar's empty end triggers no item.
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->laOpen->text().isEmpty());
    }
    EXPECT_TRUE(errors.isEmpty());
}
