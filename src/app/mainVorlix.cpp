/*
 * Builds the program's one window and runs its commands: Open renames the chosen transcript and
 * reads it into deText, Check runs the nine cleaning steps over deText and fills the speaker,
 * word, error and checked views, and Save writes the checked lines to the path the save dialog
 * confirmed. The menu and button handlers pass their work to runHandler with the window's error
 * box. Search state lives in the file-level globals and walks meChecked's lines, taken from the
 * text Check gave the memo or, once that no longer matches, from the memo itself.
 */
#include "mainVorlix.h"

#include <QPalette>
#include <QTextDocument>

#include "brackets.h"
#include "busycursor.h"
#include "cursorlineshaping.h"
#include "elidedlabel.h"
#include "errorbox.h"
#include "explanation.h"
#include "finalsteps.h"
#include "formmeasures.h"
#include "imagelijst.h"
#include "memolines.h"
#include "menubarstyle.h"
#include "originalname.h"
#include "pendinglayout.h"
#include "renamenoreplace.h"
#include "scrapetext.h"
#include "screenfit.h"
#include "search.h"
#include "speakerlines.h"
#include "speakermerging.h"
#include "steadycursor.h"
#include "text.h"
#include "transcriptfile.h"

using namespace vorlix;

TformVorlix* formVorlix = nullptr;
int searchLine = -1;
bool searchForward = true;
QString searchText;

// Both dialogs get the same asker from the services, so one test answer covers Open and Save.
TformVorlix::TformVorlix(WindowServices services, QWidget* parent)
    : QMainWindow(parent),
      OpenDialoog(FileDialog::Mode::Open, QStringLiteral("Text-files|*.txt|all files|*.*"),
                  services.askFile),
      SaveDialoog(FileDialog::Mode::Save, QStringLiteral("Text-files|*.txt|All files|*.*"),
                  services.askFile),
      errorBox_(std::move(services.showError)),
      memoRoom_(services.memoRoom) {
    setupUi(this);
    // Runs after setupUi, as formmeasures.h requires, and before the window is shown.
    holdFormMeasures(*this);
    fitToScreen(this);
    for (QLabel* footerLine : {laSaved, laOpen}) elideInTheMiddle(footerLine);
    // formVorlix points at this window from here until the destructor clears it.
    formVorlix = this;
    showPictures();
    // The hit stays visible in its own colours while the focus is in the search bar.
    QPalette palette = meChecked->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    meChecked->setPalette(palette);
    // A change of meChecked's text drops both cached line sets, so Save and search stop relying on
    // lines the memo no longer holds.
    connect(meChecked->document(), &QTextDocument::contentsChange, this,
            &TformVorlix::checkedMemoChanged);
    const QList<QPlainTextEdit*> memos{meUitleg, meText, meChecked, meSpeakers, meWords, meError};
    for (QPlainTextEdit* memo : memos) {
        keepCursorLineShaping(memo);
        busyOnPendingLayout(memo);
    }
    new SteadyCursor(memos, this);
    FormCreate();
}

TformVorlix::~TformVorlix() {
    // Clears the global only while it still points here, so a later window's pointer outlives an
    // earlier window's destruction.
    if (formVorlix == this) formVorlix = nullptr;
}

void TformVorlix::showPictures() {
    auto* style = new MenuBarItemStyle;
    // setStyle takes no ownership, so the menu bar as parent deletes the style with it.
    style->setParent(mbQuindle);
    mbQuindle->setStyle(style);
    miExit->setIcon(ImageLijst::icon(0));
    miOpen->setIcon(ImageLijst::icon(23));
    miCheck->setIcon(ImageLijst::icon(3));
    miSave->setIcon(ImageLijst::icon(6));
    tcData->setTabIcon(tcData->indexOf(tiText), ImageLijst::icon(3));
    tcData->setTabIcon(tcData->indexOf(tiChecked), ImageLijst::icon(7));
    tcData->setTabIcon(tcData->indexOf(tiWords), ImageLijst::icon(17));
    btRechts->setIcon(ImageLijst::icon(19));
    btLinks->setIcon(ImageLijst::icon(20));
    const qreal ratio = devicePixelRatioF();
    Image2->setPixmap(
        logoPixmap(QStringLiteral(":/images/logo-left.svg"), Image2->minimumSize(), ratio));
    Image1->setPixmap(
        logoPixmap(QStringLiteral(":/images/logo-right.svg"), Image1->minimumSize(), ratio));
}

const memo::Room& TformVorlix::room() const {
    // Built once on first use; a given room is kept only by pointer and must outlive the window.
    static const memo::Room real;
    return memoRoom_ ? *memoRoom_ : real;
}

