#pragma once
// Shows the busy cursor for as long as it lives: long work (reading,
// cleaning, writing a transcript, laying out a memo) blocks the window, and
// the cursor says so.

#include <QApplication>
#include <QCursor>
#include <QWidget>

namespace vorlix {

class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // Lets a shown window catch up with the work while the cursor still
    // shows: the layout and painting it left waiting in the event queue run
    // now, taking no user input. A memo lays out its whole text again when
    // it is resized, which a new text or a change of word wrap does through
    // queued events (its scroll bars come or go), and lays out what it
    // shows when it is painted. For a large text each takes seconds, which
    // would otherwise pass with the normal cursor and the window not
    // answering.
    void settle(QWidget* window) {
        if (!window->isVisible()) return;
        QCoreApplication::sendPostedEvents();
        window->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
};

}  // namespace vorlix
