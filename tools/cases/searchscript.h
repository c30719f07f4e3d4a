#pragma once
// A search script: one action per line (lines end at LF, empty lines are
// passed over), fields separated by one tab, text fields taken exactly as
// they stand, UTF-8.
//
//   S<TAB>text<TAB>outcome   put text in the search field, click "Search..."
//   R<TAB>outcome            click the right arrow
//   L<TAB>outcome            click the left arrow
//   E<TAB>text               put text in the search field, no click
//   C<TAB>0 or C<TAB>1       Case Sensitive off or on
//
// An outcome is "hit LINE COL LEN" (the memo selects LEN code units of line
// LINE from column COL, all 0-based) or "none SEARCHLINE" (no hit, and the
// line the search remembers afterwards).

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

#include "mismatch.h"

namespace vorlix::cases {

struct SearchAction {
    enum Kind { Search, Right, Left, Edit, Case } kind;
    QString text;      // S and E: the field's text; C: "0" or "1"
    QString expected;  // S, R and L: the outcome, as hitText() or noneText() writes it
    int line = 0;      // 1-based line of the script
};

// The outcome as the script writes it.
QString hitText(qsizetype line, qsizetype column, qsizetype length);
QString noneText(qsizetype searchLine);

// Parses the script; a line that is no valid action gives a Mismatch that
// names it.
std::optional<Mismatch> parseSearchScript(const QString& file, const QByteArray& bytes,
                                          QList<SearchAction>& out);

}  // namespace vorlix::cases
