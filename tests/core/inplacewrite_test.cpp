// Writing a file in place where blocks are not simply written over: file
// systems that copy on write and files that share their blocks with a copy,
// filled up to a chosen amount of free space; and what a failed write
// leaves: the old bytes put back, or kept in the backup that the error
// names, and a close that fails after the file was synced.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "faultutil.h"
#include "filereplace.h"
#include "realfs.h"
#include "syscallfaults.h"
#include "testutil.h"

using namespace vorlix;

namespace {

constexpr qint64 kMiB = 1 << 20;

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() &&
           file.flush() && ::fsync(file.handle()) == 0;
}

QString noSpace(const QString& path) {
    return QStringLiteral("Cannot write file \"%1\": No space left on device").arg(path);
}

// Where a file's bytes differ from what was expected, in terms of the old
// and the new text: "5242880 bytes new, then 1048576 mixed, then old".
std::string describe(const QByteArray& got, const QByteArray& before, const QByteArray& after) {
    qsizetype fromNew = 0;
    while (fromNew < got.size() && fromNew < after.size() && got[fromNew] == after[fromNew])
        ++fromNew;
    qsizetype toOld = got.size();
    while (toOld > fromNew && toOld <= before.size() && got[toOld - 1] == before[toOld - 1])
        --toOld;
    return QStringLiteral("%1 bytes: %2 new, then %3 mixed, then %4 old")
        .arg(got.size())
        .arg(fromNew)
        .arg(toOld - fromNew)
        .arg(got.size() - toOld)
        .toStdString();
}

struct timespec modified(const QString& path) {
    struct stat st {};
    ::stat(encoded(path).constData(), &st);
    return st.st_mtim;
}

bool operator==(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

// A file with a second name on a nearly full btrfs is written in place; each
// block written there needs a fresh one. With less free space than the new
// text takes, Save must refuse before it writes anything; with room, it
// saves. Either way, after a remount the file is wholly old or wholly new.
TEST(InPlaceOnCopyOnWrite, ANearlyFullBtrfsKeepsTheFileWhole) {
    const QByteArray before(20 * kMiB, 'o');
    const QByteArray after(20 * kMiB, 'n');
    const struct {
        int freeMiB;
        bool saved;
    } rows[] = {{3, false}, {5, false}, {10, false}, {15, false}, {19, false}, {40, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.freeMiB) + " MiB free");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        realfs::LoopFileSystem btrfs;
        if (const QString e = btrfs.setUp(dir.path(), u8("btrfs"), 300, {u8("-q"), u8("-f")});
            !e.isEmpty())
            GTEST_SKIP() << "no btrfs here: " << e.toStdString();
        const QString target = btrfs.fs() + u8("/talk.txt");
        const QString second = btrfs.fs() + u8("/second.txt");
        ASSERT_TRUE(writeFile(target, before));
        ASSERT_EQ(::link(encoded(target).constData(), encoded(second).constData()), 0);
        ASSERT_EQ(btrfs.leaveFree(row.freeMiB * kMiB), QString());
        const timespec was = modified(target);

        const QString error = errorOf([&] { replaceFileContents(target, after); });
        EXPECT_EQ(error, row.saved ? QString() : noSpace(target));
        if (!row.saved) {
            EXPECT_TRUE(modified(target) == was) << "the file was written to";
        }

        ASSERT_EQ(btrfs.remount(), QString());
        const QByteArray& expected = row.saved ? after : before;
        for (const QString& name : {target, second}) {
            const QByteArray got = contentOf(name);
            EXPECT_TRUE(got == expected)
                << name.toStdString() << " holds " << describe(got, before, after);
        }
    }
}

