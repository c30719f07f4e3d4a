#include "filedialog.h"

#include <QComboBox>
#include <QFileDialog>

namespace vorlix {

namespace {
// Qt's own dialog lists its name filters in a combo box, which then shows
// "all files (*)" where the filter text says "*.*". It matches by the name
// filters it was given, whatever the box shows, so the box may show the
// filter text's own entries. A dialog of the platform keeps Qt's.
void showFilterTexts(QFileDialog& dialog, const QStringList& filters, const QStringList& shown) {
    auto* box = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    if (!box || box->count() != filters.size()) return;
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i) != filters[i]) return;
    for (int i = 0; i < box->count(); ++i) box->setItemText(i, shown[i]);
}

}  // namespace

QStringList FileDialog::shownFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out.append(QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1]));
    return out;
}

QStringList FileDialog::nameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
        out.append(QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' '))));
    }
    return out;
}

bool FileDialog::execute(QWidget* parent) {
    if (asker_) {
        const std::optional<QString> answer = asker_(parent, *this);
        if (answer) fileName = *answer;
        return answer.has_value();
    }

    QFileDialog dialog(parent);
    const QStringList filters = nameFilters(filter_);
    dialog.setNameFilters(filters);
    if (filterIndex >= 1 && filterIndex <= filters.size())
        dialog.selectNameFilter(filters[filterIndex - 1]);
    if (mode_ == Mode::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    }
    if (!initialDir.isEmpty()) dialog.setDirectory(initialDir);
    if (!fileName.isEmpty()) dialog.selectFile(fileName);
    showFilterTexts(dialog, filters, shownFilters(filter_));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    fileName = dialog.selectedFiles().constFirst();
    return true;
}

}  // namespace vorlix
