#pragma once
// The open and save dialogs of the window: a filter in the form
// "Name|pattern|Name|pattern", the 1-based index of the entry the dialog
// starts with, an initial folder and file name, and execute(), which shows
// the dialog modally and tells whether the user confirmed a file.
//
// A test or a tool answers the dialog without showing it through the asker
// the dialog is made with: it sees what the dialog was asked to show and
// returns the confirmed path, or nothing to cancel.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace vorlix {

class FileDialog {
public:
    enum class Mode { Open, Save };
    using Asker = std::function<std::optional<QString>(QWidget* parent, const FileDialog& dialog)>;

    // An empty asker: Qt's own dialog.
    FileDialog(Mode mode, QString filter, Asker asker = {})
        : mode_(mode), filter_(std::move(filter)), asker_(std::move(asker)) {}

    int filterIndex = 1;
    QString initialDir;
    QString fileName;  // the proposed name before, the full confirmed path after

    const QString& filter() const { return filter_; }
    Mode mode() const { return mode_; }

    // True when the user confirmed a file; fileName then holds its full path.
    bool execute(QWidget* parent);

    // The entries of a filter text as the dialog shows them:
    // "Text-files (*.txt)", "all files (*.*)". Patterns are separated by ";".
    static QStringList shownFilters(const QString& filter);
    // The same entries as Qt's name filters, which is how the dialog
    // matches them: "Text-files (*.txt)", "all files (*)". The pattern "*.*"
    // stands for every file, but Qt's "*.*" matches only names that hold a
    // dot, so it becomes "*"; Qt separates patterns by spaces.
    static QStringList nameFilters(const QString& filter);

private:
    Mode mode_;
    QString filter_;
    Asker asker_;
};

}  // namespace vorlix