// XFS writes over a file's blocks in place, unless they are shared with a
// reflinked copy: then each block written needs a fresh one, as on btrfs.
TEST(InPlaceOnCopyOnWrite, AFileThatSharesItsBlocksWithACopyNeedsRoomForAllOfIt) {
    const QByteArray before(20 * kMiB, 'o');
    const QByteArray after(20 * kMiB, 'n');
    const struct {
        const char* name;
        bool reflinked;
        bool saved;
    } rows[] = {
        {"a copy shares its blocks", true, false},
        {"no copy shares its blocks", false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        realfs::LoopFileSystem xfs;
        if (const QString e = xfs.setUp(dir.path(), u8("xfs"), 300,
                                        {u8("-q"), u8("-f"), u8("-m"), u8("reflink=1")});
            !e.isEmpty())
            GTEST_SKIP() << "no xfs with reflinks here: " << e.toStdString();
        const QString target = xfs.fs() + u8("/talk.txt");
        const QString copy = xfs.fs() + u8("/copy.txt");
        ASSERT_TRUE(writeFile(target, before));
        ASSERT_EQ(
            ::link(encoded(target).constData(), encoded(xfs.fs() + u8("/second.txt")).constData()),
            0);
        if (row.reflinked) {
            ASSERT_EQ(realfs::run({u8("cp"), u8("--reflink=always"), target, copy}), QString());
        }
        ASSERT_EQ(xfs.leaveFree(15 * kMiB), QString());
        const timespec was = modified(target);

        const QString error = errorOf([&] { replaceFileContents(target, after); });
        EXPECT_EQ(error, row.saved ? QString() : noSpace(target));
        if (!row.saved) {
            EXPECT_TRUE(modified(target) == was) << "the file was written to";
        }

        ASSERT_EQ(xfs.remount(), QString());
        const QByteArray got = contentOf(target);
        EXPECT_TRUE(got == (row.saved ? after : before)) << describe(got, before, after);
        if (row.reflinked) {
            EXPECT_TRUE(contentOf(copy) == before);
        }
    }
}

// On a file system that writes in place, the file's own blocks count as room:
// a file written over with as many bytes needs no free space beyond them.
// tmpfs cannot show its block map; its type is trusted.
TEST(InPlaceOnCopyOnWrite, WhereBlocksAreWrittenOverTheFilesOwnCountAsRoom) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    realfs::Mounts mounts;
    if (const QString e = mounts.tmpfs(dir.path(), u8("1m")); !e.isEmpty())
        GTEST_SKIP() << "cannot mount a small file system: " << e.toStdString();
    const QString target = dir.filePath(u8("talk.txt"));
    ASSERT_TRUE(writeFile(target, QByteArray(600 * 1024, 'o')));
    ASSERT_EQ(
        ::link(encoded(target).constData(), encoded(dir.filePath(u8("second.txt"))).constData()),
        0);
    ASSERT_TRUE(writeFile(dir.filePath(u8("filler")), QByteArray(300 * 1024, 'f')));
    const QByteArray after(600 * 1024, 'n');
    EXPECT_EQ(errorOf([&] { replaceFileContents(target, after); }), QString());
    EXPECT_TRUE(contentOf(target) == after);
}

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

QByteArray oldText() {
    QByteArray out;
    for (int i = 0; out.size() < 64 * 1024; ++i)
        out += "an earlier line " + QByteArray::number(i) + '\n';
    return out;
}

// The writer child, with faults, saving over a file that has a second name
// and so is written in place. The child's temporary folder is a folder of
// the test's own.
class InPlaceFaults : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir(dir_.path()).mkpath(u8("files")));
        ASSERT_TRUE(QDir(dir_.path()).mkpath(u8("temp")));
        files_ = dir_.filePath(u8("files"));
        temp_ = dir_.filePath(u8("temp"));
        target_ = files_ + u8("/talk.txt");
        second_ = files_ + u8("/second.txt");
        ASSERT_TRUE(writeFile(target_, old_));
        ASSERT_EQ(::link(encoded(target_).constData(), encoded(second_).constData()), 0);
    }

    // Saves text; what the child said when it failed, else the empty text.
    QString save(const QString& text, const syscallfaults::Faults& faults) {
        QString said;
        const QString failed = syscallfaults::run(
            {u8("TMPDIR=") + temp_, QStringLiteral(VORLIX_WRITE_CHILD), target_, text}, faults,
            &said);
        return failed.isEmpty() ? QString() : said;
    }

    QString log() const { return QString::fromUtf8(contentOf(dir_.filePath(u8("faults.log")))); }

    QTemporaryDir dir_;
    QString files_, temp_, target_, second_;
    const QByteArray old_ = oldText();
};

}  // namespace

