// A Save killed at any moment: what the name saved to and its folder hold
// afterwards. Kills at a chosen call, through the preloaded fault library,
// and kills at moments spread over the Save of a long transcript on tmpfs,
// ext4 and btrfs.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "childtext.h"
#include "faultutil.h"
#include "realfs.h"
#include "savechild.h"
#include "syscallfaults.h"
#include "testutil.h"
#include "transcriptfile.h"

using namespace vorlix;

namespace {

const QByteArray kOld("the earlier transcript\n");
const QString kText = QStringLiteral("the new transcript");

enum class AtName { Nothing, Old, New };
enum class Beside { Nothing, Part, Whole };  // a temporary file beside it

bool isTemporary(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^\\.vorlix-[0-9a-f]+\\.tmp$"));
    return pattern.match(name).hasMatch();
}

// Checks what a killed Save left in folder: at the name, the old bytes, the
// whole new bytes or nothing; beside it, nothing or one temporary file that
// holds the whole new bytes or a part of them from the start.
void expectLeft(const QString& folder, const QString& name, const QByteArray& whole, AtName at,
                Beside beside, const QByteArray& old = kOld) {
    const QString target = folder + QStringLiteral("/") + name;
    switch (at) {
        case AtName::Nothing:
            EXPECT_FALSE(QFile::exists(target)) << "a file was left at the name";
            break;
        case AtName::Old:
            EXPECT_EQ(contentOf(target), old);
            break;
        case AtName::New:
            EXPECT_TRUE(contentOf(target) == whole) << "the name holds a part of the text";
            break;
    }
    QStringList others = entriesOf(folder);
    others.removeAll(name);
    if (beside == Beside::Nothing) {
        EXPECT_EQ(others, QStringList());
        return;
    }
    ASSERT_EQ(others.size(), 1) << others.join(u8(", ")).toStdString();
    EXPECT_TRUE(isTemporary(others[0])) << others[0].toStdString();
    const QByteArray left = contentOf(folder + QStringLiteral("/") + others[0]);
    if (beside == Beside::Whole) {
        EXPECT_TRUE(left == whole) << "the temporary file holds " << left.size() << " bytes";
    } else {
        EXPECT_TRUE(left.size() < whole.size() && whole.startsWith(left))
            << "the temporary file holds " << left.size() << " bytes";
    }
}

// Runs the writer child, saving kText, with faults that kill it, in a run
// folder of its own (syscallfaults::prepareWriteRun). The run; one with an
// empty folder, and a failure added, when the child was not killed.
syscallfaults::WriteRun killedRun(const QTemporaryDir& dir, int index, bool ownFile,
                                  bool secondName, const char* faults, bool unnamedFiles) {
    const auto run = syscallfaults::prepareWriteRun(dir, index, ownFile, kOld, secondName);
    if (run.folder.isEmpty()) {
        ADD_FAILURE() << "no run folder";
        return run;
    }
    syscallfaults::run(
        {QStringLiteral(VORLIX_WRITE_CHILD), run.target, kText},
        {syscallfaults::withUnnamedFiles(faults, unnamedFiles), run.folder, run.log});
    if (contentOf(run.log).contains(" kill\n")) return run;
    ADD_FAILURE() << "the child was not killed";
    return syscallfaults::WriteRun();
}

}  // namespace

