// Open of a very long transcript when the address space is limited (ulimit
// -v): from just above what the window takes at start to just below what
// the Open needs, it must end in the "Out of memory" dialog with the window
// as a failed read leaves it, and the program must end normally; never a
// crash inside Qt, never std::terminate. With enough room the Open succeeds.
//
// Each Open runs in a child process, this test program started again with
// --open-under-limit: the real window, shown off screen at its design size,
// so that the layout, resize and paint events after the fill all run
// through the application object as they do for a user.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMetaObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <deque>

#include "application.h"
#include "errorbox.h"
#include "filedialog.h"
#include "mainVorlix.h"
#include "memolines.h"
#include "memotext.h"
#include "processmemory.h"
#include "testutil.h"

namespace {

constexpr double kMB = 1024.0 * 1024.0;

// Lets the window catch up: posted events, layout and painting, until a
// round of events finds nothing left to do.
void settle() {
    for (int round = 0; round < 1000; ++round) {
        QElapsedTimer t;
        t.start();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (t.nsecsElapsed() < 2'000'000) break;
    }
}

void say(const QByteArray& key, const QString& value) {
    std::printf("%s %s\n", key.constData(), qPrintable(value));
    std::fflush(stdout);
}

void sayState(const char* prefix, const TformVorlix& w) {
    const auto n = [](qsizetype v) { return QString::number(v); };
    const QByteArray p(prefix);
    say(p + "text_lines", n(memoLineCount(w.meText)));
    say(p + "checked_lines", n(memoLineCount(w.meChecked)));
    say(p + "speakers_lines", n(memoLineCount(w.meSpeakers)));
    say(p + "de_text", n(w.deText.count()));
    say(p + "de_woorden", n(w.deWoorden.count()));
    say(p + "de_sprekers", n(w.deSprekers.count()));
    say(p + "check", n(w.miCheck->isEnabled()));
    say(p + "save", n(w.miSave->isEnabled()));
    say(p + "tab", w.tcData->tabText(w.tcData->currentIndex()));
    say(p + "footer", w.laOpen->text());
}

// Posts a click on a menu item: it is then handled inside the event loop,
// where the application object sees whatever escapes it.
void clickLater(QAction* item) {
    QMetaObject::invokeMethod(item, &QAction::trigger, Qt::QueuedConnection);
    settle();
}

}  // namespace

// The child: --open-under-limit HEADROOM SMALL BIG. Opens and checks SMALL
// so that every view holds something, limits the address space to what it
// takes now plus HEADROOM bytes (0: no limit), opens BIG, and prints every
// error dialog and the window's state before and after.
int runOpenUnderLimit(int argc, char** argv) {
    if (argc != 5) return 2;
    const double headroom = std::strtod(argv[2], nullptr);
    // Both boundaries print what they would show: the window's handlers and
    // the application object, which sees what fails while Qt lays out or
    // paints.
    const vorlix::ErrorBox::Presenter print = [](QWidget*, const QString& message) {
        say("error shown:", message);
    };
    vorlix::Application app(argc, argv, vorlix::ErrorBox(print));
    std::deque<QString> answers{QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4])};
    vorlix::WindowServices services;
    services.showError = print;
    services.askFile = [&answers](QWidget*, const vorlix::FileDialog&) -> std::optional<QString> {
        if (answers.empty()) return std::nullopt;
        const QString answer = answers.front();
        answers.pop_front();
        return answer;
    };
    TformVorlix w(std::move(services));
    w.show();
    settle();
    clickLater(w.miOpen);
    clickLater(w.miCheck);
    sayState("before_", w);

    const double start = statusBytes("VmSize");
    say("vm_start", QString::number(start, 'f', 0));
    if (headroom > 0) {
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = rlim_t(start + headroom);
        if (setrlimit(RLIMIT_AS, &limit) != 0) return 3;
    }
    clickLater(w.miOpen);
    say("vm_peak", QString::number(statusBytes("VmPeak"), 'f', 0));
    sayState("", w);
    return 0;
}

