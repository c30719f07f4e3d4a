// vorlix-bench: how long reading, cleaning, showing, saving and searching a
// transcript take, and how much memory they need.
//
//   vorlix-bench           the full run: every shape at two sizes, a table
//                          per shape, then the targets with PASS or FAIL
//   vorlix-bench --idle FILE
//                          the CPU the window uses while idle with FILE open
//                          and the text cursor in it, word wrap on and off
//   vorlix-bench FILE      "read SECONDS" and "check SECONDS" for one file,
//                          each the best of three runs
//   vorlix-bench --generate SHAPE SIZE OUT [SEED]
//                          writes a generated transcript
//
// Each measurement of the full run happens in a child process of its own (the
// same program with an internal option), so the peak memory (VmHWM) that a
// child reports belongs to that measurement alone and a runaway case can be
// stopped without losing the rest of the table.

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "application.h"
#include "brackets.h"
#include "errorbox.h"
#include "filedialog.h"
#include "finalsteps.h"
#include "generator.h"
#include "mainVorlix.h"
#include "memolines.h"
#include "ninesteps.h"
#include "scrapetext.h"
#include "search.h"
#include "speakerlines.h"
#include "speakermerging.h"
#include "transcriptfile.h"

using namespace vorlix;
using namespace vorlix::bench;

namespace {

// "vorlix-bench FILE" reports the best of three runs; the full run takes the
// best of five, as its ratios compare figures of one process taken while the
// machine may be busy with other work.
constexpr int kRuns = 3;
constexpr int kFullRuns = 5;
// How long the idle window is watched.
constexpr int kIdleMilliseconds = 5000;

double seconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) * 1e-9;
}

// A child reports "key value" lines on its standard output.
void report(const char* key, double value) {
    std::printf("%s %.9g\n", key, value);
}

// A figure of /proc/self/status in bytes, e.g. "VmHWM:" (the most resident
// memory this process ever held) or "VmRSS:" (what it holds now).
double statusBytes(const QByteArray& key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() * 1024;
    return 0;
}

double peakBytes() {
    return statusBytes("VmHWM:");
}

// Lowers VmHWM to what the process holds now, so that the next peak belongs
// to what runs after it; false when the kernel refused.
bool resetPeak() {
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1 && clearRefs.flush();
}

// Runs work and reports its time under key and, when the peak could be
// reset, how much the resident memory rose above what was held before, over
// the bytes of the file written (key_peak_ratio). Returns the peak that the
// process had reached by the end, whether or not it was reset on the way.
double reportSave(const char* key, const QString& written, const std::function<void()>& work,
                  double peakBefore) {
    const double held = statusBytes("VmRSS:");
    const bool reset = resetPeak();
    report(key, seconds(work));
    const double peak = peakBytes();
    const double bytes = double(QFileInfo(written).size());
    if (reset && bytes > 0)
        report(qPrintable(QString::fromLatin1(key) + QStringLiteral("_peak_ratio")),
               (peak - held) / bytes);
    return std::max(peakBefore, peak);
}

QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(2);
    }
    return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(2);
    }
}

// --- the core, no widgets ----------------------------------------------------

QString shown;  // keeps the text of step 7 from being optimised away

struct Step {
    const char* key;
    std::function<void(CleaningState&)> run;
};

// The nine steps as the window's Check runs them; step 7 builds the text of
// the words memo, which is all it does besides filling the memo.
const std::vector<Step>& steps() {
    static const std::vector<Step> all = {
        {"step1", [](CleaningState& s) { rewriteSpeakers(s.text); }},
        {"step2", [](CleaningState& s) { scrapeTwoSpeakers(s.text); }},
        {"step3", [](CleaningState& s) { checkSpeakers(s.text, s.speakers); }},
        {"step4", [](CleaningState& s) { glueSpeakers(s.text); }},
        {"step5", [](CleaningState& s) { removeSquareBrackets(s.text, s.errorLines); }},
        {"step6", [](CleaningState& s) { schraapText(s.text, s.words); }},
        {"step7", [](CleaningState& s) { shown = s.words.joined(); }},
        {"step8", [](CleaningState& s) { cleanText(s.text); }},
        {"step9", [](CleaningState& s) { deleteEmptyLines(s.text); }},
    };
    return all;
}

