#pragma once
// The window opens at the form's size where that fits on its screen. On a
// smaller screen, or one whose scaling makes the form larger than the
// screen (976 x 720 at 200 % needs 1,952 x 1,440 device pixels), it opens
// as large as the screen's available area (what the desktop's panels
// leave) and wholly on it, so that the footer and the bottom of the memos
// are not off screen; the form's layout keeps it usable down to its
// minimum size.

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <optional>

namespace vorlix {

// The client geometry for a window whose client area is form, with frame
// around it, on a screen whose available area is room; none when it fits
// as it is and the platform may place it.
std::optional<QRect> fittedGeometry(QSize form, QMargins frame, QRect room);

// Call once, after the form is set up and before the window is shown.
void fitToScreen(QWidget* window);

}  // namespace vorlix