void TformVorlix::checkedMemoChanged() {
    checkedGiven_.reset();
    checkedShown_.reset();
}

void TformVorlix::repaintAfterDialog() {
    repaint();
    // The dialog's hiding and the new picture wait in the display
    // connection's queue until the event loop sends them; send them now,
    // taking no input, so the user cannot start another command meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TformVorlix::FormCreate() {
    // Nothing the window shows is formatted by locale-dependent date or
    // number settings (numbers are written as plain digits), so there are no
    // process-wide format settings to make.
    laOpen->setText(QString());
    laSaved->setText(QString());
    chWordWrap->setChecked(true);  // its change handler switches wrap on in both text memos
    // setChecked(true) emits no change when the box is already checked, so both memos get word
    // wrap directly as well.
    meChecked->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    meText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    tcData->setCurrentWidget(tiText);
    searchLine = -1;
    searchForward = true;
    cbCaseSensitive->setChecked(true);
    fillExplanation();
}

void TformVorlix::miExitClick() {
    runHandler(errorBox_, this, [&] { close(); });
}

void TformVorlix::chWordWrapChange() {
    runHandler(errorBox_, this, [&] {
        BusyCursor busy;
        meText->setLineWrapMode(chWordWrap->isChecked() ? QPlainTextEdit::WidgetWidth
                                                        : QPlainTextEdit::NoWrap);
        meChecked->setLineWrapMode(meText->lineWrapMode());
        busy.settle(this);
    });
}

void TformVorlix::fillExplanation() {
    memo::setText(meUitleg, explanationLines().join(QLatin1Char('\n')), room());
}

// --- Open --------------------------------------------------------------------

QString TformVorlix::renameToOriginal(const QString& path) {
    const QString renamed = originalPath(path);
    // An existing file under the new name is never replaced: the rename then
    // counts as failed and both files stay as they are.
    return renameNoReplace(path, renamed) ? renamed : QString();
}

void TformVorlix::miOpenClick() {
    runHandler(errorBox_, this, [&] {
        // Every Open starts at the first entry, "Text-files (*.txt)".
        OpenDialoog.filterIndex = 1;
        if (!OpenDialoog.execute(this)) return;
        fnText = OpenDialoog.fileName;
        // fnChecked keeps the picked path, which Save later proposes; fnText becomes the renamed
        // path, or empty when the rename failed.
        fnChecked = fnText;
        fnText = renameToOriginal(fnText);
        // Dropped before the check below so that a failed rename leaves opened_ unset.
        opened_.reset();
        if (fnText.isEmpty()) {
            miCheck->setEnabled(false);
            miSave->setEnabled(false);
            laOpen->setText(QStringLiteral("Error in renaming the input text-file"));
            return;
        }
        opened_ = formerFileOf(fnChecked, fnText);
        BusyCursor busy;
        repaintAfterDialog();
        searchLine = -1;
        // Cleared before the read, so a read that throws leaves no lines, the same state the catch
        // restores.
        deWoorden.clear();
        deSprekers.clear();
        deText.clear();
        deText = readTranscript(fnText);
        try {
            memo::setText(meText, deText.joined(), room());
        } catch (...) {
            // The memo refused the text before it changed (too long for a
            // view, or no room for it): leave what a failed read leaves,
            // with no lines read.
            deText.clear();
            throw;
        }
        memo::clear(meChecked);
        // Called directly so the cached lines are dropped even when clearing an empty memo changes
        // nothing.
        checkedMemoChanged();
        tcData->setCurrentWidget(tiText);
        laOpen->setText(QStringLiteral("Text-file: ") + fnText);
        // Save stays off until a Check has filled meChecked.
        miCheck->setEnabled(true);
        miSave->setEnabled(false);
        busy.settle(this);
    });
}

// --- Check -------------------------------------------------------------------

void TformVorlix::miCheckClick() {
    runHandler(errorBox_, this, [&] {
        BusyCursor busy;
        // Each step works on deText as the previous one left it; checkSpeakers fills deSprekers,
        // schraapText fills deWoorden for toonWoorden, and deleteEmptyLines puts the result into
        // meChecked.
        rewriteSpeakers();
        scrapeTwoSpeakers();
        checkSpeakers();
        glueSpeakers();
        removeSquareBrackets();
        schraapText();
        toonWoorden();
        cleanText();
        deleteEmptyLines();
        tcData->setCurrentWidget(tiChecked);
        miSave->setEnabled(true);
        busy.settle(this);
    });
}

void TformVorlix::rewriteSpeakers() {
    vorlix::rewriteSpeakers(deText);
}

