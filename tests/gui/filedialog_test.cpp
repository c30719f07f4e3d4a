// The file dialogs' filter entries, as Qt's own dialog shows and applies
// them: "all files (*.*)" lists every file of the folder, names without a
// dot too, and switching to it in the save dialog keeps the proposed name.

#include "filedialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "testutil.h"

namespace {

using vorlix::FileDialog;

const char* const kOpenFilter = "Text-files|*.txt|all files|*.*";
const char* const kSaveFilter = "Text-files|*.txt|All files|*.*";

TEST(FileDialogFilters, StarDotStarBecomesEveryFileWhileItsEntryReadsAsGiven) {
    const struct {
        const char* filter;
        QStringList shown;
        QStringList matched;
    } rows[] = {
        {kOpenFilter,
         {u8("Text-files (*.txt)"), u8("all files (*.*)")},
         {u8("Text-files (*.txt)"), u8("all files (*)")}},
        {kSaveFilter,
         {u8("Text-files (*.txt)"), u8("All files (*.*)")},
         {u8("Text-files (*.txt)"), u8("All files (*)")}},
        {"Texts|*.txt;*.*;*.text",
         {u8("Texts (*.txt;*.*;*.text)")},
         {u8("Texts (*.txt * *.text)")}},
        {"Dotted|*.*.bak", {u8("Dotted (*.*.bak)")}, {u8("Dotted (*.*.bak)")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.filter);
        EXPECT_EQ(FileDialog::shownFilters(u8(row.filter)), row.shown);
        EXPECT_EQ(FileDialog::nameFilters(u8(row.filter)), row.matched);
    }
}

// Qt's own file dialog over a folder that holds names with and without a
// dot. Its settings (last folder, history) go to a folder of the test's own.
class QtFileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid() && config.isValid());
        for (const char* name : {"talk", "a.txt", "b.doc"}) {
            QFile f(folder.filePath(u8(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    }
    void TearDown() override {
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    }

    // Runs dialog.execute(); while it is shown, waits for the folder to be
    // listed and calls act, which may close it; else it is cancelled.
    bool execute(FileDialog& dialog, const std::function<void(QFileDialog&)>& act) {
        bool acted = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* shown = qobject_cast<QFileDialog*>(w);
                if (!shown || !shown->isVisible()) continue;
                poll.stop();
                acted = true;
                EXPECT_TRUE(QTest::qWaitFor([&] { return listed(*shown).contains(u8("a.txt")); }))
                    << "the folder was not listed";
                act(*shown);
                if (shown->isVisible()) shown->reject();
                return;
            }
        });
        poll.start();
        const bool confirmed = dialog.execute(nullptr);
        EXPECT_TRUE(acted) << "Qt's own dialog was not shown";
        return confirmed;
    }

    // The names the dialog lists in its folder view, as the user sees them.
    static QStringList listed(QFileDialog& dialog) {
        QStringList out;
        auto* view = dialog.findChild<QListView*>(u8("listView"));
        if (!view) return out;
        const QAbstractItemModel* model = view->model();
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
            out.append(model->index(row, 0, view->rootIndex()).data().toString());
        out.sort();
        return out;
    }

    static QStringList entries(QFileDialog& dialog) {
        QStringList out;
        auto* box = dialog.findChild<QComboBox*>(u8("fileTypeCombo"));
        for (int i = 0; box && i < box->count(); ++i) out.append(box->itemText(i));
        return out;
    }

    QTemporaryDir folder, config;
    QByteArray oldConfig;
};

TEST_F(QtFileDialogTest, OpenListsEveryFileUnderAllFilesAndOnlyTextFilesUnderTheFirstEntry) {
    FileDialog open(FileDialog::Mode::Open, u8(kOpenFilter));
    open.initialDir = folder.path();
    const struct {
        int filterIndex;
        QStringList listed;
    } rows[] = {
        {1, {u8("a.txt")}},
        {2, {u8("a.txt"), u8("b.doc"), u8("talk")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.filterIndex);
        open.filterIndex = row.filterIndex;
        EXPECT_FALSE(execute(open, [&](QFileDialog& shown) {
            EXPECT_EQ(listed(shown), row.listed);
            EXPECT_EQ(entries(shown), FileDialog::shownFilters(u8(kOpenFilter)));
        }));
    }
}

TEST_F(QtFileDialogTest, SaveSwitchedToAllFilesListsEveryFileAndKeepsTheProposedName) {
    FileDialog save(FileDialog::Mode::Save, u8(kSaveFilter));
    save.initialDir = folder.path() + u8("/");
    save.fileName = u8("talk.txt");
    const bool confirmed = execute(save, [&](QFileDialog& shown) {
        EXPECT_EQ(listed(shown), QStringList{u8("a.txt")});
        // The user picks the second entry of the closed box with the keyboard.
        auto* box = shown.findChild<QComboBox*>(u8("fileTypeCombo"));
        ASSERT_NE(box, nullptr);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
        EXPECT_EQ(box->currentText(), u8("All files (*.*)"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return listed(shown).contains(u8("talk")); }))
            << listed(shown).join(u8(", ")).toStdString();
        auto* name = shown.findChild<QLineEdit*>(u8("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), u8("talk.txt"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(save.fileName, folder.filePath(u8("talk.txt")));
}

}  // namespace
