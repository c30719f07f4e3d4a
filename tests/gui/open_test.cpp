// The Open command through the window: the rename to the "_original.txt"
// name, the read of the renamed file, and what a cancel, a refused rename or
// a failed read leave on the screen.

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "memoryroom.h"
#include "windowfixture.h"
#include "windowstate.h"

namespace {

const char* const kRenameError = "Error in renaming the input text-file";
const char* const kNoMapping =
    "No mapping for the Unicode character exists in the target multi-byte code page";

// Encodes a zero-terminated UTF-16 string as bytes, high byte first when bigEndian and low byte
// first otherwise. For example, u'h' (0x0068) becomes 00 68 big-endian and 68 00 little-endian.
// The terminating zero is not written and no byte-order mark is added, so callers prepend their
// own.
QByteArray utf16(const char16_t* text, bool bigEndian) {
    QByteArray out;
    for (const char16_t* p = text; *p; ++p) {
        const char hi = char(*p >> 8), lo = char(*p & 0xFF);
        out.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return out;
}

// The entries of a folder, hidden ones included, each with its size.
QStringList listing(const QString& folder) {
    QStringList out;
    // Hidden and system entries are included and the list is sorted by name, so two listings
    // compare equal only when exactly the same entries with the same sizes are present. Folders
    // end in "/" and always count as size 0.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& e : entries)
        out.append(e.fileName() + (e.isDir() ? QStringLiteral("/") : QString()) +
                   QStringLiteral(" ") + QString::number(e.isDir() ? 0 : e.size()));
    return out;
}

}  // namespace

// Clears the search state at teardown and adds helpers that set up and check a first Open.
class OpenTest : public WindowTest {
protected:
    void TearDown() override {
        searchText.clear();  // the search state outlives the window
        WindowTest::TearDown();
    }

    // A first transcript, opened and checked, so that every view, list and
    // menu item holds something a later Open could disturb.
    void openAndCheckFirst(const QString& name) {
        // The four assertions below need Check to have filled the checked, speakers, words and
        // error memos from this text. That way a later Open has content in every view that it
        // could wrongly disturb.
        openText(name, QByteArray("[Speaker: SP_1] hello there, world\r\n"
                                  "Yes [pause\r\n"
                                  "[Speaker: SP_2]\r\n"
                                  "bye [laughs] now\r\n"));
        check();
        ASSERT_TRUE(errors.isEmpty()) << errors.join(u8("; ")).toStdString();
        ASSERT_FALSE(linesOf(window->meChecked).isEmpty());
        ASSERT_FALSE(linesOf(window->meSpeakers).isEmpty());
        ASSERT_FALSE(linesOf(window->meWords).isEmpty());
        ASSERT_FALSE(linesOf(window->meError).isEmpty());
    }

    // Forwards to expectReadFailedOver with this fixture's window. The earlier state must be
    // captured before the Open.
    void expectReadFailed(const WindowState& earlier, const QString& chosen,
                          const QString& renamed) {
        expectReadFailedOver(*window, earlier, chosen, renamed);
    }
};

// The rows trace how the new name is built. "talk.part2.doc" becomes "talk.part2_original.txt", so
// only the part after the last dot is replaced. "talk." loses its empty suffix, ".notes" counts as
// all suffix and becomes "_original.txt", and a name already ending in _original.txt gets a second
// one. The dotted folder "dir.x" is left as it is.
TEST_F(OpenTest, RenamesToTheOriginalNameAndShowsTheNewPath) {
    struct Row {
        const char* chosen;   // relative to the row's own folder
        const char* renamed;  // the same
    };
    const Row rows[] = {
        {"talk.txt", "talk_original.txt"},
        {"TALK.TXT", "TALK_original.txt"},
        {"talk", "talk_original.txt"},
        {"talk.part2.doc", "talk.part2_original.txt"},
        {"dir.x/talk", "dir.x/talk_original.txt"},
        {"talk.", "talk_original.txt"},
        {".notes", "_original.txt"},
        {"talk_original.txt", "talk_original_original.txt"},
    };
    // Each row gets its own folder (row0, row1, ...), so the listing check sees only that row's
    // file and renamed names never collide across rows.
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.chosen);
        const QString folder = path(QStringLiteral("row%1").arg(n++));
        const QString chosen = folder + u8("/") + u8(row.chosen);
        const QString renamed = folder + u8("/") + u8(row.renamed);
        // Creates the row's folder and, for "dir.x/talk", its subfolder too.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(chosen).path()));
        // The content names the chosen file, so each row's bytes differ and reading the renamed
        // path proves this very file was moved.
        const QByteArray bytes = QByteArray("first line of ") + row.chosen + "\nsecond line\n";
        {
            QFile f(chosen);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }

