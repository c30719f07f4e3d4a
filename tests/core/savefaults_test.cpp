// Save under faults in single system calls, made by the preloaded fault
// library in the writer child: calls interrupted by a signal (as on NFS and
// FUSE), which must not turn into a failure, and late failures, which must
// leave the old file or nothing at the name and no temporary file. Also a
// FUSE mount that has no unnamed files, no no-replace rename and no hard
// links.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "faultutil.h"
#include "filereplace.h"
#include "fusemount.h"
#include "realfs.h"
#include "syscallfaults.h"
#include "testutil.h"
#include "transcriptfile.h"

using namespace vorlix;

namespace {

const QByteArray kOld("the earlier transcript\n");
const QString kText = QStringLiteral("the new transcript");

enum class Target { OwnFile, FreeName };
enum class AtName { Nothing, Old, New };

QString cannot(const char* what, const QString& path, const char* reason) {
    return QStringLiteral("Cannot %1 file \"%2\": %3")
        .arg(QLatin1String(what), path, QLatin1String(reason));
}

// True when the log names fault ("CALL:NTH:WHAT[:TIMES]") as made.
bool met(const QByteArray& log, const QString& fault) {
    const QStringList parts = fault.split(QLatin1Char(':'));
    return log.contains((parts[0] + u8(" ") + parts[1] + u8(" ")).toUtf8());
}

}  // namespace

