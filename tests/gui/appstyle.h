#pragma once
// The application's style for as long as an AppStyle lives: a window made
// while it lives draws with that style. The empty name keeps the style the
// platform started the application with.

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "testutil.h"

// The styles the window is checked in: Qt's own two, and the platform's.
inline const char* const kWindowStyles[] = {"Fusion", "Windows", ""};

class AppStyle {
public:
    explicit AppStyle(const char* name) : previous_(QApplication::style()->name()) {
        if (*name) known_ = QApplication::setStyle(u8(name)) != nullptr;
    }
    ~AppStyle() { QApplication::setStyle(previous_); }
    AppStyle(const AppStyle&) = delete;
    AppStyle& operator=(const AppStyle&) = delete;

    bool known() const { return known_; }

private:
    QString previous_;
    bool known_ = true;
};