double bestRead(const QByteArray& bytes, LineList* out, int runs = kRuns) {
    double best = std::numeric_limits<double>::infinity();
    for (int run = 0; run < runs; ++run) {
        LineList lines;
        best = std::min(best, seconds([&] { lines = decodeTranscript(bytes); }));
        if (out) *out = std::move(lines);
    }
    return best;
}

double bestCheck(const LineList& lines, CleaningState* result, int runs = kRuns) {
    double best = std::numeric_limits<double>::infinity();
    for (int run = 0; run < runs; ++run) {
        CleaningState state;
        state.text = lines;
        best = std::min(best, seconds([&] { runCheck(state); }));
        if (result && run + 1 == runs) *result = std::move(state);
    }
    return best;
}

int runSmoke(const QString& path) {
    const QByteArray bytes = readBytes(path);
    LineList lines;
    const double read = bestRead(bytes, &lines);
    const double check = bestCheck(lines, nullptr);
    std::printf("read %.6f\ncheck %.6f\n", read, check);
    return 0;
}

// Child: the read, each step, the whole Check; writes the cleaned text to
// cleanedPath for the memo baseline.
int runCoreChild(const QString& path, const QString& cleanedPath) {
    LineList lines;
    {
        const QByteArray bytes = readBytes(path);
        report("read", bestRead(bytes, &lines, kFullRuns));
    }
    report("lines_in", double(lines.count()));
    std::vector<double> best(steps().size(), std::numeric_limits<double>::infinity());
    for (int run = 0; run < kFullRuns; ++run) {
        CleaningState state;
        state.text = lines;
        for (size_t k = 0; k < steps().size(); ++k)
            best[k] = std::min(best[k], seconds([&] { steps()[k].run(state); }));
    }
    for (size_t k = 0; k < steps().size(); ++k) report(steps()[k].key, best[k]);
    CleaningState state;
    report("check", bestCheck(lines, &state, kFullRuns));
    report("lines_out", double(state.text.count()));
    report("words", double(state.words.count()));
    report("speakers", double(state.speakers.count()));
    report("errors", double(state.errorLines.count()));
    report("core_peak", peakBytes());
    writeBytes(cleanedPath, state.text.joined().toUtf8());
    return 0;
}

// --- the window --------------------------------------------------------------

// Lets the window catch up: posted events, layout and painting of what is
// shown, until a round of events finds nothing left to do.
void settle() {
    for (int round = 0; round < 100; ++round) {
        QElapsedTimer t;
        t.start();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (t.nsecsElapsed() < 2'000'000) break;
    }
}

// The offscreen platform warns about things that do not matter here (no
// runtime folder, size hints); only errors reach the terminal.
void keepErrorsOnly(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Every error the window or the application object would show in its
// dialog; scripts/stress.sh reads these lines.
void printError(QWidget*, const QString& message) {
    std::fprintf(stderr, "error shown: %s\n", qPrintable(message));
}

// The window shown at the benchmark's size, its file dialogs answered from
// answers (none left: cancelled) and its errors printed.
struct ShownWindow {
    ShownWindow() : window(services(answers)) {
        window.resize(1024, 768);
        window.show();
        settle();
    }
    static WindowServices services(std::deque<QString>& answers) {
        WindowServices s;
        s.showError = printError;
        s.askFile = [&answers](QWidget*, const FileDialog&) -> std::optional<QString> {
            if (answers.empty()) return std::nullopt;
            const QString answer = answers.front();
            answers.pop_front();
            return answer;
        };
        return s;
    }
    std::deque<QString> answers;
    TformVorlix window;
};

// Child: Open, Check, Save and a search click through the window, shown on
// the offscreen platform, as a user would run them.
int runWindowChild(const QString& path, int argc, char** argv) {
    qInstallMessageHandler(keepErrorsOnly);
    Application app(argc, argv, ErrorBox(printError));
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("input.txt"));
    if (!QFile::copy(path, input)) return 2;
    ShownWindow shown;
    TformVorlix& w = shown.window;
    report("window_base_peak", peakBytes());

    shown.answers.push_back(input);
    report("open", seconds([&] {
               w.miOpen->trigger();
               settle();
           }));
    report("open_peak", peakBytes());
    report("check_window", seconds([&] {
               w.miCheck->trigger();
               settle();
           }));
    report("check_peak", peakBytes());

    const QString output = dir.filePath(QStringLiteral("output.txt"));
    shown.answers.push_back(output);
    double peak = reportSave(
        "save", output,
        [&] {
            w.miSave->trigger();
            settle();
        },
        peakBytes());
    report("save_bytes", double(QFileInfo(output).size()));

    w.edZoek->setText(QString::fromUtf16(kNeedle));
    double click = 0;
    report("search", seconds([&] {
               click = seconds([&] { w.btZoek->click(); });
               settle();
           }));
    report("search_click", click);
    report("search_line", searchLine);
    // An empty document holds one block but no line.
    const QTextDocument* checked = w.meChecked->document();
    report("checked_lines", checked->isEmpty() ? 0.0 : double(checked->blockCount()));
    report("window_peak", std::max(peak, peakBytes()));

    // Once the user has typed into the checked text, Save writes the memo's
    // own lines.
    QTextCursor(w.meChecked->document()).insertText(QStringLiteral("x"));
    settle();
    const QString edited = dir.filePath(QStringLiteral("edited.txt"));
    shown.answers.push_back(edited);
    reportSave(
        "save_edited", edited,
        [&] {
            w.miSave->trigger();
            settle();
        },
        0);
    return 0;
}