        open(chosen);

        EXPECT_TRUE(errors.isEmpty());
        // The original name is gone and the renamed one holds the exact bytes: a move, not a copy.
        EXPECT_FALSE(QFileInfo::exists(chosen));
        EXPECT_EQ(readFile(renamed), bytes);
        // The file stays in its folder, and nothing else appears there.
        EXPECT_EQ(
            listing(QFileInfo(chosen).path()),
            QStringList{QFileInfo(renamed).fileName() + u8(" ") + QString::number(bytes.size())});
        // fnText is the renamed path that was read, while fnChecked keeps the path the user chose.
        EXPECT_EQ(window->laOpen->text(), u8("Text-file: ") + renamed);
        EXPECT_EQ(window->fnText, renamed);
        EXPECT_EQ(window->fnChecked, chosen);
        EXPECT_EQ(linesOf(window->meText),
                  (QStringList{u8("first line of ") + u8(row.chosen), u8("second line")}));
        // A successful Open enables Check but not Save; Save only becomes available after a Check.
        EXPECT_TRUE(window->miCheck->isEnabled());
        EXPECT_FALSE(window->miSave->isEnabled());
    }
}

// The taken name is either a file or a non-empty folder. In both cases the rename must neither
// overwrite nor merge, and every entry keeps its bytes.
TEST_F(OpenTest, ATakenNewNameIsLeftAloneAndTheRenameFails) {
    enum class Taken { File, Folder };
    for (Taken taken : {Taken::File, Taken::Folder}) {
        SCOPED_TRACE(taken == Taken::File ? "a file" : "a folder");
        // A fresh window for each kind, so the second pass does not start from the first pass's
        // failed state.
        window = makeWindow();
        errors.clear();
        const QString folder = path(taken == Taken::File ? u8("file") : u8("folder"));
        ASSERT_TRUE(QDir().mkpath(folder));
        openAndCheckFirst(u8(taken == Taken::File ? "file/first.txt" : "folder/first.txt"));
        // Moves to the words tab and sets searchLine to 1, so the captured state holds values that
        // differ from a fresh Open and that a failed Open must keep.
        window->tcData->setCurrentWidget(window->tiWords);
        searchLine = 1;
        const WindowState before = WindowState::of(*window);

        const QString chosen = folder + u8("/talk.txt");
        const QString target = folder + u8("/talk_original.txt");
        {
            QFile f(chosen);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("new transcript\n");
        }
        if (taken == Taken::File) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("the earlier input\n");
        } else {
            ASSERT_TRUE(QDir().mkpath(target));
            QFile f(target + u8("/inside.txt"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("inside\n");
        }
        // Snapshot of the folder; after the failed rename it must match entry for entry.
        const QStringList files = listing(folder);

        open(chosen);

        EXPECT_TRUE(errors.isEmpty()) << "the rename error shows no dialog";
        EXPECT_EQ(listing(folder), files);
        EXPECT_EQ(readFile(chosen), QByteArray("new transcript\n"));
        if (taken == Taken::File)
            EXPECT_EQ(readFile(target), QByteArray("the earlier input\n"));
        else
            EXPECT_EQ(readFile(target + u8("/inside.txt")), QByteArray("inside\n"));

        // Only the file names, the footer and the two menu items change. The views, the tab and
        // the search position stay as they were before.
        WindowState expected = before;
        expected.fnText.clear();
        expected.fnChecked = chosen;
        expected.laOpen = u8(kRenameError);
        expected.checkEnabled = false;
        expected.saveEnabled = false;
        expectSame(WindowState::of(*window), expected);

        // Check stays out of reach until an Open succeeds.
        check();
        expectSame(WindowState::of(*window), expected);
        // Once the target name is freed, the same chosen file renames and opens normally, so the
        // failure left nothing behind that blocks a later Open.
        if (taken == Taken::File)
            ASSERT_TRUE(QFile::remove(target));
        else
            ASSERT_TRUE(QDir(target).removeRecursively());
        open(chosen);
        EXPECT_EQ(window->laOpen->text(), u8("Text-file: ") + target);
        EXPECT_EQ(linesOf(window->meText), QStringList{u8("new transcript")});
        EXPECT_TRUE(window->miCheck->isEnabled());
        EXPECT_FALSE(window->miSave->isEnabled());
    }
}

// Worked cases: "a\n\rb" gives three lines because LF and CR each end a line. One final line end
// adds no empty line but two do, so "a\n\n" gives "a" and "". Only a leading byte-order mark is
// dropped.
TEST_F(OpenTest, ReadsTheLinesByTheInputRules) {
    struct Row {
        const char* what;
        QByteArray bytes;
        QStringList lines;
    };
    const QByteArray bom("\xEF\xBB\xBF");
    const Row rows[] = {
        {"an empty file", "", {}},
        {"only the byte-order mark", bom, {}},
        {"LF", "a\nb", {u8("a"), u8("b")}},
        {"CR LF, with one at the end", "a\r\nb\r\n", {u8("a"), u8("b")}},
        {"CR", "a\rb", {u8("a"), u8("b")}},
        {"LF CR is two line ends", "a\n\rb", {u8("a"), u8(""), u8("b")}},
        {"two LF at the end", "a\n\n", {u8("a"), u8("")}},
        {"a lone LF", "\n", {u8("")}},
        {"mark, then CR LF, LF and CR mixed", bom + "x\r\ny\nz\r", {u8("x"), u8("y"), u8("z")}},
        {"leading and trailing blanks stay",
         " \t a  b \t\r\n   \r\n\tc ",
         {u8(" \t a  b \t"), u8("   "), u8("\tc ")}},
        {"a second mark stays a character", bom + bom + "x", {QChar(0xFEFF) + u8("x")}},
        {"accented letters and a character outside the BMP",
         "caf\xC3\xA9 \xF0\x9F\x98\x80",
         {u8("café 😀")}},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new name per row (in0.txt, in1.txt, ...), so each row's rename target is unused.
        const QString name = QStringLiteral("in%1.txt").arg(n++);
        // Starting on the words tab lets the tab check below show that a successful Open switches
        // to the text tab.
        window->tcData->setCurrentWidget(window->tiWords);
        openText(name, row.bytes);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u8("; ")).toStdString();
        EXPECT_EQ(window->deText.toStringList(), row.lines);
        // A memo cannot tell one empty line from none: compare its text.
        EXPECT_EQ(window->meText->toPlainText(), row.lines.join(QLatin1Char('\n')));
        EXPECT_EQ(window->tcData->currentWidget(), window->tiText);
        EXPECT_TRUE(window->miCheck->isEnabled());
        EXPECT_FALSE(window->miSave->isEnabled());
        // n was already incremented when this row's name was made, so n - 1 is this row's number.
        EXPECT_EQ(window->laOpen->text(),
                  u8("Text-file: ") + path(QStringLiteral("in%1_original.txt").arg(n - 1)));
    }
    // No character but CR and LF ends a line: not NUL, form feed, tab, NEL,
    // nor the Unicode line and paragraph separators.
    const QByteArray inner(
        "a\0b\fc\xE2\x80\xA8"
        "d\te\xC2\x85"
        "f\xE2\x80\xA9"
        "g",
        18);
    // The byte array is built with its length of 18 bytes so that the NUL after "a" is kept;
    // without it the array would stop at "a". All of it must come back as a single line.
    openText(u8("inner.txt"), inner);
    EXPECT_EQ(window->deText.toStringList(),
              QStringList{u8("a") + QChar(0) + u8("b\fc") + QChar(0x2028) + u8("d\te") +
                          QChar(0x85) + u8("f") + QChar(0x2029) + u8("g")});
}

