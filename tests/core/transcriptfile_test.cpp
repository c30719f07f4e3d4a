#include "transcriptfile.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "faultutil.h"
#include "readguard.h"
#include "realfs.h"
#include "syscallfaults.h"
#include "testutil.h"
#include "vorlixerror.h"

using namespace vorlix;

namespace {

const QString kNoMapping = QString::fromLatin1(kNoMappingMessage);

template <size_t N>
QByteArray bytes(const char (&s)[N]) {
    return QByteArray(s, qsizetype(N - 1));  // embedded zero bytes included
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
}

QStringList texts(std::initializer_list<QString> items) {
    return QStringList(items);
}

class TranscriptFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir_;
};

// The writer child run by a user whom permission bits bind: nobody, through
// setpriv, when the tests run as root (as CI does), else the user they run
// as. The child is copied into folder, which is opened to that user: the
// build tree need not be.
class UnprivilegedChild {
public:
    explicit UnprivilegedChild(const QString& folder) : child_(folder + u8("/writechild")) {
        if (::geteuid() == 0) {
            const passwd* pw = ::getpwnam("nobody");
            const group* gr = ::getgrnam("nogroup");
            if (!pw || !gr) {
                failed_ = u8("no user nobody or group nogroup");
                return;
            }
            uid_ = pw->pw_uid;
            gid_ = gr->gr_gid;
            prefix_ = {u8("setpriv"), u8("--reuid=nobody"), u8("--regid=nogroup"),
                       u8("--clear-groups")};
        }
        if (!QFile::copy(QStringLiteral(VORLIX_WRITE_CHILD), child_) || !own(child_, 0755) ||
            ::chmod(QFile::encodeName(folder).constData(), 0755) != 0) {
            failed_ = u8("cannot put the child where that user can run it");
            return;
        }
        if (!prefix_.isEmpty()) {
            if (const QString e = realfs::run(prefix_ + QStringList{u8("true")}); !e.isEmpty())
                failed_ = u8("cannot run as nobody: ") + e;
        }
    }

    // Why the child cannot run; empty when it can.
    const QString& failed() const { return failed_; }

    // Gives path to the child's user, with mode.
    bool own(const QString& path, mode_t mode) const {
        const QByteArray p = QFile::encodeName(path);
        return ::chown(p.constData(), uid_, gid_) == 0 && ::chmod(p.constData(), mode) == 0;
    }

    // As realfs::run, with the child's arguments.
    QString run(const QStringList& args, QString* said) const {
        return realfs::run(prefix_ + QStringList{child_} + args, said);
    }

private:
    QString child_;
    QStringList prefix_;
    uid_t uid_ = ::geteuid();
    gid_t gid_ = ::getegid();
    QString failed_;
};

}  // namespace

TEST_F(TranscriptFiles, DecodesLineEndsAndTheByteOrderMark) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    };
    const QString feff(QChar(0xFEFF));
    const Case cases[] = {
        {"empty file", bytes(""), {}},
        {"byte-order mark only", bytes("\xEF\xBB\xBF"), {}},
        {"LF", bytes("a\nb"), texts({u8("a"), u8("b")})},
        {"CR LF, one at the end", bytes("a\r\nb\r\n"), texts({u8("a"), u8("b")})},
        {"lone CR", bytes("a\rb"), texts({u8("a"), u8("b")})},
        {"LF CR is two line ends", bytes("a\n\rb"), texts({u8("a"), u8(""), u8("b")})},
        {"two LF at the end", bytes("a\n\n"), texts({u8("a"), u8("")})},
        {"LF alone", bytes("\n"), texts({u8("")})},
        {"CR alone", bytes("\r"), texts({u8("")})},
        {"CR CR LF", bytes("a\r\r\nb"), texts({u8("a"), u8(""), u8("b")})},
        {"mark then CR LF lines",
         bytes("\xEF\xBB\xBF"
               "a\r\nb"),
         texts({u8("a"), u8("b")})},
        {"a second mark stays",
         bytes("\xEF\xBB\xBF\xEF\xBB\xBF"
               "a"),
         texts({feff + u8("a")})},
        {"a mark inside stays",
         bytes("a\n\xEF\xBB\xBF"
               "b"),
         texts({u8("a"), feff + u8("b")})},
        {"blanks around a line stay", bytes("  a \t\n\t"), texts({u8("  a \t"), u8("\t")})},
        {"no other character ends a line",
         bytes("a\0b\fc\xE2\x80\xA8"
               "d\x0b"
               "e\xC2\x85"
               "f\xE2\x80\xA9"
               "g"),
         texts({QStringLiteral("a") + QChar(0) +
                u8("b\fc\u2028d\x0b"
                   "e\u0085f\u2029g")})},
        {"valid edges of UTF-8", bytes("\xEF\xBF\xBD\xEF\xBF\xBF\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"),
         texts({QStringLiteral("\uFFFD\uFFFF\U0001F600\U0010FFFF")})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeTranscript(c.bytes).toStringList(), c.lines) << c.name;
        writeFile(path("in.txt"), c.bytes);
        EXPECT_EQ(readTranscript(path("in.txt")).toStringList(), c.lines) << c.name << " (file)";
    }
}

