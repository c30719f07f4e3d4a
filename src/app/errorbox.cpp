#include "errorbox.h"

#include <QApplication>
#include <QMessageBox>
#include <new>

#include "vorlixerror.h"

namespace vorlix {

void ErrorBox::show(QWidget* parent, const QString& message) const {
    if (presenter_) {
        presenter_(parent, message);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), message,
                    QMessageBox::Ok, parent);
    // A message names paths, which may read like markup: show it as spelt.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString errorMessage(const std::exception& e) {
    if (const auto* error = dynamic_cast<const VorlixError*>(&e)) return error->message();
    if (dynamic_cast<const std::bad_alloc*>(&e)) return QStringLiteral("Out of memory");
    return QString::fromLocal8Bit(e.what());
}

}  // namespace vorlix
