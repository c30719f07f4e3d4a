/*
 * Drives one case through the program's window. CaseWindow builds the window with services that
 * hand out queued file answers and collect error messages. CaseRun then takes fixed steps: open a
 * copy of the transcript, press Check, compare the memos and the caption, save, and replay the
 * search script. Each step returns the first Mismatch it finds, and any mismatch ends the run.
 * Every file the run writes goes into a QTemporaryDir that lives as long as the CaseRun.
 */
#include "caserun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <deque>
#include <memory>

#include "errorbox.h"
#include "filedialog.h"
#include "mainVorlix.h"
#include "memolines.h"
#include "searchscript.h"

namespace vorlix::cases {

namespace {

std::optional<QByteArray> readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // Succeeds only when the file opens, every byte is written and the flush succeeds; a short
    // write counts as a failure.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

// A memo as its expected file holds it: each line followed by one LF.
QByteArray memoBytes(const QPlainTextEdit* memo) {
    QByteArray out;
    // For a memo whose lines are "a" and "b" this gives "a\nb\n".
    memo::forEachLine(memo, [&out](QStringView line) { out += line.toUtf8() + '\n'; });
    return out;
}

QString printable(const QString& text) {
    // Goes through quoted, so shown texts are escaped and double-quoted the same way as the bytes
    // of a compared file.
    return quoted(text.toUtf8());
}

// The window of one case: its dialogs take the answers queued here (none
// left: cancelled), and its error messages are collected.
class CaseWindow {
public:
    CaseWindow() {
        // A case is one run of the program, and the search state belongs to
        // the run: it starts as the program starts.
        searchText.clear();
        WindowServices services;
        // Messages are only collected, so no dialog stops the run; the steps read them back from
        // errors.
        services.showError = [this](QWidget*, const QString& m) { errors.append(m); };
        services.askFile = [this](QWidget*, const FileDialog&) -> std::optional<QString> {
            // Answers are taken from the front, so each step queues its path just before the menu
            // action that will ask for a file.
            if (answers.empty()) return std::nullopt;
            const QString answer = answers.front();
            answers.pop_front();
            return answer;
        };
        // window is declared after answers and errors, so it is destroyed before them while its
        // services still point at this object.
        window = std::make_unique<TformVorlix>(std::move(services));
        window->show();
    }

    std::deque<QString> answers;
    QStringList errors;
    std::unique_ptr<TformVorlix> window;
};

class CaseRun {
public:
    // Only a reference to the case is kept, so c must outlive this CaseRun.
    explicit CaseRun(const CaseFiles& c) : c_(c) {}

    // Later steps rely on the window state that Open and Check leave behind. A case with an
    // open-error file ends as passed right after Open has shown the expected message.
    std::optional<Mismatch> run() {
        if (!c_.has(kInput))
            return Mismatch{c_.fileName(kInput), 0, QStringLiteral("the transcript of the case"),
                            QStringLiteral("no such file")};
        if (!tmp_.isValid())
            return Mismatch{c_.fileName(kInput), 0, QStringLiteral("a temporary folder"),
                            tmp_.errorString()};
        if (auto m = open()) return m;
        if (c_.has(kOpenError)) return std::nullopt;
        if (auto m = check()) return m;
        if (auto m = compareMemo(kSpeakers, w_.window->meSpeakers)) return m;
        if (auto m = compareMemo(kWords, w_.window->meWords)) return m;
        if (auto m = compareMemo(kErrors, w_.window->meError)) return m;
        if (auto m = compareFile(kCaption, w_.window->gbWords->title().toUtf8())) return m;
        if (auto m = save()) return m;
        return search();
    }

private:
    QByteArray expected(const char* suffix) const {
        // A missing or unreadable expected file reads as no bytes.
        return readBytes(c_.path(suffix)).value_or(QByteArray());
    }

    std::optional<Mismatch> unexpectedError(const char* suffix, const QString& during) {
        // Any message at all fails here. The messages are joined by " | ", and the line is 0
        // because the failure concerns no line of a file.
        if (w_.errors.isEmpty()) return std::nullopt;
        return Mismatch{c_.fileName(suffix), 0, QStringLiteral("no error message during ") + during,
                        printable(w_.errors.join(QStringLiteral(" | ")))};
    }