// A file holding only the byte-order mark opens as zero lines. Check still runs on it and then
// enables Save.
TEST_F(OpenTest, AByteOrderMarkOnlyFileOpensEmptyAndCanBeChecked) {
    openText(u8("bom.txt"), QByteArray("\xEF\xBB\xBF"));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(window->deText.isEmpty());
    EXPECT_TRUE(linesOf(window->meText).isEmpty());
    ASSERT_TRUE(window->miCheck->isEnabled());
    check();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(window->miSave->isEnabled());
}

// A failed read ends the command at the read: the file stays renamed, the
// lists are empty, and the views, the footer and the menu items stay as the
// earlier state left them, whichever that was.
TEST_F(OpenTest, BytesThatAreNoUtf8FailTheReadAndLeaveTheScreenAlone) {
    // Each input breaks UTF-8 in its own way, as its name says. All of them must give the same
    // single error.
    struct Input {
        const char* what;
        QByteArray bytes;
    };
    const Input inputs[] = {
        {"a byte above 7F from a single-byte code page",
         "Caf\xE9 au lait\r\nna\xEF"
         "ef\r\n"},
        {"UTF-16 LE with its byte-order mark", "\xFF\xFE" + utf16(u"hello\r\n", false)},
        {"UTF-16 BE with its byte-order mark", "\xFE\xFF" + utf16(u"hello\r\n", true)},
        {"a sequence cut off at the end", "ok\r\nend \xE2\x82"},
        {"a lone lead byte at the end after the mark",
         "\xEF\xBB\xBF"
         "ok\xC3"},
        {"an overlong two-byte form",
         "a\xC0\xAF"
         "b\n"},
        {"an overlong three-byte form",
         "a\xE0\x80\xAF"
         "b\n"},
        {"an encoded surrogate",
         "a\xED\xA0\x80"
         "b\n"},
    };
    enum class Before { Nothing, Opened, Checked };
    int n = 0;
    // Three earlier states times eight inputs makes 24 runs. n counts across all of them, so each
    // run uses its own bad1.dat to bad24.dat.
    for (Before before : {Before::Nothing, Before::Opened, Before::Checked}) {
        for (const Input& input : inputs) {
            SCOPED_TRACE(input.what);
            SCOPED_TRACE(before == Before::Nothing  ? "on a new window"
                         : before == Before::Opened ? "after an Open"
                                                    : "after a Check");
            window = makeWindow();
            errors.clear();
            ++n;
            if (before != Before::Nothing) {
                openText(QStringLiteral("first%1.txt").arg(n), "[Speaker: SP_1] hi\nYes [pause\n");
                if (before == Before::Checked) check();
            }
            // Sets a search text and line before the capture, so the failed read is also shown to
            // leave the search untouched.
            window->edZoek->setText(u8("hi"));
            searchLine = 0;
            const WindowState earlier = WindowState::of(*window);

            const QString chosen = path(QStringLiteral("bad%1.dat").arg(n));
            const QString renamed = path(QStringLiteral("bad%1_original.txt").arg(n));
            // The ".dat" suffix is replaced too, so bad1.dat is renamed to bad1_original.txt
            // before the read fails.
            openText(QStringLiteral("bad%1.dat").arg(n), input.bytes);

            EXPECT_EQ(errors, QStringList{u8(kNoMapping)});
            EXPECT_FALSE(QFileInfo::exists(chosen));
            EXPECT_EQ(readFile(renamed), input.bytes);
            expectReadFailed(earlier, chosen, renamed);
        }
    }
}

