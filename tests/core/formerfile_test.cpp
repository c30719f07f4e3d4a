// A Save that makes a new file where the opened transcript stood before Open
// renamed it: the file gets the transcript's permission bits, group and ACL,
// or fewer rights where the user may not give them, never more. Any other
// new name gets what a created file gets.

#include "formerfile.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>
#include <vector>

#include "faultutil.h"
#include "originalname.h"
#include "renamenoreplace.h"
#include "realfs.h"
#include "testutil.h"
#include "transcriptfile.h"

using namespace vorlix;

namespace {

constexpr char kAccess[] = "system.posix_acl_access";
constexpr char kDefault[] = "system.posix_acl_default";

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// An ACL as the kernel stores it in its attribute: a version, then entries
// of tag, permissions and id, ordered by tag and id.
struct AclEntry {
    quint16 tag;
    quint16 perm;
    quint32 id;
};
enum : quint16 { kUserObj = 1, kUser = 2, kGroupObj = 4, kGroup = 8, kMask = 0x10, kOther = 0x20 };
constexpr quint32 kNoId = quint32(-1);

QByteArray aclBytes(const std::vector<AclEntry>& entries) {
    QByteArray out;
    const auto put32 = [&](quint32 v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [&](quint16 v) { out.append(reinterpret_cast<const char*>(&v), 2); };
    put32(2);
    for (const AclEntry& e : entries) {
        put16(e.tag);
        put16(e.perm);
        put32(e.id);
    }
    return out;
}

std::optional<QByteArray> attribute(const QString& path, const char* name) {
    QByteArray value(1024, '\0');
    const ssize_t got = ::getxattr(encoded(path).constData(), name, value.data(), value.size());
    if (got < 0) return std::nullopt;
    value.resize(got);
    return value;
}

struct Look {
    mode_t mode;
    gid_t group;
    std::optional<QByteArray> acl;
    bool operator==(const Look& o) const {
        return mode == o.mode && group == o.group && acl == o.acl;
    }
};

void PrintTo(const Look& l, std::ostream* os) {
    *os << "mode " << std::oct << l.mode << std::dec << ", group " << l.group
        << (l.acl ? ", an ACL of " + std::to_string(l.acl->size()) + " bytes" : ", no ACL");
}

Look lookOf(const QString& path) {
    struct stat st {};
    ::stat(encoded(path).constData(), &st);
    return {st.st_mode & 07777, st.st_gid, attribute(path, kAccess)};
}

uid_t userId(const char* name) {
    const struct passwd* p = ::getpwnam(name);
    return p ? p->pw_uid : uid_t(-1);
}

gid_t groupId(const char* name) {
    const struct group* g = ::getgrnam(name);
    return g ? g->gr_gid : gid_t(-1);
}

// Renames path as the Open command does; what it was, for the Save.
std::optional<FormerFile> openAsOpenDoes(const QString& path) {
    const QString renamed = originalPath(path);
    if (!renameNoReplace(path, renamed)) return std::nullopt;
    return formerFileOf(path, renamed);
}

// Saves a line to name in the folder of the opened path, as Save does.
QString saveTo(const QString& opened, const QString& name, const FormerFile& former) {
    return errorOf([&] {
        writeTranscript(QFileInfo(opened).dir().filePath(name), encodeTranscript({u8("clean")}),
                        &former);
    });
}

class FormerFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        oldMask_ = ::umask(022);
    }
    void TearDown() override { ::umask(oldMask_); }

    QTemporaryDir dir_;
    mode_t oldMask_ = 0;
};

}  // namespace

