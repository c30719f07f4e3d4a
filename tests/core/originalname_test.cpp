/*
 * Tests how a chosen file's path maps to its "_original.txt" name, and that renameNoReplace moves
 * a file there without ever replacing what already stands at that name. The plain cases call
 * renameNoReplace directly in a fresh QTemporaryDir per test. renameInChild runs the writer child
 * under the syscall fault library, so that renameat2 and linkat answer as file systems lacking a
 * no-replace rename or hard links do, and then checks that each forced fault was met. Further
 * tests check that a real refusal ends the rename at once, that Open still works without either
 * call, and, as root only, a FUSE mount whose kernel refuses both.
 */
#include "originalname.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "faultutil.h"
#include "fusemount.h"
#include "renamenoreplace.h"
#include "syscallfaults.h"
#include "testutil.h"

using namespace vorlix;

namespace {

// An ASSERT here returns from this helper only, not from the calling test, so a failed write shows
// up later as a wrong content check.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

}  // namespace

TEST(OriginalPath, ReplacesTheExtensionOrAppends) {
    struct Case {
        const char* chosen;
        const char* renamed;
    };
    // Only the last extension is replaced, always by ".txt" whatever its case: "talk.part2.doc"
    // keeps ".part2". A dot in a folder name is no extension. ".notes" counts as all extension,
    // leaving an empty base, and a name already ending in "_original.txt" gets a second suffix.
    const Case cases[] = {
        {"/data/talk.txt", "/data/talk_original.txt"},
        {"/data/TALK.TXT", "/data/TALK_original.txt"},
        {"/data/talk", "/data/talk_original.txt"},
        {"/data/talk.part2.doc", "/data/talk.part2_original.txt"},
        {"/data/dir.x/talk", "/data/dir.x/talk_original.txt"},
        {"/data/talk.", "/data/talk_original.txt"},
        {"/data/.notes", "/data/_original.txt"},
        {"/data/talk_original.txt", "/data/talk_original_original.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(originalPath(u8(c.chosen)), u8(c.renamed)) << c.chosen;
}

class RenameNoReplace : public ::testing::Test {
protected:
    // Every path() below lies in dir_, so a test that cannot make its folder stops here.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

    // Renames each of paths to its "_original.txt" name as Open does, in the
    // writer child, where the fault library fails the calls that faults
    // names (see tests/fault/syscallfault.cpp) for files under folder:
    // "renamed" or "kept" for each path, in order. Checks that every call
    // that faults names was met and failed.
    QStringList renameInChild(const QStringList& paths, const char* faults, const QString& folder) {
        // Each run gets its own log, faults1.log, faults2.log and so on, so a fault met in an
        // earlier run cannot satisfy the check below.
        const QString log = dir_.filePath(QStringLiteral("faults%1.log").arg(++runs_));
        QString said;
        const QString failed = syscallfaults::run(
            QStringList{QStringLiteral(VORLIX_WRITE_CHILD), u8("--rename")} + paths,
            {u8(faults), folder, log}, &said);
        // A child that could not run or failed comes back as a one-item list, so the caller's
        // comparison with the expected answers prints why.
        if (!failed.isEmpty()) return {failed};
        // faults is a comma-separated list of "call:...:errno:..." entries; the empty list of the
        // no-fault way splits into one empty entry, skipped next.
        for (const QByteArray& fault : QByteArray(faults).split(',')) {
            if (fault.isEmpty()) continue;
            // The call name is what precedes the first colon, e.g. "linkat" from
            // "linkat:1:EPERM:0", and the log must name it followed by a space.
            const QByteArray call = fault.left(fault.indexOf(':'));
            EXPECT_TRUE(contentOf(log).contains(call + ' '))
                << call.toStdString() << " did not fail";
        }
        // One answer per line, in the order of paths.
        return said.split(u'\n');
    }

    QTemporaryDir dir_;
    // Counts renameInChild calls within one test to number their logs.
    int runs_ = 0;
};

TEST_F(RenameNoReplace, MovesAFileToAFreeName) {
    writeFile(path("talk.txt"), "spoken");
    ASSERT_TRUE(renameNoReplace(path("talk.txt"), path("talk_original.txt")));
    EXPECT_FALSE(QFile::exists(path("talk.txt")));
    EXPECT_EQ(contentOf(path("talk_original.txt")), QByteArray("spoken"));
}

// A refused rename must leave both files' contents exactly as they were.
TEST_F(RenameNoReplace, RefusesANameTakenByAFile) {
    writeFile(path("talk.txt"), "new");
    writeFile(path("talk_original.txt"), "kept from before");
    EXPECT_FALSE(renameNoReplace(path("talk.txt"), path("talk_original.txt")));
    EXPECT_EQ(contentOf(path("talk.txt")), QByteArray("new"));
    EXPECT_EQ(contentOf(path("talk_original.txt")), QByteArray("kept from before"));
}

TEST_F(RenameNoReplace, RefusesANameTakenByAFolder) {
    writeFile(path("talk.txt"), "new");
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("talk_original.txt")));
    EXPECT_FALSE(renameNoReplace(path("talk.txt"), path("talk_original.txt")));
    EXPECT_EQ(contentOf(path("talk.txt")), QByteArray("new"));
    EXPECT_TRUE(QFileInfo(path("talk_original.txt")).isDir());
}