namespace {

struct Transcript {
    const char* name;
    const char* id;  // the test's name
    qsizetype lines;
    QByteArray (*bytes)(qsizetype lines);
};

QByteArray linesOfText(qsizetype lines) {
    QByteArray out;
    out.reserve(lines * 63);
    for (qsizetype i = 0; i < lines; ++i) {
        QByteArray line = "[Speaker: SP_" + QByteArray::number(i % 7) + "] line " +
                          QByteArray::number(i) + " of the transcript";
        out += line.leftJustified(62, '.') + '\n';
    }
    return out;
}

QByteArray emptyLines(qsizetype lines) {
    return QByteArray(lines, '\n');
}

void PrintTo(const Transcript& t, std::ostream* os) {
    *os << t.name;
}

struct Outcome {
    QMap<QString, QString> values;
    QStringList errors;
    bool normalEnd = false;
    QString trouble;  // how the child ended, with its standard error

    QString operator[](const char* key) const { return values.value(QString::fromLatin1(key)); }
    double number(const char* key) const { return (*this)[key].toDouble(); }
};

class OpenUnderLimitTest : public ::testing::TestWithParam<Transcript> {
protected:
    void SetUp() override {
#ifdef VORLIX_ASAN
        GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
#endif
        ASSERT_TRUE(dir.isValid());
        const Transcript& t = GetParam();
        big = dir.filePath(QStringLiteral("big.txt"));
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray bytes = t.bytes(t.lines);
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    // Runs the child with fresh copies of both files in a folder of its own;
    // the big one is a hard link, so that its rename leaves the original.
    Outcome run(double headroom) {
        const QString folder = dir.filePath(QStringLiteral("run%1").arg(runs++));
        Outcome out;
        if (!QDir().mkpath(folder)) {
            out.trouble = QStringLiteral("cannot make ") + folder;
            return out;
        }
        small = folder + QStringLiteral("/small.txt");
        chosen = folder + QStringLiteral("/talk.txt");
        {
            const QByteArray bytes(
                "[Speaker: SP_1] hello there, world\nYes [pause\n[Speaker: SP_2]\nbye\n");
            QFile s(small);
            if (!s.open(QIODevice::WriteOnly) || s.write(bytes) != bytes.size() ||
                ::link(QFile::encodeName(big).constData(), QFile::encodeName(chosen).constData())) {
                out.trouble = QStringLiteral("cannot prepare the files in ") + folder;
                return out;
            }
        }

        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--open-under-limit"), QString::number(headroom, 'f', 0), small,
                     chosen});
        // A guard against a hang, not a measure of speed.
        if (!child.waitForFinished(15 * 60 * 1000)) {
            child.kill();
            child.waitForFinished();
            out.trouble = QStringLiteral("did not end");
        }
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            const QString text = QString::fromUtf8(line);
            if (text.startsWith(QLatin1String("error shown: ")))
                out.errors.append(text.mid(13));
            else if (const qsizetype space = text.indexOf(QLatin1Char(' ')); space > 0)
                out.values.insert(text.left(space), text.mid(space + 1));
        }
        out.normalEnd = out.trouble.isEmpty() && child.exitStatus() == QProcess::NormalExit &&
                        child.exitCode() == 0;
        if (!out.normalEnd)
            out.trouble +=
                QStringLiteral(" status %1 exit %2; stderr: %3")
                    .arg(int(child.exitStatus()))
                    .arg(child.exitCode())
                    .arg(QString::fromLocal8Bit(child.readAllStandardError().right(2000)));
        return out;
    }

    static QString originalOf(const QString& path) {
        return path.left(path.size() - 4) + QStringLiteral("_original.txt");
    }

    QTemporaryDir dir;
    QString big, small, chosen;
    int runs = 0;
};

