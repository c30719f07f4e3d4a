// Real faults around Open and a Save after it: the chosen file gone before
// the rename, a folder that refuses the rename, the input's folder gone
// before the Save. The user keeps every file, is told what failed, and the
// window goes on working.

#include <QDir>

#include "faultutil.h"
#include "windowfixture.h"

namespace {

class OpenFaultTest : public WindowTest {
protected:
    void TearDown() override {
        for (auto it = undo.rbegin(); it != undo.rend(); ++it) (*it)();
        WindowTest::TearDown();
    }

    // The state after an Open whose rename failed, with "before" still shown.
    void expectRenameFailedOver(const QStringList& before, const QString& chosen) {
        EXPECT_EQ(window->laOpen->text(), u8("Error in renaming the input text-file"));
        EXPECT_FALSE(window->miCheck->isEnabled());
        EXPECT_FALSE(window->miSave->isEnabled());
        EXPECT_TRUE(window->fnText.isEmpty());
        EXPECT_EQ(window->fnChecked, chosen);
        EXPECT_EQ(linesOf(window->meText), before);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u8("; ")).toStdString();
    }

    std::vector<std::function<void()>> undo;
};

TEST_F(OpenFaultTest, TheChosenFileIsGoneBeforeTheRename) {
    openText(u8("first.txt"), QByteArray("first\n"));
    const QString chosen = writeFile(u8("second.txt"), QByteArray("second\n"));
    ASSERT_TRUE(QFile::remove(chosen));
    open(chosen);
    expectRenameFailedOver({u8("first")}, chosen);
    EXPECT_EQ(entriesOf(dir.path()), QStringList{u8("first_original.txt")});
    // The window goes on: the next Open works.
    openText(u8("third.txt"), QByteArray("third\n"));
    EXPECT_EQ(linesOf(window->meText), QStringList{u8("third")});
    EXPECT_TRUE(window->miCheck->isEnabled());
}

TEST_F(OpenFaultTest, AFolderThatRefusesTheRenameKeepsTheFile) {
    // Root ignores permission bits; an immutable folder stops root too.
    const QString folder = path(u8("locked"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(u8("locked")));
    const QString chosen = writeFile(u8("locked/talk.txt"), QByteArray("spoken\n"));
    const QString failed = runCommand(u8("chattr"), {u8("+i"), folder});
    if (!failed.isEmpty())
        GTEST_SKIP() << "cannot make a folder immutable: " << failed.toStdString();
    undo.push_back([folder] { runCommand(u8("chattr"), {u8("-i"), folder}); });

    open(chosen);
    expectRenameFailedOver({}, chosen);
    EXPECT_EQ(entriesOf(folder), QStringList{u8("talk.txt")});
    EXPECT_EQ(readFile(chosen), QByteArray("spoken\n"));
}

TEST_F(OpenFaultTest, SaveAfterTheInputsFolderIsGoneReportsThePathAndKeepsTheWindow) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(u8("talks")));
    const QString chosen = writeFile(u8("talks/talk.txt"), QByteArray("a\n\nb\n"));
    open(chosen);
    check();
    ASSERT_TRUE(QDir(path(u8("talks"))).removeRecursively());

    save(chosen);  // the proposed name, in the folder that is gone
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(chosen)) << errors[0].toStdString();
    EXPECT_TRUE(window->laSaved->text().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path(u8("talks"))));

    // The cleaned text is still there to save elsewhere.
    save(path(u8("kept.txt")));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(readFile(path(u8("kept.txt"))), QByteArray("\xEF\xBB\xBF"
                                                         "a b"));
    EXPECT_EQ(window->laSaved->text(), u8("Saved as: ") + path(u8("kept.txt")));
}

}  // namespace