TEST(SaveFaults, AnInterruptedCallIsTriedAgainAndALateFailureLeavesNoName) {
    const char* const kNotSynced =
        "\\. The file holds the new text, but its folder could not be synced, so a power cut "
        "may undo the save\\.";
    const char* const kTemporaryLeft =
        "\\. Its temporary file \"[^\"]*/\\.vorlix-[0-9a-f]+\\.tmp\" could not be removed\\.";
    struct Case {
        const char* name;
        Target target;
        bool unnamedFiles;           // else the file system refuses O_TMPFILE
        const char* faults;          // the last one must be met; those before may be
        const char* what = nullptr;  // nullptr: the Save succeeds
        const char* reason = nullptr;
        AtName at = AtName::New;  // what the name holds after a failure
        // What the message says beyond the reason, as a pattern, where the
        // failure left more than the message's first part tells.
        const char* more = "";
        bool temporaryLeft = false;  // a temporary file stays beside the name
    };
    const Case cases[] = {
        {"every close interrupted, its own file", Target::OwnFile, true, "close:1:EINTR:0"},
        {"every close interrupted, a free name", Target::FreeName, true, "close:1:EINTR:0"},
        {"every close interrupted, no unnamed files", Target::FreeName, false, "close:1:EINTR:0"},
        {"the rename interrupted", Target::OwnFile, true, "renameat:1:EINTR:2"},
        {"the rename interrupted, no unnamed files", Target::OwnFile, false, "renameat:1:EINTR"},
        {"the link interrupted, its own file", Target::OwnFile, true, "linkat:1:EINTR"},
        {"the link interrupted, a free name", Target::FreeName, true, "linkat:1:EINTR:2"},
        {"fstat interrupted again and again", Target::OwnFile, true, "fstat:1:EINTR:3"},
        {"fstatat interrupted again and again", Target::FreeName, true, "fstatat:1:EINTR:3"},
        {"the no-replace rename interrupted", Target::FreeName, false, "renameat2:1:EINTR"},
        {"link and unlink interrupted, no no-replace rename", Target::FreeName, false,
         "renameat2:1:EINVAL,linkat:1:EINTR,unlinkat:1:EINTR"},
        {"neither a no-replace rename nor hard links", Target::FreeName, false,
         "renameat2:1:EINVAL,linkat:1:EPERM"},
        // The file was synced and flushed before it took the name.
        {"the close after the link fails", Target::FreeName, true, "close:2:EIO"},
        // close 1 lets go of the old file, opened to read its attributes.
        {"the close after the rename fails", Target::OwnFile, true, "close:3:EIO"},

        {"fstat and then the write fail", Target::FreeName, true, "pwrite:1:EIO,fstat:1:EIO",
         "create", "Input/output error", AtName::Nothing},
        {"the write fails, no unnamed files", Target::FreeName, false, "pwrite:1:EIO", "write",
         "Input/output error", AtName::Nothing},
        {"the flush fails, a free name", Target::FreeName, true, "close:1:EIO", "write",
         "Input/output error", AtName::Nothing},
        {"the folder's sync fails, a free name", Target::FreeName, true, "fsync:2:EIO", "write",
         "Input/output error", AtName::Nothing},
        {"the name was taken meanwhile", Target::FreeName, true, "linkat:1:EEXIST", "create",
         "File exists", AtName::Nothing},
        {"the folder is full", Target::FreeName, true, "linkat:1:ENOSPC", "write",
         "No space left on device", AtName::Nothing},
        {"the no-replace rename fails", Target::FreeName, false, "renameat2:1:EIO", "write",
         "Input/output error", AtName::Nothing},
        {"the temporary name cannot be removed", Target::FreeName, false,
         "renameat2:1:EINVAL,unlinkat:1:EIO", "write", "Input/output error", AtName::Nothing},
        {"the name was taken meanwhile, no no-replace rename", Target::FreeName, false,
         "renameat2:1:EINVAL,linkat:1:EEXIST", "create", "File exists", AtName::Nothing},
        {"the flush fails, its own file", Target::OwnFile, true, "close:2:EIO", "write",
         "Input/output error", AtName::Old},
        {"the rename fails", Target::OwnFile, true, "renameat:1:EIO", "write", "Input/output error",
         AtName::Old},
        {"the folder's sync fails, its own file", Target::OwnFile, true, "fsync:2:EIO", "write",
         "Input/output error", AtName::New, kNotSynced},

        // Two faults at once: the message tells what is left.
        {"the folder's sync and taking the name back fail", Target::FreeName, true,
         "fsync:2:EIO,unlinkat:1:EIO", "write", "Input/output error", AtName::New, kNotSynced},
        {"the rename and removing the temporary name fail", Target::OwnFile, false,
         "renameat:1:EIO,unlinkat:1:EIO", "write", "Input/output error", AtName::Old,
         kTemporaryLeft, true},
        {"the write and removing the temporary name fail", Target::FreeName, false,
         "pwrite:1:EIO,unlinkat:1:EIO", "write", "Input/output error", AtName::Nothing,
         kTemporaryLeft, true},
        {"every temporary name is taken", Target::FreeName, false, "openat:1:EEXIST:0", "create",
         "File exists", AtName::Nothing},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray whole = encodeTranscript({kText});
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run =
            syscallfaults::prepareWriteRun(dir, ++index, c.target == Target::OwnFile, kOld);
        ASSERT_FALSE(run.folder.isEmpty());
        const QString& folder = run.folder;
        const QString& name = run.name;
        const QString& target = run.target;
        const QString& log = run.log;
        QString said;
        const QString failed = syscallfaults::run(
            {QStringLiteral(VORLIX_WRITE_CHILD), target, kText},
            {syscallfaults::withUnnamedFiles(c.faults, c.unnamedFiles), folder, log}, &said);
        EXPECT_TRUE(met(contentOf(log), QString::fromUtf8(c.faults).section(QLatin1Char(','), -1)))
            << contentOf(log).toStdString();

        const AtName at = !c.what ? AtName::New : c.at;
        if (!c.what) {
            EXPECT_EQ(failed, QString());
        } else {
            const QRegularExpression message(QRegularExpression::anchoredPattern(
                QRegularExpression::escape(cannot(c.what, target, c.reason)) + u8(c.more)));
            EXPECT_TRUE(message.match(said).hasMatch()) << said.toStdString();
        }
        QStringList left = entriesOf(folder);
        if (c.temporaryLeft) {
            const QStringList temporary = left.filter(QRegularExpression(u8("^\\.vorlix-")));
            ASSERT_EQ(temporary.size(), 1) << left.join(u8(", ")).toStdString();
            EXPECT_TRUE(said.contains(folder + u8("/") + temporary[0] + u8("\"")));
            left.removeAll(temporary[0]);
        }
        switch (at) {
            case AtName::Nothing:
                EXPECT_FALSE(QFile::exists(target));
                EXPECT_EQ(left, QStringList());
                break;
            case AtName::Old:
                EXPECT_EQ(contentOf(target), kOld);
                EXPECT_EQ(left, QStringList{name});
                break;
            case AtName::New:
                EXPECT_EQ(contentOf(target), whole);
                EXPECT_EQ(left, QStringList{name});
                break;
        }
    }
}