TEST_F(TranscriptFiles, InvalidUtf8FailsAsAWhole) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray longText;
    for (int i = 0; i < 2000; ++i) longText += "a valid line\n";
    const Case cases[] = {
        {"a byte above 7F from a single-byte code page", bytes("caf\xe9")},
        {"UTF-16 with its byte-order mark", bytes("\xFF\xFE"
                                                  "a\0\n\0")},
        {"UTF-16 big-endian with its byte-order mark", bytes("\xFE\xFF\0a")},
        {"a two-byte sequence cut off at the end", bytes("caf\xC3")},
        {"a three-byte sequence cut off at the end", bytes("a\xE2\x82")},
        {"a byte-order mark cut off", bytes("\xEF\xBB")},
        {"a sequence cut off before more text", bytes("\xE2\x82"
                                                      "a")},
        {"an overlong slash", bytes("\xC0\xAF")},
        {"an overlong three-byte form", bytes("\xE0\x80\xAF")},
        {"an encoded surrogate", bytes("\xED\xA0\x80")},
        {"beyond U+10FFFF", bytes("\xF4\x90\x80\x80")},
        {"a stray continuation byte", bytes("a\x80"
                                            "b")},
        {"one bad byte far into valid text", longText + bytes("\xFF") + longText},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf([&] { decodeTranscript(c.bytes); }), kNoMapping) << c.name;
        writeFile(path("in.txt"), c.bytes);
        EXPECT_EQ(errorOf([&] { readTranscript(path("in.txt")); }), kNoMapping)
            << c.name << " (file)";
    }
}

TEST_F(TranscriptFiles, AFileThatCannotBeOpenedNamesThePathAndTheReason) {
    const QString missing = path("gone.txt");
    const QString message = errorOf([&] { readTranscript(missing); });
    EXPECT_TRUE(message.contains(missing)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("No such file or directory")))
        << message.toStdString();

    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder.txt")));
    const QString folder = path("folder.txt");
    const QString folderMessage = errorOf([&] { readTranscript(folder); });
    EXPECT_TRUE(folderMessage.contains(folder)) << folderMessage.toStdString();
}

// Open in a child whose system calls fail on demand: a call that a signal
// interrupts (as on NFS and FUSE) is made again and the file is read; a
// refusal stays a failure.
TEST_F(TranscriptFiles, AnInterruptedOpenIsTriedAgain) {
    const QString in = path("talk_original.txt");
    writeFile(in,
              "\xEF\xBB\xBF"
              "first\nsecond");
    const struct {
        const char* faults;
        const char* reason;  // nullptr: the lines are read
    } cases[] = {
        {"open:1:EINTR:2,openat:1:EINTR:2", nullptr},
        {"fstatat:1:EINTR:2", nullptr},
        {"fstat:1:EINTR:2", nullptr},
        {"read:1:EINTR:2", nullptr},
        {"open:1:EACCES,openat:1:EACCES", "Permission denied"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.faults);
        const QString log = path("faults") + QString::number(++index);
        QString said;
        syscallfaults::run({QStringLiteral(VORLIX_WRITE_CHILD), u8("--read"), in},
                           {u8(c.faults), dir_.path(), log}, &said);
        EXPECT_FALSE(contentOf(log).isEmpty()) << "no fault was made";
        if (!c.reason) {
            EXPECT_EQ(said, u8("first\nsecond"));
        } else {
            EXPECT_EQ(said, QStringLiteral("Cannot open file \"%1\": %2").arg(in, u8(c.reason)));
        }
    }
}

