#pragma once
// A window under test: dialogs answered without showing them, the error
// dialog (the window's and the application object's) replaced by a list of
// the messages it would have shown, a room for its views that a test may
// make small, and a temporary folder for transcripts.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <memory>
#include <optional>

#include "applicationerrors.h"
#include "filedialog.h"
#include "mainVorlix.h"
#include "memolines.h"
#include "memotext.h"
#include "testutil.h"

// What a file dialog was asked to show.
struct ShownDialog {
    vorlix::FileDialog::Mode mode;
    int filterIndex;
    QString initialDir;
    QString fileName;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        applicationErrors() = [this](const QString& message) { errors.append(message); };
        window = makeWindow();
    }
    void TearDown() override {
        window.reset();
        applicationErrors() = nullptr;
        EXPECT_TRUE(answers.empty()) << "a dialog answer was not used";
    }

    // Shows the window and waits until it is active, for the tests of the
    // focus and of the text cursor.
    void showActive() {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Shows the tab that holds widget and gives widget the focus.
    void focusOnItsTab(QWidget* widget, Qt::FocusReason reason = Qt::OtherFocusReason) {
        for (int i = 0; i < window->tcData->count(); ++i)
            if (window->tcData->widget(i)->isAncestorOf(widget)) window->tcData->setCurrentIndex(i);
        widget->setFocus(reason);
        QApplication::processEvents();
    }

    // A window whose dialogs, error box and views' room are this test's.
    std::unique_ptr<TformVorlix> makeWindow() {
        vorlix::WindowServices services;
        services.askFile = [this](QWidget*, const vorlix::FileDialog& d) -> std::optional<QString> {
            lastShown = ShownDialog{d.mode(), d.filterIndex, d.initialDir, d.fileName};
            if (answers.empty()) {
                ADD_FAILURE() << "a dialog was shown with no answer given";
                return std::nullopt;
            }
            const std::optional<QString> answer = answers.front();
            answers.pop_front();
            return answer;
        };
        services.showError = [this](QWidget*, const QString& message) { errors.append(message); };
        services.memoRoom = &room;
        return std::make_unique<TformVorlix>(std::move(services));
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    QString writeFile(const QString& name, const QByteArray& bytes) const {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }

    static QByteArray readFile(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Open with the dialog confirming p (or cancelled when p is empty).
    void open(const std::optional<QString>& p) {
        answers.push_back(p);
        window->miOpen->trigger();
    }
    void openText(const QString& name, const QByteArray& bytes) { open(writeFile(name, bytes)); }
    void check() { window->miCheck->trigger(); }
    void save(const std::optional<QString>& p) {
        answers.push_back(p);
        window->miSave->trigger();
    }

    QStringList linesOf(const QPlainTextEdit* memo) const { return memoLines(memo); }

    QTemporaryDir dir;
    QStringList errors;
    std::deque<std::optional<QString>> answers;  // for the next dialogs, first in first out
    std::optional<ShownDialog> lastShown;
    vorlix::memo::Room room;  // what the views may hold; the real limits unless a test sets less
    std::unique_ptr<TformVorlix> window;
};