// The child is killed right before the call named, at every step of the
// writer. Nothing is unnamed where O_TMPFILE is refused, so there the
// temporary file is named from the start.
TEST(KilledSave, AtEachStepTheNameHoldsNothingOrAWholeText) {
    struct Case {
        const char* name;
        bool ownFile;       // else a free name
        bool unnamedFiles;  // else the file system refuses O_TMPFILE
        const char* faults;
        AtName at;
        Beside beside;
    };
    const Case cases[] = {
        {"a free name, while writing", false, true, "pwrite:1:short,pwrite:2:kill", AtName::Nothing,
         Beside::Nothing},
        {"a free name, before the sync", false, true, "fsync:1:kill", AtName::Nothing,
         Beside::Nothing},
        {"a free name, before the flush", false, true, "close:1:kill", AtName::Nothing,
         Beside::Nothing},
        {"a free name, before the link", false, true, "linkat:1:kill", AtName::Nothing,
         Beside::Nothing},
        {"a free name, before the close", false, true, "close:2:kill", AtName::New,
         Beside::Nothing},
        {"a free name, before the folder's sync", false, true, "fsync:2:kill", AtName::New,
         Beside::Nothing},
        {"a free name without unnamed files, while writing", false, false,
         "pwrite:1:short,pwrite:2:kill", AtName::Nothing, Beside::Part},
        {"a free name without unnamed files, before the rename", false, false, "renameat2:1:kill",
         AtName::Nothing, Beside::Whole},
        {"a free name without unnamed files, before the close", false, false, "close:2:kill",
         AtName::New, Beside::Nothing},
        {"a free name without unnamed files or a no-replace rename, before the link", false, false,
         "renameat2:1:EINVAL,linkat:1:kill", AtName::Nothing, Beside::Whole},
        {"a free name without unnamed files or a no-replace rename, before the temporary name "
         "goes",
         false, false, "renameat2:1:EINVAL,unlinkat:1:kill", AtName::New, Beside::Whole},
        {"its own file, while writing", true, true, "pwrite:1:short,pwrite:2:kill", AtName::Old,
         Beside::Nothing},
        // close 1 lets go of the old file, opened to read its attributes.
        {"its own file, before the flush", true, true, "close:2:kill", AtName::Old,
         Beside::Nothing},
        {"its own file, before the temporary name", true, true, "linkat:1:kill", AtName::Old,
         Beside::Nothing},
        {"its own file, between the temporary name and the rename", true, true, "renameat:1:kill",
         AtName::Old, Beside::Whole},
        {"its own file, before the close", true, true, "close:3:kill", AtName::New,
         Beside::Nothing},
        {"its own file, before the folder's sync", true, true, "fsync:2:kill", AtName::New,
         Beside::Nothing},
        {"its own file without unnamed files, while writing", true, false,
         "pwrite:1:short,pwrite:2:kill", AtName::Old, Beside::Part},
        {"its own file without unnamed files, before the rename", true, false, "renameat:1:kill",
         AtName::Old, Beside::Whole},
        {"its own file without unnamed files, before the close", true, false, "close:3:kill",
         AtName::New, Beside::Nothing},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray whole = encodeTranscript({kText});
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = killedRun(dir, ++index, c.ownFile, false, c.faults, c.unnamedFiles);
        if (!run.folder.isEmpty()) expectLeft(run.folder, run.name, whole, c.at, c.beside);
    }
}

namespace {

// What a killed Save of a file written in place may leave beside it, apart
// from its second name.
enum class InPlaceBeside {
    Nothing,
    Backup,        // "<name>.vorlix-backup-<hex>", holding the old text whole
    OldTemporary,  // ".vorlix-<hex>.tmp", holding the old text or its start
};

void expectLeftInPlace(const QString& folder, const QString& name, const QByteArray& whole,
                       AtName at, InPlaceBeside beside) {
    const QString target = folder + u8("/") + name;
    const QByteArray got = contentOf(target);
    EXPECT_TRUE(contentOf(folder + u8("/second.txt")) == got) << "the two names part";
    if (at == AtName::Old) {
        EXPECT_EQ(got, kOld);
    } else if (at == AtName::New) {
        EXPECT_TRUE(got == whole) << "the name holds " << got.toStdString();
    } else {
        // Torn: only the backup holds the old text now.
        EXPECT_TRUE(got != kOld && got != whole) << "the file is whole: " << got.toStdString();
    }
    QStringList others = entriesOf(folder);
    others.removeAll(name);
    others.removeAll(u8("second.txt"));
    if (beside == InPlaceBeside::Nothing) {
        EXPECT_EQ(others, QStringList());
        return;
    }
    ASSERT_EQ(others.size(), 1) << others.join(u8(", ")).toStdString();
    const QString pattern =
        beside == InPlaceBeside::Backup
            ? u8("^") + QRegularExpression::escape(name) + u8("\\.vorlix-backup-[0-9a-f]{8}$")
            : u8("^\\.vorlix-[0-9a-f]+\\.tmp$");
    EXPECT_TRUE(QRegularExpression(pattern).match(others[0]).hasMatch()) << others[0].toStdString();
    const QByteArray kept = contentOf(folder + u8("/") + others[0]);
    if (beside == InPlaceBeside::Backup) {
        EXPECT_EQ(kept, kOld);
    } else {
        EXPECT_TRUE(kOld.startsWith(kept)) << kept.toStdString();
    }
}

}  // namespace

// A file with a second name is written in place. Its old text goes to a
// backup first, and the backup goes once the new text is stored: the child
// killed right before the call named, at every step, leaves the old text
// whole in the file or in the backup.
TEST(KilledSave, InPlaceTheOldTextIsWholeInTheFileOrItsBackup) {
    enum { kTorn = 3 };
    struct Case {
        const char* name;
        bool unnamedFiles;
        const char* faults;
        int at;  // an AtName, or kTorn
        InPlaceBeside beside;
    };
    // pwrite 1 writes the backup; the new text is shorter than the old, so
    // nothing is written beyond the old end.
    const Case cases[] = {
        {"while the backup is made", true, "pwrite:1:kill", int(AtName::Old),
         InPlaceBeside::Nothing},
        {"before the backup takes its name", true, "linkat:1:kill", int(AtName::Old),
         InPlaceBeside::Nothing},
        {"before the file is written", true, "pwrite:2:kill", int(AtName::Old),
         InPlaceBeside::Backup},
        {"while the file is written", true, "pwrite:2:short,pwrite:3:kill", kTorn,
         InPlaceBeside::Backup},
        {"before the old tail is cut off", true, "ftruncate:1:kill", kTorn, InPlaceBeside::Backup},
        {"before the backup goes", true, "unlinkat:1:kill", int(AtName::New),
         InPlaceBeside::Backup},
        {"before the file is closed", true, "close:4:kill", int(AtName::New),
         InPlaceBeside::Nothing},
        {"without unnamed files, while the backup is written", false,
         "pwrite:1:short,pwrite:2:kill", int(AtName::Old), InPlaceBeside::OldTemporary},
        {"without unnamed files, before the backup takes its name", false, "renameat2:1:kill",
         int(AtName::Old), InPlaceBeside::OldTemporary},
        {"without unnamed files, while the file is written", false, "pwrite:2:short,pwrite:3:kill",
         kTorn, InPlaceBeside::Backup},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray whole = encodeTranscript({kText});
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = killedRun(dir, ++index, true, true, c.faults, c.unnamedFiles);
        if (!run.folder.isEmpty())
            expectLeftInPlace(run.folder, run.name, whole, AtName(c.at), c.beside);
    }
}

