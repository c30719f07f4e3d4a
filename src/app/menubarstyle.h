#pragma once
// Draws each item of a menu bar with its picture and its caption side by
// side. Qt's own styles show only the picture of an item that has one, so
// the bar's items are drawn and sized here; everything else goes to the
// base style, the application's style at the time this one is made.
//
// The caption keeps the colour the base style gives it over the background
// it paints for the item's state (at rest, under the pointer, pressed), so
// it stands out however that style marks the state. A disabled caption that
// the palette greys until it hardly stands off the bar is drawn darker.

#include <QProxyStyle>

namespace vorlix {

class MenuBarItemStyle : public QProxyStyle {
public:
    MenuBarItemStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;

private:
    static constexpr int kIconSize = 16;
    static constexpr int kGap = 4;
};

}  // namespace vorlix