// A missing source fails and must not create the new name.
TEST_F(RenameNoReplace, FailsWhenTheFileIsGone) {
    EXPECT_FALSE(renameNoReplace(path("gone.txt"), path("gone_original.txt")));
    EXPECT_FALSE(QFile::exists(path("gone_original.txt")));
}

// Names outside ASCII must survive the conversion to file-system bytes on both sides of the
// rename.
TEST_F(RenameNoReplace, HandlesNamesOutsideAscii) {
    writeFile(path("gespräch ü.txt"), "x");
    ASSERT_TRUE(renameNoReplace(path("gespräch ü.txt"), path("gespräch ü_original.txt")));
    EXPECT_EQ(contentOf(path("gespräch ü_original.txt")), QByteArray("x"));
}

// Each way the rename can be done on a file system refuses a name that is
// taken, whatever stands there, and moves to a free one. The faults stand for
// what file systems without a no-replace rename (network and FUSE mounts) or
// without hard links (FAT, shared folders of virtual machines) answer.
TEST_F(RenameNoReplace, EveryWayKeepsWhatStandsAtTheNewName) {
    struct Way {
        const char* name;
        const char* faults;
    };
    // The empty fault list uses the real no-replace rename; EINVAL, ENOSYS or EOPNOTSUPP from
    // renameat2 lead to a hard link, and the same answers from linkat as well lead to looking
    // first and then renaming.
    const Way ways[] = {
        {"no-replace rename", ""},
        {"hard link: the rename flag unknown", "renameat2:1:EINVAL:0"},
        {"hard link: no renameat2", "renameat2:1:ENOSYS:0"},
        {"hard link: the rename flag unsupported", "renameat2:1:EOPNOTSUPP:0"},
        {"look, then rename: no hard links", "renameat2:1:EINVAL:0,linkat:1:EPERM:0"},
        {"look, then rename: no link call", "renameat2:1:ENOSYS:0,linkat:1:ENOSYS:0"},
        {"look, then rename: links unsupported", "renameat2:1:EOPNOTSUPP:0,linkat:1:EOPNOTSUPP:0"},
    };
    // make returns whether it could put its object in place; stillThere checks that the object is
    // unchanged after the rename.
    struct Taken {
        const char* name;
        std::function<bool(const QString&)> make;  // puts something at the new name
        std::function<bool(const QString&)> stillThere;
    };
    // Reading "kept" proves the file at the new name was neither replaced nor emptied.
    const auto isFile = [](const QString& p) { return contentOf(p) == QByteArray("kept"); };
    const Taken takens[] = {
        {"a file",
         [](const QString& p) {
             writeFile(p, "kept");
             return true;
         },
         isFile},
        {"a folder", [](const QString& p) { return QDir().mkdir(p); },
         [](const QString& p) { return QFileInfo(p).isDir(); }},
        {"a link to nothing", [](const QString& p) { return QFile::link(p + u8(".nowhere"), p); },
         [](const QString& p) { return QFileInfo(p).isSymLink() && !QFileInfo::exists(p); }},
        {"a link to a file",
         [](const QString& p) {
             // The target holds "kept", so reading through the link shows whether the link itself
             // survived.
             writeFile(p + u8(".target"), "kept");
             return QFile::link(p + u8(".target"), p);
         },
         [](const QString& p) { return QFileInfo(p).isSymLink() && contentOf(p) == "kept"; }},
    };
    // Each way works in its own folder, way1 to way7, which is also the folder the fault library
    // limits its faults to.
    int index = 0;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const QString folder = path("way") + QString::number(++index);
        ASSERT_TRUE(QDir().mkdir(folder));
        const auto at = [&](const QString& name) { return folder + u8("/") + name; };

        // A plain file with a free new name, expected "renamed".
        writeFile(at(u8("free.txt")), "spoken");
        // No hard link can be made to a folder, so the link ways fall back
        // for a folder for real.
        ASSERT_TRUE(QDir().mkpath(at(u8("folder.txt/inner"))));
        // Answers in order: free.txt and folder.txt are renamed and gone.txt is "kept" because it
        // does not exist; the loop then adds talk0 to talk3, one per taken kind, all "kept",
        // giving seven answers.
        QStringList chosen{at(u8("free.txt")), at(u8("folder.txt")), at(u8("gone.txt"))};
        QStringList expected{u8("renamed"), u8("renamed"), u8("kept")};
        for (size_t t = 0; t < std::size(takens); ++t) {
            const QString name = u8("talk") + QString::number(t);
            writeFile(at(name + u8(".txt")), "new");
            ASSERT_TRUE(takens[t].make(at(name + u8("_original.txt")))) << takens[t].name;
            chosen << at(name + u8(".txt"));
            expected << u8("kept");
        }

        // All chosen paths go to one child run, so a fault counted per call applies across the
        // whole list.
        EXPECT_EQ(renameInChild(chosen, way.faults, folder), expected);
        EXPECT_FALSE(QFileInfo(at(u8("free.txt"))).exists());
        EXPECT_EQ(contentOf(at(u8("free_original.txt"))), QByteArray("spoken"));
        // The folder moved with its contents, inner included.
        EXPECT_TRUE(QFileInfo(at(u8("folder_original.txt/inner"))).isDir());
        EXPECT_FALSE(QFileInfo(at(u8("folder.txt"))).exists());
        EXPECT_FALSE(QFileInfo(at(u8("gone_original.txt"))).exists());
        for (size_t t = 0; t < std::size(takens); ++t) {
            SCOPED_TRACE(takens[t].name);
            const QString name = u8("talk") + QString::number(t);
            EXPECT_EQ(contentOf(at(name + u8(".txt"))), QByteArray("new"));
            // Every taken kind must still stand at its new name untouched.
            EXPECT_TRUE(takens[t].stillThere(at(name + u8("_original.txt"))));
        }
    }
}