namespace {

class KilledLongSave : public ::testing::TestWithParam<const char*> {};

}  // namespace

// A Save of about 30 MB, killed at moments spread over the time that writing
// it takes, to a free name and over its own file: the name holds the old
// bytes, nothing, or the whole new text, and nothing else is left.
TEST_P(KilledLongSave, LeavesNoPartOfTheText) {
    constexpr int kMegabytes = 30;
    constexpr int kKills = 8;  // for each kind of target
    const QString type = QString::fromUtf8(GetParam());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    realfs::Mounts mounts;
    realfs::LoopFileSystem loop;
    QString fs;
    if (type == u8("tmpfs")) {
        fs = dir.filePath(u8("fs"));
        ASSERT_TRUE(QDir().mkpath(fs));
        if (const QString e = mounts.tmpfs(fs, u8("160m")); !e.isEmpty())
            GTEST_SKIP() << "cannot mount a tmpfs: " << e.toStdString();
    } else {
        const QStringList force = {type == u8("btrfs") ? u8("-f") : u8("-F")};
        if (const QString e = loop.setUp(dir.path(), type, 256, QStringList{u8("-q")} + force);
            !e.isEmpty())
            GTEST_SKIP() << "cannot set up " << type.toStdString() << ": " << e.toStdString();
        fs = loop.fs();
    }
    // A folder of its own: ext4 keeps lost+found at the top.
    const QString folder = fs + u8("/save");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray whole = longTranscriptBytes(kMegabytes);
    const QByteArray old("the earlier transcript\n");

    for (const bool ownFile : {false, true}) {
        SCOPED_TRACE(ownFile ? "its own file" : "a free name");
        const QString name = ownFile ? u8("talk.txt") : u8("new.txt");
        const QString target = folder + u8("/") + name;
        const auto setUpTarget = [&] {
            for (const QString& entry : entriesOf(folder)) QFile::remove(folder + u8("/") + entry);
            if (!ownFile) return;
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
        };
        // One Save that is left to finish gives the time that writing takes.
        setUpTarget();
        qint64 writeTime = 0;
        {
            SaveChild save(target, kMegabytes);
            ASSERT_TRUE(save.ready());
            QElapsedTimer timer;
            timer.start();
            save.go();
            ASSERT_TRUE(save.end().saved);
            writeTime = timer.nsecsElapsed();
        }
        expectLeft(folder, name, whole, AtName::New, Beside::Nothing);

        // The kills are spread over the write time. A Save that finished
        // before its kill (the time was measured while the machine was
        // busier) makes the time to spread over shorter, and the attempt
        // does not count towards the kills.
        int killed = 0;
        for (int attempt = 1; killed < kKills && attempt <= 4 * kKills; ++attempt) {
            SCOPED_TRACE(attempt);
            setUpTarget();
            SaveChild save(target, kMegabytes);
            ASSERT_TRUE(save.ready());
            save.go();
            std::this_thread::sleep_for(
                std::chrono::nanoseconds(writeTime * (killed + 1) / (kKills + 1)));
            save.kill();
            if (!save.end().saved)
                ++killed;
            else
                writeTime = writeTime * 3 / 4;
            const bool holdsNew = contentOf(target) == whole;
            const AtName at = holdsNew ? AtName::New : ownFile ? AtName::Old : AtName::Nothing;
            // Killed in the instant between naming the new file and the
            // rename, the user's own file keeps the whole new one beside it.
            const bool between = ownFile && !holdsNew && entriesOf(folder).size() == 2;
            expectLeft(folder, name, whole, at, between ? Beside::Whole : Beside::Nothing, old);
        }
        // Most kills must have come before the end, or this tells nothing.
        EXPECT_GE(killed, kKills / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, KilledLongSave, ::testing::Values("tmpfs", "ext4", "btrfs"),
                         [](const auto& info) { return std::string(info.param); });