// A FUSE mount that has no unnamed files and refuses a no-replace rename and
// hard links, as some shared folders do: both kinds of target are saved,
// and no temporary file is left.
TEST(SaveFaults, AMountWithoutUnnamedFilesOrLinks) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a FUSE file system needs root";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString backing = dir.filePath(u8("backing"));
    const QString mountPoint = dir.filePath(u8("mount"));
    ASSERT_TRUE(QDir().mkdir(backing) && QDir().mkdir(mountPoint));
    FuseMount fuse(backing, mountPoint, EINVAL, EPERM);
    if (!fuse.failed().isEmpty()) GTEST_SKIP() << fuse.failed().toStdString();
    const QByteArray bytes = encodeTranscript({kText});
    // The kernel refuses an unnamed file there for real.
    const int unnamed =
        ::open(QFile::encodeName(mountPoint).constData(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
    EXPECT_LT(unnamed, 0);
    if (unnamed >= 0) ::close(unnamed);

    const QString fresh = mountPoint + u8("/new.txt");
    EXPECT_EQ(errorOf([&] { replaceFileContents(fresh, bytes); }), QString());
    EXPECT_EQ(contentOf(fresh), bytes);

    const QString own = mountPoint + u8("/talk.txt");
    {
        QFile file(own);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(kOld) == kOld.size());
    }
    EXPECT_EQ(errorOf([&] { replaceFileContents(own, bytes); }), QString());
    EXPECT_EQ(contentOf(own), bytes);
    EXPECT_EQ(entriesOf(backing), QStringList({u8("new.txt"), u8("talk.txt")}));
}

namespace {

ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

// The calls that make a new file stand in for the user's own, interrupted by
// a signal: each is asked again, and the file is still replaced by a rename
// (a new inode), not quietly written in place. The old file's attributes
// are read through /proc/self/fd, by getxattr and listxattr.
TEST(SaveFaults, AnInterruptedCallKeepsTheRenameWay) {
    const char* const faults[] = {
        "faccessat:1:EINTR:2", "fchmod:1:EINTR:2",   "flistxattr:1:EINTR:2",
        "listxattr:1:EINTR:2", "getxattr:1:EINTR:2", "fsetxattr:1:EINTR:2",
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray whole = encodeTranscript({kText});
    int index = 0;
    for (const char* fault : faults) {
        SCOPED_TRACE(fault);
        const auto run = syscallfaults::prepareWriteRun(dir, ++index, true, kOld);
        ASSERT_FALSE(run.folder.isEmpty());
        // A user attribute, so that there is one to read and to set.
        if (::setxattr(QFile::encodeName(run.target).constData(), "user.note", "x", 1, 0) != 0)
            GTEST_SKIP() << "no user attributes here: " << ::strerror(errno);
        const ino_t before = inodeOf(run.target);
        QString said;
        EXPECT_EQ(syscallfaults::run({QStringLiteral(VORLIX_WRITE_CHILD), run.target, kText},
                                     {u8(fault), run.folder, run.log}, &said),
                  QString())
            << said.toStdString();
        EXPECT_TRUE(met(contentOf(run.log), u8(fault))) << contentOf(run.log).toStdString();
        EXPECT_EQ(contentOf(run.target), whole);
        EXPECT_NE(inodeOf(run.target), before) << "written in place";
        EXPECT_EQ(entriesOf(run.folder), QStringList{run.name});
    }
}

// The free space is asked before a file is written in place; asked by a call
// that a signal interrupts, it is asked again, and a file system without the
// room refuses the Save before the file is touched.
TEST(SaveFaults, AnInterruptedRoomCheckIsAskedAgain) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fs = dir.filePath(u8("fs"));
    ASSERT_TRUE(QDir().mkpath(fs));
    realfs::Mounts mounts;
    if (const QString e = mounts.tmpfs(fs, u8("256k")); !e.isEmpty())
        GTEST_SKIP() << "cannot mount a small file system: " << e.toStdString();
    const QString target = fs + u8("/talk.txt");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(kOld) == kOld.size());
    }
    ASSERT_EQ(::link(QFile::encodeName(target).constData(),
                     QFile::encodeName(fs + u8("/second.txt")).constData()),
              0);
    {
        // Leaves less room than the new text takes.
        QFile filler(fs + u8("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly) &&
                    filler.write(QByteArray(200 * 1024, 'f')) == 200 * 1024);
    }
    struct stat was {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &was), 0);
    const QString log = dir.filePath(u8("faults.log"));
    // Three interruptions in a row: an ask that gave up would let the write
    // start.
    QString said;
    syscallfaults::run({QStringLiteral(VORLIX_WRITE_CHILD), target, QString(120000, u'n')},
                       {u8("fstatvfs:1:EINTR:3"), fs, log}, &said);
    EXPECT_TRUE(contentOf(log).contains("fstatvfs 3")) << contentOf(log).toStdString();
    EXPECT_EQ(said, cannot("write", target, "No space left on device"));
    struct stat now {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &now), 0);
    EXPECT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec) << "the file was written to";
    EXPECT_EQ(contentOf(target), kOld);
    EXPECT_EQ(entriesOf(fs), QStringList({u8("filler"), u8("second.txt"), u8("talk.txt")}));
}
