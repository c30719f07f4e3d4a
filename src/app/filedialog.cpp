#include "filedialog.h"

#include <QFileDialog>
#include <deque>

namespace vorlix {

namespace {
std::deque<std::optional<QString>> answers;
std::optional<FileDialog::Shown> shown;
}  // namespace

QStringList FileDialog::nameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out.append(QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1]));
    return out;
}

bool FileDialog::execute(QWidget* parent) {
    shown = Shown{mode_, filterIndex, initialDir, fileName};
    if (!answers.empty()) {
        const std::optional<QString> answer = answers.front();
        answers.pop_front();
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
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    fileName = dialog.selectedFiles().constFirst();
    return true;
}

void FileDialog::setNextAnswer(std::optional<QString> path) {
    answers.push_back(std::move(path));
}

bool FileDialog::hasPendingAnswers() {
    return !answers.empty();
}

std::optional<FileDialog::Shown> FileDialog::lastShown() {
    return shown;
}

}  // namespace vorlix