// A refusal that is not the file system lacking a call ends the rename at
// once: nothing further is tried, even though the new name is free.
TEST_F(RenameNoReplace, ARealRefusalIsNotWorkedAround) {
    struct Case {
        const char* name;
        const char* faults;
    };
    // Every errno here is a real refusal, not a missing call; the last case pairs ENOSYS with EIO
    // to show that either fallback path stops on a real link error too.
    const Case cases[] = {
        {"rename: permission denied", "renameat2:1:EACCES:0"},
        {"rename: not permitted", "renameat2:1:EPERM:0"},
        {"rename: read-only file system", "renameat2:1:EROFS:0"},
        {"rename: name taken", "renameat2:1:EEXIST:0"},
        {"rename: file gone", "renameat2:1:ENOENT:0"},
        {"rename: name too long", "renameat2:1:ENAMETOOLONG:0"},
        {"rename: no space", "renameat2:1:ENOSPC:0"},
        {"rename: input/output error", "renameat2:1:EIO:0"},
        {"link: permission denied", "renameat2:1:EINVAL:0,linkat:1:EACCES:0"},
        {"link: read-only file system", "renameat2:1:EINVAL:0,linkat:1:EROFS:0"},
        {"link: name taken", "renameat2:1:EINVAL:0,linkat:1:EEXIST:0"},
        {"link: file gone", "renameat2:1:EINVAL:0,linkat:1:ENOENT:0"},
        {"link: too many links", "renameat2:1:EINVAL:0,linkat:1:EMLINK:0"},
        {"link: no space", "renameat2:1:EINVAL:0,linkat:1:ENOSPC:0"},
        {"link: input/output error", "renameat2:1:ENOSYS:0,linkat:1:EIO:0"},
    };
    // One source file serves all cases, since each refusal must leave it where it was for the next
    // case.
    const QString folder = path("refused");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString from = folder + u8("/talk.txt");
    const QString to = folder + u8("/talk_original.txt");
    writeFile(from, "spoken");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(renameInChild({from}, c.faults, folder), QStringList{u8("kept")});
        EXPECT_EQ(contentOf(from), QByteArray("spoken"));
        // A dangling link at to would make exists() false, so isSymLink() is checked as well.
        EXPECT_FALSE(QFileInfo(to).exists() || QFileInfo(to).isSymLink());
    }
}

