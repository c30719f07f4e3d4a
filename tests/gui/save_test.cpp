// The Save command through the window: the bytes it writes, the path its
// dialog proposes, cancelling, what the user keeps when a write fails, and
// the memory it needs.

#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <functional>

#include "faultutil.h"
#include "memotext.h"
#include "processmemory.h"
#include "realfs.h"
#include "windowfixture.h"

namespace {

QByteArray hex(const char* h) {
    return QByteArray::fromHex(h);
}

}  // namespace

class SaveTest : public WindowTest {
protected:
    // Save is available only after a Check, so every test starts from one.
    void SetUp() override {
        WindowTest::SetUp();
        openText(u8("in.txt"), QByteArray());
        check();
        ASSERT_TRUE(window->miSave->isEnabled());
        ASSERT_TRUE(errors.isEmpty());
    }
    void showChecked(const QString& text) { vorlix::memo::setText(window->meChecked, text); }
    std::optional<ShownDialog> shown() const { return lastShown; }
};

TEST_F(SaveTest, WritesTheByteOrderMarkThenTheLinesJoinedByLf) {
    // A memo cannot tell one empty line from no lines: both are an empty
    // document, and both give the mark alone.
    const struct {
        const char* name;
        const char* memoText;
        QByteArray bytes;
    } rows[] = {
        {"A, B", "A\nB", hex("EFBBBF410A42")},
        {"A", "A", hex("EFBBBF41")},
        {"A, empty, B", "A\n\nB", hex("EFBBBF410A0A42")},
        {"A, empty", "A\n", hex("EFBBBF410A")},
        {"no lines / one empty line", "", hex("EFBBBF")},
        {"e acute", "\xC3\xA9", hex("EFBBBFC3A9")},
        {"astral character, two lines", "\xF0\x9F\x98\x80 x\ny", hex("EFBBBFF09F988020780A79")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        showChecked(u8(row.memoText));
        const QString target = path(u8("out.txt"));
        save(target);
        EXPECT_TRUE(errors.isEmpty());
        EXPECT_EQ(QString::fromLatin1(readFile(target).toHex(' ')),
                  QString::fromLatin1(row.bytes.toHex(' ')));
    }
}

TEST_F(SaveTest, FirstSaveAfterOpenProposesTheInputsOwnNameAndKeepsTheOriginalBeside) {
    const QByteArray input("Hello ,world\r\n\r\nbye\n");
    openText(u8("talk.txt"), input);
    check();
    save(path(u8("talk.txt")));
    const auto asked = shown();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->mode, vorlix::FileDialog::Mode::Save);
    EXPECT_EQ(asked->initialDir, dir.path() + u8("/"));
    EXPECT_EQ(asked->fileName, u8("talk.txt"));
    EXPECT_EQ(asked->filterIndex, 1);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(readFile(path(u8("talk.txt"))), QByteArray("\xEF\xBB\xBFHello , world bye"));
    EXPECT_EQ(readFile(path(u8("talk_original.txt"))), input);
    EXPECT_EQ(window->fnChecked, path(u8("talk.txt")));
    EXPECT_EQ(window->laSaved->text(), u8("Saved as: ") + path(u8("talk.txt")));
}

