// The backup that keeps a file's old text while the file is written in place
// (it has a second name): a Save killed at moments spread over its write,
// Saves on a small btrfs that keeps data and metadata in the same chunks,
// nearly full, and Saves under a btrfs quota group limit, which the free
// space that statvfs reports does not show. Whatever happens, the old text
// is whole in the file or in a backup, and a message names every backup
// that it leaves.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "childtext.h"
#include "faultutil.h"
#include "realfs.h"
#include "savechild.h"
#include "testutil.h"

namespace {

constexpr qint64 kMiB = 1 << 20;

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// An old transcript of about megabytes, unlike longTranscriptBytes() in
// every line, so that a file that holds some of each is told apart.
QByteArray oldTranscript(int megabytes) {
    const QByteArray words = QByteArray(" as was said").repeated(80);
    QByteArray bytes;
    bytes.reserve(megabytes * kMiB + 2 * words.size());
    for (int i = 0; bytes.size() < megabytes * kMiB; ++i)
        bytes += "an earlier line " + QByteArray::number(i) + words + '\n';
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() &&
           file.flush() && ::fsync(file.handle()) == 0;
}

// Commits the file system that holds path: some count the blocks freed as
// free, or count what was written against a quota, only then.
void syncFileSystemOf(const QString& path) {
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::syncfs(fd);
    ::close(fd);
}

struct timespec modified(const QString& path) {
    struct stat st {};
    ::stat(encoded(path).constData(), &st);
    return st.st_mtim;
}

bool same(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A file's bytes as runs of the old and the new text, each at its own
// offset: "16736256 bytes: 4194304 old, 12542 new" ("other": neither).
std::string describe(const QByteArray& got, const QByteArray& before, const QByteArray& after) {
    const auto kind = [&](qsizetype i, char last) {
        const bool isOld = i < before.size() && got[i] == before[i];
        const bool isNew = i < after.size() && got[i] == after[i];
        if (isOld && isNew) return last ? last : 'o';
        return isOld ? 'o' : isNew ? 'n' : 'x';
    };
    std::string out = std::to_string(got.size()) + " bytes:";
    char last = 0;
    qsizetype run = 0;
    const auto flush = [&] {
        if (run == 0) return;
        out += (out.back() == ':' ? " " : ", ") + std::to_string(run) +
               (last == 'o'   ? " old"
                : last == 'n' ? " new"
                              : " other");
    };
    for (qsizetype i = 0; i < got.size(); ++i) {
        const char k = kind(i, last);
        if (k != last) {
            flush();
            last = k;
            run = 0;
        }
        ++run;
    }
    flush();
    return out;
}

bool isBackupOf(const QString& entry, const QString& name) {
    static const QRegularExpression suffix(QStringLiteral("\\.vorlix-backup-[0-9a-f]{8}$"));
    const QRegularExpressionMatch m = suffix.match(entry);
    return m.hasMatch() && entry.left(m.capturedStart()) == name;
}

// The backups of name found in folder, by path; fails the test for anything
// else there that is not one of keep.
QStringList backupsIn(const QString& folder, const QString& name, const QStringList& keep = {}) {
    QStringList found;
    for (const QString& entry : entriesOf(folder)) {
        if (keep.contains(entry)) continue;
        if (isBackupOf(entry, name))
            found << folder + u8("/") + entry;
        else
            ADD_FAILURE() << "left in " << folder.toStdString() << ": " << entry.toStdString();
    }
    return found;
}

// A backup must hold the old text whole and be the user's alone.
void expectWholeBackup(const QString& path, const QByteArray& old) {
    const QByteArray got = contentOf(path);
    EXPECT_TRUE(got == old) << path.toStdString() << " holds " << got.size() << " bytes, not "
                            << old.size();
    struct stat st {};
    ASSERT_EQ(::stat(encoded(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << path.toStdString();
}

// One Save of megabytes that is left to finish.
SaveChild::End saveOnce(const QString& target, int megabytes, const QString& temp) {
    SaveChild save(target, megabytes, temp);
    if (!save.ready()) return {false, false, u8("the child did not start")};
    save.go();
    return save.end();
}

// A file system for a test: a tmpfs or a loop file system of a type, and a
// tmpfs of the test's own as the child's temporary folder.
struct Place {
    QTemporaryDir dir;
    realfs::Mounts mounts;
    realfs::LoopFileSystem loop;
    QString fs, temp;

    // The empty text, or why the machine refused.
    QString setUp(const QString& type, int sizeMiB, const QStringList& mkfsArgs) {
        if (!dir.isValid()) return u8("no temporary folder");
        temp = dir.filePath(u8("temp"));
        if (!QDir().mkpath(temp)) return u8("no folder for the temporary files");
        if (const QString e = mounts.tmpfs(temp, u8("160m")); !e.isEmpty()) return e;
        if (type == u8("tmpfs")) {
            fs = dir.filePath(u8("fs"));
            if (!QDir().mkpath(fs)) return u8("no folder for the file system");
            return mounts.tmpfs(fs, QString::number(sizeMiB) + u8("m"));
        }
        if (const QString e = loop.setUp(dir.filePath(u8("loop")), type, sizeMiB, mkfsArgs);
            !e.isEmpty())
            return e;
        fs = loop.fs();
        return QString();
    }
};

QStringList forceArgs(const QString& type) {
    return {u8("-q"), type == u8("btrfs") ? u8("-f") : u8("-F")};
}

}  // namespace

// ---------------------------------------------------------------------------
// A Save of about 30 MB over a file with a second name, killed at moments
// spread over its write. The file is written in place after its old text
// went to a backup; so after each kill the file (under both names) holds the
// old text or the new one whole, or else a backup holds the old text whole.
// Nothing else may be left. A "tight" file system has room for the
// overwrite but not for a backup beside it too: there the backup goes to the
// temporary folder.

namespace {

struct KillCase {
    const char* name;
    const char* type;
    int sizeMiB;
    int freeMiB;  // 0: as much as the file system has
    bool backupBeside;
};

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.name;
}

class KilledInPlaceSave : public ::testing::TestWithParam<KillCase> {};

}  // namespace

TEST_P(KilledInPlaceSave, LeavesTheOldTextWholeInTheFileOrABackup) {
    constexpr int kNewMegabytes = 30;
    constexpr int kOldMegabytes = 25;
    constexpr int kKills = 8;
    const KillCase& c = GetParam();
    const QString type = u8(c.type);
    Place place;
    if (const QString e = place.setUp(type, c.sizeMiB, forceArgs(type)); !e.isEmpty())
        GTEST_SKIP() << "cannot set up " << c.type << ": " << e.toStdString();
    // A folder of its own: ext4 keeps lost+found at the top, the filler
    // lies there too.
    const QString folder = place.fs + u8("/save");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString name = u8("talk.txt");
    const QString target = folder + u8("/") + name;
    const QString second = folder + u8("/second.txt");
    const QByteArray old = oldTranscript(kOldMegabytes);
    const QByteArray whole = longTranscriptBytes(kNewMegabytes);

    // The old file anew, with its second name; what a kill left goes.
    const auto setUpTarget = [&] {
        for (const QString& entry : entriesOf(folder)) QFile::remove(folder + u8("/") + entry);
        for (const QString& entry : entriesOf(place.temp))
            QFile::remove(place.temp + u8("/") + entry);
        ASSERT_TRUE(writeFile(target, old));
        ASSERT_EQ(::link(encoded(target).constData(), encoded(second).constData()), 0);
        syncFileSystemOf(folder);
    };
    setUpTarget();
    if (c.freeMiB > 0) {
        ASSERT_EQ(place.loop.leaveFree(c.freeMiB * kMiB), QString());
    }

    // One Save that is left to finish gives the time that writing takes.
    qint64 writeTime = 0;
    {
        SaveChild save(target, kNewMegabytes, place.temp);
        ASSERT_TRUE(save.ready());
        QElapsedTimer timer;
        timer.start();
        save.go();
        const SaveChild::End end = save.end();
        writeTime = timer.nsecsElapsed();
        ASSERT_TRUE(end.saved) << end.said.toStdString();
    }
    EXPECT_TRUE(contentOf(target) == whole);
    EXPECT_EQ(backupsIn(folder, name, {name, u8("second.txt")}), QStringList());
    EXPECT_EQ(backupsIn(place.temp, name), QStringList());

    int killed = 0, finishedFirst = 0;
    int oldLeft = 0, newLeft = 0, torn = 0, withBackup = 0;  // of the kills that landed
    for (int attempt = 1; killed < kKills && attempt <= 4 * kKills; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        setUpTarget();
        SaveChild save(target, kNewMegabytes, place.temp);
        ASSERT_TRUE(save.ready());
        save.go();
        std::this_thread::sleep_for(
            std::chrono::nanoseconds(writeTime * (killed + 1) / (kKills + 1)));
        save.kill();
        const SaveChild::End end = save.end();
        // A Save that finished before its kill (the time was measured while
        // the machine was less busy) makes the time to spread over shorter,
        // and does not count.
        if (end.killed) {
            ++killed;
        } else {
            ++finishedFirst;
            writeTime = writeTime * 3 / 4;
        }
        ASSERT_TRUE(end.killed || end.saved) << end.said.toStdString();

        const QByteArray got = contentOf(target);
        EXPECT_TRUE(contentOf(second) == got) << "the two names hold different bytes";
        const QStringList beside = backupsIn(folder, name, {name, u8("second.txt")});
        const QStringList inTemp = backupsIn(place.temp, name);
        EXPECT_LE(beside.size() + inTemp.size(), 1) << "more than one backup";
        if (!beside.isEmpty()) {
            EXPECT_TRUE(c.backupBeside) << "the backup is beside the file";
        }
        if (!inTemp.isEmpty()) {
            EXPECT_FALSE(c.backupBeside) << "the backup is in the temporary folder";
        }
        for (const QString& backup : beside + inTemp) expectWholeBackup(backup, old);
        const bool backedUp = !(beside + inTemp).isEmpty();
        if (got != old && got != whole) {
            EXPECT_TRUE(backedUp) << "torn with no backup: " << describe(got, old, whole);
        }
        if (!end.killed) continue;
        withBackup += backedUp;
        oldLeft += got == old;
        newLeft += got == whole;
        torn += got != old && got != whole;
    }
    // Most kills must have come before the end, or this tells nothing.
    EXPECT_GE(killed, kKills / 2);
    std::printf(
        "[ %s ] %d kills landed: %d old, %d torn, %d new; %d left a backup; %d saves finished "
        "first\n",
        c.name, killed, oldLeft, torn, newLeft, withBackup, finishedFirst);
}

INSTANTIATE_TEST_SUITE_P(Backup, KilledInPlaceSave,
                         ::testing::Values(KillCase{"tmpfs", "tmpfs", 120, 0, true},
                                           KillCase{"ext4", "ext4", 256, 0, true},
                                           // Room for the 5 MB the new text adds, not for 25 more.
                                           KillCase{"tmpfsTight", "tmpfs", 45, 0, false},
                                           KillCase{"btrfs", "btrfs", 256, 0, true},
                                           KillCase{"ext4Tight", "ext4", 256, 15, false},
                                           // btrfs needs the whole new size fresh, and a margin.
                                           KillCase{"btrfsTight", "btrfs", 256, 45, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A single Save over a file with a second name, left to finish: what it
// said, and what it left.

namespace {

enum class Outcome { Saved, Refused, LeftAsItWas, Damaged };

const char* nameOf(Outcome o) {
    switch (o) {
        case Outcome::Saved:
            return "saved";
        case Outcome::Refused:
            return "refused";
        case Outcome::LeftAsItWas:
            return "left as it was, no backup";
        case Outcome::Damaged:
            return "damaged, backup named";
    }
    return "?";
}

// The file at target (second name second) in folder, holding old, and the
// child's temporary folder temp.
struct InPlaceTarget {
    QString folder, name, target, second, temp;
    QByteArray old;
    QString reason;      // the system's text in the last failure's message
    std::string damage;  // what a damaged file holds

    QString setUp(const QString& inFolder, const QString& tempFolder, const QByteArray& bytes) {
        folder = inFolder;
        temp = tempFolder;
        name = u8("talk.txt");
        target = folder + u8("/") + name;
        second = folder + u8("/second.txt");
        old = bytes;
        if (!QDir().mkpath(folder)) return u8("no folder for the file");
        if (!writeFile(target, old)) return u8("cannot write the old file");
        if (::link(encoded(target).constData(), encoded(second).constData()) != 0)
            return u8("cannot link a second name");
        return QString();
    }

    // Saves longTranscriptBytes(megabytes) and checks that the message
    // tells the truth: success leaves the new text and no backup; a plain
    // refusal or "left as it was" leaves the old text and no backup; a
    // "damaged" failure names a backup that holds the old text whole, and
    // no other backup is left. Nothing else fits. *backup gets the backup
    // named.
    Outcome save(int megabytes, QString* backup) {
        const QByteArray after = longTranscriptBytes(megabytes);
        const SaveChild::End end = saveOnce(target, megabytes, temp);
        const QString prefix = u8("Cannot write file \"") + target + u8("\": ");
        static const QRegularExpression damaged(
            QStringLiteral("^[^.]*\\. The file was left damaged; its old contents were saved as "
                           "\"(.*)\"\\.$"));
        const QString leftAsItWas =
            u8(". It was left as it was: its old contents could not be saved first, beside it "
               "or in \"") +
            temp + u8("\".");
        const QByteArray got = contentOf(target);
        EXPECT_TRUE(contentOf(second) == got) << "the two names hold different bytes";
        const QStringList backups =
            backupsIn(folder, name, {name, u8("second.txt")}) + backupsIn(temp, name);

        Outcome outcome;
        const QString rest = end.said.mid(prefix.size());
        reason = rest.section(u8("."), 0, 0);
        if (end.saved) {
            outcome = Outcome::Saved;
            EXPECT_TRUE(got == after) << "saved, but the file holds " << describe(got, old, after);
            EXPECT_EQ(backups, QStringList()) << "a backup was left after success";
        } else if (!end.said.startsWith(prefix)) {
            ADD_FAILURE() << "the Save said: " << end.said.toStdString();
            return Outcome::Refused;
        } else if (const QRegularExpressionMatch m = damaged.match(rest); m.hasMatch()) {
            outcome = Outcome::Damaged;
            *backup = m.captured(1);
            EXPECT_EQ(backups, QStringList(*backup)) << end.said.toStdString();
            expectWholeBackup(*backup, old);
            damage = describe(got, old, after);
            EXPECT_FALSE(got == old) << "said damaged, but the file holds the old text";
            EXPECT_TRUE(QFileInfo(*backup).absolutePath() == folder ||
                        QFileInfo(*backup).absolutePath() == temp)
                << backup->toStdString();
        } else {
            const bool asItWas = rest.endsWith(leftAsItWas);
            outcome = asItWas ? Outcome::LeftAsItWas : Outcome::Refused;
            const QString systemText = asItWas ? rest.chopped(leftAsItWas.size()) : rest;
            EXPECT_FALSE(systemText.isEmpty() || systemText.contains(u8(".")))
                << end.said.toStdString();
            EXPECT_TRUE(got == old)
                << end.said.toStdString() << ", but the file holds " << describe(got, old, after);
            EXPECT_EQ(backups, QStringList()) << end.said.toStdString();
        }
        return outcome;
    }
};

}  // namespace

// A small btrfs that keeps data and metadata in the same chunks, filled up
// to several amounts of free space; a file of 12 MB with a second name
// overwritten with 16 MB. btrfs needs fresh blocks for every block written,
// and its free figure leaves out the metadata: the write may still run out
// of room after the room check let it start. Whatever happens, the message
// tells it: saved, refused with the file untouched, or damaged with the old
// text whole in the backup it names. A remount shows that the same reached
// the device.
TEST(BackupOnAFullMixedBtrfs, EveryOutcomeKeepsTheOldTextWhole) {
    constexpr int kOldMegabytes = 12;
    constexpr int kNewMegabytes = 16;
    const QByteArray old = oldTranscript(kOldMegabytes);
    const QByteArray after = longTranscriptBytes(kNewMegabytes);
    for (const int freeMiB : {2, 8, 17, 18, 20, 29, 30, 33}) {
        SCOPED_TRACE(std::to_string(freeMiB) + " MiB free");
        Place place;
        if (const QString e = place.setUp(u8("btrfs"), 256, {u8("-q"), u8("-f"), u8("--mixed")});
            !e.isEmpty())
            GTEST_SKIP() << "no mixed btrfs here: " << e.toStdString();
        InPlaceTarget file;
        ASSERT_EQ(file.setUp(place.fs + u8("/save"), place.temp, old), QString());
        ASSERT_EQ(place.loop.leaveFree(freeMiB * kMiB), QString());
        const timespec was = modified(file.target);

        QString backup;
        const Outcome outcome = file.save(kNewMegabytes, &backup);
        const bool touched = !same(modified(file.target), was);
        if (outcome == Outcome::LeftAsItWas) {
            EXPECT_FALSE(touched) << "the file was written to";
        }
        std::printf("[ %d MiB free ] %s%s\n", freeMiB, nameOf(outcome),
                    outcome == Outcome::Refused && touched ? ", the file written to" : "");

        ASSERT_EQ(place.loop.remount(), QString());
        const QByteArray got = contentOf(file.target);
        switch (outcome) {
            case Outcome::Saved:
                EXPECT_TRUE(got == after) << describe(got, old, after);
                break;
            case Outcome::Refused:
            case Outcome::LeftAsItWas:
                EXPECT_TRUE(got == old) << describe(got, old, after);
                break;
            case Outcome::Damaged:
                expectWholeBackup(backup, old);
                break;
        }
    }
}

// A btrfs subvolume with a quota group limit of 20 MiB: a file with a second
// name in it, overwritten with a text that the limit may leave no room for.
// statvfs does not see a quota group's limit (it reports the whole file
// system's free space); once the limit is met half-way, nothing can be
// undone, since each old block put back needs a fresh one that counts
// against the limit, and even cutting the file short takes some. So the
// room is claimed for a moment before the file is touched, and a Save that
// does not fit is refused with "Disk quota exceeded". A backup counts
// against the limit where it lies in the subvolume: with the temporary
// folder on another file system, a text that fits beside the old one in the
// limit is saved.
TEST(BackupUnderAQuotaGroupLimit, RefusesBeforeTheFileIsTouchedWhatDoesNotFit) {
    enum class Expect { Untouched, Saved };
    const struct {
        const char* name;
        int oldMegabytes;
        int newMegabytes;
        bool tempInside;
        Expect expect;
    } rows[] = {
        {"4 MB over 24, temporary folder in the subvolume", 4, 24, true, Expect::Untouched},
        {"4 MB over 14, temporary folder in the subvolume", 4, 14, true, Expect::Untouched},
        {"12 MB over 24, temporary folder in the subvolume", 12, 24, true, Expect::Untouched},
        {"4 MB over 24, temporary folder elsewhere", 4, 24, false, Expect::Untouched},
        {"4 MB over 14, temporary folder elsewhere", 4, 14, false, Expect::Saved},
        {"12 MB over 24, temporary folder elsewhere", 12, 24, false, Expect::Untouched},
        {"4 MB over 8, temporary folder elsewhere", 4, 8, false, Expect::Saved},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Place place;
        if (const QString e = place.setUp(u8("btrfs"), 256, {u8("-q"), u8("-f")}); !e.isEmpty())
            GTEST_SKIP() << "no btrfs here: " << e.toStdString();
        const QString sub = place.fs + u8("/sub");
        for (const QStringList& command :
             {QStringList{u8("btrfs"), u8("subvolume"), u8("create"), sub},
              QStringList{u8("btrfs"), u8("quota"), u8("enable"), place.fs},
              QStringList{u8("btrfs"), u8("quota"), u8("rescan"), u8("-w"), place.fs},
              QStringList{u8("btrfs"), u8("qgroup"), u8("limit"), u8("20M"), sub}}) {
            if (const QString e = realfs::run(command); !e.isEmpty())
                GTEST_SKIP() << "no quota group limit here: " << e.toStdString();
        }
        const QString temp = row.tempInside ? sub + u8("/tmp") : place.temp;
        ASSERT_TRUE(QDir().mkpath(temp));
        InPlaceTarget file;
        ASSERT_EQ(file.setUp(sub + u8("/files"), temp, oldTranscript(row.oldMegabytes)), QString());
        syncFileSystemOf(sub);
        const timespec was = modified(file.target);

        QString backup;
        const Outcome outcome = file.save(row.newMegabytes, &backup);
        const bool touched = !same(modified(file.target), was);
        // save() checked that the message tells what was left.
        switch (row.expect) {
            case Expect::Untouched:
                EXPECT_EQ(outcome, Outcome::Refused) << nameOf(outcome) << ": " << file.damage;
                EXPECT_EQ(file.reason, u8("Disk quota exceeded"));
                EXPECT_FALSE(touched) << "the file was written to";
                break;
            case Expect::Saved:
                EXPECT_EQ(outcome, Outcome::Saved) << nameOf(outcome);
                break;
        }
    }
}