// The CPU time the whole process (the painter threads included) has used.
double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The CPU the window uses over the given time while nothing happens but
// what the event loop does by itself (the text cursor blinks).
double idleCpuSeconds(int milliseconds) {
    const double before = processCpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return processCpuSeconds() - before;
}

// Child: the window left alone after an Open, with the text cursor in
// "Text (original)", as after a click into it: the CPU it uses over a few
// seconds, with word wrap on and then off. A line of several megabytes must
// not keep it busy.
int runIdleChild(const QString& path, int argc, char** argv) {
    qInstallMessageHandler(keepErrorsOnly);
    Application app(argc, argv);
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("input.txt"));
    if (!QFile::copy(path, input)) return 2;
    ShownWindow shown;
    TformVorlix& w = shown.window;
    shown.answers.push_back(input);
    w.miOpen->trigger();
    settle();
    w.activateWindow();
    w.meText->setFocus(Qt::MouseFocusReason);
    settle();
    if (!w.meText->hasFocus()) {
        std::fprintf(stderr, "the text memo did not take the focus\n");
        return 2;
    }
    for (const bool wrap : {true, false}) {
        // Switched on the "Settings" tab, and back, as the user would.
        w.tcData->setCurrentWidget(w.tiSettings);
        w.chWordWrap->setChecked(wrap);
        settle();
        w.tcData->setCurrentWidget(w.tiText);
        w.meText->setFocus(Qt::MouseFocusReason);
        settle();
        report(wrap ? "idle_wrap" : "idle_nowrap", idleCpuSeconds(kIdleMilliseconds));
    }
    return 0;
}

// Child: the baseline for the window. The same window, shown, with its two
// text memos filled with the original and the cleaned text in one call each,
// as Open and Check leave them, and nothing else.
int runMemosChild(const QString& path, const QString& cleanedPath, int argc, char** argv) {
    qInstallMessageHandler(keepErrorsOnly);
    QApplication app(argc, argv);
    ShownWindow shown;
    TformVorlix& w = shown.window;
    double fillText = 0;
    double fillChecked = 0;
    {
        const QString text = QString::fromUtf8(readBytes(path));
        fillText = seconds([&] {
            memo::setText(w.meText, text);
            settle();
        });
    }
    {
        const QString text = QString::fromUtf8(readBytes(cleanedPath));
        fillChecked = seconds([&] {
            memo::setText(w.meChecked, text);
            w.tcData->setCurrentWidget(w.tiChecked);
            settle();
        });
    }
    report("fill_text", fillText);
    report("fill_checked", fillChecked);
    report("memos_peak", peakBytes());
    return 0;
}

// --- the full run ------------------------------------------------------------

using Figures = QMap<QString, double>;

int childTimeoutSeconds() {
    bool ok = false;
    const int fromEnv = qEnvironmentVariableIntValue("VORLIX_BENCH_TIMEOUT", &ok);
    return ok && fromEnv > 0 ? fromEnv : 600;
}

