#include "errorbox.h"

#include <QApplication>
#include <QMessageBox>

namespace vorlix {

namespace {
ErrorBox::Presenter presenter;
}

void ErrorBox::show(QWidget* parent, const QString& message) {
    if (presenter) {
        presenter(parent, message);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), message,
                    QMessageBox::Ok, parent);
    // A message names paths, which may read like markup: show it as spelt.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void ErrorBox::setPresenter(Presenter p) {
    presenter = std::move(p);
}

}  // namespace vorlix