    std::optional<Mismatch> open() {
        const std::optional<QByteArray> input = readBytes(c_.path(kInput));
        // After Open, the check below requires NAME.txt to be gone and NAME_original.txt to hold
        // exactly the input bytes.
        const QString chosen = tmp_.filePath(c_.name + QStringLiteral(".txt"));
        const QString original = tmp_.filePath(c_.name + QStringLiteral("_original.txt"));
        if (!input || !writeBytes(chosen, *input))
            return Mismatch{c_.fileName(kInput), 0, QStringLiteral("a readable transcript"),
                            QStringLiteral("cannot copy it to ") + printable(chosen)};
        w_.answers.push_back(chosen);
        w_.window->miOpen->trigger();

        // The input stands under its "_original.txt" name whether or not
        // its bytes could be read.
        if (QFileInfo::exists(chosen) || readBytes(original) != input)
            return Mismatch{
                c_.fileName(kInput), 0,
                printable(QFileInfo(original).fileName()) +
                    QStringLiteral(" holding the transcript, and nothing else"),
                printable(QDir(tmp_.path()).entryList(QDir::Files).join(QLatin1Char(' ')))};

        if (c_.has(kOpenError)) {
            QByteArray want = expected(kOpenError);
            // One trailing LF and then one CR are dropped, so "disk full\r\n" becomes "disk full".
            // Any collected message containing that text passes.
            if (want.endsWith('\n')) want.chop(1);
            if (want.endsWith('\r')) want.chop(1);
            const QString text = QString::fromUtf8(want);
            for (const QString& e : w_.errors)
                if (e.contains(text)) return std::nullopt;
            return Mismatch{c_.fileName(kOpenError), 0,
                            QStringLiteral("an error message containing ") + quoted(want),
                            w_.errors.isEmpty() ? QStringLiteral("no error message")
                                                : printable(w_.errors.join(QStringLiteral(" | ")))};
        }
        return unexpectedError(kInput, QStringLiteral("Open"));
    }

    std::optional<Mismatch> check() {
        // Without a checks file Check is pressed once, and a count of "0" leaves it unpressed.
        int checks = 1;
        if (c_.has(kChecks)) {
            const QByteArray text = expected(kChecks);
            bool ok = false;
            // Removing blanks lets the number be surrounded by spaces or a newline, so " 3\n"
            // gives 3; text that is not a number, or a negative count, is refused.
            checks = QString::fromUtf8(text).simplified().remove(QLatin1Char(' ')).toInt(&ok, 10);
            if (!ok || checks < 0)
                return Mismatch{c_.fileName(kChecks), 0, QStringLiteral("a number of Checks"),
                                quoted(text)};
        }
        for (int i = 0; i < checks; ++i) {
            // Each press needs Check enabled, so a case asking for more Checks than the window
            // allows fails at the first disabled one.
            if (!w_.window->miCheck->isEnabled())
                return Mismatch{c_.fileName(kInput), 0, QStringLiteral("Check enabled"),
                                QStringLiteral("Check disabled")};
            w_.window->miCheck->trigger();
        }
        return unexpectedError(kInput, QStringLiteral("Check"));
    }

    std::optional<Mismatch> compareFile(const char* suffix, const QByteArray& got) const {
        // Expectations are optional: a case without this file skips the comparison.
        if (!c_.has(suffix)) return std::nullopt;
        return firstDifference(c_.fileName(suffix), expected(suffix), got);
    }

    std::optional<Mismatch> compareMemo(const char* suffix, const QPlainTextEdit* memo) const {
        return compareFile(suffix, memoBytes(memo));
    }

    std::optional<Mismatch> save() {
        if (!c_.has(kOut)) return std::nullopt;
        if (!w_.window->miSave->isEnabled())
            return Mismatch{c_.fileName(kOut), 0, QStringLiteral("Save enabled"),
                            QStringLiteral("Save disabled")};
        // The saved file is read back from the temporary folder and compared byte for byte with
        // the case's own NAME.out.txt.
        const QString target = tmp_.filePath(c_.name + QStringLiteral(".out.txt"));
        w_.answers.push_back(target);
        w_.window->miSave->trigger();
        // Error messages are checked before the file is read, so a failed save reports its message
        // rather than a missing file.
        if (auto m = unexpectedError(kOut, QStringLiteral("Save"))) return m;
        const std::optional<QByteArray> written = readBytes(target);
        if (!written)
            return Mismatch{c_.fileName(kOut), 0, QStringLiteral("a saved file"),
                            QStringLiteral("none")};
        return compareFile(kOut, *written);
    }

