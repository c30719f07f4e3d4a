// Real faults around Open and a Save after it: the chosen file gone before
// the rename, a folder that refuses the rename, something that is not a
// regular file, the input's folder gone before the Save. The user keeps
// every file, is told what failed, and the window goes on working. (Open on
// a file system without the safe ways to rename runs in the writer child,
// with the calls failed from outside: originalname_test.cpp.)

#include <errno.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <cstring>

#include "faultutil.h"
#include "readguard.h"
#include "windowfixture.h"
#include "windowstate.h"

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

// The system's reason when a call that makes an entry fails, else empty.
QString madeOr(int result) {
    return result == 0 ? QString() : QString::fromLocal8Bit(std::strerror(errno));
}

// Open renames what was chosen, then refuses to read it: a FIFO must not
// freeze the window, a device must not be read until memory runs out.
TEST_F(OpenFaultTest, SomethingThatIsNotARegularFileIsRenamedAndRefused) {
    struct Row {
        const char* what;
        std::function<QString(const QByteArray&)> make;  // the reason it was refused, if it was
    };
    const QByteArray folder = QFile::encodeName(dir.path());
    const Row rows[] = {
        {"a FIFO", [](const QByteArray& p) { return madeOr(::mkfifo(p, 0600)); }},
        {"a link to /dev/zero",
         [](const QByteArray& p) { return madeOr(::symlink("/dev/zero", p)); }},
        {"a link to a folder",
         [&](const QByteArray& p) { return madeOr(::symlink(folder.constData(), p)); }},
        {"a device node with the numbers of /dev/zero",
         [](const QByteArray& p) { return madeOr(::mknod(p, S_IFCHR | 0600, makedev(1, 5))); }},
    };
    openText(u8("first.txt"), QByteArray("[Speaker: SP_1] hello there\nYes [pause\n"));
    check();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u8("; ")).toStdString();
    std::string refused;
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        errors.clear();
        const QString chosen = path(QStringLiteral("X%1.txt").arg(++n));
        const QString renamed = path(QStringLiteral("X%1_original.txt").arg(n));
        if (const QString why = row.make(QFile::encodeName(chosen)); !why.isEmpty()) {
            refused += std::string("; ") + row.what + ": " + why.toStdString();
            continue;
        }
        const WindowState earlier = WindowState::of(*window);
        bool unblocked = false;
        {
            ReadGuard guard(renamed);
            open(chosen);
            unblocked = guard.unblocked();
        }
        EXPECT_FALSE(unblocked) << "the read waited on the FIFO";
        EXPECT_EQ(errors,
                  QStringList{u8("Cannot open file \"") + renamed + u8("\": not a regular file")});
        EXPECT_FALSE(QFileInfo(chosen).exists() || QFileInfo(chosen).isSymLink());
        EXPECT_TRUE(QFileInfo(renamed).exists() || QFileInfo(renamed).isSymLink());
        expectReadFailedOver(*window, earlier, chosen, renamed);
    }
    // The window goes on: the next Open works.
    errors.clear();
    openText(u8("next.txt"), QByteArray("next\n"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u8("; ")).toStdString();
    EXPECT_EQ(linesOf(window->meText), QStringList{u8("next")});
    if (!refused.empty()) GTEST_SKIP() << "refused here" << refused;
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
