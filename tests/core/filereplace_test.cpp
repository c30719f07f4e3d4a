// Writing a file whole: what the user keeps around each kind of target
// (owner, group, permission bits, links, extended attributes, ACLs), what is
// refused, and what stays after real faults: a device that fails when data
// are written back, a full disk, a file-size limit, a read-only mount, an
// immutable file, a folder another user may not write.

#include "filereplace.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "faultutil.h"
#include "realfs.h"
#include "testutil.h"
#include "vorlixerror.h"

using namespace vorlix;

namespace {

const QByteArray kOld("the earlier transcript\n");
const QByteArray kNew("the new transcript");

QByteArray bigText() {
    return QByteArray(200 * 1024, 'x');
}

QString cannot(const char* what, const QString& path, const char* reason) {
    return QStringLiteral("Cannot %1 file \"%2\": %3")
        .arg(QLatin1String(what), path, QLatin1String(reason));
}

bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

uid_t nobodyUid() {
    const passwd* pw = ::getpwnam("nobody");
    return pw ? pw->pw_uid : uid_t(-1);
}

gid_t groupId(const char* name) {
    const group* gr = ::getgrnam(name);
    return gr ? gr->gr_gid : gid_t(-1);
}

// An ACL in the form the kernel stores it in the system.posix_acl_* attributes.
struct AclEntry {
    quint16 tag;
    quint16 perm;
    quint32 id;
};
enum : quint16 { kUserObj = 1, kUser = 2, kGroupObj = 4, kMask = 0x10, kOther = 0x20 };
constexpr quint32 kNoId = 0xFFFFFFFF;

QByteArray aclValue(std::initializer_list<AclEntry> entries) {
    QByteArray out(4, '\0');
    qToLittleEndian<quint32>(2, out.data());
    for (const AclEntry& e : entries) {
        char buf[8];
        qToLittleEndian<quint16>(e.tag, buf);
        qToLittleEndian<quint16>(e.perm, buf + 2);
        qToLittleEndian<quint32>(e.id, buf + 4);
        out.append(buf, 8);
    }
    return out;
}

// What stands at a path as far as its users can tell, bytes aside: is it a
// link and where to, and for what it leads to: kind, owner, group,
// permission bits, number of links and extended attributes.
struct Look {
    bool exists = false;
    QByteArray linkText;  // empty unless the path is a symbolic link
    bool leadsSomewhere = false;
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    nlink_t links = 0;
    std::map<QByteArray, QByteArray> attributes;

    bool operator==(const Look&) const = default;
};

std::map<QByteArray, QByteArray> attributesOf(const QByteArray& p) {
    std::map<QByteArray, QByteArray> out;
    QByteArray names(65536, '\0');
    const ssize_t n = ::listxattr(p.constData(), names.data(), size_t(names.size()));
    if (n <= 0) return out;
    names.resize(n);
    for (const QByteArray& name : names.split('\0')) {
        if (name.isEmpty()) continue;
        QByteArray value(65536, '\0');
        const ssize_t v = ::getxattr(p.constData(), name.constData(), value.data(), 65536);
        value.resize(v < 0 ? 0 : v);
        out[name] = value;
    }
    return out;
}

Look lookOf(const QString& path) {
    const QByteArray p = encoded(path);
    Look look;
    struct stat st;
    if (::lstat(p.constData(), &st) != 0) return look;
    look.exists = true;
    if (S_ISLNK(st.st_mode)) {
        QByteArray text(4096, '\0');
        const ssize_t n = ::readlink(p.constData(), text.data(), size_t(text.size()));
        text.resize(n < 0 ? 0 : n);
        look.linkText = text;
        if (::stat(p.constData(), &st) != 0) return look;
    }
    look.leadsSomewhere = true;
    look.mode = st.st_mode;
    look.uid = st.st_uid;
    look.gid = st.st_gid;
    look.links = st.st_nlink;
    look.attributes = attributesOf(p);
    return look;
}

void PrintTo(const Look& l, std::ostream* os) {
    *os << (l.exists ? "" : "nothing ") << "link=\"" << l.linkText.toStdString() << "\" mode=0"
        << std::oct << l.mode << std::dec << " owner=" << l.uid << ":" << l.gid
        << " links=" << l.links << " attributes={";
    for (const auto& [name, value] : l.attributes)
        *os << name.toStdString() << "=" << value.toHex().toStdString() << " ";
    *os << "}";
}

// Runs undo steps on the way out, also when a test fails part-way.
class Undo {
public:
    ~Undo() {
        for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) (*it)();
    }
    void add(std::function<void()> step) { steps_.push_back(std::move(step)); }

private:
    std::vector<std::function<void()>> steps_;
};

