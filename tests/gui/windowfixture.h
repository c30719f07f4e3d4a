#pragma once
// A window under test: dialogs answered without showing them, the error
// dialog replaced by a list of the messages it would have shown, and a
// temporary folder for transcripts.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "errorbox.h"
#include "filedialog.h"
#include "mainVorlix.h"
#include "memolines.h"
#include "memotext.h"
#include "testutil.h"

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        vorlix::ErrorBox::setPresenter(
            [this](QWidget*, const QString& message) { errors.append(message); });
        window = std::make_unique<TformVorlix>();
    }
    void TearDown() override {
        window.reset();
        vorlix::ErrorBox::setPresenter({});
        EXPECT_FALSE(vorlix::FileDialog::hasPendingAnswers()) << "a dialog answer was not used";
        // Leave nothing for the next test. A dialog of its own takes the
        // answers, so no path left over is acted on.
        vorlix::FileDialog drain(vorlix::FileDialog::Mode::Open, QString());
        while (vorlix::FileDialog::hasPendingAnswers()) drain.execute(nullptr);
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
        vorlix::FileDialog::setNextAnswer(p);
        window->miOpen->trigger();
    }
    void openText(const QString& name, const QByteArray& bytes) { open(writeFile(name, bytes)); }
    void check() { window->miCheck->trigger(); }
    void save(const std::optional<QString>& p) {
        vorlix::FileDialog::setNextAnswer(p);
        window->miSave->trigger();
    }

    QStringList linesOf(const QPlainTextEdit* memo) const { return memoLines(memo); }

    QTemporaryDir dir;
    QStringList errors;
    std::unique_ptr<TformVorlix> window;
};