void TformVorlix::scrapeTwoSpeakers() {
    vorlix::scrapeTwoSpeakers(deText);
}

void TformVorlix::checkSpeakers() {
    memo::clear(meSpeakers);
    vorlix::checkSpeakers(deText, deSprekers);
    memo::setText(meSpeakers, deSprekers.joined(), room());
}

void TformVorlix::glueSpeakers() {
    vorlix::glueSpeakers(deText);
}

void TformVorlix::removeSquareBrackets() {
    QStringList errorLines;
    vorlix::removeSquareBrackets(deText, errorLines);
    // Adds to what meError holds already; an empty list leaves it as it is.
    memo::appendLines(meError, errorLines, room());
}

void TformVorlix::schraapText() {
    vorlix::schraapText(deText, deWoorden);
    gbWords->setTitle(uniqueWordsCaption(deWoorden));
}

void TformVorlix::toonWoorden() {
    memo::setText(meWords, deWoorden.joined(), room());
}

void TformVorlix::cleanText() {
    vorlix::cleanText(deText);
}

void TformVorlix::deleteEmptyLines() {
    vorlix::deleteEmptyLines(deText);
    QString text = deText.joined();
    memo::setText(meChecked, text, room());
    // True only without \r, U+2029, U+FDD0 or U+FDD1: for "a" U+2029 "b" the memo shows two lines
    // where the given text has one, so search must read the memo instead.
    checkedGivenAsShown_ = memo::cutsOnlyAtLineFeeds(text);
    // Set after setText, whose contentsChange would otherwise reset it at once.
    checkedGiven_.emplace(std::move(text));
}

// --- Save --------------------------------------------------------------------

void TformVorlix::miSaveClick() {
    runHandler(errorBox_, this, [&] {
        SaveDialoog.filterIndex = 1;
        // For "/home/x/talk.txt" slash is 7, giving folder "/home/x/" and name "talk.txt"; with no
        // slash it is -1, the folder stays empty and the whole path is the name.
        const qsizetype slash = fnChecked.lastIndexOf(QLatin1Char('/'));
        SaveDialoog.initialDir = fnChecked.left(slash + 1);
        SaveDialoog.fileName = fnChecked.mid(slash + 1);
        if (!SaveDialoog.execute(this)) return;
        fnChecked = SaveDialoog.fileName;
        {
            BusyCursor busy;
            repaintAfterDialog();
            // Encoded straight from the text the memo was given, or from
            // its lines one at a time: no copy of all the lines on the way.
            const QByteArray bytes = checkedGiven_ ? encodeJoinedTranscript(checkedGiven_->text())
                                                   : encodeTranscript([&](const LineVisitor& take) {
                                                         memo::forEachLine(meChecked, take);
                                                     });
            // A null pointer when the last Open left opened_ unset.
            writeTranscript(fnChecked, bytes, opened_ ? &*opened_ : nullptr);
        }
        laSaved->setText(QStringLiteral("Saved as: ") + fnChecked);
    });
}

// --- Search ------------------------------------------------------------------

void TformVorlix::btZoekClick() {
    runHandler(errorBox_, this, [&] {
        // A new search starts before the first line, forward.
        searchLine = -1;
        searchText = trimmed(edZoek->text());
        searchForward = true;
        searchChecked();
    });
}

void TformVorlix::btRechtsClick() {
    runHandler(errorBox_, this, [&] {
        searchForward = true;
        searchChecked();
    });
}

void TformVorlix::btLinksClick() {
    runHandler(errorBox_, this, [&] {
        searchForward = false;
        searchChecked();
    });
}

void TformVorlix::edZoekChange() {
    // Editing the field makes the next step start from the edge again.
    searchLine = -1;
}

const JoinedLines& TformVorlix::searchedLines() {
    // The given lines serve only when they match the memo line for line; otherwise the memo's own
    // lines are copied once and kept until its text changes.
    if (checkedGiven_ && checkedGivenAsShown_) return *checkedGiven_;
    if (!checkedShown_) checkedShown_.emplace(memo::text(meChecked));
    return *checkedShown_;
}

void TformVorlix::searchChecked() {
    const JoinedLines& lines = searchedLines();
    const qsizetype count = lines.count();
    const auto hit = searchJoinedLines(lines, searchLine, searchForward, searchText,
                                       cbCaseSensitive->isChecked());
    if (!hit) {
        searchLine = searchForward ? -1 : int(count);
        return;
    }
    searchLine = int(hit->line);
    // The hit's line counts the memo's own lines, so it addresses the block that shows it.
    memo::selectText(meChecked, hit->line, hit->column, hit->length);
}
