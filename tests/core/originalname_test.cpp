#include "originalname.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platformfile.h"
#include "testutil.h"

using namespace vorlix;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray("<unreadable>");
    return file.readAll();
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
