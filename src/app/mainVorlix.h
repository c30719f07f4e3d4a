#pragma once
// The one window of the program. Its components come from the form
// (mainVorlix.ui) under their own names; every event the form binds calls the
// handler of the same name. The handlers call the cleaner's core and show
// its results; the text work itself lives in the core library.

#include <QMainWindow>
#include <QString>
#include <optional>

#include "filedialog.h"
#include "formerfile.h"
#include "linelist.h"
#include "search.h"
#include "sortedlist.h"
#include "ui_mainVorlix.h"
#include "windowservices.h"

class TformVorlix;

// The window's unit: the main window and the search state, which last from
// one click to the next and belong to no window object.
extern TformVorlix* formVorlix;
extern int
    searchLine;  // the line of the last hit; -1 before the first line, the count after the last
extern bool searchForward;  // true: towards the last line
extern QString searchText;  // the trimmed search field at the last click on "Search..."

class TformVorlix : public QMainWindow, public Ui::TformVorlix {
    Q_OBJECT

public:
    explicit TformVorlix(vorlix::WindowServices services = {}, QWidget* parent = nullptr);
    ~TformVorlix() override;

    // The working lines, the unique words and the speakers.
    vorlix::LineList deText;
    vorlix::SortedLineList deWoorden;
    vorlix::SortedLineList deSprekers;
    QString fnText;     // the transcript opened last, under its "_original.txt" name
    QString fnChecked;  // the path the save dialog proposes

    vorlix::FileDialog OpenDialoog;
    vorlix::FileDialog SaveDialoog;

    // The Open command's rename: the new path, or the empty text when the
    // file was not renamed.
    QString renameToOriginal(const QString& path);

    // The nine cleaning steps, in the order Check runs them.
    void rewriteSpeakers();
    void scrapeTwoSpeakers();
    void checkSpeakers();
    void glueSpeakers();
    void removeSquareBrackets();
    void schraapText();
    void toonWoorden();
    void cleanText();
    void deleteEmptyLines();

    void fillExplanation();

public Q_SLOTS:
    void miExitClick();
    void miOpenClick();
    void miCheckClick();
    void miSaveClick();
    void chWordWrapChange();
    void edZoekChange();
    void btZoekClick();
    void btLinksClick();
    void btRechtsClick();

private:
    // Where the transcript opened last stood before its rename, and who
    // could read it there: a Save that makes a new file there gives it the
    // same. Unset after an Open whose rename failed.
    std::optional<vorlix::FormerFile> opened_;
    // What the window was given (windowservices.h): its handlers' error box
    // and the room its views' fills hold to.
    vorlix::ErrorBox errorBox_;
    const vorlix::memo::Room* memoRoom_;
    // The lines the last Check gave meChecked, for as long as the user has
    // not changed the memo since. The memo breaks a line at U+2029, U+FDD0
    // and U+FDD1 as well, and its own lines would lose those characters;
    // these are the lines it was given, which Save writes.
    std::optional<vorlix::JoinedLines> checkedGiven_;
    // Whether the memo shows checkedGiven_ line for line (no such character).
    bool checkedGivenAsShown_ = false;
    // The lines of meChecked as the memo breaks them, as one text, for a
    // search that does not copy the memo line by line on every click. Taken
    // from the memo when the search needs them and checkedGiven_ will not
    // do; any change of the memo's text drops them.
    std::optional<vorlix::JoinedLines> checkedShown_;

    void FormCreate();
    void showPictures();
    void checkedMemoChanged();
    // The lines the search looks through: the memo's lines as it shows them.
    const vorlix::JoinedLines& searchedLines();
    // Paints the window at once, where a file dialog has just closed over
    // it, before long work keeps the event loop from doing so.
    void repaintAfterDialog();
    void searchChecked();
    // The room it was given, else the real one.
    const vorlix::memo::Room& room() const;
};