// A private transcript stays private: the cleaned text that takes its place
// is no easier to read than the transcript was, whatever the umask would
// give a new file. Saved under another name, it gets what a new file gets.
TEST_F(SaveTest, TheFirstSaveKeepsAPrivateTranscriptPrivate) {
    const mode_t mask = ::umask(022);
    const QString input = writeFile(u8("private.txt"), QByteArray("Hello\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(input).constData(), 0600), 0);
    open(input);
    check();
    save(input);
    save(path(u8("shared.txt")));
    ::umask(mask);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(QFileInfo(input).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_TRUE(QFileInfo(path(u8("shared.txt"))).permissions() & QFile::ReadOther);
}

TEST_F(SaveTest, SecondSaveProposesThePathSavedToAndFilterOneAgain) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(u8("sub")));
    showChecked(u8("one"));
    const QString first = path(u8("sub/first.txt"));
    save(first);
    EXPECT_EQ(window->laSaved->text(), u8("Saved as: ") + first);
    // Whatever entry the dialog was left on, each Save starts on "Text-files".
    window->SaveDialoog.filterIndex = 2;
    showChecked(u8("two"));
    save(path(u8("second.txt")));
    const auto asked = shown();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->initialDir, dir.path() + u8("/sub/"));
    EXPECT_EQ(asked->fileName, u8("first.txt"));
    EXPECT_EQ(asked->filterIndex, 1);
    EXPECT_EQ(readFile(first), QByteArray("\xEF\xBB\xBFone"));
    EXPECT_EQ(readFile(path(u8("second.txt"))), QByteArray("\xEF\xBB\xBFtwo"));
    EXPECT_EQ(window->laSaved->text(), u8("Saved as: ") + path(u8("second.txt")));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SaveTest, CancelChangesNothing) {
    showChecked(u8("kept"));
    const QString target = path(u8("out.txt"));
    save(target);
    const QStringList before = entriesOf(dir.path());
    showChecked(u8("not saved"));
    save(std::nullopt);
    EXPECT_EQ(window->fnChecked, target);
    EXPECT_EQ(window->laSaved->text(), u8("Saved as: ") + target);
    EXPECT_EQ(readFile(target), QByteArray("\xEF\xBB\xBFkept"));
    EXPECT_EQ(entriesOf(dir.path()), before);
    EXPECT_TRUE(window->miSave->isEnabled());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SaveTest, ATypedChangeInTheCheckedTextIsSaved) {
    openText(u8("talk.txt"), QByteArray("first line\nsecond line\n"));
    check();
    QPlainTextEdit* memo = window->meChecked;
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, u8(" and more"));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, u8("typed"));
    save(path(u8("talk.txt")));
    EXPECT_EQ(readFile(path(u8("talk.txt"))),
              QByteArray("\xEF\xBB\xBF"
                         "first line\nsecond line and more\ntyped"));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SaveTest, EveryNameOfTheFileShowsTheSavedText) {
    const QString target = writeFile(u8("talk.txt"), QByteArray("\xEF\xBB\xBFold text"));
    const QString second = path(u8("second name.txt"));
    ASSERT_TRUE(QFile::link(target, path(u8("link.txt"))));
    ASSERT_EQ(::link(QFile::encodeName(target).constData(), QFile::encodeName(second).constData()),
              0);
    showChecked(u8("new text"));
    save(path(u8("link.txt")));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u8("; ")).toStdString();
    for (const QString& name : {target, second, path(u8("link.txt"))})
        EXPECT_EQ(readFile(name), QByteArray("\xEF\xBB\xBFnew text")) << name.toStdString();
    EXPECT_TRUE(QFileInfo(path(u8("link.txt"))).isSymLink());
    EXPECT_EQ(window->laSaved->text(), u8("Saved as: ") + path(u8("link.txt")));
}

TEST_F(SaveTest, NeedsNoMoreThanTwiceTheBytesItWrites) {
#ifdef VORLIX_ASAN
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
#endif
    // Seven MB of text lines that Check leaves as they are; once as Check
    // gave them and once after the user has typed into them.
    QByteArray input;
    for (int i = 0; i < 150'000; ++i)
        input += "line " + QByteArray::number(i) + " of the spoken text in the transcript\n";
    openText(u8("talk.txt"), input);
    check();
    const QByteArray given = "\xEF\xBB\xBF" + input.chopped(1);
    ASSERT_EQ(memoLineCount(window->meChecked), 150'000);
    const QByteArray edited = given + "!";

    for (const bool edit : {false, true}) {
        SCOPED_TRACE(edit ? "after an edit" : "as Check gave it");
        if (edit) {
            window->meChecked->moveCursor(QTextCursor::End);
            QTest::keyClicks(window->meChecked, u8("!"));
        }
        const QByteArray& expected = edit ? edited : given;
        const QString target = path(edit ? u8("edited.txt") : u8("given.txt"));
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
        rlimit limited = saved;
        limited.rlim_cur = rlim_t(statusBytes("VmSize") + 2.0 * double(expected.size()));
        ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
        save(target);
        setrlimit(RLIMIT_AS, &saved);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u8("; ")).toStdString();
        errors.clear();
        // Compared whole but reported by size.
        const QByteArray written = readFile(target);
        EXPECT_TRUE(written == expected)
            << "wrote " << written.size() << " bytes, expected " << expected.size();
    }
}

// Each failure is made for real. The user keeps the old file whole, finds no
// temporary file left behind, is told the full path, and the footer keeps
// the last successful save; the next Save proposes the path that failed.
class SaveFailureTest : public SaveTest {
protected:
    void TearDown() override {
        // Undo the faults before the temporary folder is removed.
        for (auto it = undo.rbegin(); it != undo.rend(); ++it) (*it)();
        SaveTest::TearDown();
    }

    // Saves into target while the fault holds, after a good save elsewhere.
    void expectFailedSaveKeepsEverything(const QString& target, const QString& folder,
                                         const QString& text) {
        const QString good = path(u8("good.txt"));
        showChecked(u8("good"));
        save(good);
        ASSERT_TRUE(errors.isEmpty());
        const QString oldLabel = window->laSaved->text();
        const QStringList entries = entriesOf(folder);
        const bool existed = QFileInfo(target).isFile();
        const QByteArray oldBytes = readFile(target);

        showChecked(text);
        save(target);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].contains(target)) << errors[0].toStdString();
        EXPECT_EQ(window->laSaved->text(), oldLabel);
        EXPECT_EQ(window->fnChecked, target);
        EXPECT_EQ(entriesOf(folder), entries) << "a file was left behind or removed";
        EXPECT_EQ(QFileInfo(target).isFile(), existed);
        if (existed) {
            EXPECT_EQ(readFile(target), oldBytes);
        }
        EXPECT_EQ(readFile(good), QByteArray("\xEF\xBB\xBFgood"));
        EXPECT_TRUE(window->miSave->isEnabled());

        save(std::nullopt);
        const auto asked = shown();
        ASSERT_TRUE(asked);
        EXPECT_EQ(asked->initialDir + asked->fileName, target);
    }

    std::vector<std::function<void()>> undo;
};

