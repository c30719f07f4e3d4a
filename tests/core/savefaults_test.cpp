// Save under faults in single system calls, made by the preloaded fault
// library in the writer child: calls interrupted by a signal (as on NFS and
// FUSE), which must not turn into a failure, and late failures, which must
// leave the old file or nothing at the name and no temporary file. Also a
// FUSE mount that has no unnamed files, no no-replace rename and no hard
// links.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "faultutil.h"
#include "filereplace.h"
#include "fusemount.h"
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