// Open's rename, interrupted by a signal, is made again: the file is
// renamed and read.
TEST_F(TranscriptFiles, AnInterruptedRenameIsTriedAgain) {
    const char* const cases[] = {
        "renameat2:1:EINTR:2",
        // A file system without a no-replace rename: a hard link, then the
        // old name removed.
        "renameat2:1:EINVAL,linkat:1:EINTR:2,unlinkat:1:EINTR",
        // Nor hard links: the name is looked at, then renamed.
        "renameat2:1:EINVAL,linkat:1:EPERM,fstatat:1:EINTR,renameat:1:EINTR:2",
    };
    int index = 0;
    for (const char* faults : cases) {
        SCOPED_TRACE(faults);
        const QString name = QStringLiteral("talk%1").arg(++index);
        const QString in = dir_.filePath(name + u8(".txt"));
        writeFile(in, "first\nsecond");
        const QString log = dir_.filePath(name + u8(".faults"));
        QString said;
        syscallfaults::run({QStringLiteral(VORLIX_WRITE_CHILD), u8("--open"), in},
                           {u8(faults), dir_.path(), log}, &said);
        for (const QByteArray& fault : QByteArray(faults).split(','))
            EXPECT_TRUE(contentOf(log).contains(fault.left(fault.indexOf(':')) + ' '))
                << fault.toStdString() << " was not made";
        EXPECT_EQ(said, u8("first\nsecond"));
        EXPECT_EQ(contentOf(dir_.filePath(name + u8("_original.txt"))),
                  QByteArray("first\nsecond"));
        EXPECT_FALSE(QFile::exists(in));
    }
}

// Run as a user whom the permission bits bind (root reads any file).
TEST_F(TranscriptFiles, AnUnreadableFileNamesThePathAndTheReason) {
    const UnprivilegedChild child(dir_.path());
    if (!child.failed().isEmpty()) GTEST_SKIP() << child.failed().toStdString();
    const QString locked = path("locked.txt");
    writeFile(locked, "a");
    ASSERT_TRUE(child.own(locked, 0));
    QString said;
    EXPECT_NE(child.run({u8("--read"), locked}, &said), QString());
    EXPECT_EQ(said, QStringLiteral("Cannot open file \"%1\": Permission denied").arg(locked));
}

namespace {

QString notRegular(const QString& path) {
    return QStringLiteral("Cannot open file \"%1\": not a regular file").arg(path);
}

// The system's reason when a call that makes an entry fails, else empty.
QString madeOr(int result) {
    return result == 0 ? QString() : QString::fromLocal8Bit(std::strerror(errno));
}

QString makeFifo(const QString& p) {
    return madeOr(::mkfifo(QFile::encodeName(p), 0600));
}

QString makeLink(const QString& target, const QString& p) {
    return madeOr(::symlink(QFile::encodeName(target), QFile::encodeName(p)));
}

QString makeSocket(const QString& p) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return QString::fromLocal8Bit(std::strerror(errno));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(p);
    if (size_t(name.size()) >= sizeof addr.sun_path) return QStringLiteral("path too long");
    std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    const QString made = madeOr(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
    ::close(fd);  // the name stays, as a socket no one listens on
    return made;
}

}  // namespace

// Anything but a regular file is refused before a byte of it is read: a FIFO
// with no writer would hold the read for ever, /dev/zero would fill memory.
TEST_F(TranscriptFiles, RefusesWhatIsNotARegularFile) {
    struct Case {
        const char* name;
        std::function<QString(const QString&)> make;
    };
    const QString fifo = path("fifo");
    ASSERT_EQ(makeFifo(fifo), QString());
    const Case cases[] = {
        {"a FIFO", makeFifo},
        {"a link to a FIFO", [&](const QString& p) { return makeLink(fifo, p); }},
        {"a folder", [](const QString& p) { return madeOr(::mkdir(QFile::encodeName(p), 0700)); }},
        {"a link to a folder", [&](const QString& p) { return makeLink(dir_.path(), p); }},
        {"a link to /dev/zero", [](const QString& p) { return makeLink(u8("/dev/zero"), p); }},
        {"a link to /dev/null", [](const QString& p) { return makeLink(u8("/dev/null"), p); }},
        {"a socket", makeSocket},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString p = path("X%1.txt").arg(++n);
        ASSERT_EQ(c.make(p), QString()) << c.name;
        QString message;
        bool unblocked = false;
        {
            ReadGuard guard(p);
            message = errorOf([&] { readTranscript(p); });
            unblocked = guard.unblocked();
        }
        EXPECT_EQ(message, notRegular(p)) << c.name;
        EXPECT_FALSE(unblocked) << c.name << ": the read waited on the FIFO";
    }
}