// The old text is kept in a backup before the file is written over: beside
// it, or where the folder takes none, in the temporary folder; where neither
// takes it, nothing is written. Then the new bytes partly written, the disk
// full, and putting the old bytes back failing a number of times. As long as
// they go back, the error is the plain one and the backup goes. After that,
// the error says the file was damaged and names the backup.
// Calls on both folders count: pwrite 1 writes the backup.
TEST_F(InPlaceFaults, TheOldTextIsBackedUpFirstAndNamedWhenItCannotGoBack) {
    enum Outcome { kPutBack, kBeside, kInTemp, kUntouched };
    const struct {
        const char* name;
        const char* faults;
        Outcome outcome;
    } rows[] = {
        {"put back at once", "pwrite:2:short,pwrite:3:ENOSPC", kPutBack},
        {"put back once the file system has committed",
         "pwrite:2:short,pwrite:3:ENOSPC:2,syncfs:1:EINTR", kPutBack},
        {"damaged, the backup beside the file", "pwrite:2:short,pwrite:3:ENOSPC:3", kBeside},
        {"damaged, the backup in the temporary folder",
         "openat_tmpfile:1:ENOSPC,pwrite:2:short,pwrite:3:ENOSPC:3", kInTemp},
        {"no backup could be made", "openat_tmpfile:1:ENOSPC:2", kUntouched},
    };
    const QString text(40000, QLatin1Char('n'));
    const QString failure = noSpace(target_);
    const QRegularExpression damaged(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(failure) + u8("\\. The file was left damaged; its old contents "
                                                 "were saved as \"(.*)/(talk\\.txt\\.vorlix-"
                                                 "backup-[0-9a-f]{8})\"\\.")));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(writeFile(target_, old_));
        const QStringList entries = entriesOf(files_);
        QFile::remove(dir_.filePath(u8("faults.log")));

        const QString said =
            save(text, {u8(row.faults), dir_.path(), dir_.filePath(u8("faults.log"))});
        const QRegularExpressionMatch match = damaged.match(said);
        switch (row.outcome) {
            case kPutBack:
                EXPECT_EQ(said, failure);
                EXPECT_TRUE(contentOf(target_) == old_);
                EXPECT_TRUE(contentOf(second_) == old_);
                EXPECT_EQ(entriesOf(files_), entries);
                break;
            case kBeside:
            case kInTemp: {
                ASSERT_TRUE(match.hasMatch()) << said.toStdString();
                const QString folder = row.outcome == kBeside ? files_ : temp_;
                EXPECT_EQ(match.captured(1), folder);
                const QString backup = folder + u8("/") + match.captured(2);
                EXPECT_TRUE(contentOf(backup) == old_);
                EXPECT_FALSE(contentOf(target_) == old_) << "the fault left the file whole";
                struct stat st {};
                EXPECT_EQ(::stat(encoded(backup).constData(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, 0600u);
                EXPECT_EQ(entriesOf(files_), row.outcome == kBeside
                                                 ? QStringList(entries) << match.captured(2)
                                                 : entries);
                EXPECT_TRUE(QFile::remove(backup));
                break;
            }
            case kUntouched:
                EXPECT_EQ(said, failure +
                                    u8(". It was left as it was: its old contents could not be "
                                       "saved first, beside it or in \"") +
                                    temp_ + u8("\"."));
                EXPECT_TRUE(contentOf(target_) == old_);
                EXPECT_EQ(entriesOf(files_), entries);
                break;
        }
        EXPECT_EQ(entriesOf(temp_), QStringList());
        QString lastFault = u8(row.faults).section(u8(","), -1).section(u8(":"), 0, 1);
        EXPECT_TRUE(log().contains(lastFault.replace(u8(":"), u8(" ")))) << log().toStdString();
    }
}

// Once the file written in place is synced, a duplicate of its descriptor
// is closed: a file system that reports a failed write only on close does so
// while the old bytes can still go back, and they do. An interrupted close
// is asked again. The last close can then cost nothing: whatever it returns,
// the save succeeded.
TEST_F(InPlaceFaults, ACloseFailsTheSaveOnlyWhileTheOldBytesCanGoBack) {
    const struct {
        const char* fault;
        bool saved;
    } rows[] = {
        {"close:1:EIO", false},
        {"close:1:EINTR", true},
        {"close:2:EIO", true},
        {"close:2:EINTR", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fault);
        ASSERT_TRUE(writeFile(target_, old_));
        QFile::remove(dir_.filePath(u8("faults.log")));
        const QString said =
            save(u8("new text"), {u8(row.fault), target_, dir_.filePath(u8("faults.log"))});
        EXPECT_NE(log(), QString()) << "the fault was never met";
        EXPECT_EQ(said, row.saved
                            ? QString()
                            : u8("Cannot write file \"") + target_ + u8("\": Input/output error"));
        const QByteArray expected = row.saved ? kBom + "new text" : old_;
        EXPECT_TRUE(contentOf(target_) == expected);
        EXPECT_TRUE(contentOf(second_) == expected);
    }
}