// Open on a file system with neither a no-replace rename nor hard links
// still renames and reads the file, and still never replaces an
// "_original.txt" left by an earlier Open.
TEST_F(RenameNoReplace, OpenWithoutSafeRenamesStillOpensAndKeepsTheOriginal) {
    const QString folder = path("open");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString chosen = folder + u8("/talk.txt");
    const QString renamed = folder + u8("/talk_original.txt");
    // Both renameat2 and linkat fail for files under folder, leaving only looking first and then
    // renaming.
    const syscallfaults::Faults faults{u8("renameat2:1:EINVAL:0,linkat:1:EPERM:0"), folder,
                                       path("open.log")};
    const QStringList open{QStringLiteral(VORLIX_WRITE_CHILD), u8("--open"), chosen};

    writeFile(chosen, "first take\n");
    QString said;
    // The empty text means the child exited with 0 after renaming and reading the file.
    EXPECT_EQ(syscallfaults::run(open, faults, &said), QString());
    EXPECT_EQ(said, u8("first take"));
    // Open leaves only the renamed file: talk.txt is gone from the folder.
    EXPECT_EQ(entriesOf(folder), QStringList{u8("talk_original.txt")});
    // Proves the no-link fallback was really taken rather than a hard link.
    EXPECT_TRUE(contentOf(path("open.log")).contains("linkat ")) << "the link did not fail";

    // A second Open finds "_original.txt" taken by the first and must fail without replacing it.
    writeFile(chosen, "second take\n");
    EXPECT_NE(syscallfaults::run(open, faults, &said), QString());
    EXPECT_EQ(said, u8("Error in renaming the input text-file"));
    EXPECT_EQ(contentOf(chosen), QByteArray("second take\n"));
    // The earlier original keeps the first take.
    EXPECT_EQ(contentOf(renamed), QByteArray("first take\n"));
}

