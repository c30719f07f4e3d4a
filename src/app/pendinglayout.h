#pragma once
// A memo that comes into view with a layout still to do does it under the
// busy cursor.
//
// A memo lays out its whole text again when it is resized, and a hidden one
// is resized only when it is shown: after a change of word wrap on the
// "Settings" tab, or a fill of a memo on another tab, its scroll bars come
// or go while it is hidden, and the first look at its tab lays out the
// text. For a line of megabytes that takes seconds, which passed with the
// normal cursor, outside any handler.
//
// Once the memo or its viewport is resized on its way into view, the busy
// cursor shows until the event loop has run the layout and the painting
// that follow (BusyCursor::settle), taking no user input meanwhile.

#include <QPlainTextEdit>

namespace vorlix {

// The helper lives as long as the memo.
void busyOnPendingLayout(QPlainTextEdit* memo);

}  // namespace vorlix
