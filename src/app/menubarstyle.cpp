#include "menubarstyle.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

namespace vorlix {

MenuBarItemStyle::MenuBarItemStyle() : QProxyStyle(nullptr) {}

void MenuBarItemStyle::drawControl(ControlElement element, const QStyleOption* option,
                                   QPainter* painter, const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuBarItem || !item || item->icon.isNull()) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The base style draws the highlight of a chosen item; the picture and
    // the caption follow on top, side by side. An item at rest gets the bar's
    // own background: some styles would draw an item's lower edge as a line
    // across the bar, which the taller bar shows above its own bottom.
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
    const QRect textRect(x + kIconSize + kGap, r.y(), textWidth + 1, r.height());
    proxy()->drawItemText(
        painter, textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, item->palette,
        enabled, item->text, selected ? QPalette::HighlightedText : QPalette::ButtonText);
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