// A FUSE mount without a no-replace rename and without hard links, as some
// shared folders are: the kernel itself refuses both, and the rename still
// moves to a free name and keeps a taken one.
TEST_F(RenameNoReplace, AMountWithoutNoReplaceRenameOrHardLinks) {
    // Mounting needs root, so other users skip.
    if (geteuid() != 0) GTEST_SKIP() << "mounting a FUSE file system needs root";
    struct Mount {
        const char* name;
        // The file system's own errno answers, so the kernel, not the fault library, refuses the
        // calls.
        int renameAnswer;  // what the file system answers the kernel
        int linkAnswer;
    };
    const Mount mounts[] = {
        {"neither implemented", ENOSYS, ENOSYS},
        {"links not permitted", ENOSYS, EPERM},
        {"neither supported", EINVAL, EOPNOTSUPP},
    };
    for (const Mount& m : mounts) {
        SCOPED_TRACE(m.name);
        // The backing folder holds the files that the FUSE mount shows at mountPoint.
        const QString backing = path(m.name) + u8(".backing");
        const QString mountPoint = path(m.name);
        ASSERT_TRUE(QDir().mkdir(backing) && QDir().mkdir(mountPoint));
        FuseMount fuse(backing, mountPoint, m.renameAnswer, m.linkAnswer);
        // A mount the machine refuses skips the test with the reason.
        if (!fuse.failed().isEmpty()) GTEST_SKIP() << fuse.failed().toStdString();
        const auto at = [&](const char* name) { return mountPoint + u8("/") + u8(name); };
        // Raw file-system bytes for the direct system calls below.
        const auto name = [&](const char* n) { return QFile::encodeName(at(n)); };

        // The kernel refuses both for real.
        writeFile(at("probe"), "x");
        // Calling renameat2 and link directly proves the mount refuses both, so the successes
        // below come from the fallback.
        EXPECT_NE(::renameat2(AT_FDCWD, name("probe"), AT_FDCWD, name("probe2"), RENAME_NOREPLACE),
                  0);
        EXPECT_NE(::link(name("probe"), name("probe2")), 0);
        EXPECT_FALSE(QFileInfo(at("probe2")).exists());

        writeFile(at("talk.txt"), "spoken");
        EXPECT_TRUE(renameNoReplace(at("talk.txt"), at("talk_original.txt")));
        EXPECT_FALSE(QFileInfo(at("talk.txt")).exists());
        EXPECT_EQ(contentOf(at("talk_original.txt")), QByteArray("spoken"));

        ASSERT_TRUE(QDir().mkdir(at("folder.txt")));
        // No hard link can be made to a folder, so this rename depends on the fallback alone.
        EXPECT_TRUE(renameNoReplace(at("folder.txt"), at("folder_original.txt")));
        EXPECT_TRUE(QFileInfo(at("folder_original.txt")).isDir());

        // A missing source still fails through the fallback.
        EXPECT_FALSE(renameNoReplace(at("gone.txt"), at("gone_original.txt")));

        writeFile(at("again.txt"), "new");
        writeFile(at("again_original.txt"), "kept");
        EXPECT_FALSE(renameNoReplace(at("again.txt"), at("again_original.txt")));
        EXPECT_EQ(contentOf(at("again.txt")), QByteArray("new"));
        EXPECT_EQ(contentOf(at("again_original.txt")), QByteArray("kept"));

        // A folder and a link to nothing take the new names; the link's relative target "nowhere"
        // does not exist.
        ASSERT_TRUE(QDir().mkdir(at("dir_original.txt")));
        ASSERT_TRUE(QFile::link(u8("nowhere"), at("link_original.txt")));
        writeFile(at("dir.txt"), "new");
        writeFile(at("link.txt"), "new");
        EXPECT_FALSE(renameNoReplace(at("dir.txt"), at("dir_original.txt")));
        EXPECT_FALSE(renameNoReplace(at("link.txt"), at("link_original.txt")));
        EXPECT_TRUE(QFileInfo(at("dir_original.txt")).isDir());
        // The link itself survives even though its target does not exist.
        EXPECT_TRUE(QFileInfo(at("link_original.txt")).isSymLink());
        EXPECT_EQ(contentOf(at("link.txt")), QByteArray("new"));
    }
}
