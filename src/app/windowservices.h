#pragma once
// What the window asks of the user and of the machine, given to it when it
// is made: the answers of its file dialogs, the error dialog, and the room
// its text views may take. The program gives none, and the window shows the
// real dialogs and looks at the real machine; the tests and the tools that
// drive the window answer in their place.

#include "errorbox.h"
#include "filedialog.h"
#include "memolines.h"

namespace vorlix {

struct WindowServices {
    FileDialog::Asker askFile;      // empty: Qt's file dialog
    ErrorBox::Presenter showError;  // empty: the message box
    // What the views' fills hold to, read at every fill; it must outlive
    // the window. nullptr: a view's real limit and /proc/meminfo.
    const memo::Room* memoRoom = nullptr;
};

}  // namespace vorlix
