#pragma once
// The error dialog, and the boundary at which every handler of the window
// catches what it raised. Qt lets no exception leave a slot, so each bound
// handler runs its body through runHandler(): an error ends that handler, is
// shown in a modal message box with its message, and the program goes on.

#include <QString>
#include <functional>
#include <new>

#include "vorlixerror.h"

class QWidget;

namespace vorlix {

class ErrorBox {
public:
    using Presenter = std::function<void(QWidget* parent, const QString& message)>;

    static void show(QWidget* parent, const QString& message);
    // Test seam: replaces the message box; an empty presenter restores it.
    static void setPresenter(Presenter presenter);
};

template <typename Body>
void runHandler(QWidget* window, Body&& body) {
    try {
        body();
    } catch (const VorlixError& e) {
        ErrorBox::show(window, e.message());
    } catch (const std::bad_alloc&) {
        ErrorBox::show(window, QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
        ErrorBox::show(window, QString::fromLocal8Bit(e.what()));
    }
}

}  // namespace vorlix