// Runs this program with args; the figures it reported, or none when it
// failed or ran out of time.
std::optional<Figures> runChild(const QStringList& args) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForFinished(childTimeoutSeconds() * 1000)) {
        child.kill();
        child.waitForFinished();
        std::fprintf(stderr, "  %s: stopped after %d s\n", qPrintable(args.join(QLatin1Char(' '))),
                     childTimeoutSeconds());
        return std::nullopt;
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "  %s: failed\n", qPrintable(args.join(QLatin1Char(' '))));
        return std::nullopt;
    }
    Figures figures;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2) figures.insert(QString::fromUtf8(parts[0]), parts[1].toDouble());
    }
    return figures;
}

struct Case {
    Shape shape;
    qsizetype size;
    Figures figures;  // empty entries are missing measurements
    double fileBytes = 0;
};

QString sizeLabel(Shape shape, qsizetype size) {
    QLocale english(QLocale::English);
    return shape == Shape::OneLine
               ? english.toString(double(size) / 1e6, 'f', 0) + QStringLiteral(" MB")
               : english.toString(size) + QStringLiteral(" lines");
}

struct Row {
    const char* label;
    const char* key;
    double scale;  // shown value = figure * scale
    int decimals;
};

const Row kRows[] = {
    {"lines read", "lines_in", 1, 0},
    {"read: decode and split (s)", "read", 1, 3},
    {"step 1 rewriteSpeakers (s)", "step1", 1, 3},
    {"step 2 scrapeTwoSpeakers (s)", "step2", 1, 3},
    {"step 3 checkSpeakers (s)", "step3", 1, 3},
    {"step 4 glueSpeakers (s)", "step4", 1, 3},
    {"step 5 removeSquareBrackets (s)", "step5", 1, 3},
    {"step 6 schraapText (s)", "step6", 1, 3},
    {"step 7 toonWoorden, text (s)", "step7", 1, 3},
    {"step 8 cleanText (s)", "step8", 1, 3},
    {"step 9 deleteEmptyLines (s)", "step9", 1, 3},
    {"Check on the line list (s)", "check", 1, 3},
    {"lines after Check", "lines_out", 1, 0},
    {"unique words", "words", 1, 0},
    {"core peak memory (MB)", "core_peak", 1e-6, 0},
    {"memo fill, original text (s)", "fill_text", 1, 3},
    {"memo fill, checked text (s)", "fill_checked", 1, 3},
    {"two filled memos, peak (MB)", "memos_peak", 1e-6, 0},
    {"idle CPU over 5 s, wrap on (s)", "idle_wrap", 1, 3},
    {"idle CPU over 5 s, wrap off (s)", "idle_nowrap", 1, 3},
    {"window: Open (s)", "open", 1, 3},
    {"window: Check (s)", "check_window", 1, 3},
    {"window: Save (s)", "save", 1, 3},
    {"  bytes saved (MB)", "save_bytes", 1e-6, 1},
    {"  its peak memory growth / bytes saved", "save_peak_ratio", 1, 2},
    {"window: Save after an edit (s)", "save_edited", 1, 3},
    {"  its peak memory growth / bytes saved", "save_edited_peak_ratio", 1, 2},
    {"window: search click, last line (ms)", "search", 1e3, 1},
    {"  of which the search itself (ms)", "search_click", 1e3, 1},
    {"window: idle peak (MB)", "window_base_peak", 1e-6, 0},
    {"window: peak after Open (MB)", "open_peak", 1e-6, 0},
    {"window: peak after Check (MB)", "check_peak", 1e-6, 0},
    {"window: peak at the end (MB)", "window_peak", 1e-6, 0},
};

QString cell(const Figures& f, const Row& row) {
    if (!f.contains(QString::fromLatin1(row.key))) return QStringLiteral("-");
    return QLocale(QLocale::English)
        .toString(f.value(QString::fromLatin1(row.key)) * row.scale, 'f', row.decimals);
}

