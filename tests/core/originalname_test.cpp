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
#include "platformfile.h"
#include "testutil.h"

using namespace vorlix;

namespace {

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
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    void TearDown() override { setRenameFaultsForTesting({}); }
    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir_;
};

TEST_F(RenameNoReplace, MovesAFileToAFreeName) {
    writeFile(path("talk.txt"), "spoken");
    ASSERT_TRUE(renameNoReplace(path("talk.txt"), path("talk_original.txt")));
    EXPECT_FALSE(QFile::exists(path("talk.txt")));
    EXPECT_EQ(contentOf(path("talk_original.txt")), QByteArray("spoken"));
}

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

TEST_F(RenameNoReplace, FailsWhenTheFileIsGone) {
    EXPECT_FALSE(renameNoReplace(path("gone.txt"), path("gone_original.txt")));
    EXPECT_FALSE(QFile::exists(path("gone_original.txt")));
}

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
        RenameFaults faults;
    };
    const Way ways[] = {
        {"no-replace rename", {}},
        {"hard link: the rename flag unknown", {EINVAL, 0}},
        {"hard link: no renameat2", {ENOSYS, 0}},
        {"hard link: the rename flag unsupported", {EOPNOTSUPP, 0}},
        {"look, then rename: no hard links", {EINVAL, EPERM}},
        {"look, then rename: no link call", {ENOSYS, ENOSYS}},
        {"look, then rename: links unsupported", {EOPNOTSUPP, EOPNOTSUPP}},
    };
    struct Taken {
        const char* name;
        std::function<bool(const QString&)> make;  // puts something at the new name
        std::function<bool(const QString&)> stillThere;
    };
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
             writeFile(p + u8(".target"), "kept");
             return QFile::link(p + u8(".target"), p);
         },
         [](const QString& p) { return QFileInfo(p).isSymLink() && contentOf(p) == "kept"; }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        setRenameFaultsForTesting(way.faults);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const auto at = [&](const char* name) { return folder.filePath(u8(name)); };

        writeFile(at("free.txt"), "spoken");
        EXPECT_TRUE(renameNoReplace(at("free.txt"), at("free_original.txt")));
        EXPECT_FALSE(QFileInfo(at("free.txt")).exists());
        EXPECT_EQ(contentOf(at("free_original.txt")), QByteArray("spoken"));

        // No hard link can be made to a folder, so the link ways fall back
        // for a folder for real.
        ASSERT_TRUE(QDir().mkpath(at("folder.txt/inner")));
        EXPECT_TRUE(renameNoReplace(at("folder.txt"), at("folder_original.txt")));
        EXPECT_TRUE(QFileInfo(at("folder_original.txt/inner")).isDir());
        EXPECT_FALSE(QFileInfo(at("folder.txt")).exists());

        EXPECT_FALSE(renameNoReplace(at("gone.txt"), at("gone_original.txt")));
        EXPECT_FALSE(QFileInfo(at("gone_original.txt")).exists());

        for (const Taken& taken : takens) {
            SCOPED_TRACE(taken.name);
            const QString from = at("talk.txt");
            const QString to = at("talk_original.txt");
            writeFile(from, "new");
            ASSERT_TRUE(taken.make(to));
            EXPECT_FALSE(renameNoReplace(from, to));
            EXPECT_EQ(contentOf(from), QByteArray("new"));
            EXPECT_TRUE(taken.stillThere(to));
            QFile::remove(from);
            QFile::remove(to);
            QDir().rmdir(to);
        }
    }
}