TEST_F(TranscriptFiles, RefusesADeviceNode) {
    const QString p = path("zero.txt");
    // The numbers of /dev/zero: a device that never ends.
    const QString made = madeOr(::mknod(QFile::encodeName(p), S_IFCHR | 0600, makedev(1, 5)));
    if (!made.isEmpty()) GTEST_SKIP() << "cannot make a device node here: " << made.toStdString();
    ReadGuard guard;
    EXPECT_EQ(errorOf([&] { readTranscript(p); }), notRegular(p));
}

// The size a file states is only where the read starts: the kernel's own
// files state 0 or a page and hold something else, as a file that grows or
// shrinks while it is read does.
TEST(ReadTranscript, ReadsToTheEndWhateverTheSizeSays) {
    struct Case {
        const char* path;
        std::function<void(const QStringList&)> expect;
    };
    const Case cases[] = {
        {"/proc/self/status",  // states 0 bytes, holds far more
         [](const QStringList& lines) {
             ASSERT_GT(lines.size(), 5);
             EXPECT_TRUE(lines.first().startsWith(u8("Name:"))) << lines.first().toStdString();
             EXPECT_TRUE(lines.last().startsWith(u8("nonvoluntary_ctxt_switches:")))
                 << lines.last().toStdString();
         }},
        {"/sys/devices/system/cpu/online",  // states a page, holds a few bytes
         [](const QStringList& lines) {
             QFile file(u8("/sys/devices/system/cpu/online"));
             ASSERT_TRUE(file.open(QIODevice::ReadOnly));
             EXPECT_EQ(lines, QString::fromLatin1(file.readAll()).split(u'\n', Qt::SkipEmptyParts));
         }},
    };
    std::string missing;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        if (!QFileInfo::exists(u8(c.path))) {
            missing += std::string(" ") + c.path;
            continue;
        }
        c.expect(readTranscript(u8(c.path)).toStringList());
    }
    if (!missing.empty()) GTEST_SKIP() << "not on this machine:" << missing;
}

TEST(ReadTranscript, AFailedReadNamesThePathAndTheReason) {
    // A process's own memory, read from address 0, which is never mapped.
    EXPECT_EQ(errorOf([] { readTranscript(u8("/proc/self/mem")); }),
              u8("Cannot read file \"/proc/self/mem\": Input/output error"));
}

namespace {

// A text of UTF-16 code units, lone surrogates included.
QString units(std::initializer_list<char16_t> codeUnits) {
    return QString(reinterpret_cast<const QChar*>(codeUnits.begin()), qsizetype(codeUnits.size()));
}

}  // namespace

TEST(EncodeTranscript, ByteOrderMarkThenLinesJoinedByLf) {
    struct Case {
        QStringList lines;
        QByteArray bytes;
    };
    const Case cases[] = {
        {texts({u8("A"), u8("B")}), bytes("\xEF\xBB\xBF"
                                          "A\nB")},
        {texts({u8("A")}), bytes("\xEF\xBB\xBF"
                                 "A")},
        {texts({u8("A"), u8(""), u8("B")}), bytes("\xEF\xBB\xBF"
                                                  "A\n\nB")},
        {texts({u8("A"), u8("")}), bytes("\xEF\xBB\xBF"
                                         "A\n")},
        {texts({}), bytes("\xEF\xBB\xBF")},
        {texts({u8("")}), bytes("\xEF\xBB\xBF")},
        {texts({u8("\u00e9")}), bytes("\xEF\xBB\xBF\xC3\xA9")},
        {texts({u8("a"), u8("b"), u8("c"), u8(""), u8("d")}), bytes("\xEF\xBB\xBF"
                                                                    "a\nb\nc\n\nd")},
        // One to three bytes a character, at the edges of each length, also
        // behind runs of plain letters.
        {texts({u8("\x7F\u0080\u07FF\u0800\uFFFF"), u8("abcd\u00e9fgh\u20AC")}),
         bytes("\xEF\xBB\xBF\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\n"
               "abcd\xC3\xA9"
               "fgh\xE2\x82\xAC")},
        // A byte-order mark inside the text is written like any character.
        {QStringList{units({0xFEFF, u'a'}), units({u'b', 0xFEFF})}, bytes("\xEF\xBB\xBF\xEF\xBB\xBF"
                                                                          "a\nb\xEF\xBB\xBF")},
        {texts({u8("\U0001F600x\U0010FFFF")}),
         bytes("\xEF\xBB\xBF\xF0\x9F\x98\x80x\xF4\x8F\xBF\xBF")},
        // A surrogate that is not half of a pair becomes "?", one for each.
        {QStringList{units({0xD800}), units({u'a', 0xDC00, u'b'}), units({0xDC00, 0xD800}),
                     units({0xD83D, 0xD83D, 0xDE00})},
         bytes("\xEF\xBB\xBF?\na?b\n??\n?\xF0\x9F\x98\x80")},
        // A pair is never made across the line end between two lines.
        {QStringList{units({u'a', 0xD83D}), units({0xDE00, u'b'})}, bytes("\xEF\xBB\xBF"
                                                                          "a?\n?b")},
        // Nothing is added or taken away at a CR or a zero.
        {texts({u8("a\rb"), u8("\r\n")}), bytes("\xEF\xBB\xBF"
                                                "a\rb\n\r\n")},
        {QStringList{units({u'a', 0, u'b'})}, bytes("\xEF\xBB\xBF"
                                                    "a\0b")},
    };
    for (const Case& c : cases) {
        const std::string name = c.lines.join(u'|').toStdString();
        EXPECT_EQ(encodeTranscript(c.lines), c.bytes) << name;
        EXPECT_EQ(encodeJoinedTranscript(c.lines.join(u'\n')), c.bytes) << name;
    }
}