TEST_F(SaveFailureTest, AFolderThatDoesNotExist) {
    expectFailedSaveKeepsEverything(path(u8("gone/out.txt")), dir.path(), u8("text"));
    EXPECT_FALSE(QFileInfo::exists(path(u8("gone"))));
}

TEST_F(SaveFailureTest, APathThatNamesAFolder) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(u8("box.txt")));
    writeFile(u8("box.txt/inside.txt"), QByteArray("inside"));
    expectFailedSaveKeepsEverything(path(u8("box.txt")), dir.path(), u8("text"));
    EXPECT_TRUE(QFileInfo(path(u8("box.txt"))).isDir());
    EXPECT_EQ(entriesOf(path(u8("box.txt"))), QStringList{u8("inside.txt")});
    EXPECT_EQ(readFile(path(u8("box.txt/inside.txt"))), QByteArray("inside"));
}

TEST_F(SaveFailureTest, AFolderThatIsNotWritable) {
    // Root ignores permission bits; an immutable folder stops root too.
    const QString folder = path(u8("locked"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(u8("locked")));
    writeFile(u8("locked/out.txt"), QByteArray("\xEF\xBB\xBFold text"));
    const QString failed = runCommand(u8("chattr"), {u8("+i"), folder});
    if (!failed.isEmpty())
        GTEST_SKIP() << "cannot make a folder immutable: " << failed.toStdString();
    undo.push_back([folder] { runCommand(u8("chattr"), {u8("-i"), folder}); });
    QFile probe(folder + u8("/probe"));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        GTEST_SKIP() << "the immutable folder still takes new files here";
    }
    // No new file can be made there...
    expectFailedSaveKeepsEverything(folder + u8("/new.txt"), folder, u8("new text"));
    EXPECT_EQ(readFile(folder + u8("/out.txt")), QByteArray("\xEF\xBB\xBFold text"));
    // ...but the file that is there can still be written, in place.
    showChecked(u8("new text"));
    save(folder + u8("/out.txt"));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(readFile(folder + u8("/out.txt")), QByteArray("\xEF\xBB\xBFnew text"));
    EXPECT_EQ(entriesOf(folder), QStringList{u8("out.txt")});
    EXPECT_EQ(window->laSaved->text(), u8("Saved as: ") + folder + u8("/out.txt"));
}

TEST_F(SaveFailureTest, AFullDisk) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    const QString folder = path(u8("small"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(u8("small")));
    const QString failed = runCommand(
        u8("mount"), {u8("-t"), u8("tmpfs"), u8("-o"), u8("size=64k"), u8("tmpfs"), folder});
    if (!failed.isEmpty())
        GTEST_SKIP() << "cannot mount a small file system: " << failed.toStdString();
    undo.push_back([folder] { runCommand(u8("umount"), {folder}); });
    writeFile(u8("small/out.txt"), QByteArray("\xEF\xBB\xBFold text"));
    // Leave some room, so that the write first succeeds in part and fails
    // only later, the way a disk fills up in earnest.
    writeFile(u8("small/filler"), QByteArray(44 * 1024, 'f'));
    const QString big = QString(200 * 1024, QLatin1Char('x'));
    expectFailedSaveKeepsEverything(folder + u8("/out.txt"), folder, big);
    EXPECT_EQ(readFile(folder + u8("/out.txt")), QByteArray("\xEF\xBB\xBFold text"));
}