// As root, every group and ACL may be given. Saved at the transcript's own
// name, the new file looks as the transcript did; at another name, as a
// created file does (0666 less the umask).
TEST_F(FormerFileTest, TheTranscriptsNameGetsItsPermissionsGroupAndAcl) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file any group needs root";
    const gid_t other = groupId("nogroup");
    const uid_t nobody = userId("nobody");
    if (other == gid_t(-1) || nobody == uid_t(-1)) GTEST_SKIP() << "no user nobody";
    const QByteArray readableByNobody = aclBytes({{kUserObj, 6, kNoId},
                                                  {kUser, 4, nobody},
                                                  {kGroupObj, 0, kNoId},
                                                  {kMask, 4, kNoId},
                                                  {kOther, 0, kNoId}});
    const struct {
        const char* name;
        mode_t mode;
        bool otherGroup;
        bool acl;
    } rows[] = {
        {"private", 0600, false, false},
        {"read by its group", 0640, true, false},
        {"read by a user its ACL names", 0640, false, true},
        {"for everyone", 0666, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString folder = dir_.filePath(u8(row.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + u8("/talk.txt");
        ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
        if (row.otherGroup) {
            ASSERT_EQ(::chown(encoded(path).constData(), uid_t(-1), other), 0);
        }
        ASSERT_EQ(::chmod(encoded(path).constData(), row.mode), 0);
        if (row.acl) {
            if (::setxattr(encoded(path).constData(), kAccess, readableByNobody.constData(),
                           readableByNobody.size(), 0) != 0)
                GTEST_SKIP() << "no ACLs here: " << ::strerror(errno);
        }
        const Look transcript = lookOf(path);

        const auto former = openAsOpenDoes(path);
        ASSERT_TRUE(former);
        EXPECT_EQ(saveTo(path, u8("talk.txt"), *former), QString());
        EXPECT_EQ(lookOf(path), transcript);
        EXPECT_EQ(contentOf(path), QByteArray("\xEF\xBB\xBF"
                                              "clean"));

        EXPECT_EQ(saveTo(path, u8("other.txt"), *former), QString());
        struct stat st {};
        ::stat(encoded(folder + u8("/other.txt")).constData(), &st);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
    }
}

// A folder whose default ACL lets a user in: a new file made there gets that
// ACL, but where a private transcript stood the new file must not.
TEST_F(FormerFileTest, AFoldersDefaultAclLetsNobodyIntoAPrivateTranscriptsPlace) {
    const uid_t nobody = userId("nobody");
    if (nobody == uid_t(-1)) GTEST_SKIP() << "no user nobody";
    const QString folder = dir_.filePath(u8("shared"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray letIn = aclBytes({{kUserObj, 7, kNoId},
                                       {kUser, 7, nobody},
                                       {kGroupObj, 5, kNoId},
                                       {kMask, 7, kNoId},
                                       {kOther, 5, kNoId}});
    if (::setxattr(encoded(folder).constData(), kDefault, letIn.constData(), letIn.size(), 0) != 0)
        GTEST_SKIP() << "no ACLs here: " << ::strerror(errno);
    const QString path = folder + u8("/talk.txt");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::removexattr(encoded(path).constData(), kAccess), 0);
    ASSERT_EQ(::chmod(encoded(path).constData(), 0600), 0);

    const auto former = openAsOpenDoes(path);
    ASSERT_TRUE(former);
    EXPECT_EQ(saveTo(path, u8("talk.txt"), *former), QString());
    EXPECT_EQ(lookOf(path).mode, 0600u);
    EXPECT_EQ(lookOf(path).acl, std::nullopt);
    // Another name takes the folder's default, as any new file there does.
    EXPECT_EQ(saveTo(path, u8("other.txt"), *former), QString());
    EXPECT_NE(lookOf(folder + u8("/other.txt")).acl, std::nullopt);
}

// As a user who is not in the transcript's group: the new file cannot have
// that group, so its group bits stay empty; it is then readable by its owner
// alone, never by the user's own group.
TEST_F(FormerFileTest, AGroupTheUserMayNotGiveLeavesTheGroupOut) {
    if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
    if (userId("nobody") == uid_t(-1) || groupId("nogroup") == gid_t(-1))
        GTEST_SKIP() << "no user nobody";
    const QStringList asNobody = {u8("setpriv"), u8("--reuid=nobody"), u8("--regid=nogroup"),
                                  u8("--clear-groups")};
    if (const QString e = realfs::run(asNobody + QStringList{u8("true")}); !e.isEmpty())
        GTEST_SKIP() << "cannot run as nobody: " << e.toStdString();
    ASSERT_EQ(::chmod(encoded(dir_.path()).constData(), 0755), 0);
    const QString folder = dir_.filePath(u8("files"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chown(encoded(folder).constData(), userId("nobody"), groupId("nogroup")), 0);
    const QString path = folder + u8("/talk.txt");
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    // Owned by nobody, in root's group, which may read it.
    ASSERT_EQ(::chown(encoded(path).constData(), userId("nobody"), 0), 0);
    ASSERT_EQ(::chmod(encoded(path).constData(), 0640), 0);

    QString said;
    EXPECT_EQ(realfs::run(asNobody + QStringList{u8(VORLIX_WRITE_CHILD), u8("--open-and-save"),
                                                 path, u8("clean")},
                          &said),
              QString())
        << said.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(encoded(path).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, userId("nobody"));
    EXPECT_EQ(st.st_gid, groupId("nogroup"));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(contentOf(path), QByteArray("\xEF\xBB\xBF"
                                          "clean"));
}