// The line visitor runs twice: once to size the buffer, once to fill it. One
// that gives lines of another length the second time is refused; it never
// writes past the buffer (the sanitizer build would stop there) and never
// leaves bytes of it unwritten. Other characters of the same byte length
// are written as given: the check guards the buffer, not the lines.
TEST(EncodeTranscript, AVisitorWhoseSecondPassDiffersIsRefused) {
    struct Case {
        const char* name;
        QStringList first;
        QStringList second;
        bool refused;
    };
    const QString longLine(1000, u'a');
    const Case cases[] = {
        {"the same lines", texts({u8("abc"), u8("\u00e9")}), texts({u8("abc"), u8("\u00e9")}),
         false},
        {"same byte length, other characters", texts({u8("\u00e9")}), texts({u8("ab")}), false},
        {"a longer line", texts({u8("abc")}), texts({u8("abcd")}), true},
        {"a long line one longer", QStringList{longLine}, QStringList{longLine + u8("a")}, true},
        {"a line more", texts({u8("abc")}), texts({u8("abc"), u8("d")}), true},
        {"an empty line more", texts({u8("abc")}), texts({u8("abc"), u8("")}), true},
        {"as many code units, more bytes", texts({u8("abc")}), texts({u8("ab\u20AC")}), true},
        {"a pair in place of a lone surrogate", QStringList{units({u'a', 0xD83D})},
         QStringList{units({u'a', 0xD83D, 0xDE00})}, true},
        {"a shorter line", texts({u8("abcd")}), texts({u8("abc")}), true},
        {"a line less", texts({u8("abc"), u8("d")}), texts({u8("abc")}), true},
        {"no lines at all", texts({u8("abc")}), texts({}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int pass = 0;
        const auto encode = [&] {
            return encodeTranscript([&](const LineVisitor& take) {
                for (const QString& line : pass++ == 0 ? c.first : c.second) take(line);
            });
        };
        if (c.refused) {
            EXPECT_THROW(encode(), std::logic_error);
        } else {
            EXPECT_EQ(encode(), bytes("\xEF\xBB\xBF") + c.second.join(u'\n').toUtf8());
        }
        EXPECT_EQ(pass, 2);
    }
}

TEST(EncodeTranscript, SameBytesAsQtsUtf8OfTheJoinedLines) {
    // The file used to be the mark and QString::toUtf8 of the lines joined
    // with LF; random code units, lone and paired surrogates among them, give
    // the same bytes now.
    const char16_t pool[] = {u'a',   u'b',   u' ',   u'\r',  0,      0x7F,   0x80,   0x7FF, 0x800,
                             0xD7FF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFEFF, 0xFFFF};
    for (quint32 seed = 1; seed <= 200; ++seed) {
        QRandomGenerator rng(seed);
        QStringList lines;
        for (int n = rng.bounded(6); n > 0; --n) {
            QString line;
            for (int k = rng.bounded(24); k > 0; --k)
                line += QChar(pool[rng.bounded(int(std::size(pool)))]);
            lines.append(line);
        }
        const QByteArray expected = bytes("\xEF\xBB\xBF") + lines.join(u'\n').toUtf8();
        ASSERT_EQ(encodeTranscript(lines), expected) << "seed " << seed;
        ASSERT_EQ(encodeJoinedTranscript(lines.join(u'\n')), expected) << "seed " << seed;
    }
}

TEST_F(TranscriptFiles, WriteCreatesAndReplaces) {
    const QString out = path("talk.txt");
    writeTranscript(out, texts({u8("first"), u8("second line")}));
    EXPECT_EQ(contentOf(out), bytes("\xEF\xBB\xBF"
                                    "first\nsecond line"));

    // A shorter text replaces a longer one completely.
    writeTranscript(out, texts({u8("A"), u8("B")}));
    EXPECT_EQ(contentOf(out), bytes("\xEF\xBB\xBF"
                                    "A\nB"));
    EXPECT_EQ(entriesOf(dir_.path()), texts({u8("talk.txt")}));
}

TEST_F(TranscriptFiles, WrittenLinesReadBackTheSameButForAnEmptyLastLine) {
    const QString out = path("round.txt");
    const QStringList kept = texts({u8("  a "), u8(""), u8("\u00e9\U0001F600"), u8("\tb")});
    writeTranscript(out, kept);
    EXPECT_EQ(readTranscript(out).toStringList(), kept);

    writeTranscript(out, texts({u8("a"), u8("")}));
    EXPECT_EQ(readTranscript(out).toStringList(), texts({u8("a")}));
}

TEST_F(TranscriptFiles, AFailedWriteLeavesTheFolderAsItWas) {
    struct Case {
        const char* name;
        QString target;
    };
    const QString keep = path("keep.txt");
    writeFile(keep, "old content\n");
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("folder.txt/inner")));
    const Case cases[] = {
        {"the path is a folder", path("folder.txt")},
        {"the folder does not exist", path("missing/out.txt")},
    };
    for (const Case& c : cases) {
        const QStringList before = entriesOf(dir_.path());
        const QString message = errorOf([&] { writeTranscript(c.target, texts({u8("new")})); });
        EXPECT_TRUE(message.contains(c.target)) << c.name << ": " << message.toStdString();
        EXPECT_EQ(entriesOf(dir_.path()), before) << c.name;
        EXPECT_EQ(contentOf(keep), QByteArray("old content\n")) << c.name;
    }
    EXPECT_EQ(entriesOf(path("folder.txt")), texts({u8("inner")}));
}