TEST_F(OpenTest, AnEntryThatCannotBeReadFailsWithItsPathInTheMessage) {
    struct Row {
        const char* what;
        const char* name;
        const char* renamed;
        std::function<bool(const QString&)> make;
    };
    // A vector because the permission row is added only for a user other than root.
    std::vector<Row> rows = {
        // The rename moves the folder; opening it for reading then fails.
        {"a folder whose name ends in .txt", "folder.txt", "folder_original.txt",
         [](const QString& p) {
             // True only when the folder exists and a file could be created inside it, so the
             // rename moves a non-empty folder.
             return QDir().mkpath(p) && QFile(p + u8("/a.txt")).open(QIODevice::WriteOnly);
         }},
        // The link itself is renamed; what it points to is not there.
        {"a link to nothing", "dangling.txt", "dangling_original.txt",
         [this](const QString& p) { return QFile::link(path(u8("nowhere.txt")), p); }},
    };
    // Permission bits stop a read only for a user other than root.
    if (::geteuid() != 0)
        rows.push_back({"a file without read permission", "locked.txt", "locked_original.txt",
                        [](const QString& p) {
                            // The file is written first, then left with the owner's write bit
                            // only, so its owner can no longer read it. write must report 2 bytes
                            // for "x\n".
                            QFile f(p);
                            return f.open(QIODevice::WriteOnly) && f.write("x\n") == 2 &&
                                   f.setPermissions(QFileDevice::WriteOwner);
                        }});
    // One successful Open and Check up front; each row captures the state it must leave unchanged.
    openAndCheckFirst(u8("first.txt"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        errors.clear();
        const QString chosen = path(u8(row.name));
        const QString renamed = path(u8(row.renamed));
        ASSERT_TRUE(row.make(chosen));
        const WindowState earlier = WindowState::of(*window);

        open(chosen);

        ASSERT_EQ(errors.size(), 1);
        // The message must quote the renamed path, the one the failed read was made on.
        EXPECT_TRUE(errors[0].contains(u8("\"") + renamed + u8("\""))) << errors[0].toStdString();
        // exists follows links, so a dangling link reads as absent; isSymLink catches the link
        // itself.
        EXPECT_FALSE(QFileInfo::exists(chosen) || QFileInfo(chosen).isSymLink());
        EXPECT_TRUE(QFileInfo::exists(renamed) || QFileInfo(renamed).isSymLink());
        expectReadFailed(earlier, chosen, renamed);
    }
}

// A transcript that "Text (original)" cannot show is refused before the memo
// changes, and the Open ends as a failed read: renamed, no lines read, the
// screen as it was. Both limits are set in the window's room: the characters
// a view holds, and the memory the system has available.
TEST_F(OpenTest, ATranscriptThatTheViewCannotShowFailsAsAFailedRead) {
    struct Row {
        const char* what;
        qsizetype characterLimit;
        std::optional<std::size_t> systemMemory;
        const char* error;  // none: the Open succeeds
    };
    // 200 lines of "line": 999 characters, and one more at the end.
    const QByteArray bytes = QByteArray("line\n").repeated(200);
    // With 200 lines the view needs 1000 characters. A limit of 1000 passes and 999 is refused
    // with the count in the message. The third row keeps the default character limit, so only the
    // 1 MiB memory figure (1 << 20) refuses it.
    const Row rows[] = {
        {"a view that holds just as many characters", 1000, std::nullopt, nullptr},
        {"a view that holds one character fewer", 999, std::nullopt,
         "Too much text for \"Text (original)\": it would hold 1,000 characters, line ends "
         "included, and a view holds at most 999"},
        {"more memory than the system has available", vorlix::memo::kCharacterLimit,
         std::size_t(1) << 20, "Out of memory"},
    };
    openAndCheckFirst(u8("first.txt"));
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        errors.clear();
        ++n;
        const QString chosen = path(QStringLiteral("long%1.txt").arg(n));
        const QString renamed = path(QStringLiteral("long%1_original.txt").arg(n));
        const WindowState earlier = WindowState::of(*window);
        // The limits are set just for this Open. The memory source is replaced only when the row
        // gives a figure; otherwise the default source stays.
        room.characterLimit = row.characterLimit;
        if (row.systemMemory) room.systemMemory = [&row] { return row.systemMemory; };

        openText(QStringLiteral("long%1.txt").arg(n), bytes);

        // Restored right after the Open, so later rows and checks use the defaults and the lambda
        // that captures this row does not outlive it.
        room = vorlix::memo::Room();
        EXPECT_FALSE(QFileInfo::exists(chosen));
        EXPECT_EQ(readFile(renamed), bytes);
        if (!row.error) {
            EXPECT_TRUE(errors.isEmpty()) << errors.join(u8("; ")).toStdString();
            // At exactly the limit, all 200 lines reach both the memo and the line list.
            EXPECT_EQ(linesOf(window->meText).size(), 200);
            EXPECT_EQ(window->deText.count(), 200);
            EXPECT_EQ(window->laOpen->text(), u8("Text-file: ") + renamed);
            continue;
        }
        EXPECT_EQ(errors, QStringList{u8(row.error)});
        expectReadFailed(earlier, chosen, renamed);
    }
}