// A refusal that is not the file system lacking a call ends the rename at
// once: nothing further is tried, even though the new name is free.
TEST_F(RenameNoReplace, ARealRefusalIsNotWorkedAround) {
    struct Case {
        const char* name;
        RenameFaults faults;
    };
    const Case cases[] = {
        {"rename: permission denied", {EACCES, 0}},
        {"rename: not permitted", {EPERM, 0}},
        {"rename: read-only file system", {EROFS, 0}},
        {"rename: name taken", {EEXIST, 0}},
        {"rename: file gone", {ENOENT, 0}},
        {"rename: name too long", {ENAMETOOLONG, 0}},
        {"rename: no space", {ENOSPC, 0}},
        {"rename: input/output error", {EIO, 0}},
        {"link: permission denied", {EINVAL, EACCES}},
        {"link: read-only file system", {EINVAL, EROFS}},
        {"link: name taken", {EINVAL, EEXIST}},
        {"link: file gone", {EINVAL, ENOENT}},
        {"link: too many links", {EINVAL, EMLINK}},
        {"link: no space", {EINVAL, ENOSPC}},
        {"link: input/output error", {ENOSYS, EIO}},
    };
    const QString from = path("talk.txt");
    const QString to = path("talk_original.txt");
    writeFile(from, "spoken");
    for (const Case& c : cases) {
        setRenameFaultsForTesting(c.faults);
        EXPECT_FALSE(renameNoReplace(from, to)) << c.name;
        EXPECT_EQ(contentOf(from), QByteArray("spoken")) << c.name;
        EXPECT_FALSE(QFileInfo(to).exists() || QFileInfo(to).isSymLink()) << c.name;
    }
}

// A FUSE mount without a no-replace rename and without hard links, as some
// shared folders are: the kernel itself refuses both, and the rename still
// moves to a free name and keeps a taken one.
TEST_F(RenameNoReplace, AMountWithoutNoReplaceRenameOrHardLinks) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a FUSE file system needs root";
    struct Mount {
        const char* name;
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
        const QString backing = path(m.name) + u8(".backing");
        const QString mountPoint = path(m.name);
        ASSERT_TRUE(QDir().mkdir(backing) && QDir().mkdir(mountPoint));
        FuseMount fuse(backing, mountPoint, m.renameAnswer, m.linkAnswer);
        if (!fuse.failed().isEmpty()) GTEST_SKIP() << fuse.failed().toStdString();
        const auto at = [&](const char* name) { return mountPoint + u8("/") + u8(name); };
        const auto name = [&](const char* n) { return QFile::encodeName(at(n)); };

        // The kernel refuses both for real.
        writeFile(at("probe"), "x");
        EXPECT_NE(::renameat2(AT_FDCWD, name("probe"), AT_FDCWD, name("probe2"), RENAME_NOREPLACE),
                  0);
        EXPECT_NE(::link(name("probe"), name("probe2")), 0);
        EXPECT_FALSE(QFileInfo(at("probe2")).exists());

        writeFile(at("talk.txt"), "spoken");
        EXPECT_TRUE(renameNoReplace(at("talk.txt"), at("talk_original.txt")));
        EXPECT_FALSE(QFileInfo(at("talk.txt")).exists());
        EXPECT_EQ(contentOf(at("talk_original.txt")), QByteArray("spoken"));

        ASSERT_TRUE(QDir().mkdir(at("folder.txt")));
        EXPECT_TRUE(renameNoReplace(at("folder.txt"), at("folder_original.txt")));
        EXPECT_TRUE(QFileInfo(at("folder_original.txt")).isDir());

        EXPECT_FALSE(renameNoReplace(at("gone.txt"), at("gone_original.txt")));

        writeFile(at("again.txt"), "new");
        writeFile(at("again_original.txt"), "kept");
        EXPECT_FALSE(renameNoReplace(at("again.txt"), at("again_original.txt")));
        EXPECT_EQ(contentOf(at("again.txt")), QByteArray("new"));
        EXPECT_EQ(contentOf(at("again_original.txt")), QByteArray("kept"));

        ASSERT_TRUE(QDir().mkdir(at("dir_original.txt")));
        ASSERT_TRUE(QFile::link(u8("nowhere"), at("link_original.txt")));
        writeFile(at("dir.txt"), "new");
        writeFile(at("link.txt"), "new");
        EXPECT_FALSE(renameNoReplace(at("dir.txt"), at("dir_original.txt")));
        EXPECT_FALSE(renameNoReplace(at("link.txt"), at("link_original.txt")));
        EXPECT_TRUE(QFileInfo(at("dir_original.txt")).isDir());
        EXPECT_TRUE(QFileInfo(at("link_original.txt")).isSymLink());
        EXPECT_EQ(contentOf(at("link.txt")), QByteArray("new"));
    }
}
