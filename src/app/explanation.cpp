/*
 * Supplies the fixed help text as a list of strings, one entry per shown line. It opens with a
 * title framed by empty lines and a few sentences about the read file, the renamed original and
 * the tabs for original text, checked text and words. It then lists the nine numbered steps in
 * order, each as a heading followed by an indented description.
 */
#include "explanation.h"

namespace vorlix {

// Builds a new list from literal strings at each call and reads no state, so every call returns
// equal lines.
QStringList explanationLines() {
    // Empty QString entries give the blank lines; step headings are indented by one space and
    // their descriptions by four, and the list closes with an empty line.
    return {
        QString(),
        QStringLiteral("Explanation"),
        QString(),
        QStringLiteral("The read file is first renamed to file_original.txt."),
        QStringLiteral("Then this file is opened and read and the text appears in the first "
                       "(leftmost) tab: Text (original)."),
        QStringLiteral("By clicking on Check a number of things are done and the result is "
                       "displayed in the next tab: Text (checked)."),
        QStringLiteral("In the tab Words, all unique words appear (alphabetically) and the found "
                       "speakers are showed as well."),
        QString(),
        QStringLiteral("The things that are done are:"),
        QStringLiteral(" 1: rewrite Speakers"),
        QStringLiteral("    look for the different speakers in the textfile and rewrite the text "
                       "so a speaker is always on a new line."),
        QStringLiteral(" 2: scrape Two Speakers"),
        QStringLiteral("    sometime two different speakers appear without any text between them. "
                       "If so, the first speaker is deleted."),
        QStringLiteral(" 3: check Speakers"),
        QStringLiteral("    The speakers found, are placed in the collumn Speakers."),
        QStringLiteral(" 4: glue Speakers"),
        QStringLiteral("    Sometimes a speaker receives several text fragments in a row."),
        QStringLiteral("    In that case, they are merged so that the same speaker never appears "
                       "twice in 2 adjacent rows."),
        QStringLiteral(" 5: remove Square brackets"),
        QStringLiteral("    all text that is not related to or a speaker or a start or end time, "
                       "is removed from the text."),
        QStringLiteral(" 6: scrape Text"),
        QStringLiteral("    the remaining text is cleaned."),
        QStringLiteral(" 7: show Words"),
        QStringLiteral("    the unique list of words is shown."),
        QStringLiteral(" 8: clean Text"),
        QStringLiteral("    "),
        QStringLiteral(" 9: delete Empty Lines"),
        QStringLiteral("    empty lines are removed."),
        QString(),
    };
}

}  // namespace vorlix