class FileReplace : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString path(const QString& name) const { return dir_.filePath(name); }

    // A fresh folder for one case of a table.
    QString folder(const char* name) const {
        QDir(dir_.path()).mkpath(QString::fromUtf8(name));
        return path(QString::fromUtf8(name));
    }

    QTemporaryDir dir_;
};

}  // namespace

// Every case keeps the target's look, and every name of the file shows the
// new bytes afterwards; nothing else appears or goes in the folder.
TEST_F(FileReplace, KeepsWhatHangsOnTheFile) {
    const bool root = ::geteuid() == 0;
    struct Target {
        QString path;
        QStringList sameFile;  // further names that must show the new bytes
        QString skip;
        bool replaced = false;  // a new file takes the name in one step
    };
    struct Case {
        const char* name;
        std::function<Target(const QString& folder)> make;
    };
    const auto file = [](const QString& folder, mode_t mode) {
        const QString p = folder + u8("/talk.txt");
        writeFile(p, kOld);
        ::chmod(encoded(p).constData(), mode);
        return p;
    };
    const Case cases[] = {
        {"its own file, read-write for its owner only",
         [&](const QString& f) {
             return Target{file(f, 0600), {}, {}, true};
         }},
        {"its own file, wider open than new files are made",
         [&](const QString& f) {
             return Target{file(f, 0666), {}, {}, true};
         }},
        {"its own file with another group",
         [&](const QString& f) {
             const QString p = file(f, 0640);
             if (!root) return Target{p, {}, u8("giving a file any group needs root")};
             EXPECT_EQ(::chown(encoded(p).constData(), uid_t(-1), groupId("nogroup")), 0);
             return Target{p, {}, {}, true};
         }},
        {"a file with a second name",
         [&](const QString& f) {
             const QString p = file(f, 0644);
             EXPECT_EQ(::link(encoded(p).constData(), encoded(f + u8("/second.txt")).constData()),
                       0);
             return Target{p, {f + u8("/second.txt")}, {}};
         }},
        {"another user's file",
         [&](const QString& f) {
             const QString p = file(f, 0644);
             if (!root) return Target{p, {}, u8("giving a file away needs root")};
             EXPECT_EQ(::chown(encoded(p).constData(), nobodyUid(), groupId("nogroup")), 0);
             return Target{p, {}, {}};
         }},
        {"a file with a user attribute",
         [&](const QString& f) {
             const QString p = file(f, 0644);
             if (::setxattr(encoded(p).constData(), "user.interview", "third", 5, 0) != 0)
                 return Target{p, {}, u8("no user attributes here")};
             return Target{p, {}, {}, true};
         }},
        {"a file with an access ACL",
         [&](const QString& f) {
             const QString p = file(f, 0640);
             const QByteArray acl = aclValue({{kUserObj, 6, kNoId},
                                              {kUser, 4, nobodyUid()},
                                              {kGroupObj, 4, kNoId},
                                              {kMask, 4, kNoId},
                                              {kOther, 0, kNoId}});
             if (::setxattr(encoded(p).constData(), "system.posix_acl_access", acl.constData(),
                            size_t(acl.size()), 0) != 0)
                 return Target{p, {}, u8("no ACLs here")};
             return Target{p, {}, {}, true};
         }},
        {"a file without the ACL that its folder now gives new files",
         [&](const QString& f) {
             const QString p = file(f, 0644);
             const QByteArray acl = aclValue({{kUserObj, 7, kNoId},
                                              {kUser, 7, nobodyUid()},
                                              {kGroupObj, 5, kNoId},
                                              {kMask, 7, kNoId},
                                              {kOther, 5, kNoId}});
             if (::setxattr(encoded(f).constData(), "system.posix_acl_default", acl.constData(),
                            size_t(acl.size()), 0) != 0)
                 return Target{p, {}, u8("no ACLs here")};
             return Target{p, {}, {}, true};
         }},
        {"a symbolic link to a file in another folder",
         [&](const QString& f) {
             QDir(f).mkdir(u8("elsewhere"));
             const QString real = file(f + u8("/elsewhere"), 0644);
             const QString p = f + u8("/link.txt");
             EXPECT_EQ(::symlink("elsewhere/talk.txt", encoded(p).constData()), 0);
             return Target{p, {real}, {}};
         }},
    };
    QStringList skipped;
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString f = folder(QByteArray::number(++index).constData());
        const Target t = c.make(f);
        if (!t.skip.isEmpty()) {
            skipped << QString::fromUtf8(c.name) + u8(": ") + t.skip;
            continue;
        }
        const Look before = lookOf(t.path);
        const QStringList entries = entriesOf(f);
        struct stat old;
        ASSERT_EQ(::stat(encoded(t.path).constData(), &old), 0);
        const QString error = errorOf([&] { replaceFileContents(t.path, kNew); });
        EXPECT_EQ(error, QString());
        EXPECT_EQ(contentOf(t.path), kNew);
        for (const QString& other : t.sameFile)
            EXPECT_EQ(contentOf(other), kNew) << other.toStdString();
        EXPECT_EQ(lookOf(t.path), before);
        EXPECT_EQ(entriesOf(f), entries);
        struct stat now;
        ASSERT_EQ(::stat(encoded(t.path).constData(), &now), 0);
        EXPECT_EQ(now.st_ino != old.st_ino, t.replaced) << "a new file took the name";
    }
    if (!skipped.isEmpty()) GTEST_SKIP() << skipped.join(u8("; ")).toStdString();
}