void printTable(Shape shape, const std::vector<Case>& cases) {
    std::printf("\n%s\n\n", qPrintable(shapeName(shape)));
    std::vector<const Case*> mine;
    for (const Case& c : cases)
        if (c.shape == shape) mine.push_back(&c);
    std::printf("| %-38s |", "");
    for (const Case* c : mine) std::printf(" %16s |", qPrintable(sizeLabel(shape, c->size)));
    std::printf("\n|%s|", QByteArray(40, '-').constData());
    for (size_t k = 0; k < mine.size(); ++k) std::printf("%s|", QByteArray(18, '-').constData());
    std::printf("\n| %-38s |", "file size (MB)");
    for (const Case* c : mine) std::printf(" %16.1f |", c->fileBytes * 1e-6);
    std::printf("\n");
    for (const Row& row : kRows) {
        std::printf("| %-38s |", row.label);
        for (const Case* c : mine) std::printf(" %16s |", qPrintable(cell(c->figures, row)));
        std::printf("\n");
    }
}

struct Verdicts {
    int failed = 0;
    void check(const QString& what, std::optional<double> value, double limit, const char* unit) {
        const bool pass = value && *value <= limit;
        failed += pass ? 0 : 1;
        if (value)
            std::printf("%s  %-70s %8.2f%s (limit %.2f%s)\n", pass ? "PASS" : "FAIL",
                        qPrintable(what), *value, unit, limit, unit);
        else
            std::printf("FAIL  %-70s not measured\n", qPrintable(what));
    }
};

std::optional<double> figure(const Case* c, const char* key) {
    if (!c || !c->figures.contains(QString::fromLatin1(key))) return std::nullopt;
    return c->figures.value(QString::fromLatin1(key));
}

std::optional<double> ratio(std::optional<double> a, std::optional<double> b) {
    if (!a || !b || *b <= 0) return std::nullopt;
    return *a / *b;
}

std::optional<double> sum(std::optional<double> a, std::optional<double> b) {
    if (!a || !b) return std::nullopt;
    return *a + *b;
}