    // What the window shows after a click: the selected stretch when the
    // search remembers a line of the text, else the remembered line.
    QString outcome(const QTextCursor& before) const {
        // While searchLine lies within the memo's lines, the selection is reported as "hit LINE
        // COLUMN LENGTH". For example, a selection from position 12 to 16 in block 2, which starts
        // at 10, gives "hit 2 2 4".
        const QPlainTextEdit* memo = w_.window->meChecked;
        const QTextCursor c = memo->textCursor();
        // A memo's lines: an empty document holds one block but no line.
        const int lines = memo->document()->isEmpty() ? 0 : memo->document()->blockCount();
        if (searchLine >= 0 && searchLine < lines) {
            const QTextBlock block = memo->document()->findBlock(c.selectionStart());
            QString got = hitText(block.blockNumber(), c.selectionStart() - block.position(),
                                  c.selectionEnd() - c.selectionStart());
            // The notes make the text differ from any expected outcome when the selection sits in
            // another block than the remembered line, or when the caret is not at the end of the
            // selection.
            if (block.blockNumber() != searchLine)
                got += QStringLiteral(" (remembered line %1)").arg(searchLine);
            if (c.position() != c.selectionEnd()) got += QStringLiteral(" (caret not at the end)");
            return got;
        }
        QString got = noneText(searchLine);
        // With no hit the selection must stay where it was before the action, and any move shows
        // as a note.
        if (c.anchor() != before.anchor() || c.position() != before.position())
            got += QStringLiteral(" (selection moved)");
        return got;
    }

    void putInSearchField(const QString& text) {
        // Typing always changes the field, also when it ends as it began.
        w_.window->edZoek->clear();
        w_.window->edZoek->setText(text);
    }

    std::optional<Mismatch> search() {
        if (!c_.has(kSearch)) return std::nullopt;
        QList<SearchAction> actions;
        if (auto m = parseSearchScript(c_.fileName(kSearch), expected(kSearch), actions)) return m;
        TformVorlix& w = *w_.window;
        // The search buttons work on the checked memo, so its tab is made current before the first
        // action.
        w.tcData->setCurrentWidget(w.tiChecked);
        for (const SearchAction& a : actions) {
            const QTextCursor before = w.meChecked->textCursor();
            switch (a.kind) {
                case SearchAction::Search:
                    putInSearchField(a.text);
                    w.btZoek->click();
                    break;
                case SearchAction::Right:
                    w.btRechts->click();
                    break;
                case SearchAction::Left:
                    w.btLinks->click();
                    break;
                case SearchAction::Edit:
                    putInSearchField(a.text);
                    break;
                case SearchAction::Case:
                    // Only "1" turns case sensitivity on; the parser admits only "0" and "1".
                    w.cbCaseSensitive->setChecked(a.text == QLatin1String("1"));
                    break;
            }
            if (auto m = unexpectedError(kSearch, QStringLiteral("the search"))) {
                // The mismatch is placed at the script line of the action during which the message
                // appeared.
                m->line = a.line;
                return m;
            }
            // E and C actions carry no expected outcome, so they are not compared.
            if (a.expected.isEmpty()) continue;
            const QString got = outcome(before);
            if (got != a.expected)
                return Mismatch{c_.fileName(kSearch), a.line, printable(a.expected),
                                printable(got)};
        }
        return std::nullopt;
    }

    const CaseFiles& c_;
    // tmp_ is declared before w_, so the window is destroyed before the temporary folder is
    // removed.
    QTemporaryDir tmp_;
    CaseWindow w_;
};

}  // namespace

std::optional<Mismatch> runCase(const CaseFiles& c) {
    return CaseRun(c).run();
}

}  // namespace vorlix::cases