// The file system takes the text, the device fails when it is written back:
// the dialog says so, and after the file system is mounted again the old
// file is there, whole, and nothing else.
TEST_F(SaveFailureTest, ADeviceThatFailsOnWriteBack) {
    realfs::FailingDevice device;
    if (const QString e = device.setUp(path(u8("device"))); !e.isEmpty())
        GTEST_SKIP() << "cannot set up a loop device: " << e.toStdString();
    const QString fs = device.fs();
    const QString target = fs + u8("/out.txt");
    const QByteArray old("\xEF\xBB\xBFold text");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(old), old.size());
    }
    const QStringList entries = entriesOf(fs);
    ASSERT_EQ(device.fill(), QString());

    expectFailedSaveKeepsEverything(target, fs, QString(200 * 1024, QLatin1Char('x')));
    ASSERT_EQ(errors.size(), 1);
    const QString prefix = u8("Cannot write file \"") + target + u8("\": ");
    EXPECT_TRUE(errors[0] == prefix + u8("No space left on device") ||
                errors[0] == prefix + u8("Input/output error"))
        << errors[0].toStdString();

    ASSERT_EQ(device.remount(), QString());
    EXPECT_EQ(readFile(target), old);
    EXPECT_EQ(entriesOf(fs), entries);
}

// The memo starts a new line at U+2029, U+FDD0 and U+FDD1, and its own lines
// lose the character there. Save writes the lines Check gave it while the
// user has not changed the memo, so such a line is saved whole; once the
// user has typed into the memo, Save writes the memo's lines.
class SaveLineBreakingCharacterTest : public SaveTest {};

TEST_F(SaveLineBreakingCharacterTest, AnUneditedResultKeepsTheCharacter) {
    const struct {
        const char* name;
        QByteArray utf8;
    } rows[] = {
        {"U+2029", "\xE2\x80\xA9"},
        {"U+FDD0", "\xEF\xB7\x90"},
        {"U+FDD1", "\xEF\xB7\x91"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray line = "one" + row.utf8 + "two";
        openText(u8("talk.txt"), line + "\nthree\n");
        check();
        ASSERT_GT(memoLineCount(window->meChecked), 2) << "the memo breaks the line";
        // Showing, resizing and re-wrapping the memo changes none of its text.
        window->show();
        window->resize(700, 500);
        window->chWordWrap->setChecked(false);
        window->chWordWrap->setChecked(true);
        QCoreApplication::processEvents();
        save(path(u8("talk.txt")));
        EXPECT_TRUE(errors.isEmpty());
        EXPECT_EQ(readFile(path(u8("talk.txt"))), "\xEF\xBB\xBF" + line + "\nthree");
        save(path(u8("again.txt")));
        EXPECT_EQ(readFile(path(u8("again.txt"))), "\xEF\xBB\xBF" + line + "\nthree")
            << "a second Save writes the same";
        QFile::remove(path(u8("talk_original.txt")));
    }
}

TEST_F(SaveLineBreakingCharacterTest, AfterAnEditTheMemosLinesAreSaved) {
    openText(u8("talk.txt"), QByteArray("one\xE2\x80\xA9two\nthree\n"));
    check();
    QPlainTextEdit* memo = window->meChecked;
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, u8("!"));
    save(path(u8("talk.txt")));
    EXPECT_EQ(readFile(path(u8("talk.txt"))), QByteArray("\xEF\xBB\xBFone\ntwo\nthree!"));

    // A new Check gives the memo its lines again.
    check();
    save(path(u8("talk.txt")));
    EXPECT_EQ(readFile(path(u8("talk.txt"))), QByteArray("\xEF\xBB\xBFone\xE2\x80\xA9two\nthree"));
}

TEST_F(SaveLineBreakingCharacterTest, AnOpenForgetsTheEarlierResult) {
    openText(u8("a.txt"), QByteArray("one\xE2\x80\xA9two\n"));
    check();
    openText(u8("b.txt"), QByteArray("other\n"));
    check();
    save(path(u8("b.txt")));
    EXPECT_EQ(readFile(path(u8("b.txt"))), QByteArray("\xEF\xBB\xBFother"));
}
