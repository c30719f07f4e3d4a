#include "menubarstyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionMenuItem>

#include "contrast.h"

namespace vorlix {

namespace {

// Normal text needs this much contrast to read; Fusion's white on its blue
// highlight, which it paints behind a pressed item, reaches only 3.7.
constexpr double kTextContrast = 4.5;
// Below this a disabled caption no longer reads against the bar: Fusion's
// light grey on its light grey bar stays under 2.
constexpr double kDisabledContrast = 3.0;

// Adjusts the colours of the palette's current group that a caption is drawn
// in, or over, where they stand too close together. A highlight is made
// deeper (or paler, under dark text) step by step until its text reads. A
// disabled caption greyed too far is drawn halfway between the enabled
// caption's colour and the bar's: still grey, and readable.
void makeCaptionReadable(QPalette& palette) {
    const QPalette::ColorGroup group = palette.currentColorGroup();
    const QColor text = palette.color(group, QPalette::HighlightedText);
    QColor highlight = palette.color(group, QPalette::Highlight);
    const bool lightText = relativeLuminance(text) > relativeLuminance(highlight);
    while (contrastRatio(text, highlight) < kTextContrast) {
        const QColor next = lightText ? highlight.darker(105) : highlight.lighter(105);
        if (next == highlight) break;  // black or white: as far as it goes
        highlight = next;
    }
    palette.setColor(group, QPalette::Highlight, highlight);

    if (group != QPalette::Disabled) return;
    const QColor bar = palette.color(group, QPalette::Window);
    const QColor ink = palette.color(QPalette::Active, QPalette::ButtonText);
    const QColor halfway((ink.red() + bar.red()) / 2, (ink.green() + bar.green()) / 2,
                         (ink.blue() + bar.blue()) / 2);
    for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::Text, QPalette::WindowText})
        if (contrastRatio(palette.color(group, role), bar) < kDisabledContrast)
            palette.setColor(group, role, halfway);
}

}  // namespace

// Made from the application's style by name: a proxy without a base would
// take the desktop's style, which need not be the one the application runs.
MenuBarItemStyle::MenuBarItemStyle() : QProxyStyle(QApplication::style()->name()) {}

void MenuBarItemStyle::drawControl(ControlElement element, const QStyleOption* option,
                                   QPainter* painter, const QWidget* widget) const {
    const auto* given = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuBarItem || !given || given->icon.isNull()) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    QStyleOptionMenuItem readable = *given;
    makeCaptionReadable(readable.palette);
    const QStyleOptionMenuItem* item = &readable;
    // The base style draws the background of the item's state; the picture
    // and the caption follow on top, side by side. An item at rest gets the
    // bar's own background: some styles would draw an item's lower edge as a
    // line across the bar, which the taller bar shows above its own bottom.
    const bool selected = item->state & (State_Selected | State_Sunken);
    if (selected) {
        QStyleOptionMenuItem background = *item;
        background.text.clear();
        background.icon = QIcon();
        QProxyStyle::drawControl(element, &background, painter, widget);
    } else {
        painter->fillRect(item->rect, item->palette.window());
    }

    const bool enabled = item->state & State_Enabled;
    const QPixmap pixmap =
        item->icon.pixmap(QSize(kIconSize, kIconSize), painter->device()->devicePixelRatio(),
                          enabled ? QIcon::Normal : QIcon::Disabled);
    const int textWidth = item->fontMetrics.horizontalAdvance(item->text);
    const int contentWidth = kIconSize + kGap + textWidth;
    const QRect r = item->rect;
    const int x = r.x() + (r.width() - contentWidth) / 2;
    painter->drawPixmap(QRect(x, r.y() + (r.height() - kIconSize) / 2, kIconSize, kIconSize),
                        pixmap);

    // The base style draws the caption too, so that it picks the colour that
    // goes with the background it painted: some styles highlight an item
    // under the pointer, some only a pressed one, some neither. It centres
    // the caption in the item, so the item is moved until that centre falls
    // where the caption belongs, and only the caption's own box is let
    // through; the item's edges, where styles draw frames and lines, stay as
    // the first pass left them.
    const QRect textRect(x + kIconSize + kGap, r.y(), textWidth, r.height());
    QStyleOptionMenuItem caption = *item;
    caption.icon = QIcon();
    caption.rect.translate(textRect.center().x() - r.center().x(), 0);
    painter->save();
    painter->setClipRect(textRect.adjusted(-2, 1, 2, -1), Qt::IntersectClip);
    QProxyStyle::drawControl(element, &caption, painter, widget);
    painter->restore();
}

QSize MenuBarItemStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                         const QSize& size, const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuBarItem || !item || item->icon.isNull())
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    const QSize text = item->fontMetrics.size(Qt::TextShowMnemonic, item->text);
    const QSize content(kIconSize + kGap + text.width(), qMax(kIconSize, text.height()));
    return QProxyStyle::sizeFromContents(type, option, content, widget);
}

}  // namespace vorlix