TEST_F(OpenTest, CancelChangesNothingAndRenamesNothing) {
    openAndCheckFirst(u8("first.txt"));
    save(path(u8("cleaned.txt")));
    writeFile(u8("second.txt"), "waiting\n");
    window->tcData->setCurrentWidget(window->tiWords);
    // Left on a different filter entry, so the dialog check below shows that Open picks its filter
    // itself.
    window->OpenDialoog.filterIndex = 2;
    searchLine = 0;
    const WindowState before = WindowState::of(*window);
    const QStringList files = listing(dir.path());
    // After the Save, fnChecked holds the saved path, so the cancel is tested against that state
    // too.
    ASSERT_EQ(before.fnChecked, path(u8("cleaned.txt")));

    // No path is chosen: the dialog is cancelled before any rename.
    open(std::nullopt);

    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(listing(dir.path()), files);
    expectSame(WindowState::of(*window), before);
    // The dialog opened on the first filter entry all the same.
    ASSERT_TRUE(lastShown.has_value());
    EXPECT_EQ(lastShown->mode, vorlix::FileDialog::Mode::Open);
    EXPECT_EQ(lastShown->filterIndex, 1);
}

// Search text, direction, word wrap and the "Saved as" footer survive a second Open. Its file
// names, lists, memos, menu items, tab and line are replaced.
TEST_F(OpenTest, ASecondOpenEmptiesTheCheckedTextButKeepsWhatTheFirstLeftElsewhere) {
    openAndCheckFirst(u8("first.txt"));
    save(path(u8("cleaned.txt")));
    // The field keeps the blanks, but the captured search text is "hello", trimmed of the blanks
    // on both sides.
    window->edZoek->setText(u8("  hello "));
    window->btZoek->click();
    window->btLinks->click();  // the search now runs upwards
    // Word wrap is turned off so the wrap checks at the end show the setting reaches both memos
    // after the Open.
    window->chWordWrap->setChecked(false);
    window->tcData->setCurrentWidget(window->tiWords);
    const WindowState before = WindowState::of(*window);
    ASSERT_EQ(before.text, u8("hello"));
    ASSERT_FALSE(before.forward);
    ASSERT_TRUE(before.laSaved.startsWith(u8("Saved as: ")));

    openText(u8("second.txt"), "[Speaker: SP_9] other words\n");

    EXPECT_TRUE(errors.isEmpty());
    WindowState expected = before;
    expected.fnText = path(u8("second_original.txt"));
    expected.fnChecked = path(u8("second.txt"));
    expected.deText = QStringList{u8("[Speaker: SP_9] other words")};
    // The words and speakers lists and the checked memo are emptied, since they belonged to the
    // first transcript.
    expected.deWoorden.clear();
    expected.deSprekers.clear();
    expected.meText = expected.deText;
    expected.meChecked.clear();
    expected.laOpen = u8("Text-file: ") + path(u8("second_original.txt"));
    expected.checkEnabled = true;
    expected.saveEnabled = false;
    expected.tab = window->tiText;
    // The search line goes back to -1 for the new text.
    expected.line = -1;
    expectSame(WindowState::of(*window), expected);
    EXPECT_EQ(window->meText->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(window->meChecked->lineWrapMode(), QPlainTextEdit::NoWrap);
}