int runFull() {
    QTemporaryDir dir;
    if (!dir.isValid()) return 2;
    std::vector<Case> cases;
    for (Shape shape : kAllShapes) {
        const std::vector<qsizetype> sizes = shape == Shape::OneLine
                                                 ? std::vector<qsizetype>{1'000'000, 10'000'000}
                                                 : std::vector<qsizetype>{100'000, 1'000'000};
        for (qsizetype size : sizes) {
            Case c{shape, size, {}};
            const QString base =
                dir.filePath(shapeName(shape) + QLatin1Char('-') + QString::number(size));
            const QString file = base + QStringLiteral(".txt");
            const QString cleaned = base + QStringLiteral(".cleaned");
            {
                const QByteArray bytes = generateTranscriptFile({shape, size, 1});
                c.fileBytes = double(bytes.size());
                writeBytes(file, bytes);
            }
            std::fprintf(stderr, "%s, %s ...\n", qPrintable(shapeName(shape)),
                         qPrintable(sizeLabel(shape, size)));
            if (auto f = runChild({QStringLiteral("--core"), file, cleaned})) c.figures.insert(*f);
            if (QFile::exists(cleaned)) {
                if (auto f = runChild({QStringLiteral("--memos"), file, cleaned}))
                    c.figures.insert(*f);
            }
            if (auto f = runChild({QStringLiteral("--idle"), file})) c.figures.insert(*f);
            if (auto f = runChild({QStringLiteral("--window"), file})) c.figures.insert(*f);
            QFile::remove(file);
            QFile::remove(cleaned);
            cases.push_back(c);
        }
    }

    std::printf("Vorlix benchmark, %d cores, locale %s, Qt %s, %s\n", QThread::idealThreadCount(),
                qPrintable(QLocale::system().collation().name()), qVersion(),
                qPrintable(QDateTime::currentDateTime().toString(Qt::ISODate)));
    for (Shape shape : kAllShapes) printTable(shape, cases);

    auto find = [&](Shape shape, qsizetype size) -> const Case* {
        for (const Case& c : cases)
            if (c.shape == shape && c.size == size) return &c;
        return nullptr;
    };
    std::printf("\nTargets\n\n");
    Verdicts v;
    for (Shape shape : kAllShapes) {
        const bool bytes = shape == Shape::OneLine;
        const Case* small = find(shape, bytes ? 1'000'000 : 100'000);
        const Case* large = find(shape, bytes ? 10'000'000 : 1'000'000);
        v.check(QStringLiteral("%1: Check at %2 / Check at %3")
                    .arg(shapeName(shape), sizeLabel(shape, large->size),
                         sizeLabel(shape, small->size)),
                ratio(figure(large, "check"), figure(small, "check")), 12, "x");
    }
    const Case* realistic = find(Shape::Realistic, 1'000'000);
    v.check(QStringLiteral("realistic 1,000,000 lines: Check / read"),
            ratio(figure(realistic, "check"), figure(realistic, "read")), 8, "x");
    const Case* oneLine = find(Shape::OneLine, 10'000'000);
    v.check(QStringLiteral("one-line 10 MB: Check / read"),
            ratio(figure(oneLine, "check"), figure(oneLine, "read")), 20, "x");
    // Idle, the window may use a little: the cursor still blinks.
    v.check(QStringLiteral("one-line 10 MB: idle CPU over 5 s, word wrap on"),
            figure(oneLine, "idle_wrap"), 0.25, " s");
    v.check(QStringLiteral("one-line 10 MB: idle CPU over 5 s, word wrap off"),
            figure(oneLine, "idle_nowrap"), 0.25, " s");
    v.check(QStringLiteral("realistic 1,000,000 lines: window Open+Check / two memo fills"),
            ratio(sum(figure(realistic, "open"), figure(realistic, "check_window")),
                  sum(figure(realistic, "fill_text"), figure(realistic, "fill_checked"))),
            1.6, "x");
    v.check(QStringLiteral("realistic 1,000,000 lines: window peak after Check / two filled memos"),
            ratio(figure(realistic, "check_peak"), figure(realistic, "memos_peak")), 1.5, "x");
    v.check(QStringLiteral("realistic 1,000,000 lines: window Save, peak growth / bytes saved"),
            figure(realistic, "save_peak_ratio"), 2, "x");
    v.check(QStringLiteral("realistic 1,000,000 lines: Save after an edit, peak growth / bytes"),
            figure(realistic, "save_edited_peak_ratio"), 2, "x");
    for (Shape shape : kAllShapes) {
        const Case* c = find(shape, shape == Shape::OneLine ? 10'000'000 : 1'000'000);
        std::optional<double> ms = figure(c, "search");
        if (ms) *ms *= 1e3;
        // The click must also have found the needle on the last line.
        const auto line = figure(c, "search_line");
        const auto count = figure(c, "checked_lines");
        if (!line || !count || *line != *count - 1) ms.reset();
        v.check(QStringLiteral("%1 %2: search click on the last line")
                    .arg(shapeName(shape), sizeLabel(shape, c->size)),
                ms, 50, " ms");
    }
    std::printf("\n%d target(s) missed\n", v.failed);
    return v.failed == 0 ? 0 : 1;
}

int runGenerate(const QStringList& args) {
    for (Shape shape : kAllShapes) {
        if (shapeName(shape) != args.value(0)) continue;
        const TranscriptSpec spec{shape, args.value(1).toLongLong(),
                                  args.size() > 3 ? args[3].toULongLong() : 1};
        writeBytes(args.value(2), generateTranscriptFile(spec));
        return 0;
    }
    std::fprintf(stderr, "unknown shape %s\n", qPrintable(args.value(0)));
    return 2;
}

int usage() {
    std::fprintf(stderr,
                 "usage: vorlix-bench                  the full benchmark\n"
                 "       vorlix-bench FILE             read and check times of one transcript\n"
                 "       vorlix-bench --idle FILE      idle CPU, word wrap on and off\n"
                 "       vorlix-bench --generate SHAPE SIZE OUT [SEED]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // The window children need no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStringList args;
    for (int i = 1; i < argc; ++i) args.append(QString::fromLocal8Bit(argv[i]));

    if (args.isEmpty()) {
        QCoreApplication app(argc, argv);
        return runFull();
    }
    const QString option = args.first();
    if (option == QLatin1String("--core") && args.size() == 3)
        return runCoreChild(args[1], args[2]);
    if (option == QLatin1String("--window") && args.size() == 2)
        return runWindowChild(args[1], argc, argv);
    if (option == QLatin1String("--idle") && args.size() == 2)
        return runIdleChild(args[1], argc, argv);
    if (option == QLatin1String("--memos") && args.size() == 3)
        return runMemosChild(args[1], args[2], argc, argv);
    if (option == QLatin1String("--generate") && (args.size() == 4 || args.size() == 5))
        return runGenerate(args.mid(1));
    if (args.size() == 1 && !option.startsWith(QLatin1String("--"))) return runSmoke(option);
    return usage();
}
