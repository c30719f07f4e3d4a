#pragma once
// Shows the busy cursor for as long as it lives: long work (reading,
// cleaning, writing a transcript) blocks the window, and the cursor says so.

#include <QApplication>
#include <QCursor>

namespace vorlix {

class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace vorlix