TEST_P(OpenUnderLimitTest, EndsInOutOfMemoryBelowWhatTheOpenNeeds) {
    const Transcript& t = GetParam();
    const QString lines = QString::number(t.lines);

    // With no limit the Open succeeds; it tells how much the Open takes.
    const Outcome unlimited = run(0);
    ASSERT_TRUE(unlimited.normalEnd) << unlimited.trouble.toStdString();
    ASSERT_TRUE(unlimited.errors.isEmpty()) << unlimited.errors.join(u8("; ")).toStdString();
    ASSERT_EQ(unlimited["text_lines"], lines);
    const double need = unlimited.number("vm_peak") - unlimited.number("vm_start");
    ASSERT_GT(need, 512 * kMB) << "the Open took too little to test limits below it";

    // Just enough room: the Open succeeds all the same.
    {
        SCOPED_TRACE("enough room");
        const Outcome o = run(need + 128 * kMB);
        ASSERT_TRUE(o.normalEnd) << o.trouble.toStdString();
        EXPECT_TRUE(o.errors.isEmpty()) << o.errors.join(u8("; ")).toStdString();
        EXPECT_EQ(o["text_lines"], lines);
        EXPECT_EQ(o["de_text"], lines);
        EXPECT_EQ(o["checked_lines"], u8("0"));
        EXPECT_EQ(o["check"], u8("1"));
        EXPECT_EQ(o["save"], u8("0"));
        EXPECT_EQ(o["tab"], u8("Text (original)"));
        EXPECT_EQ(o["footer"], u8("Text-file: ") + originalOf(chosen));
    }

    // From just above start-up to just below the need, evenly spread. The
    // margin at the top covers heaps that other threads reserve at no fixed
    // moment; it is far below the room the memo asks for.
    const double low = 16 * kMB;
    const double high = need - 256 * kMB;
    const int steps = 15;
    for (int k = 0; k <= steps; ++k) {
        const double headroom = low + (high - low) * k / steps;
        SCOPED_TRACE(
            QStringLiteral("%1 MB above start-up").arg(headroom / kMB, 0, 'f', 0).toStdString());
        const Outcome o = run(headroom);
        ASSERT_TRUE(o.normalEnd) << o.trouble.toStdString();
        EXPECT_EQ(o.errors, QStringList{u8("Out of memory")});
        // What a failed read leaves: the file renamed, no lines in the
        // lists, and every view, the footer and the menu items as before.
        EXPECT_FALSE(QFileInfo::exists(chosen));
        EXPECT_TRUE(QFileInfo::exists(originalOf(chosen)));
        EXPECT_EQ(o["de_text"], u8("0"));
        EXPECT_EQ(o["de_woorden"], u8("0"));
        EXPECT_EQ(o["de_sprekers"], u8("0"));
        for (const char* key :
             {"text_lines", "checked_lines", "speakers_lines", "check", "save", "tab", "footer"})
            EXPECT_EQ(o[key], o[(QByteArray("before_") + key).constData()]) << key;
        EXPECT_EQ(o["footer"], u8("Text-file: ") + originalOf(small));
    }
}

const Transcript kTranscripts[] = {
    {"a million lines of text", "MillionLinesOfText", 1'000'000, linesOfText},
    {"five million empty lines", "FiveMillionEmptyLines", 5'000'000, emptyLines},
};

// The memo's own check, in this process: under a limit that leaves some room,
// a fill that needs far more raises std::bad_alloc before the memo changes,
// and a small one goes through.
TEST(MemoRoomTest, AFillThatCannotHaveItsMemoryLeavesTheMemoAsItWas) {
#ifdef VORLIX_ASAN
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
#endif
    enum class Fill { Replace, Append };
    struct Row {
        const char* name;
        Fill fill;
        qsizetype lines;
        bool fits;
    };
    const Row rows[] = {
        {"replace by three lines", Fill::Replace, 3, true},
        {"replace by a million lines", Fill::Replace, 1'000'000, false},
        {"append three lines", Fill::Append, 3, true},
        {"append a million lines", Fill::Append, 1'000'000, false},
    };
    const QStringList before{u8("first"), u8("second")};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QPlainTextEdit memo;
        vorlix::memo::setText(&memo, before.join(QLatin1Char('\n')));
        const QStringList added(row.lines, u8("spoken words"));
        const QString text = added.join(QLatin1Char('\n'));

        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
        rlimit limited = saved;
        limited.rlim_cur = rlim_t(statusBytes("VmSize") + 256 * kMB);
        ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
        bool refused = false;
        try {
            if (row.fill == Fill::Replace)
                vorlix::memo::setText(&memo, text);
            else
                vorlix::memo::appendLines(&memo, added);
        } catch (const std::bad_alloc&) {
            refused = true;
        }
        setrlimit(RLIMIT_AS, &saved);

        EXPECT_EQ(refused, !row.fits);
        const QStringList expected = !row.fits                   ? before
                                     : row.fill == Fill::Replace ? added
                                                                 : before + added;
        // Compared whole but reported by size: a million lines would flood the log.
        const QStringList shown = memoLines(&memo);
        EXPECT_TRUE(shown == expected)
            << "the memo holds " << shown.size() << " lines, expected " << expected.size();
    }
}

INSTANTIATE_TEST_SUITE_P(LongTranscripts, OpenUnderLimitTest, ::testing::ValuesIn(kTranscripts),
                         [](const auto& info) { return std::string(info.param.id); });

}  // namespace