TEST_F(TranscriptFiles, AFailedWriteKeepsTheOldFileWhole) {
    // A file-size limit makes the write itself fail part-way, as a full disk
    // would, whoever runs the test.
    const QString out = path("talk.txt");
    const QByteArray old = bytes(
        "\xEF\xBB\xBF"
        "the earlier result");
    writeFile(out, old);
    QStringList many;
    for (int i = 0; i < 5000; ++i)
        many.append(QStringLiteral("line %1 of a long transcript").arg(i));

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const QString message = errorOf([&] { writeTranscript(out, many); });
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(message.contains(out)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("File too large"))) << message.toStdString();
    EXPECT_EQ(contentOf(out), old);
    EXPECT_EQ(entriesOf(dir_.path()), texts({u8("talk.txt")}));
}

// Run as a user whom the permission bits bind (root writes into any folder).
TEST_F(TranscriptFiles, AFolderThatIsNotWritableTakesNoNewFileButItsFileIsWritten) {
    const UnprivilegedChild child(dir_.path());
    if (!child.failed().isEmpty()) GTEST_SKIP() << child.failed().toStdString();
    const QString sub = path("sealed");
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("sealed")));
    const QString out = sub + QStringLiteral("/talk.txt");
    writeFile(out, "old");
    ASSERT_TRUE(child.own(out, 0644));
    ASSERT_TRUE(child.own(sub, 0500));
    const QString fresh = sub + QStringLiteral("/new.txt");
    QString message, inPlace;
    EXPECT_NE(child.run({fresh, u8("new")}, &message), QString());
    EXPECT_EQ(child.run({out, u8("new")}, &inPlace), QString()) << inPlace.toStdString();
    ASSERT_TRUE(child.own(sub, 0700));
    EXPECT_EQ(message, QStringLiteral("Cannot create file \"%1\": Permission denied").arg(fresh));
    EXPECT_EQ(contentOf(out), bytes("\xEF\xBB\xBF"
                                    "new"));
    EXPECT_EQ(entriesOf(sub), texts({u8("talk.txt")}));
}