TEST_F(FileReplace, ANewFileGetsTheUsualPermissions) {
    const struct {
        mode_t umask;
        mode_t mode;
    } cases[] = {{022, 0644}, {077, 0600}, {002, 0664}};
    for (const auto& c : cases) {
        const QString p = path(u8("new-") + QString::number(c.umask, 8) + u8(".txt"));
        const mode_t saved = ::umask(c.umask);
        const QString error = errorOf([&] { replaceFileContents(p, kNew); });
        ::umask(saved);
        EXPECT_EQ(error, QString());
        const Look look = lookOf(p);
        EXPECT_EQ(look.mode & 07777, c.mode) << std::oct << c.umask;
        EXPECT_EQ(look.uid, ::geteuid());
        EXPECT_EQ(contentOf(p), kNew);
    }
    EXPECT_EQ(entriesOf(dir_.path()),
              QStringList({u8("new-2.txt"), u8("new-22.txt"), u8("new-77.txt")}));
}

// A new file is made unnamed and named only once it is whole: it must still
// get what a file created at the name gets, the permission bits that the
// umask leaves or the ACL that the folder gives new files, on every kind of
// file system.
TEST_F(FileReplace, ANewFileGetsWhatACreatedFileGets) {
    const QByteArray defaultAcl = aclValue({{kUserObj, 6, kNoId},
                                            {kUser, 6, nobodyUid()},
                                            {kGroupObj, 4, kNoId},
                                            {kMask, 6, kNoId},
                                            {kOther, 0, kNoId}});
    realfs::Mounts mounts;
    QStringList bases = {folder("disk")};
    if (mounts.tmpfs(folder("tmpfs"), u8("1m")).isEmpty()) bases << path(u8("tmpfs"));
    QStringList skipped;
    for (const QString& base : bases) {
        for (const bool withAcl : {false, true}) {
            for (const mode_t mask : {mode_t(022), mode_t(077)}) {
                const QString f =
                    base + u8("/") + (withAcl ? u8("acl") : u8("plain")) + QString::number(mask, 8);
                SCOPED_TRACE(f.toStdString());
                ASSERT_TRUE(QDir().mkpath(f));
                if (withAcl &&
                    ::setxattr(encoded(f).constData(), "system.posix_acl_default",
                               defaultAcl.constData(), size_t(defaultAcl.size()), 0) != 0) {
                    skipped << base + u8(": no ACLs");
                    continue;
                }
                const QString saved = f + u8("/saved.txt");
                const QString created = f + u8("/created.txt");
                const mode_t before = ::umask(mask);
                const QString error = errorOf([&] { replaceFileContents(saved, kNew); });
                const int fd =
                    ::open(encoded(created).constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
                ::umask(before);
                EXPECT_EQ(error, QString());
                ASSERT_GE(fd, 0);
                ::close(fd);
                EXPECT_EQ(lookOf(saved), lookOf(created));
                EXPECT_EQ(contentOf(saved), kNew);
            }
        }
    }
    if (!skipped.isEmpty()) GTEST_SKIP() << skipped.join(u8("; ")).toStdString();
}

// Nothing is written to what is no file, nothing waits on a FIFO, and no
// link is followed to make a file at the place it names.
TEST_F(FileReplace, RefusesWhatIsNoFile) {
    const QString fifo = path(u8("pipe"));
    ASSERT_EQ(::mkfifo(encoded(fifo).constData(), 0644), 0);
    const QString readFifo = path(u8("read-pipe"));
    ASSERT_EQ(::mkfifo(encoded(readFifo).constData(), 0644), 0);
    const int reader = ::open(encoded(readFifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(QDir(dir_.path()).mkpath(u8("box/inside")));
    ASSERT_TRUE(writeFile(path(u8("plain.txt")), kOld));
    const QString socketPath = path(u8("socket"));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray sp = encoded(socketPath);
    ASSERT_LT(size_t(sp.size()), sizeof addr.sun_path);
    memcpy(addr.sun_path, sp.constData(), size_t(sp.size()));
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // A null device of the test's own: should the writer ever replace what a
    // link leads to, it must not be the system's /dev/null.
    const QString device = path(u8("null"));
    const bool haveDevice =
        ::mknod(encoded(device).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    const auto link = [&](const char* to, const char* name) {
        EXPECT_EQ(::symlink(to, encoded(path(u8(name))).constData()), 0);
        return path(u8(name));
    };

    const struct {
        const char* name;
        QString target;
        const char* reason;
    } cases[] = {
        {"a folder", path(u8("box")), "Is a directory"},
        {"a folder named with a slash at the end", path(u8("box/")), "Is a directory"},
        {"a file named with a slash at the end", path(u8("plain.txt/")), "Not a directory"},
        {"a FIFO that nobody reads", fifo, "not a regular file"},
        {"a FIFO that is being read", readFifo, "not a regular file"},
        {"a socket", socketPath, "not a regular file"},
        {"a link to a folder", link("box", "to-box.txt"), "Is a directory"},
        {"a link to a FIFO", link("pipe", "to-pipe.txt"), "not a regular file"},
        {"a device", haveDevice ? device : QString(), "not a regular file"},
        {"a link to a device", haveDevice ? link("null", "to-null.txt") : QString(),
         "not a regular file"},
        {"a link to a free name", link("victim.txt", "planted.txt"), "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.target.isEmpty()) continue;  // no device node without root
        const QStringList entries = entriesOf(dir_.path());
        const Look before = lookOf(c.target);
        EXPECT_EQ(errorOf([&] { replaceFileContents(c.target, kNew); }),
                  cannot("create", c.target, c.reason));
        EXPECT_EQ(entriesOf(dir_.path()), entries);
        EXPECT_EQ(lookOf(c.target), before);
    }
    EXPECT_EQ(entriesOf(path(u8("box"))), QStringList{u8("inside")});
    EXPECT_EQ(contentOf(path(u8("plain.txt"))), kOld);
    char byte;
    EXPECT_LE(::read(reader, &byte, 1), 0) << "the FIFO's reader got bytes";
    ::close(reader);
    ::close(sock);
}

// A write that fails part-way into a file written in place leaves it as it
// was. The file-size limit makes it fail for real, whoever runs the test.
TEST_F(FileReplace, AWriteInPlaceThatFailsPartWayLeavesTheOldBytes) {
    const QString real = path(u8("talk.txt"));
    ASSERT_TRUE(writeFile(real, kOld));
    const QString second = path(u8("second.txt"));
    ASSERT_EQ(::link(encoded(real).constData(), encoded(second).constData()), 0);
    const QString linked = path(u8("link.txt"));
    ASSERT_EQ(::symlink("talk.txt", encoded(linked).constData()), 0);

    for (const QString& target : {real, linked}) {
        SCOPED_TRACE(target.toStdString());
        const Look before = lookOf(target);
        const QStringList entries = entriesOf(dir_.path());
        rlimit saved{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        const sighandler_t oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = 4096;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        const QString error = errorOf([&] { replaceFileContents(target, bigText()); });
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::signal(SIGXFSZ, oldHandler);

        EXPECT_EQ(error, cannot("write", target, "File too large"));
        EXPECT_EQ(contentOf(real), kOld);
        EXPECT_EQ(contentOf(second), kOld);
        EXPECT_EQ(lookOf(target), before);
        EXPECT_EQ(entriesOf(dir_.path()), entries);
    }
}

// The kinds of target, each set up fresh in its own folder, for the fault
// tests: the user's own file (replaced by a rename), a file with a second
// name (written in place), and a free name (created).
struct TargetKind {
    const char* name;
    const char* file;        // the name saved to
    const char* secondName;  // a second link made to it, or nullptr
    bool exists;
};
const TargetKind kTargetKinds[] = {
    {"its own file", "talk.txt", nullptr, true},
    {"a file with a second name", "talk.txt", "second.txt", true},
    {"a free name", "new.txt", nullptr, false},
};

bool makeTarget(const QString& folder, const TargetKind& kind) {
    if (!kind.exists) return true;
    const QString p = folder + u8("/") + u8(kind.file);
    if (!writeFile(p, kOld)) return false;
    return !kind.secondName ||
           ::link(encoded(p).constData(),
                  encoded(folder + u8("/") + u8(kind.secondName)).constData()) == 0;
}

// Whatever the file system took before, the target holds its old bytes, no
// new file is left, and the error names the path and the system's reason.
void expectKept(const QString& folder, const TargetKind& kind, const QStringList& entries) {
    EXPECT_EQ(entriesOf(folder), entries);
    if (kind.exists) {
        EXPECT_EQ(contentOf(folder + u8("/") + u8(kind.file)), kOld);
    }
    if (kind.secondName) {
        EXPECT_EQ(contentOf(folder + u8("/") + u8(kind.secondName)), kOld);
    }
}

// The file system takes the data, the device fails when they are written
// back. Save must say so, and the device must hold the old state.
TEST_F(FileReplace, ADeviceThatFailsOnWriteBackKeepsTheOldFile) {
    for (const TargetKind& kind : kTargetKinds) {
        SCOPED_TRACE(kind.name);
        realfs::FailingDevice device;
        const QString root = folder(kind.name);
        if (const QString e = device.setUp(root); !e.isEmpty())
            GTEST_SKIP() << "cannot set up a loop device: " << e.toStdString();
        const QString fs = device.fs();
        ASSERT_TRUE(makeTarget(fs, kind));
        const QStringList entries = entriesOf(fs);
        ASSERT_EQ(device.fill(), QString());

        const QString target = fs + u8("/") + u8(kind.file);
        const QString error = errorOf([&] { replaceFileContents(target, bigText()); });
        EXPECT_TRUE(error == cannot("write", target, "No space left on device") ||
                    error == cannot("write", target, "Input/output error"))
            << error.toStdString();

        ASSERT_EQ(device.remount(), QString());
        expectKept(fs, kind, entries);
    }
}

TEST_F(FileReplace, AFullDiskKeepsTheOldFile) {
    for (const TargetKind& kind : kTargetKinds) {
        SCOPED_TRACE(kind.name);
        realfs::Mounts mounts;
        const QString small = folder(kind.name);
        if (const QString e = mounts.tmpfs(small, u8("64k")); !e.isEmpty())
            GTEST_SKIP() << "cannot mount a small file system: " << e.toStdString();
        ASSERT_TRUE(makeTarget(small, kind));
        // Some room is left, so the write first succeeds in part.
        ASSERT_TRUE(writeFile(small + u8("/filler"), QByteArray(44 * 1024, 'f')));
        const QStringList entries = entriesOf(small);

        const QString target = small + u8("/") + u8(kind.file);
        EXPECT_EQ(errorOf([&] { replaceFileContents(target, bigText()); }),
                  cannot("write", target, "No space left on device"));
        expectKept(small, kind, entries);
    }
}

TEST_F(FileReplace, AReadOnlyMountRefusesEveryTarget) {
    realfs::Mounts mounts;
    const QString writable = folder("writable");
    const QString readOnly = folder("read-only");
    for (const TargetKind& kind : kTargetKinds)
        ASSERT_TRUE(makeTarget(writable, kind)) << kind.name;
    if (const QString e = mounts.bind(writable, readOnly, true); !e.isEmpty())
        GTEST_SKIP() << "cannot make a read-only mount: " << e.toStdString();
    const QStringList entries = entriesOf(readOnly);
    for (const TargetKind& kind : kTargetKinds) {
        SCOPED_TRACE(kind.name);
        const QString target = readOnly + u8("/") + u8(kind.file);
        EXPECT_EQ(errorOf([&] { replaceFileContents(target, kNew); }),
                  cannot("create", target, "Read-only file system"));
        expectKept(readOnly, kind, entries);
    }
}

TEST_F(FileReplace, AnImmutableOrAppendOnlyFileIsRefused) {
    for (const char* flag : {"+i", "+a"}) {
        SCOPED_TRACE(flag);
        const QString f = folder(flag);
        const QString target = f + u8("/talk.txt");
        ASSERT_TRUE(writeFile(target, kOld));
        Undo undo;
        if (const QString e = realfs::run({u8("chattr"), u8(flag), target}); !e.isEmpty())
            GTEST_SKIP() << "cannot set the file's flag: " << e.toStdString();
        undo.add([target] { realfs::run({u8("chattr"), u8("-i"), u8("-a"), target}); });
        const QStringList entries = entriesOf(f);
        EXPECT_EQ(errorOf([&] { replaceFileContents(target, kNew); }),
                  cannot("create", target, "Operation not permitted"));
        EXPECT_EQ(contentOf(target), kOld);
        EXPECT_EQ(entriesOf(f), entries);
    }
}

// A file mounted over another cannot be replaced by a rename; it is written
// through, and the mounted file gets the text.
TEST_F(FileReplace, AFileThatIsAMountPointIsWrittenThrough) {
    realfs::Mounts mounts;
    const QString source = path(u8("source.txt"));
    ASSERT_TRUE(writeFile(source, kOld));
    const QString f = folder("over");
    const QString target = f + u8("/talk.txt");
    ASSERT_TRUE(writeFile(target, QByteArray("hidden underneath")));
    if (const QString e = mounts.bind(source, target, false); !e.isEmpty())
        GTEST_SKIP() << "cannot mount a file over another: " << e.toStdString();
    EXPECT_EQ(errorOf([&] { replaceFileContents(target, kNew); }), QString());
    EXPECT_EQ(contentOf(source), kNew);
    EXPECT_EQ(contentOf(target), kNew);
    EXPECT_EQ(entriesOf(f), QStringList{u8("talk.txt")});
}

// The writer run as another user (nobody), in a child process, against
// files and folders owned by root or by that user.
TEST_F(FileReplace, AsAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
    const uid_t nobody = nobodyUid();
    const gid_t nogroup = groupId("nogroup");
    if (nobody == uid_t(-1) || nogroup == gid_t(-1)) GTEST_SKIP() << "no user nobody";
    ASSERT_EQ(::chmod(encoded(dir_.path()).constData(), 0755), 0);
    const QString child = path(u8("writechild"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VORLIX_WRITE_CHILD), child));
    ASSERT_EQ(::chmod(encoded(child).constData(), 0755), 0);
    const QStringList asNobody = {u8("setpriv"), u8("--reuid=nobody"), u8("--regid=nogroup"),
                                  u8("--clear-groups")};
    if (const QString e = realfs::run(asNobody + QStringList{u8("true")}); !e.isEmpty())
        GTEST_SKIP() << "cannot run as nobody: " << e.toStdString();

    const auto own = [](const QString& p, uid_t uid, gid_t gid, mode_t mode) {
        EXPECT_EQ(::chown(encoded(p).constData(), uid, gid), 0) << p.toStdString();
        EXPECT_EQ(::chmod(encoded(p).constData(), mode), 0) << p.toStdString();
    };
    struct Case {
        const char* name;
        uid_t folderOwner;
        bool exists;
        uid_t fileOwner;
        gid_t fileGroup;
        mode_t fileMode;
        const char* reason;  // nullptr: the save succeeds
        const char* what = "create";
    };
    const Case cases[] = {
        {"its own file in a folder it may not write", 0, true, nobody, nogroup, 0644, nullptr},
        {"its own file with a group it is not in", nobody, true, nobody, 0, 0640, nullptr},
        {"a free name in a folder it may not write", 0, false, 0, 0, 0, "Permission denied"},
        // A file the user may not write is refused, though the folder would
        // let a rename replace it.
        {"root's file that it may only read, in a folder it may write", nobody, true, 0, 0, 0644,
         "Permission denied", "write"},
        {"its own read-only file, in a folder it may write", nobody, true, nobody, nogroup, 0444,
         "Permission denied", "write"},
        {"its own file that only others may write", nobody, true, nobody, 0, 0466,
         "Permission denied", "write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString f = folder(c.name);
        own(f, c.folderOwner, c.folderOwner == 0 ? 0 : nogroup, 0755);
        const QString target = f + u8("/talk.txt");
        if (c.exists) {
            ASSERT_TRUE(writeFile(target, kOld));
            own(target, c.fileOwner, c.fileGroup, c.fileMode);
        }
        const Look before = lookOf(target);
        const QStringList entries = entriesOf(f);

        QString said;
        const QString failed =
            realfs::run(asNobody + QStringList{child, target, u8("new text")}, &said);
        if (!c.reason) {
            EXPECT_EQ(failed, QString());
            EXPECT_EQ(contentOf(target), QByteArray("\xEF\xBB\xBFnew text"));
        } else {
            EXPECT_EQ(said, cannot(c.what, target, c.reason));
            if (c.exists) {
                EXPECT_EQ(contentOf(target), kOld);
            }
        }
        EXPECT_EQ(lookOf(target), before);
        EXPECT_EQ(entriesOf(f), entries);
    }
}
