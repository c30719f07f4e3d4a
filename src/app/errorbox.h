#pragma once
// The error dialog, and the boundary at which every handler of the window
// catches what it raised. Qt lets no exception leave a slot, so each bound
// handler runs its body through runHandler(): an error ends that handler, is
// shown by the window's error box with its message, and the program goes on.

#include <QString>
#include <exception>
#include <functional>

class QWidget;

namespace vorlix {

// Shows an error: in a modal message box, or through the presenter it was
// made with (a test or a tool that collects the messages in its place).
class ErrorBox {
public:
    using Presenter = std::function<void(QWidget* parent, const QString& message)>;

    explicit ErrorBox(Presenter presenter = {}) : presenter_(std::move(presenter)) {}

    void show(QWidget* parent, const QString& message) const;

private:
    Presenter presenter_;
};

// The text the error dialog shows for an exception: a VorlixError's own
// message, "Out of memory" for std::bad_alloc, else what() in the locale's
// encoding. Raises std::bad_alloc when that last text cannot be made. Both
// boundaries use it: runHandler() and the application object's notify().
QString errorMessage(const std::exception& e);

template <typename Body>
void runHandler(const ErrorBox& box, QWidget* window, Body&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        box.show(window, errorMessage(e));
    }
}

}  // namespace vorlix
